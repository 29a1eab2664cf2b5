// model/hblocks/CHBlock.cpp
// Creation, contents, connectors and message forwarding of hierarchical blocks.
#include "model/hblocks/CHBlock.h"

#include <cstring>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/NameCompare.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Keeps a block whose contents are a worksheet and hands what the block is asked on to that
// worksheet. IHBlock or RebuildWKST sets hWorkSht, then MakeConTextList indexes the connector
// texts inside. The linking and connector message methods find the inner nets through that index,
// so it has to be rebuilt whenever the contents change. Outside a run, CallMod loads the contents
// before a message and unloads them afterwards. Windows are reached through the gHBlockWindows
// hooks, and a non-null itsWindow means that the contents are already on show.
DEFINE_CLASS_INFO(CHBlock, CBlock)

namespace {
constexpr int16_t kObjectNames = 200;
constexpr int16_t kHBlockTypeName = 3;
constexpr int16_t kMsgNoCodeToDebug = 217;
constexpr int16_t kMsgRebuildFailed = 102;
constexpr int16_t kRebuildMessages[] = {160, 184, 159, 85};

// Climbs from a worksheet to the one holding its parent block until there is no parent. A block
// that is not yet in a worksheet ends the climb early, so the result can still be a nested
// worksheet; null gives null.
CWorkSht* TopOf(CWorkSht* ws) {
    while (ws != nullptr && ws->parentBlock != nullptr) {
        CWorkSht* outer = reinterpret_cast<CWorkShtObj*>(ws->parentBlock)->itsWorkSht;
        if (outer == nullptr)
            break;
        ws = outer;
    }
    return ws;
}

int16_t OrderSetting(CWorkSht* ws) {
    CWorkSht* top = TopOf(ws);
    return TheWorksheetView().SimOrderSetting(top != nullptr ? top->modelDoc : nullptr);
}

// Visits the objects in list order, counting from 1, until f returns true. A null worksheet or
// list is simply an empty walk, which is why callers pass Inner() unchecked.
template <typename F>
void ForEachObject(CWorkSht* ws, F f) {
    if (ws == nullptr || ws->objects == nullptr)
        return;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)))
            if (f(o))
                return;
}

// HomeResFile answers -1 for a handle that is not a resource.
bool IsResource(Handle h) { return h != nullptr && HomeResFile(h) != -1; }

// A library type's resources copied into memory of the block's own.
void CopyResources(CVocab* from, CVocab* to) {
    for (int i = 0; i < kVocabResCount; ++i) {
        Handle source = from->res[i];
        to->res[i] = nullptr;
        // The stored worksheet is not copied: IHBlock expands it into live contents instead, so
        // this slot stays null in the private type.
        if (i == kVocabWKST || source == nullptr)
            continue;
        to->res[i] = IsResource(source) ? CopyResToHandle(source) : source;
        if (!IsResource(source)) {
            Handle copy = source;
            FailOSErr(HandToHand(&copy));
            to->res[i] = copy;
        }
    }
}
}  // namespace

void CHBlock::IHBlock(CVocab* type, CWorkSht* ws, Point where, CWorkSht* contents) {
    // Cleared before anything can fail, because PlaceHBlock disposes a half-built block and
    // Dispose reads hWorkSht.
    hWorkSht = nullptr;
    libraryType = nullptr;
    codeLoads = 0;
    if (type == nullptr || contents != nullptr) {
        IBlock(type, ws, where);
        hWorkSht = contents;
        libraryFlag = 0;
        if (contents != nullptr) {
            contents->parentBlock = this;
            MakeConTextList();
        }
    } else {
        Handle image = type->Res(kVocabWKST);
        if (image == nullptr)
            Failure(kSilentCancel, kSilentCancel);
        // A resource may not be in memory yet, so its size is read from the file; a plain handle
        // knows its own size.
        int32_t size = IsResource(image) ? GetResourceSizeOnDisk(image) : GetHandleSize(image);
        // Room for the contents: about 2.2 times the stored image.
        Handle room = NewHandle(int32_t(double(size) * 2.2));
        if (room == nullptr)
            Failure(kSilentCancel, kSilentCancel);
        // The handle is just a probe and is released at once. An image of 10000 bytes asks for
        // 22000, and when that is refused the placing ends here, before a type copy or worksheet
        // exists.
        DisposeHandle(room);
        CVocab* own = static_cast<CVocab*>(type->Copy());
        own->itsLibrary = type->itsLibrary;
        // The copy must not go on holding the library type's icon handles and structure window,
        // which belong to that other type.
        own->iconPicture = own->iconRegion = nullptr;
        own->itsStructureDoc = nullptr;
        TRY {
            CopyResources(type, own);
        } CATCH {
            own->Dispose();
        } ENDTRY
        libraryType = type;
        // IBlock has to come before RebuildWKST, which reads itsVocab to set libraryFlag,
        // itsWorkSht to find the shared stores and numCons to size the connector index.
        IBlock(own, ws, where);
        RebuildWKST(image, false);
    }
    objKind = kObjHBlock;
}

