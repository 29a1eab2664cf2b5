// model/worksheet/CWorkShtObj.cpp
#include "model/worksheet/CWorkShtObj.h"

#include <ctime>
#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/core/PStrings.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Gives everything placed on a worksheet its common behaviour: frame, selection, membership of the
// block arrays, time stamps and info window. Many methods are neutral defaults, empty or answering
// 0, null or false, so worksheet code can call them on any object and subclasses override what
// applies to them. The frame in modWhere is kept unscaled, and GetModWhere converts it for hit
// testing, redrawing and visibility. An object is initialised by IWorkShtObj and then entered by
// PutInBlockLists, whose indexes RemoveFromBlockLists needs when Dispose takes it out again.
// Selecting also keeps the worksheet's selectionCount in step.
DEFINE_CLASS_INFO(CWorkShtObj, COLEObject)

Boolean gShownOffSheetError = false;

namespace {
// Mac time counts from 1904 and Unix time from 1970: 66 years with 17 leap days are 24107 days,
// times 86400 seconds.
constexpr uint32_t kSeconds1904To1970 = 2082844800u;
constexpr int16_t kWorkShtObjObjectNames = 200;
constexpr int16_t kOffSheetError = 244;
constexpr int16_t kSelectionMargin = 20;
// Bounds the array of enclosing blocks in SelectAndScrollTo; the walk upwards stops at this depth.
constexpr int kMaxEnclosingLevels = 900;

void Enter(CKorvanArray* array, int32_t* index, Boolean keep, CObject* obj) {
    int32_t count = array->GetNumItems();
    // An old index is reused only when its place is free, either past the end or an empty slot.
    // With 5 items, index 7 is kept; index 3 is kept only if slot 3 is empty, otherwise the object
    // gets a new index.
    if (keep && *index != 0 && (*index > count || array->NthItem(*index) == nullptr)) {
        array->PutInArrayIndex(obj, *index);
        return;
    }
    *index = array->PutInArray(obj);
}
}  // namespace

uint32_t CurrentMacTime() {
    // Unsigned, because seconds since 1904 have long outgrown a signed 32-bit value; the unsigned
    // range lasts until 2040.
    return static_cast<uint32_t>(std::time(nullptr)) + kSeconds1904To1970;
}

void CWorkShtObj::IWorkShtObj(const Rect* frame, CWorkSht* worksheet) {
    uint32_t now = CurrentMacTime();
    itsWorkSht = worksheet;
    // Index 0 means in no array; real indexes start at 1 and come from PutInBlockLists.
    globalIndex = objIndex = oldGlobalIndex = 0;
    objVersion = kObjVersion;
    modWhere = *frame;
    createdStamp = modifiedStamp = now;
    selected = numCons = invisible = objKind = conState = animateOn = 0;
    wireCount = 0;
    itsWindow = nullptr;
    dynTableList = nullptr;
    showLabel = 1;
    simIndex = kNoSimIndex;
}

void CWorkShtObj::Dispose() {
    if (getInfoWindow != nullptr) getInfoWindow->Dispose();   // clears getInfoWindow
    getInfoWindow = nullptr;
    CloseDocs(nullptr);
    CloseTextAnimation();
    // Comes before the base disposal because it compares array entries with this object and reads
    // its worksheet.
    RemoveFromBlockLists();
    COLEObject::Dispose();
}

CObject* CWorkShtObj::Copy() {
    CWorkShtObj* copy = static_cast<CWorkShtObj*>(COLEObject::Copy());
    // Dispose closes whatever these two pointers name, so a copy must not point at the windows of
    // the original.
    copy->itsWindow = nullptr;
    copy->getInfoWindow = nullptr;
    return copy;
}

// Shows a change of the selection: with `redraw` the area is erased and drawn at once;
// either way it is invalidated so that it is drawn again.
void CWorkShtObj::RedrawSelection(Boolean redraw, int16_t grow) {
    // Nothing is drawn or invalidated without a pane, or when the frame lies outside the visible
    // part of it.
    if (itsWorkSht == nullptr || itsWorkSht->pane == nullptr || !ObjectReallyVisible())
        return;
    WorksheetView& view = TheWorksheetView();
    CWorkShtPane* pane = itsWorkSht->pane;
    Rect area;
    GetModWhere(&area, true, false);
    // A negative inset enlarges the rectangle: a grow of 20 adds 20 on each side, 0 leaves the
    // frame as it is.
    InsetRect(&area, static_cast<int16_t>(-grow), static_cast<int16_t>(-grow));
    // PreparePane stands first, so the pane is prepared even when nothing is drawn at once.
    if (view.PreparePane(pane) && redraw) {
        EraseRect(&area);
        view.DrawArea(pane, &area);
    }
    view.RefreshRect(pane, &area);
}

