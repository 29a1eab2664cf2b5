// modelwindow/COrderDialog.cpp
#include "modelwindow/COrderDialog.h"

#include "framework/app/CApplication.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkShtObj.h"
#include "runtime/modelstate/ModelState.h"

DEFINE_CLASS_INFO(COrderDialog, CDLOGDirector)

void COrderDialog::IOrderDialog(CWorkShtObj* block) {
    IDLOGDirector(kOrderDLOG, gApplication);
    CView* view = window->FindViewByID(kOrderPlaceItem);
    CIntegerText* field = view != nullptr && member(view, CIntegerText) ? static_cast<CIntegerText*>(view) : nullptr;
    const int32_t current = block->simIndex;
    if (field != nullptr) field->SetIntValue(current);
    const int32_t closed = DoModalDialog(cmdOK);
    const int32_t wanted = field != nullptr ? field->GetIntValue() : current;
    // The model refuses a change itself, during a run silently and outside the custom
    // order with its alert.
    // globalIndex is the block's number, from 1; the model counts from 0.
    if (closed == cmdOK && wanted != current) SetBlockSimulationOrder(block->globalIndex - 1, wanted);
    Dispose();
}

void COrderDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    gBartender->DisableCmd(cmdClose);
}

void COrderDialog::Dispose() {
    messageCount = 0;
    CDLOGDirector::Dispose();
}