void CHBlock::Dispose() {
    // The window of the contents goes with them.
    if (itsWindow != nullptr && gHBlockWindows.close != nullptr)
        gHBlockWindows.close(itsWindow);
    itsWindow = nullptr;
    CloseDocs(nullptr);
    DisposeWorkSht();
    conTexts_.clear();
    // The pointer is fetched while the block still exists, since the private type is disposed
    // after the base class has torn the block down.
    CVocab* own = itsVocab;
    CBlock::Dispose();
    if (own != nullptr)
        own->Dispose();
}

void CHBlock::DisposeWorkSht() {
    if (CWorkSht* inner = Inner()) {
        // Both references are dropped before the worksheet goes, so code that comes back to this
        // block during the disposal finds no contents, and a second call does nothing.
        hWorkSht = nullptr;
        conTexts_.clear();
        inner->Dispose();
    }
}

void CHBlock::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kHBlockTypeName); }

CWorkSht* CHBlock::NewInnerWorkSht(CWorkSht* outer) {
    CWorkSht* inner = new CWorkSht;
    // The contents work on the outer worksheet's value store and node track. That is what lets
    // LinkHConnectorNode give nets on both sides the same slot number.
    inner->IWorkSht(outer != nullptr ? outer->modelDoc : nullptr, nullptr, outer->valueStore, outer->nodeTrack,
                    outer->globalBlocks);
    inner->parentBlock = this;
    return inner;
}

// Builds the new contents beside the old ones and disposes the old worksheet as the last step,
// after its pane indexes have been carried over. On failure the old worksheet is put back, the
// partly built one is disposed and the connector index is made again. The alert shows gLastMessage
// if it is in kRebuildMessages, otherwise kMsgRebuildFailed: 184 is shown as 184, while 150
// becomes 102.
void CHBlock::RebuildWKST(Handle image, Boolean update) {
    if (image == nullptr)
        return;
    libraryFlag = itsVocab != nullptr && itsVocab->itsLibrary != nullptr ? 1 : 0;
    CWorkSht* previous = Inner();
    CWorkSht* built = nullptr;
    TRY {
        if (libraryFlag)
            LoadResource(image);
        built = NewInnerWorkSht(itsWorkSht);
        conTexts_.clear();
        hWorkSht = built;
        built->ExpandWKST(image, update);
        built->parentBlock = this;
        MakeConTextList();
        CopyPaneIndexes(previous);
        if (previous != nullptr)
            previous->Dispose();
    } CATCH {
        int16_t shown = kMsgRebuildFailed;
        for (int16_t m : kRebuildMessages)
            if (gLastMessage == m)
                shown = m;
        error(shown, nullptr, false);
        // The previous contents stay.
        hWorkSht = previous;
        if (built != nullptr)
            built->Dispose();
        MakeConTextList();
    } ENDTRY
}

void CHBlock::MakeConTextList() {
    if (Inner() == nullptr)
        return;
    // The entries are borrowed pointers into the contents. Connectors without a text stay null,
    // and ConTextOf passes that null on to its callers.
    conTexts_.assign(size_t(numCons), nullptr);
    ForEachObject(Inner(), [&](CWorkShtObj* o) {
        int16_t h = o->GetHCon();
        // GetHCon counts from 1 while the index counts from 0, so connector text 3 lands in entry
        // 2. Numbers outside 1 to numCons are skipped, and of two texts with the same number the
        // later one wins.
        if (h >= 1 && h <= numCons)
            conTexts_[size_t(h - 1)] = o;
        return false;
    });
}

CWorkShtObj* CHBlock::ConTextOf(int16_t con) const {
    return con >= 0 && size_t(con) < conTexts_.size() ? conTexts_[size_t(con)] : nullptr;
}