void CWorkShtObj::SelectWkObj(Boolean redraw, Boolean force) {
    if (invisible && !force)
        return;
    // Selecting twice must not count twice, since selectionCount goes up once per selected object.
    if (selected)
        return;
    selected = 1;
    if (itsWorkSht != nullptr)
        ++itsWorkSht->selectionCount;
    RedrawSelection(redraw, kSelectionMargin);
}

void CWorkShtObj::UnselectWkObj(Boolean redraw) {
    if (!selected)
        return;
    selected = 0;
    // The count is held at 0, so an unselect without a matching increment cannot drive it
    // negative.
    if (itsWorkSht != nullptr && --itsWorkSht->selectionCount < 0)
        itsWorkSht->selectionCount = 0;
    RedrawSelection(redraw, 0);
}

int32_t CWorkShtObj::GetItsEmbedAsALong() { return 0; }

void CWorkShtObj::DisposeBitPic() {}
void CWorkShtObj::CloseTextAnimation() {}
// The vocabulary argument is ignored here: the window is closed whatever block type is named.
void CWorkShtObj::CloseDocs(CVocab*) { __ForgetObject(itsWindow); }
void CWorkShtObj::CloseDebuggerDocs(CVocab*) {}
int32_t CWorkShtObj::GetSize(Boolean) { return static_cast<int32_t>(objectSize); }
void CWorkShtObj::CopyCmd(Boolean) {}
// A pasted object starts without a window of its own.
void CWorkShtObj::PasteCmd(CWorkSht*, Boolean) { itsWindow = nullptr; }
void CWorkShtObj::ClearCmd() {}
void CWorkShtObj::GetLabel(Str255 label) { label[0] = 0; }
void CWorkShtObj::SetLabel(ConstStr255Param) {}
Handle CWorkShtObj::GetText() { return nullptr; }
void CWorkShtObj::GetName(Str255 name) { name[0] = 0; }
void CWorkShtObj::OpenDialogBox(Boolean) {}
void CWorkShtObj::CloseDialogBox() {}
void CWorkShtObj::EraseWires() {}
void CWorkShtObj::DrawWires(Boolean) {}
// Node 0 is no connection, so GetNetList answers null for an object that does not override this.
int32_t CWorkShtObj::GetNode(uint8_t) { return 0; }
void CWorkShtObj::SetNode(uint8_t, int32_t) {}
uint8_t CWorkShtObj::GetConInOut(uint8_t) { return 0; }
void CWorkShtObj::SetConInOut(uint8_t, uint8_t) {}
char CWorkShtObj::GetConType(uint8_t) { return 0; }
void CWorkShtObj::SetConType(uint8_t, char) {}

// Makes sure a connector has a net. A node of -42 is a bare value slot, so a net is made around
// that slot and its positive index returned; 0 and positive nodes come back unchanged. The new
// index is not stored in the object, which is left to the caller.
int32_t CWorkShtObj::GetRealNode(uint8_t con) {
    int32_t node = GetNode(con);
    if (node >= 0)
        return node;
    CNetList* net = nullptr;
    return itsWorkSht->GetNewNode(static_cast<char>(GetConInOut(con)), GetConType(con), &net, node);
}

CNetList* CWorkShtObj::GetNetList(uint8_t con) {
    // NetAt turns 0 and negative nodes into null, so a connector that only has a value slot has no
    // net here.
    return itsWorkSht != nullptr ? itsWorkSht->NetAt(GetNode(con)) : nullptr;
}

int16_t CWorkShtObj::HowConnected() {
    conState = 0;
    return 0;
}

