// model/worksheet/TextJoins.cpp
// Text objects as names: texts of one worksheet whose names match are joined into one
// net by wires that are not drawn; those wires go when a text is edited or deleted, and
// the texts that remain stay joined. Also the text's side of editing it in place.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/text/CTextEdBox.h"
#include "framework/views/CTextBorder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorkShtClipboard.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

// The wires that join texts by name: kind 0, width 1, colour index 5, not drawn (the top
// bit, set on wires drawn by hand, is clear).
constexpr NetAttributes kTextJoin = (1u << netattr::kWidthShift) | (5u << netattr::kColorShift);
constexpr NetAttributes kDrawnByHand = netattr::kVisible;

std::string NameOf(CWorkShtObj* obj) {
    Handle h = obj->GetText();
    if (h == nullptr || *h == nullptr) return {};
    return TextObjectName(reinterpret_cast<const unsigned char*>(*h), GetHandleSize(h));
}

void Join(CWorkSht* ws, CWorkShtObj* a, CWorkShtObj* b) {
    NetRec2 wire = {kTextJoin, a, b, 0, 0, 0};
    ws->MakeCon(&wire, true);
}

// The wires on connector 0 of `obj`, copied: each cut may replace the net.
std::vector<NetRec2> WiresOn(CWorkShtObj* obj) {
    std::vector<NetRec2> wires;
    CNetList* net = obj->GetNetList(0);
    for (int32_t i = 1; net != nullptr && i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        if ((w.objA == obj && w.conA == 0) || (w.objB == obj && w.conB == 0)) wires.push_back(w);
    }
    return wires;
}

bool Drives(CNetList* net) { return net != nullptr && net->GetNodeInOut() == 1; }

}  // namespace

CList* CTextBlock::TextSearch() {
    if (GetTextLength() == 0 || itsWorkSht == nullptr) return nullptr;
    const std::string name = NameOf(this);
    CList* found = new CList;
    found->IList();
    CKorvanArray* objects = itsWorkSht->objects;
    for (int32_t i = 1; objects != nullptr && i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (o == nullptr || o == this || o->GetNode(0) == 0 || o->GetText() == nullptr) continue;
        if (NameOf(o) == name) found->Append(o);
    }
    if (found->GetNumItems() == 0) {
        found->Dispose();
        return nullptr;
    }
    return found;
}

void CTextBlock::TextConnect() {
    CList* matches = TextSearch();
    if (matches == nullptr) return;
    for (int32_t i = 1; i <= matches->GetNumItems(); ++i)
        Join(itsWorkSht, this, static_cast<CWorkShtObj*>(matches->NthItem(i)));
    matches->Dispose();
}

void CTextBlock::Disconnect(Boolean all, CNetList* kept) {
    if (itsWorkSht == nullptr) return;
    for (const NetRec2& w : WiresOn(this)) {
        const bool byHand = (w.attributes & kDrawnByHand) != 0;
        if (all || !byHand) itsWorkSht->CutWire(&w);
        if (byHand && kept != nullptr) kept->AppendNet(&w);
    }
}

void CTextBlock::ClearCmd() {
    CList* matches = TextSearch();
    DisconnectObject(this);
    RemoveFromBlockLists();
    // The texts of this name that remain stay one net.
    if (matches != nullptr) {
        if (matches->GetNumItems() >= 2) {
            CWorkShtObj* first = static_cast<CWorkShtObj*>(matches->NthItem(1));
            for (int32_t i = 2; i <= matches->GetNumItems(); ++i)
                Join(itsWorkSht, first, static_cast<CWorkShtObj*>(matches->NthItem(i)));
        }
        matches->Dispose();
    }
}

void CTextBlock::Move(int16_t h, int16_t v, Boolean redraw) {
    CWorkShtObj::Move(h, v, redraw);
    for (const NetRec2& w : WiresOn(this)) {
        CWorkShtObj* other = w.objA == this ? w.objB : w.objA;
        const uint8_t con = w.objA == this ? w.conB : w.conA;
        if (other != nullptr) other->MoveRightAngle(this, con, h, v, redraw);
    }
}