void CHBlock::CopyPaneIndexes(CWorkSht* old) {
    CWorkSht* inner = Inner();
    if (old == nullptr || inner == nullptr)
        return;
    // Old and new objects are paired purely by position. With 5 old and 7 new items the last two
    // get no old index.
    int32_t n = std::min(old->objects->GetNumItems(), inner->objects->GetNumItems());
    for (int32_t i = 1; i <= n; ++i) {
        auto* was = static_cast<CWorkShtObj*>(old->objects->NthItem(i));
        auto* now = static_cast<CWorkShtObj*>(inner->objects->NthItem(i));
        if (was == nullptr || now == nullptr)
            continue;
        now->oldGlobalIndex = was->globalIndex;
        // Nested blocks are matched the same way, level by level, as long as both sides of the
        // pair are hierarchical.
        if (member(was, CHBlock) && member(now, CHBlock))
            static_cast<CHBlock*>(now)->CopyPaneIndexes(static_cast<CHBlock*>(was)->Inner());
    }
}

int32_t CHBlock::GetCorrectPaneIndex(int32_t oldNumber) {
    int32_t found = CBlock::GetCorrectPaneIndex(oldNumber);
    // Zero means not found, so the search goes into the contents and stops at the first object
    // that gives a non-zero index.
    if (found == 0)
        ForEachObject(Inner(), [&](CWorkShtObj* o) { return (found = o->GetCorrectPaneIndex(oldNumber)) != 0; });
    return found;
}

CNetList* CHBlock::LinkHConnectorNode(int16_t con) {
    CWorkShtObj* text = ConTextOf(con);
    CWorkSht* inner = Inner();
    if (text == nullptr || inner == nullptr || itsWorkSht == nullptr)
        return nullptr;
    CNetList* innerNet = inner->NetAt(text->GetNode(0));
    // A node number that leads to no net may be out of date; it is replaced by the real node and
    // looked up once more. The outer side below is treated alike.
    if (innerNet == nullptr) {
        text->SetNode(0, text->GetRealNode(0));
        innerNet = inner->NetAt(text->GetNode(0));
    }
    CNetList* outerNet = itsWorkSht->NetAt(GetNode(uint8_t(con)));
    if (outerNet == nullptr) {
        SetNode(uint8_t(con), GetRealNode(uint8_t(con)));
        outerNet = itsWorkSht->NetAt(GetNode(uint8_t(con)));
    }
    // Without an outer net there is nothing to share, yet the inner net is still returned so that
    // LinkHConnectorNodes can carry on from it.
    if (innerNet == nullptr || outerNet == nullptr)
        return innerNet;
    if (!GetConInOut(uint8_t(con)))
        innerNet->SetNodeInOut(outerNet->GetNodeInOut());
    // Slot 0 means that the outer net has none, and the inner net then keeps its own. With outer
    // slot 12 and inner slot 7, slot 7 is released first and the inner net then takes 12; the
    // other order would lose the number to release.
    int32_t slot = outerNet->GetNodeStorageIndex();
    if (slot != 0 && innerNet->GetNodeStorageIndex() != slot) {
        // The inner net's own slot goes back to the store: the two now share one.
        if (innerNet->GetNodeStorageIndex() != 0)
            inner->ReleaseStorageNode(innerNet->GetNodeStorageIndex());
        innerNet->SetNodeStorageIndex(slot);
    }
    return innerNet;
}

void CHBlock::LinkHConnectorNodes(int16_t con) {
    if (CNetList* net = LinkHConnectorNode(con))
        net->LinkHConnectorNodes();
}

void CHBlock::ReceiveConnectorMsg(int16_t mode, int16_t con) {
    CWorkShtObj* text = ConTextOf(con);
    if (text == nullptr || Inner() == nullptr)
        return;
    if (CNetList* net = Inner()->NetAt(text->GetNode(0)))
        net->NetSendConnectorMsg(mode, text, 0);
}