void CWorkShtObj::GetModWhere(Rect* r, Boolean, Boolean unscaled) {
    *r = modWhere;
    if (!unscaled && itsWorkSht != nullptr) {
        // ScaleWRect works from the global scale, so the worksheet's own is put in for the call
        // and the previous one restored afterwards.
        int16_t saved = gCurrentScale;
        gCurrentScale = itsWorkSht->GetScale();
        ScaleWRect(r);
        gCurrentScale = saved;
    }
}

void CWorkShtObj::GetConRect(uint8_t, Rect* r, Boolean unscaled) {
    // By default a connector has no place of its own and takes the whole frame.
    GetModWhere(r, false, unscaled);
}

int32_t CWorkShtObj::GetPartHit(Point pt, uint8_t*) {
    Rect r;
    GetModWhere(&r, true, false);
    // Top and left edges belong to the object, bottom and right do not: a frame from 10 to 30 is
    // hit from 10 to 29, so adjoining frames never share a point.
    bool inside = pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right;
    return inside ? kPartBody : 0;
}

// The distance arrives at display scale and is converted back before it is added, because modWhere
// is unscaled. Without a worksheet the scale is taken as 0.
void CWorkShtObj::Move(int16_t h, int16_t v, Boolean redraw) {
    int16_t saved = gCurrentScale;
    gCurrentScale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
    int16_t dh = static_cast<int16_t>(InverseScaleWValue(h));
    int16_t dv = static_cast<int16_t>(InverseScaleWValue(v));
    gCurrentScale = saved;
    bool refresh = redraw && itsWorkSht != nullptr && itsWorkSht->pane != nullptr;
    Rect frame;
    if (refresh) {
        // The area is invalidated twice, here at the old position and after the move at the new
        // one, so that the object vanishes from the first and appears at the second.
        GetModWhere(&frame, true, false);
        TheWorksheetView().RefreshRect(itsWorkSht->pane, &frame);
    }
    modWhere.top = static_cast<int16_t>(modWhere.top + dv);
    modWhere.bottom = static_cast<int16_t>(modWhere.bottom + dv);
    modWhere.left = static_cast<int16_t>(modWhere.left + dh);
    modWhere.right = static_cast<int16_t>(modWhere.right + dh);
    if (refresh) {
        GetModWhere(&frame, true, false);
        TheWorksheetView().RefreshRect(itsWorkSht->pane, &frame);
    }
}

void CWorkShtObj::MoveRightAngle(CWorkShtObj*, uint8_t, int16_t, int16_t, Boolean) {}
void CWorkShtObj::DrawBlock(const Rect*, Boolean) {}
void CWorkShtObj::DrawBlockText(const Rect*, Boolean) {}
void CWorkShtObj::Draw(const Rect*, Boolean) {}
void CWorkShtObj::DoubleClick(Point, int16_t, int32_t, Boolean) {}

void CWorkShtObj::SelectAndScrollTo(Boolean redraw, Boolean force) {
    // An invisible object is left alone unless forced, and then the existing selection stays as it
    // was too.
    if (invisible && !force)
        return;
    if (itsWorkSht != nullptr) {
        // Unselect everything on the worksheet first.
        CKorvanArray* objs = itsWorkSht->objects;
        // This object is unselected along with the rest, so the SelectWkObj below does not return
        // early and the count comes out right.
        for (int32_t i = 1; i <= objs->GetNumItems(); ++i)
            if (CWorkShtObj* o = static_cast<CWorkShtObj*>(objs->NthItem(i)))
                o->UnselectWkObj(redraw);
        itsWorkSht->UnselectWires();
    }
    SelectWkObj(redraw, force);
    // Open the enclosing hierarchical blocks' windows, outermost first.
    CWorkShtObj* enclosing[kMaxEnclosingLevels];
    int levels = 0;
    // Collects from the inside out: for an object in block C inside block B, C is entry 0 and B
    // entry 1. The loop below runs backwards and so opens B before C.
    for (CWorkSht* ws = itsWorkSht; ws != nullptr && ws->parentBlock != nullptr && levels < kMaxEnclosingLevels;) {
        // A hierarchical block is a placed object (single inheritance: same address).
        CWorkShtObj* parent = reinterpret_cast<CWorkShtObj*>(ws->parentBlock);
        enclosing[levels++] = parent;
        ws = parent->itsWorkSht;
    }
    for (int i = levels - 1; i >= 0; --i)
        enclosing[i]->DoubleClick(Point{0, 0}, 0, 0, false);
    // Tested only now, because opening the enclosing blocks may be what gives this worksheet its
    // pane.
    if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) {
        WorksheetView& view = TheWorksheetView();
        view.PreparePane(itsWorkSht->pane);
        view.ScrollToSelection(itsWorkSht->pane);
        view.ActivateWindow(itsWorkSht->windowDoc);
    }
}

