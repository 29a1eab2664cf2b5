// model/worksheet/CWorkSht.cpp
#include "model/worksheet/CWorkSht.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/core/CFastStack.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "blockcall/BlockMessages.h"
#include "draw/CDrawList.h"
#include "framework/views/CPane.h"
#include "shell/ErrorAlert.h"
#include "model/worksheet/CNetList.h"
#include "model/blocks/PrefetchBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/BlockHotLinks.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/FreeValueSlots.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Sets up, grows and tears down a worksheet, and hands out the numbers that tie connectors to nets
// and values. A top-level worksheet creates the shared stores in IWorkSht, while a nested one
// borrows the same handles, so a change made through either is seen by both. A positive node is an
// index into nets, a negative one a slot of the value store, and 0 is neither. When slots run out,
// GetNewStorageNode widens the in-use map and relinks the global blocks. DoDocOpening and
// DoDocClosing bracket the time in which pane is set, and Dispose frees the shared stores only
// from the worksheet that made them.
DEFINE_CLASS_INFO(CWorkSht, CObject)

Boolean gShowNamedSigs = false;

namespace {
// The top worksheets that keep a call stack, from their initialisation to their disposal.
std::vector<const CWorkSht*> sCallStackHolders;
}  // namespace

namespace {
constexpr int32_t kDisplayScaleOffset = 2;
constexpr int16_t kIntegrityError = 220;
constexpr int16_t kIntegritySound = 221;

// The handle is dereferenced afresh on each access because resizing the map may move its memory;
// the same goes for the pointer TrackFlags returns, which must not be kept across GrowStores.
int32_t TrackField(Handle track, int32_t offset) {
    int32_t v;
    std::memcpy(&v, *track + offset, 4);
    return v;
}
void SetTrackField(Handle track, int32_t offset, int32_t v) {
    std::memcpy(*track + offset, &v, 4);
}
uint8_t* TrackFlags(Handle track) {
    return reinterpret_cast<uint8_t*>(*track + kNodeTrackFlags);
}

// NthItem's answer, read from the slots without a call per object (no array class answers
// it otherwise): a large model's passes ask for every object in turn.
CWorkShtObj* ObjectAt(CKorvanArray* array, int32_t i) {
    // Indexes count from 1 and slots from 0, so object 1 is Slot(0); index 0 or one past numItems
    // gives null.
    return i >= 1 && i <= array->numItems ? static_cast<CWorkShtObj*>(array->Slot(i - 1)) : nullptr;
}

bool Holds(CKorvanArray* objects, const CWorkShtObj* obj) {
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (ObjectAt(objects, i) == obj) return true;
    return false;
}

// Wires whose ends are not objects of the worksheet: what a damaged model shows first.
int32_t DanglingWireEnds(CKorvanArray* objects, CKorvanArray* nets) {
    int32_t found = 0;
    for (int32_t n = 1; nets != nullptr && n <= nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(nets->NthItem(n));
        for (int32_t k = 1; net != nullptr && k <= net->GetNumItems(); ++k) {
            NetRec2 wire{};
            net->GetNet(k, &wire);
            found += !Holds(objects, wire.objA);
            found += !Holds(objects, wire.objB);
        }
    }
    return found;
}
}  // namespace

void CWorkSht::IWorkSht(CWorkShtDoc* model, CWorkShtDoc* window, Handle values, Handle track,
                        CKorvanArray* global) {
    modelDoc = model;
    windowDoc = window;
    parentBlock = nullptr;
    pane = nullptr;
    textEditor = nullptr;
    notebook = breakpointWindow = debuggerWindow = nullptr;
    reserved = 0;
    dirty = 0;
    // Clearing the record also sets the scale to 0, which means unscaled, and leaves connections
    // shown.
    std::memset(displayRecord, 0, sizeof displayRecord);
    name[0] = 0;
    selectionCount = 0;
    selectedWires = nullptr;
    simOrder = nullptr;
    moveList = nullptr;
    cloneList = nullptr;
    clearState = nullptr;
    conMsgSimulation = 1;
    version = kWorkShtVersion;
    // Its pane and document come with the window (DoDocOpening).
    drawList = new CDrawList;
    drawList->IDrawList(nullptr, nullptr, nullptr, true);

    objects = new CKorvanArray;
    objects->IKorvanArray();
    nets = new CKorvanArray;
    nets->IKorvanArray();

    // The values argument alone decides ownership: null makes new stores, anything else adopts all
    // three that were passed in.
    if (values == nullptr) {
        valueStore = NewHandleClear(kValueStoreReserve * static_cast<Size>(sizeof(double)));
        FailNIL(valueStore);
        // Locked for its whole life, because blocks keep direct addresses into the values.
        HLockHi(valueStore);
        // The flags begin at byte 8, so 10000 of them end at byte 10008 and two spare bytes
        // follow. GrowStores relies on this same surplus of 10.
        nodeTrack = NewHandleClear(kValueSlotStep + 10);
        FailNIL(nodeTrack);
        SetTrackField(nodeTrack, kNodeTrackCapacity, kValueSlotStep);
        SetTrackField(nodeTrack, kNodeTrackLast, 0);
        TrackFlags(nodeTrack)[0] = 1;   // slot 0 means none
        globalBlocks = new CKorvanArray;
        globalBlocks->IKorvanArray();
        blockCallStack = new CFastStack;
        blockCallStack->IFastStack(kBlockCallStackSize);
        sCallStackHolders.push_back(this);
    } else {
        valueStore = values;
        nodeTrack = track;
        globalBlocks = global;
        // A null call stack also marks the stores as borrowed; Dispose tests it before freeing
        // them.
        blockCallStack = nullptr;
    }
}