Boolean CHBlock::LinkModVocab() {
    if (itsVocab == nullptr)
        return true;   // the private type is read after the block record
    if (!libraryFlag) {
        libraryType = nullptr;
        itsVocab->itsLibrary = nullptr;
        return true;
    }
    // FindModVocab leaves its result in itsVocab, so the private type steps aside during the
    // search and is put back afterwards. A library type that is not found leaves libraryType null,
    // and the block goes on with its private copy.
    CVocab* own = itsVocab;
    itsVocab = nullptr;
    FindModVocab(true);
    CVocab* found = itsVocab;
    itsVocab = own;
    libraryType = found;
    own->itsLibrary = found != nullptr ? found->itsLibrary : nullptr;
    return true;
}

void CHBlock::FlagUsed() {
    if (Inner() != nullptr)
        Inner()->FlagUsedVocabs(false);
    CBlock::FlagUsed();
    // itsVocab is the private copy, so the library type it came from has to be marked separately.
    if (libraryType != nullptr)
        libraryType->usedFlag = 1;
}

int16_t CHBlock::LoadMod(int16_t message) {
    objKind = kObjHBlock;
    // The first load clears the execution guards; nested loads leave them alone, as a message may
    // be under way. Setting the count to 1 also recovers from a count that had dropped below zero.
    if (++codeLoads < 2) {
        executing = messageGuard = 0;
        codeLoads = 1;
    }
    return Inner() != nullptr ? LoadMods(Inner(), message) : 0;
}

void CHBlock::UnloadMod(Boolean all) {
    if (Inner() != nullptr)
        UnloadMods(Inner(), all);
    // The guards are cleared when the last load is undone, or at once when all loads are to be
    // dropped.
    if (--codeLoads < 1 || all) {
        executing = messageGuard = 0;
        codeLoads = 0;
    }
}

void CHBlock::CleanMod() {
    if (Inner() != nullptr)
        CleanMods(Inner());
}

Boolean CHBlock::CallMod(int16_t message, Boolean inRun, Boolean checkLimit) {
    CWorkSht* inner = Inner();
    if (inner == nullptr)
        return false;
    // During a run the contents stay loaded, so loading and unloading are done here just outside
    // one. The answer 2 from LoadMod goes back unchanged, and DoubleClick treats it like any other
    // non-zero answer as an abort.
    if (!gSimulation && LoadMod(message) == 2)
        return 2;
    Boolean result = false;
    TRY {
        result = CallMods(inner, OrderSetting(inner), message, inRun, nullptr, checkLimit);
    } CATCH {
        if (!gSimulation)
            UnloadMod(false);
    } ENDTRY
    if (!gSimulation)
        UnloadMod(false);
    return result;
}

void CHBlock::DoStepSizeMsg(double step, double* result) {
    if (Inner() == nullptr)
        return;
    // The same result pointer goes to the objects one after another in simulation order, so a
    // later block sees what an earlier one has stored there.
    CList* order = GetSimOrder(Inner(), OrderSetting(Inner()));
    for (int32_t i = 1; i <= order->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(order->NthItem(i)))
            o->DoStepSizeMsg(step, result);
}

void CHBlock::DoResumeSim() {
    if (Inner() != nullptr)
        DoResumeSims(Inner(), OrderSetting(Inner()), 0);
}

Boolean CHBlock::CalcSimOrder() {
    return Inner() != nullptr ? CalcSimOrders(Inner(), OrderSetting(Inner())) : false;
}

void CHBlock::CalcGlobalSimIndexes() {
    // The :: is needed, as the plain name would find this method again. The top worksheet goes
    // along so that nested contents are indexed within the whole model.
    if (Inner() != nullptr)
        ::CalcGlobalSimIndexes(Inner(), TopOf(Inner()));
}

void CHBlock::SetNodeValues(Boolean setAll, double value, Boolean setConnected, double connected) {
    if (Inner() != nullptr)
        ::SetNodeValues(Inner(), setAll, value, setConnected, connected);
}

Boolean CHBlock::GetReportOn() {
    Boolean on = false;
    ForEachObject(Inner(), [&](CWorkShtObj* o) { return (on = o->GetReportOn()) != 0; });
    return on;
}
void CHBlock::SetReportOn(Boolean on) {
    ForEachObject(Inner(), [&](CWorkShtObj* o) { o->SetReportOn(on); return false; });
}
Boolean CHBlock::GetTraceOn() {
    Boolean on = false;
    ForEachObject(Inner(), [&](CWorkShtObj* o) { return (on = o->GetTraceOn()) != 0; });
    return on;
}
void CHBlock::SetTraceOn(Boolean on) {
    ForEachObject(Inner(), [&](CWorkShtObj* o) { o->SetTraceOn(on); return false; });
}

