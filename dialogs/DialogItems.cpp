// dialogs/DialogItems.cpp
#include "dialogs/DialogItems.h"

#include <cstring>

#include "dialogs/ItemMessage.h"
#include "dialogs/SharedPictures.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CEnterButtonKorvan, CButton)
DEFINE_CLASS_INFO(CCheckBoxKorvan, CCheckBox)
DEFINE_CLASS_INFO(CRadioButtonKorvan, CRadioButton)
DEFINE_CLASS_INFO(CStaticTextKorvan, CStaticText)

Boolean buttonDisposed = false;

namespace {

void WriteInt16(CBlock* block, int32_t offset, int16_t value) {
    if (unsigned char* at = DialogValueAt(block, offset, 2)) std::memcpy(at, &value, 2);
}

void MakeEnclosureGopher(CView* view) {
    if (view->enclosure != nullptr && gGopher != view->enclosure) view->enclosure->BecomeGopher(true);
}

bool DialogStillOpen(CBlock* block) { return block->openDoc != nullptr; }

}  // namespace

// --- Push button -------------------------------------------------------------------------------

void CEnterButtonKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    buttonDisposed = true;
    CButton::Dispose();
}

void CEnterButtonKorvan::DoGoodClick(int16_t whichPart) {
    buttonDisposed = false;
    if (itsBlock == nullptr) return;
    CBlock* block = itsBlock;
    MakeEnclosureGopher(this);
    const int16_t base = block->itsVocab != nullptr ? block->itsVocab->MessageBase() : 0;
    const bool okOrCancel = itemMessage <= base + 1;
    if (!okOrCancel) MarkWorksheetChanged(block);
    const Boolean aborted = SendItemMessage(block, itemMessage);
    if (!aborted) {
        if (gSimulation && !okOrCancel) block->DoResumeSim();
        if (DialogStillOpen(block) && !buttonDisposed) CButton::DoGoodClick(whichPart);
    }
    buttonDisposed = false;
}

// --- Check box ---------------------------------------------------------------------------------

void CCheckBoxKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CCheckBox::Dispose();
}

void CCheckBoxKorvan::DoGoodClick(int16_t) {
    if (itsBlock == nullptr) return;
    CBlock* block = itsBlock;
    MarkWorksheetChanged(block);
    MakeEnclosureGopher(this);
    SetValue(static_cast<int16_t>(1 - GetValue()));
    WriteInt16(block, dataOffset, GetValue());
    SendItemMessage(block, static_cast<int16_t>(itemMessage), true, RunResume::doResumeSim);
    RunItemAction(block, this, dmItem1, kMstaCheckBox, dataOffset, 2);
}

// --- Radio button ------------------------------------------------------------------------------

void CRadioButtonKorvan::Dispose() {
    if (itsBlock != nullptr && itsBlock->radioList != nullptr) itsBlock->radioList->Remove(this);
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CRadioButton::Dispose();
}

void CRadioButtonKorvan::DoGoodClick(int16_t) {
    if (itsBlock == nullptr) return;
    CBlock* block = itsBlock;
    MarkWorksheetChanged(block);
    MakeEnclosureGopher(this);
    const bool wasOn = GetValue() != 0;
    WriteInt16(block, dataOffset, 1);
    RunItemAction(block, nullptr, dmItem1, kMstaRadio, dataOffset, 2);
    WriteInt16(block, dataOffset, 1);
    SetValue(1);
    if (!wasOn) {
        SendItemMessage(block, itemMessage, true, RunResume::doResumeSim);
    }
}

void CRadioButtonKorvan::SetPValue(int16_t value) {
    if (value != 0) {
        if (itsBlock != nullptr && itsBlock->radioList != nullptr) {
            CList* group = itsBlock->radioList;
            for (int32_t i = 1; i <= group->GetNumItems(); ++i) {
                auto* other = static_cast<CRadioButtonKorvan*>(group->NthItem(i));
                if (other != this && other->radioGroup == radioGroup && other->dmItem1 != dmItem1)
                    other->SetToFalse();
            }
        }
        value = 1;
    }
    if (itsBlock != nullptr) WriteInt16(itsBlock, dataOffset, value);
    SetValue(value);
}

void CRadioButtonKorvan::SetToFalse() {
    if (GetValue() == 1) SetPValue(0);
}

// --- Static text -------------------------------------------------------------------------------

void CStaticTextKorvan::IStaticTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, int16_t aLineWidth, Boolean noFont) {
    itsBlock = nullptr;
    itsPicture = nullptr;
    fitPicture = false;
    pictureIsResource = false;
    placeholderFrame = false;
    IStaticText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    if (!noFont) SetWholeLines(false);
}

void CStaticTextKorvan::SetPicture(PicHandle picture, Boolean fit, Boolean isResource) {
    if (picture != itsPicture || isResource != pictureIsResource) {
        if (!isResource) HoldSharedPicture(picture);   // before letting go: it may be the same one
        LetGoOfPicture();
        itsPicture = picture;
        pictureIsResource = isResource;
    }
    fitPicture = fit;
    Refresh();
}

void CStaticTextKorvan::LetGoOfPicture() {
    if (itsPicture != nullptr && !pictureIsResource) ReleaseSharedPicture(itsPicture);
    itsPicture = nullptr;
}

void CStaticTextKorvan::Draw(Rect* area) {
    if (itsPicture == nullptr) {
        CStaticText::Draw(area);
    } else {
        if (pictureIsResource) LoadResource(reinterpret_cast<Handle>(itsPicture));
        Rect box{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.bottom),
                 static_cast<int16_t>(frame.right)};
        if (!fitPicture) {
            // Centred at its own size; a larger picture overhangs the frame equally.
            Rect own;
            QDGetPictureBounds(itsPicture, &own);
            const int16_t w = static_cast<int16_t>(own.right - own.left);
            const int16_t h = static_cast<int16_t>(own.bottom - own.top);
            const int16_t left = static_cast<int16_t>(box.left + (box.right - box.left - w) / 2);
            const int16_t top = static_cast<int16_t>(box.top + (box.bottom - box.top - h) / 2);
            box = Rect{top, left, static_cast<int16_t>(top + h), static_cast<int16_t>(left + w)};
        }
        DrawPicture(itsPicture, &box);
        PenNormal();
    }
    if (placeholderFrame) {
        PenSize(2, 2);
        PenPat(&qd.gray);
        Rect edge{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left),
                  static_cast<int16_t>(frame.bottom), static_cast<int16_t>(frame.right)};
        FrameRect(&edge);
        PenNormal();
    }
}

void CStaticTextKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    LetGoOfPicture();
    CStaticText::Dispose();
}