Boolean CWorkShtObj::BlockOrParentSelected(CWorkSht*) { return false; }
Boolean CWorkShtObj::GotClick(Point, int16_t, int32_t) { return false; }
Boolean CWorkShtObj::DoClickObj(Point, int16_t, int32_t) { return false; }
int16_t CWorkShtObj::GetServerIndex(CObject*) { return -1; }
void CWorkShtObj::RemoveServerItem(CObject*) {}
void CWorkShtObj::KillDot() {}
Boolean CWorkShtObj::CalcConstrain() { return false; }
void CWorkShtObj::FlagUsed() {}

void CWorkShtObj::PutInBlockLists(Boolean keepIndexes) {
    // Saved before Enter can overwrite globalIndex, so the earlier number can still be looked up.
    oldGlobalIndex = globalIndex;
    Boolean keep = keepIndexes && objIndex != 0;
    Enter(itsWorkSht->objects, &objIndex, keep, this);
    // Decided separately for each array, so an object may keep one index and get a new one in the
    // other.
    keep = keepIndexes && globalIndex != 0;
    Enter(itsWorkSht->globalBlocks, &globalIndex, keep, this);
}

void CWorkShtObj::RemoveFromBlockLists() {
    if (itsWorkSht == nullptr)
        return;
    CKorvanArray* objs = itsWorkSht->objects;
    // The identity test matters because the stored index may be out of date, and its slot may by
    // now hold another object, which must stay.
    if (objs != nullptr && objIndex >= 1 && objIndex <= objs->GetNumItems() && objs->NthItem(objIndex) == this)
        objs->RemoveAtIndex(objIndex);
    CKorvanArray* global = itsWorkSht->globalBlocks;
    if (global != nullptr && globalIndex >= 1 && globalIndex <= global->GetNumItems() &&
        global->NthItem(globalIndex) == this)
        global->RemoveAtIndex(globalIndex);
}

Boolean CWorkShtObj::LinkModVocab() { return true; }
Boolean CWorkShtObj::CheckChangedVocab(CVocab*) { return false; }
void CWorkShtObj::UpdateFromVocab(CVocab*, CWorkShtObj*) {}

void CWorkShtObj::ReadKorvanDataFile(CWorkSht*, CKorvanFile*, CResFile*) {
    // Both edges have to be negative, so a frame from -5 to 20 still shows and is not moved.
    bool leftOff = modWhere.left < 0 && modWhere.right < 0;
    bool aboveOff = modWhere.top < 0 && modWhere.bottom < 0;
    if (leftOff || aboveOff) {
        int16_t width = static_cast<int16_t>(modWhere.right - modWhere.left);
        int16_t height = static_cast<int16_t>(modWhere.bottom - modWhere.top);
        // Being off in one direction resets both: left -60, right -20, top 5, bottom 25 becomes a
        // 40 by 20 frame at the origin.
        modWhere = Rect{0, 0, height, width};
        // Dots are moved without a word. For other objects the flag limits the alert to one until
        // it is cleared, however many frames were moved.
        if (!__stat_Member(KorvanGetClassInfo(), &CDotBlock::classCDotBlock) && !gShownOffSheetError) {
            gShownOffSheetError = true;
            error(kOffSheetError, nullptr, false);
        }
    }
    // A window pointer has no meaning after reading, as no window is open for the object yet.
    itsWindow = nullptr;
}

void CWorkShtObj::WriteKorvanDataFile(CKorvanFile*, CResFile*, Boolean) {}
void CWorkShtObj::CorrectOldBlockControlVars() {}
void CWorkShtObj::SetModWhere(const Rect* r) { modWhere = *r; }
int16_t CWorkShtObj::LoadMod(int16_t) { return 0; }
void CWorkShtObj::RelinkAllNodes() {}
void CWorkShtObj::UnloadMod(Boolean) {}
void CWorkShtObj::CleanMod() {}
Boolean CWorkShtObj::CallMod(int16_t, Boolean, Boolean) { return false; }
void CWorkShtObj::DoStepSizeMsg(double, double*) {}
void CWorkShtObj::DoResumeSim() {}
Boolean CWorkShtObj::CalcSimOrder() { return false; }
void CWorkShtObj::CalcGlobalSimIndexes() {}