Boolean CHBlock::DoOwnBlock(CWorkShtObj* obj) {
    // The block counts as its own; otherwise the question goes down through the contents, where
    // nested hierarchical blocks repeat it for theirs.
    if (obj == this)
        return true;
    Boolean own = false;
    ForEachObject(Inner(), [&](CWorkShtObj* o) { return (own = o->DoOwnBlock(obj)) != 0; });
    return own;
}

void CHBlock::HidePanes() {
    if (Inner() != nullptr)
        Inner()->HideAllPanes();
}
void CHBlock::ShowPanes() {
    if (Inner() != nullptr)
        Inner()->ShowAllPanes();
}

void CHBlock::RestoreHClones(CHBlock* updated) {
    // The updated block itself is left out, and with it everything inside it.
    if (Inner() == nullptr || updated == this)
        return;
    ForEachObject(Inner(), [&](CWorkShtObj* o) { o->RestoreHClones(updated); return false; });
}

Boolean CHBlock::OpenDebuggingWindow() {
    error(kMsgNoCodeToDebug, nullptr, false);
    return false;
}

// When building fails, the worksheet pointer is cleared before the block is disposed, so the
// teardown finds no worksheet to work on.
CWorkShtObj* PlaceHBlock(CVocab* type, CWorkSht* ws, Point where) {
    CHBlock* block = new CHBlock;
    TRY {
        block->IHBlock(type, ws, where, nullptr);
    } CATCH {
        block->itsWorkSht = nullptr;
        block->Dispose();
    } ENDTRY
    return block;
}

HBlockWindows gHBlockWindows;

void CHBlock::CloseDialogBox() {
    if (itsWindow != nullptr && gHBlockWindows.close != nullptr)
        gHBlockWindows.close(itsWindow);
    // Cleared even without a close hook, because DoubleClick would otherwise select a window that
    // is gone instead of opening a new one.
    itsWindow = nullptr;
    CBlock::CloseDialogBox();
}

namespace {

constexpr int16_t kOptionKey = 0x0800;
constexpr int32_t kPrivateTypeImageSize = 132;

// Both poll counters start again from the first period, so the messages of opening do
// not poll at once.
void ResetPollCounters() {
    gResetCmdAbortPeriod = kInitialAbortPeriod;
    globals.abortCountdown = gResetCmdAbort;
}

// The message flags while HBLOCKOPEN reaches the contents: no abort alert, no scrolling
// to each block, and no message display when only the steps show messages; put back after.
class OpeningMessageFlags {
public:
    OpeningMessageFlags()
        : inAbort_(gInAbort), autoScroll_(gAutoScrollToBlock), showMessages_(gShowBlockMessages),
          messagesCleared_(gShowSimulateMsgs) {
        gInAbort = true;
        gAutoScrollToBlock = false;
        if (messagesCleared_) gShowBlockMessages = false;
    }
    ~OpeningMessageFlags() {
        gAutoScrollToBlock = autoScroll_;
        gInAbort = inAbort_;
        // The choice made in the constructor decides here, not the present gShowSimulateMsgs,
        // which a block may have changed while handling the message.
        if (messagesCleared_) gShowBlockMessages = showMessages_;
    }
    OpeningMessageFlags(const OpeningMessageFlags&) = delete;
    OpeningMessageFlags& operator=(const OpeningMessageFlags&) = delete;

private:
    Boolean inAbort_, autoScroll_, showMessages_;
    bool messagesCleared_;
};

}  // namespace