// Only addresses are compared and the worksheet is never dereferenced, so a pointer kept from
// before a disposal can still be asked about.
bool CWorkSht::HoldsCallStack(const CWorkSht* worksheet) {
    return worksheet != nullptr &&
           std::find(sCallStackHolders.begin(), sCallStackHolders.end(), worksheet) != sCallStackHolders.end();
}

void CWorkSht::Dispose() {
    __ForgetObject(debuggerWindow);
    ForgetNotebook(notebook);
    if (objects != nullptr) {
        // Every link ends while the whole worksheet is still there: ending one waits on
        // the partner, and the program serves other calls meanwhile.
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CWorkShtObj* obj = ObjectAt(objects, i))
                TheBlockHotLinks().deleteAdviseBlock(obj);
        // Objects leave the arrays as they go, so each slot is read afresh.
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CWorkShtObj* obj = ObjectAt(objects, i))
                obj->Dispose();
        __ForgetObject(objects);
    }
    __ForgetObject(selectedWires);
    if (nets != nullptr) {
        for (int32_t i = 1; i <= nets->GetNumItems(); ++i)
            if (CObject* net = nets->NthItem(i)) {
                // The net leaves the array before it is disposed, so the array never holds a
                // pointer to a dead net.
                nets->RemoveAtIndex(i);
                net->Dispose();
            }
        __ForgetObject(nets);
    }
    if (drawList != nullptr) {
        CDrawList* list = drawList;
        // The member is cleared first, so whatever runs during DisposeAll finds no list instead of
        // one half gone.
        drawList = nullptr;
        list->DisposeAll();
    }
    __ForgetObject(keptRecords);
    __ForgetObject(simOrder);
    __ForgetObject(moveList);
    // From here HoldsCallStack answers false, before the stack itself is freed below.
    std::erase(sCallStackHolders, this);
    // The shared stores go after the objects, since each object takes itself out of globalBlocks
    // while it is disposed.
    if (IsTopLevel() && blockCallStack != nullptr) {
        HUnlock(valueStore);
        __ForgetHandle(valueStore);
        // The free-slot record is found by the nodeTrack handle, so it has to go while that handle
        // still exists.
        ForgetFreeValueSlots(nodeTrack);
        __ForgetHandle(nodeTrack);
        __ForgetObject(globalBlocks);
        __ForgetObject(blockCallStack);
        __ForgetObject(breakpointWindow);
    }
    __ForgetHandle(cloneList);
    ForgetSavedClients(this);
    __ForgetObject(clearState);
    CObject::Dispose();
}

void CWorkSht::DisposeBitPics() {
    // Walks the global array, so objects inside hierarchical blocks are reached too, whichever
    // worksheet is asked.
    for (int32_t i = 1; i <= globalBlocks->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(globalBlocks, i))
            obj->DisposeBitPic();
}

void CWorkSht::DoDocOpening(CWorkShtDoc* doc, CWorkShtPane* newPane) {
    windowDoc = doc;
    pane = newPane;
    if (drawList != nullptr) {
        drawList->itsDocument = TheWorksheetView().WindowDocument(doc);
        CView* view = TheWorksheetView().PaneView(newPane);
        // A view that is not a CPane leaves the draw list without a pane rather than with a
        // wrongly cast one.
        drawList->itsPane = member(view, CPane) ? static_cast<CPane*>(view) : nullptr;
    }
    if (pane != nullptr && TheWorksheetView().PreparePane(pane)) {
        // 32767 is the largest QuickDraw coordinate, so the rectangle covers the pane whatever its
        // size. EraseRect paints in the current port, hence only after PreparePane has succeeded.
        Rect all = {0, 0, 32767, 32767};
        EraseRect(&all);
    }
}