void CWorkShtObj::OpenGetInfo() {
    WorksheetView& view = TheWorksheetView();
    // An object has at most one info window; asking again brings the open one to the front.
    if (getInfoWindow != nullptr)
        view.FrontGetInfoWindow(getInfoWindow);
    else
        getInfoWindow = view.NewGetInfoWindow(this);
}

void CWorkShtObj::MakeDirtyNow() {
    // Stamps this object only; carrying the change up through the enclosing worksheets is the work
    // of CWorkSht::SetDirty.
    modifiedStamp = CurrentMacTime();
    if (getInfoWindow != nullptr) TheWorksheetView().UpdateGetInfoWindow(getInfoWindow);
}

void CWorkShtObj::GetTypeName(Str255 name) { GetIndString(name, kWorkShtObjObjectNames, 1); }

void CWorkShtObj::GetIndexString(Str255 text) {
    // Shown counting from 0 while the arrays count from 1. Global index 13 and object index 4 give
    // [12][3] inside a hierarchical block and [12] at top level.
    std::string s = "[" + std::to_string(globalIndex - 1) + "]";
    if (itsWorkSht != nullptr && !itsWorkSht->IsTopLevel())
        s += "[" + std::to_string(objIndex - 1) + "]";
    CtoP(text, s.c_str());
}

void CWorkShtObj::HidePanes() {}
void CWorkShtObj::ShowPanes() {}
void CWorkShtObj::RefreshAllClients() {}
void CWorkShtObj::UpdateAllTables() {}
void CWorkShtObj::AllocateNodes() {}
void CWorkShtObj::DisposeNodes() {}
CNetList* CWorkShtObj::LinkHConnectorNode(int16_t) { return nullptr; }
void CWorkShtObj::LinkHConnectorNodes(int16_t) {}
int16_t CWorkShtObj::GetHCon() { return 0; }
void CWorkShtObj::SetHCon(int16_t) {}
void CWorkShtObj::ReceiveConnectorMsg(int16_t, int16_t) {}
void CWorkShtObj::MakeParentHBlockFirst() {}
void CWorkShtObj::SetNodeValues(Boolean, double, Boolean, double) {}
void CWorkShtObj::TextConnect() {}
Boolean CWorkShtObj::DoOwnBlock(CWorkShtObj* obj) { return obj == this; }
int32_t CWorkShtObj::GetCorrectPaneIndex(int32_t) { return 0; }
void CWorkShtObj::RestoreHClones(CHBlock*) {}
void CWorkShtObj::checkSensitivity() {}
Boolean CWorkShtObj::OpenStructure() { return false; }
Boolean CWorkShtObj::OpenDebuggingWindow() { return false; }
int32_t CWorkShtObj::LineIsBreakPoint(int32_t, int32_t, Boolean, int32_t) { return 0; }
void CWorkShtObj::UpdateDialog() {}

// Tests whether the scaled frame overlaps the pane's frame; the invisible flag is not consulted.
// The overlap itself is discarded, only SectRect's answer counts.
Boolean CWorkShtObj::ObjectReallyVisible() {
    Rect frame, paneFrame, common;
    if (itsWorkSht == nullptr || itsWorkSht->pane == nullptr || !TheWorksheetView().GetFrame(itsWorkSht->pane, &paneFrame))
        return false;
    GetModWhere(&frame, true, false);
    return SectRect(&frame, &paneFrame, &common);
}

void CWorkShtObj::TweekMenu() {}
Boolean CWorkShtObj::GetReportOn() { return false; }
void CWorkShtObj::SetReportOn(Boolean) {}
Boolean CWorkShtObj::GetTraceOn() { return false; }
void CWorkShtObj::SetTraceOn(Boolean) {}
void CWorkShtObj::ActivateEmbed() {}
Boolean CWorkShtObj::HandlesDragClone() { return false; }
// Null stands for having no such flag, so a caller has to test the pointer before using it.
uint8_t* CWorkShtObj::FramedFlag() { return nullptr; }