void CHBlock::DoubleClick(Point, int16_t modifiers, int32_t, Boolean force) {
    if (invisible && !force)
        return;
    // Looked up before the window opens, since it decides whether the inner blocks hear of the
    // opening.
    const bool printing = itsWorkSht != nullptr && itsWorkSht->pane != nullptr &&
                          TheWorksheetView().IsPrinting(itsWorkSht->pane);
    BlockDialogView& dialogs = TheBlockDialogView();
    if (dialogs.BringStructureToFront(this))
        return;
    // Option opens the definition; where it cannot open, the contents open as usual.
    if ((modifiers & kOptionKey) != 0 && OpenStructure())
        return;
    if (Inner() == nullptr || gHBlockWindows.open == nullptr)
        return;
    if (itsWindow != nullptr) {
        if (gHBlockWindows.select != nullptr)
            gHBlockWindows.select(itsWindow);
        return;
    }
    ResetPollCounters();
    itsWindow = gHBlockWindows.open(this);
    if (itsWindow == nullptr)
        return;
    if (printing) {
        // A model being printed opens the window to draw it; its blocks are not told.
        if (gHBlockWindows.select != nullptr)
            gHBlockWindows.select(itsWindow);
        return;
    }
    // Opening the window may have used up part of the countdown, so the message starts with a full
    // period again.
    ResetPollCounters();
    OpeningMessageFlags flags;
    const Boolean aborted = CallMod(HBLOCKOPEN, false, true);
    // A block may have closed the window while handling HBLOCKOPEN; there is then nothing left to
    // close or select.
    if (itsWindow == nullptr)
        return;
    if (aborted) {
        if (gHBlockWindows.close != nullptr)
            gHBlockWindows.close(itsWindow);
        itsWindow = nullptr;
    } else if (gHBlockWindows.select != nullptr) {
        gHBlockWindows.select(itsWindow);
    }
}

void CHBlock::CloseDocs(CVocab* type) {
    // The contents are told before the type is compared, because a block of that type may sit
    // inside a hierarchical block of another name.
    if (CWorkSht* inner = Inner())
        inner->CloseAllDocs(type);
    // With a type, only a hierarchical type of the same name as this block's own.
    if (type != nullptr &&
        (type->BlockKind() != parm::kHierarchical || itsVocab == nullptr || !EqualNamesNoMarks(type->vocabName, itsVocab->vocabName)))
        return;
    if (itsVocab != nullptr)
        itsVocab->CloseDocs();
    if (itsWindow != nullptr && gHBlockWindows.close != nullptr)
        gHBlockWindows.close(itsWindow);
    itsWindow = nullptr;
    // The type has been matched by now, so the base class is asked to close without a filter.
    CBlock::CloseDocs(nullptr);
}

int32_t CHBlock::GetSize(Boolean withIcon) {
    int32_t size = CBlock::GetSize(withIcon);
    if (CWorkSht* inner = Inner())
        size += inner->GetSize(false);
    size += kPrivateTypeImageSize;   // the private type's stored image
    if (itsVocab != nullptr)
        for (Handle h : itsVocab->res)
            if (h != nullptr)
                size += GetHandleSize(h);
    return size;
}

Boolean CHBlock::OpenStructure() {
    if (gSimulation || itsVocab == nullptr || gHBlockWindows.openStructure == nullptr) return false;
    if (itsVocab->itsStructureDoc != nullptr) {
        gHBlockWindows.showStructure(itsVocab->itsStructureDoc);
        return false;
    }
    // The window of the contents gives way to the structure window, and clearing itsWindow lets a
    // later double click open it afresh.
    if (itsWindow != nullptr && gHBlockWindows.close != nullptr) {
        gHBlockWindows.close(itsWindow);
        itsWindow = nullptr;
    }
    Boolean result = false;
    // Saved by hand and put back both in the failure handler and after the block, so that either
    // way out restores them. Unlike OpeningMessageFlags, this leaves gShowBlockMessages alone.
    const Boolean inAbort = gInAbort, autoScroll = gAutoScrollToBlock;
    TRY {
        ResetPollCounters();
        gInAbort = true;
        gAutoScrollToBlock = false;
        gHBlockWindows.openStructure(this);
        const Boolean aborted = CallMod(HBLOCKOPEN, false, true);
        if (aborted) {
            if (itsVocab->itsStructureDoc != nullptr) gHBlockWindows.closeStructure(itsVocab->itsStructureDoc);
            // Cleared after closing, or the next call would take the old document for an open one
            // and try to show it.
            itsVocab->itsStructureDoc = nullptr;
        } else if (itsVocab->itsStructureDoc != nullptr) {
            gHBlockWindows.showStructure(itsVocab->itsStructureDoc);
        }
        result = !aborted;
    } CATCH {
        gAutoScrollToBlock = autoScroll;
        gInAbort = inAbort;
        if (itsVocab->itsStructureDoc != nullptr) gHBlockWindows.closeStructure(itsVocab->itsStructureDoc);
        itsVocab->itsStructureDoc = nullptr;
    } ENDTRY
    gAutoScrollToBlock = autoScroll;
    gInAbort = inAbort;
    return result;
}