void CWorkSht::DoDocClosing() {
    // A text still being edited is committed while its box can still be asked.
    EndTextEditing();
    // Unselecting comes while pane is still set, because it invalidates the area of each object
    // there. Once pane is null, RedrawSelection returns at once.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(objects, i))
            obj->UnselectWkObj(false);
    UnselectWires();
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(objects, i))
            obj->CloseTextAnimation();
    if (drawList != nullptr) {
        drawList->UnselectAll();
        drawList->itsDocument = nullptr;
        drawList->itsPane = nullptr;
    }
    windowDoc = nullptr;
    pane = nullptr;
}

void CWorkSht::SetName(ConstStr255Param newName) { CopyPString(newName, name); }
void CWorkSht::GetName(Str255 out) { CopyPString(name, out); }

int16_t CWorkSht::GetScale() const {
    int16_t scale;
    std::memcpy(&scale, displayRecord + kDisplayScaleOffset, 2);
    return scale;
}
void CWorkSht::SetScale(int16_t scale) {
    std::memcpy(displayRecord + kDisplayScaleOffset, &scale, 2);
}

int32_t CWorkSht::ValueCapacity() const {
    return TrackField(nodeTrack, kNodeTrackCapacity);
}

double* CWorkSht::ValueSlot(int32_t slot) const {
    // Slots travel as negative nodes, so -7 and 7 both give the address of slot 7. Slot 0 gives an
    // address too, not null.
    slot = std::abs(slot);
    if (slot >= ValueCapacity())
        return nullptr;
    return reinterpret_cast<double*>(*valueStore) + slot;
}

CNetList* CWorkSht::NetAt(int32_t node) const {
    // Negative nodes are value slots without a net and 0 is no connection, so both answer null.
    if (node <= 0 || node > nets->GetNumItems())
        return nullptr;
    return static_cast<CNetList*>(nets->Slot(node - 1));
}

// The value store was reserved at its largest once and never moves; growing only widens
// the in-use map, doubling it so that a model of many blocks grows a few times only.
// Block pointers are rebuilt all the same, as after every growth.
void CWorkSht::GrowStores() {
    const int32_t capacity = ValueCapacity();
    if (capacity >= kValueStoreReserve)
        Failure(memFullErr, 0);
    // Capacity runs 10000, 20000, 40000 and so on to 320000, where doubling would pass the reserve
    // and the result is cut to 500000.
    const int32_t grown = std::min(kValueStoreReserve, capacity + std::max(capacity, kValueSlotStep));
    SetHandleSize(nodeTrack, grown + 10);
    FailMemError();
    // The old handle ended at byte capacity + 10, which is flag capacity + 2, so exactly the added
    // bytes are cleared. Growing from 10000 to 20000 clears flags 10002 to 20001; the two before
    // them were the spare bytes, already zero.
    std::memset(TrackFlags(nodeTrack) + capacity + 2, 0, static_cast<size_t>(grown - capacity));
    // Written only after the resize has succeeded, so a memory failure leaves the old capacity in
    // force.
    SetTrackField(nodeTrack, kNodeTrackCapacity, grown);
    RelinkAllBlockNodes();
}

FreeValueSlots& CWorkSht::FreeSlots() const {
    return FreeValueSlotsOf(nodeTrack, TrackFlags(nodeTrack), ValueCapacity());
}

int32_t CWorkSht::GetNewStorageNode() {
    const int32_t capacity = ValueCapacity();
    // The search only runs forward from the last slot handed out. With last at 41 and slot 42
    // free, 42 is taken, last becomes 42 and the caller gets -42.
    int32_t slot = FreeSlots().FindFrom(TrackField(nodeTrack, kNodeTrackLast) + 1, TrackFlags(nodeTrack), capacity);
    if (slot >= capacity) {
        GrowStores();
        // The first slot of the added range, for instance 10000 after the first growth.
        slot = capacity;
    }
    TrackFlags(nodeTrack)[slot] = 1;
    FreeSlots().Taken(slot, TrackFlags(nodeTrack));
    SetTrackField(nodeTrack, kNodeTrackLast, slot);
    *ValueSlot(slot) = 0.0;
    return -slot;
}