void CTextBlock::DoubleClick(Point pt, int16_t, int32_t, Boolean force) {
    if (invisible && !force) return;
    if (itsWorkSht == nullptr) return;
    if (itsWorkSht->GetScale() != 0 && itsWorkSht->GetScale() != 100) {
        PositionDialog('ALRT', kNotAtNormalSizeAlert);
        NoteAlert(kNotAtNormalSizeAlert, nullptr);
        return;
    }
    CloseTextAnimation();
    RemoveFromBlockLists();
    itsWorkSht->BeginTextEditing(this, modWhere, pt);
}

// --- The in-place editor's view ----------------------------------------------------------------

void CTextBlock::GetBlockRect(Rect* r) { *r = modWhere; }

Boolean CTextBlock::IsConnectorText() { return __stat_Member(KorvanGetClassInfo(), &CConTextBlock::classCConTextBlock); }

void CTextBlock::TakeLook(Boolean transparent, int16_t framed, int16_t just) {
    transparentText = transparent ? 1 : 0;
    border = framed;
    justification = just;
}

Boolean CTextBlock::CheckText(CTextEdBox* box) {
    if (box->GetLength() == 0) return false;
    if (GetTextLength() > 0) {
        // A new name may not join two nets that are both driven.
        Handle saved = text;
        Handle typed = box->GetTextHandle();
        text = typed;
        CList* matches = TextSearch();
        text = saved;
        bool refused = false;
        if (matches != nullptr) {
            CWorkShtObj* first = static_cast<CWorkShtObj*>(matches->NthItem(1));
            refused = Drives(first->GetNetList(0)) && Drives(GetNetList(0));
            matches->Dispose();
        }
        if (refused) {
            error(kMsgDrivenNetsJoin, nullptr, false);
            PutInBlockLists(true);
            TextConnect();
            return true;
        }
    }
    box->FitToText();
    // The frame: the text area grown by the border on the top and left and by the
    // border and its shadow on the bottom and right.
    LongRect area;
    box->GetFrame(&area);
    box->FrameToEnclR(&area);
    if (box->textBorder != nullptr) box->textBorder->FrameToEnclR(&area);
    const int16_t thickness = box->hasBorder && box->textBorder != nullptr ? box->textBorder->thickness : 0;
    const int16_t s = static_cast<int16_t>(2 * thickness);
    modWhere = Rect{static_cast<int16_t>(area.top - s), static_cast<int16_t>(area.left - s),
                    static_cast<int16_t>(area.bottom + 2 * s), static_cast<int16_t>(area.right + 2 * s)};
    modifiedStamp = CurrentMacTime();
    shadowSize = borderWidth = thickness;

    __ForgetHandle(text);
    __ForgetHandle(style);
    CloseTextAnimation();
    TEHandle te = box->macTE;
    TESetSelect(0, (**te).teLength, te);
    Handle chars = box->GetTextHandle();
    text = NewHandle(GetHandleSize(chars));
    FailNIL(text);
    std::memcpy(*text, *chars, static_cast<size_t>(GetHandleSize(chars)));
    style = reinterpret_cast<Handle>(TEGetStyleScrapHandle(te));
    FailNIL(style);
    PutInBlockLists(true);
    if (!TheWorksheetView().EditedTextBack(itsWorkSht->pane, this)) TextConnect();
    return true;
}

void CTextBlock::DisposeBlock() {
    if (itsWorkSht != nullptr && objIndex != 0) {
        CKorvanArray* objects = itsWorkSht->objects;
        if (objects != nullptr && objIndex <= objects->GetNumItems() && objects->NthItem(objIndex) == this)
            RemoveFromBlockLists();
    }
    Dispose();
}