void CWorkSht::ReleaseStorageNode(int32_t slot) {
    slot = std::abs(slot);
    // Slot 0 stays marked as used for good, since a node of 0 has to mean none.
    if (slot == 0 || slot >= ValueCapacity())
        return;
    TrackFlags(nodeTrack)[slot] = 0;
    FreeSlots().Released(slot);
    // Moving last back keeps the freed slot within reach of the forward search: with last at 42,
    // releasing 17 sets it to 16 and the next search starts at 17.
    if (slot <= TrackField(nodeTrack, kNodeTrackLast))
        SetTrackField(nodeTrack, kNodeTrackLast, slot - 1);
}

int32_t CWorkSht::GetNewNode(char inOut, char conType, CNetList** net, int32_t storage) {
    CNetList* made = new CNetList;
    made->INetList(this, inOut, conType, storage);
    *net = made;
    // The array index becomes the node number, positive and counted from 1, as NetAt expects.
    return nets->PutInArray(made);
}

void CWorkSht::ReleaseNode(int32_t node) {
    // The sign picks the store: -42 frees value slot 42, 6 removes and disposes net 6, and 0 does
    // nothing.
    if (node < 0) {
        ReleaseStorageNode(-node);
        return;
    }
    CNetList* net = NetAt(node);
    if (net == nullptr)
        return;
    nets->RemoveAtIndex(node);
    net->Dispose();
}

void CWorkSht::RelinkAllBlockNodes() {
    // Each block of a large model comes from memory: the fields relinking reads, its list of
    // handles and its context are asked for some blocks ahead.
    const int32_t count = globalBlocks->GetNumItems();
    // The look-ahead can ask for blocks past the last one, where the lambda answers null. The
    // count is read once, so objects added while relinking are not visited.
    BlockDataAhead ahead([this, count](int32_t k) { return k <= count ? ObjectAt(globalBlocks, k) : nullptr; },
                         &PrefetchBlockForContext);
    for (int32_t i = 1; i <= count; ++i) {
        ahead.Ahead(i);
        if (CWorkShtObj* obj = ObjectAt(globalBlocks, i))
            obj->RelinkAllNodes();
    }
}

CObject* CWorkSht::_ReadObjFromScrap() { return nullptr; }
CObject* CWorkSht::_ReadObjFromFile() { return nullptr; }

Boolean CWorkSht::CheckChangedVocab(CVocab* vocab) {
    Boolean changed = false;
    // The call stands to the left of the || so that every object is asked, even after one has
    // reported a change.
    for (int32_t i = 1; i <= globalBlocks->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(globalBlocks, i))
            changed = obj->CheckChangedVocab(vocab) || changed;
    return changed;
}

void CWorkSht::UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* caller) {
    // A separate pass, so that every object has its index from before the update recorded by the
    // time the first one updates.
    for (int32_t i = 1; i <= globalBlocks->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(globalBlocks, i))
            obj->oldGlobalIndex = obj->globalIndex;
    for (int32_t i = 1; i <= globalBlocks->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(globalBlocks, i))
            obj->UpdateFromVocab(vocab, caller);
}

// Climbs from a nested worksheet to the top: each level is marked, its window document told, and
// the enclosing block stamped as modified before its own worksheet follows.
void CWorkSht::SetDirty() {
    dirty = 1;
    if (windowDoc != nullptr)
        TheWorksheetView().MarkChanged(windowDoc);
    if (parentBlock == nullptr)
        return;
    // A hierarchical block is a placed object (single inheritance: same address).
    CWorkShtObj* parent = reinterpret_cast<CWorkShtObj*>(parentBlock);
    parent->MakeDirtyNow();
    if (parent->itsWorkSht != nullptr)
        parent->itsWorkSht->SetDirty();
}

// Open dialogs of library and control blocks show the new run setup.
void CWorkSht::ChangedRunSetup() {
    for (int32_t i = 1; i <= globalBlocks->GetNumItems(); ++i) {
        CWorkShtObj* obj = ObjectAt(globalBlocks, i);
        if (obj == nullptr || obj->objKind == kObjOther || obj->objKind == kObjHBlock ||
            obj->itsWindow == nullptr)
            continue;
        obj->CallMod(DIALOGOPEN, false, true);
    }
}

void CWorkSht::CheckModelIntegrity() {
    // A worksheet without an object array counts as sound. Both outcomes are reported through
    // error, under different numbers.
    const bool damaged = objects != nullptr && DanglingWireEnds(objects, nets) > 0;
    error(damaged ? kIntegrityError : kIntegritySound, nullptr, false);
}

void CWorkSht::ToggleDesignMode() {
    // Covers this worksheet's own objects only, not those inside its hierarchical blocks.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (CWorkShtObj* obj = ObjectAt(objects, i))
            obj->ToggleDesignMode();
}

void CWorkSht::OleActivateWkDoc(unsigned char) {}
void CWorkSht::OleActivateFrame(unsigned char) {}
