// modelwindow/WorkShtPaneClipboard.cpp
// The pane's Copy, Paste and Clear on the system clipboard: the selection as a private
// scrap (version, the libraries it uses, the worksheet's image of the selected objects)
// under 'KV3B' with a picture beside it, read back from 'KV2B' or 'KV3B' with the blocks
// told of the paste, and deleted with the blocks told first.
#include <cstring>
#include <vector>

#include "draw/CDrawList.h"
#include "shell/Scaling.h"
#include "blockcall/BlockMessages.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "model/blocks/BlockCallState.h"
#include "model/globalarrays/GlobalArrayScrap.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/ErrorAlert.h"
#include "shell/ScrapItems.h"
#include "shell/ScrapReader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Moves the worksheet's selection to and from the system clipboard, and deletes it. CopyCmd writes
// the version, a table of libraries and the worksheet's own image into a private handle, and
// publishes it once the picture is drawn. PasteCmd reads in the same order, so the two must change
// together. Both lend their handle to the shared scrap globals through ScrapInUse, and PasteCmd
// and ClearCmd hold gInAbort while block code runs. Undo rests on the caller: PasteCmd looks for a
// CWkDelTask already left as the document's last task, and ClearCmd is handed one.
constexpr int32_t kScrapVersion = 2805;
// The version decides how many library entries are looked at: a scrap of version 2500 gives 20,
// one of version 2501 gives kModelLibraries.
constexpr int32_t kTwentyLibrariesBelow = 2501;
constexpr int32_t kOldScrapLibraries = 20;
// 2 + 256 + 4 + 256 = 518 bytes, so the entry at index 3 starts at byte 1,554 of the table.
constexpr int32_t kScrapLibraryEntry = 518;   // volume, folder name, folder id, file name
constexpr int32_t kScrapLibrarySize = kModelLibraries * kScrapLibraryEntry;   // 15,540
constexpr int16_t kPasteRefused = 211;

// Every placed object in list order, the empty slots skipped.
std::vector<CWorkShtObj*> ObjectsOf(CWorkSht* ws, bool selectedOnly) {
    // The pointers are gathered before the caller acts on them, so a loop over the result can take
    // objects out of ws->objects without upsetting its own count.
    std::vector<CWorkShtObj*> found;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && (!selectedOnly || o->selected))
            found.push_back(o);
    return found;
}

// One library entry as the scrap holds it: packed, without the padding of fileGet.
void PackEntry(const fileGet& g, uint8_t* out) {
    // The offsets 0, 2, 258 and 262 must stay the same as in UnpackEntry, or entries would read
    // back shifted.
    std::memcpy(out, &g.vRefNum, 2);
    std::memcpy(out + 2, g.volName, 256);
    std::memcpy(out + 258, &g.dirID, 4);
    std::memcpy(out + 262, g.fileName, 256);
}

void UnpackEntry(const uint8_t* in, fileGet* g) {
    std::memcpy(&g->vRefNum, in, 2);
    std::memcpy(g->volName, in + 2, 256);
    std::memcpy(&g->dirID, in + 258, 4);
    std::memcpy(g->fileName, in + 262, 256);
    // A damaged entry must not name more than its field holds.
    g->volName[255] = 0;
    g->fileName[255] = 0;
}

void PutOnClipboard(ResType type, Handle data) {
    if (gClipboard != nullptr)
        gClipboard->PutGlobalScrap(type, data);
    else {
        // PutScrap is given the bare pointer *data, so the block must not move during the call.
        HLock(data);
        const OSErr err = PutScrap(GetHandleSize(data), type, *data);
        // Unlocked before FailOSErr, which may leave the function, so a failed put does not leave
        // the handle locked.
        HUnlock(data);
        FailOSErr(err);
    }
}

int32_t ClipboardSize(ResType type) {
    int32_t offset = 0;
    // With a null handle GetScrap only reports the size. A negative result is an error, such as a
    // type that is absent, and counts as 0.
    const int32_t size = GetScrap(nullptr, type, &offset);
    return size > 0 ? size : 0;
}

// The private scrap being built or read, and the libraries of a paste by position, for
// the length of one copy or paste.
class ScrapInUse {
public:
    // gLibLink is saved here but not changed. PasteCmd points it at its own table afterwards, and
    // the destructor puts the old pointer back while that table still exists.
    explicit ScrapInUse(Handle h) : savedHandle_(gScrapHandle), savedOffset_(gScrapOffset), savedLinks_(gLibLink) {
        gScrapHandle = h;
        gScrapOffset = 0;
    }
    ~ScrapInUse() {
        gScrapHandle = savedHandle_;
        gScrapOffset = savedOffset_;
        gLibLink = savedLinks_;
    }
    ScrapInUse(const ScrapInUse&) = delete;
    ScrapInUse& operator=(const ScrapInUse&) = delete;

private:
    Handle savedHandle_;
    int32_t savedOffset_;
    CLibrary** savedLinks_;
};

// gInAbort set for the life of the guard: block code run meanwhile only polls for abort.
class InAbort {
public:
    // The old value is kept so that guards can nest: an inner one puts back true, not false.
    InAbort() : saved_(gInAbort) { gInAbort = true; }
    ~InAbort() { gInAbort = saved_; }
    InAbort(const InAbort&) = delete;
    InAbort& operator=(const InAbort&) = delete;

private:
    Boolean saved_;
};

}  // namespace

void CWorkShtPane::CopyCmd() {
    if (worksheet == nullptr) return;
    CWorkSht* ws = worksheet;
    const int32_t n = ws->GetSize(true);
    // Room for 2n is asked for first, so a shortage fails before any global or the clipboard is
    // touched. The handle is then set to 1.1n + 10,000: for n = 1,000 it goes from 2,000 to
    // 11,100. It is cut to gScrapOffset, the length really written, before it is published.
    Handle scrap = NewHandle(2 * n);
    FailNIL(scrap);
    SetHandleSize(scrap, static_cast<int32_t>(1.1 * n + 10000));
    // Both stay null until made and are nulled again once released, which is how the CATCH knows
    // what is left to clean up.
    PicHandle picture = nullptr;
    RgnHandle savedClip = nullptr;
    TRY {
        ScrapInUse inUse(scrap);
        const int32_t version = kScrapVersion;
        PutInScrap(0, sizeof version, &version, false);
        std::vector<uint8_t> libraries(kScrapLibrarySize, 0);
        if (gLibsHandler != nullptr) {
            // Zeroed, so a position the handler does not fill is packed with an empty file name,
            // which PasteCmd passes over.
            fileGet used[kModelLibraries] = {};
            gLibsHandler->GetUsedLibsList(ws, true, used, false, false);
            for (int32_t i = 0; i < kModelLibraries; ++i)
                PackEntry(used[i], libraries.data() + i * kScrapLibraryEntry);
        }
        PutInScrap('LIBS', kScrapLibrarySize, libraries.data(), true);

        Prepare();
        savedClip = NewRgn();
        GetClip(savedClip);
        Rect frame;
        ws->GetSizeRect(&frame, true, printing);
        ClipRect(&frame);
        picture = OpenPicture(&frame);
        ws->CopyCmd(true, true);
        ClosePicture();
        SetClip(savedClip);
        DisposeRgn(savedClip);
        savedClip = nullptr;
        if (picture != nullptr && GetHandleSize(reinterpret_cast<Handle>(picture)) > 0) {
            // PutScrap adds to what the scrap holds, so the old contents go first. After that the
            // picture and the 'KV3B' data can stand side by side.
            if (gClipboard != nullptr) gClipboard->EmptyGlobalScrap(); else ZeroScrap();
            PutOnClipboard('PICT', reinterpret_cast<Handle>(picture));
        } else {
            if (gClipboard != nullptr) gClipboard->EmptyGlobalScrap(); else ZeroScrap();
        }
        if (picture != nullptr) KillPicture(picture);
        picture = nullptr;
        SetHandleSize(scrap, gScrapOffset);
        PutOnClipboard('KV3B', scrap);
    } CATCH {
        __ForgetObject(gCopiedWires);
        if (savedClip != nullptr) {
            // A failure may come while the clip is still narrowed to the picture's frame, and
            // later drawing in the pane would be cut to it.
            SetClip(savedClip);
            DisposeRgn(savedClip);
        }
        if (picture != nullptr) KillPicture(picture);
        DisposeHandle(scrap);
    } ENDTRY
    DisposeHandle(scrap);
}

// Pastes the worksheet scrap, or failing that a picture. The selection afterwards is taken to be
// what was pasted, so a caller must unselect everything and hand its undo task to the document
// first, as DoCommand does.
void CWorkShtPane::PasteCmd(Point* where, Rect* area, Boolean sendPaste, Boolean keepIndexes) {
    if (worksheet == nullptr) return;
    CWorkSht* ws = worksheet;
    gGAPasteUndoable = false;
    // When both types are present 'KV2B' wins, and 'KV3B' is not looked at.
    ResType type = 'KV2B';
    int32_t size = ClipboardSize(type);
    if (size == 0) {
        type = 'KV3B';
        size = ClipboardSize(type);
    }
    if (size == 0) {
        // A picture alone becomes a picture draw object at the place.
        if (ClipboardSize('PICT') > 0 && ws->drawList != nullptr && where != nullptr) {
            // ScaleWPoint and the draw list work in gCurrentScale, so it holds the worksheet's
            // scale for just these calls. The point is a copy, and the caller's place stays as it
            // was.
            const int16_t saved = gCurrentScale;
            gCurrentScale = ws->GetScale();
            Point at = *where;
            ScaleWPoint(&at);
            ws->drawList->PasteCmdIcon(at);
            gCurrentScale = saved;
            CDocument* doc = ws->windowDoc;
            if (auto* task = doc != nullptr ? dynamic_cast<CWkDelTask*>(doc->lastTask) : nullptr) task->TakePastedDraws();
        }
        return;
    }
    // An empty handle is enough, because GetScrap resizes it to the data it copies in.
    Handle scrap = NewHandle(0);
    FailNIL(scrap);
    CLibrary* links[kModelLibraries] = {};
    // The version read from the scrap replaces this global while the image is read. It and the
    // display record are put back on success and on failure alike.
    const int16_t savedVersion = gReadVersionNum;
    uint8_t savedData[20];
    std::memcpy(savedData, ws->displayRecord, sizeof savedData);
    TRY {
        ScrapInUse inUse(scrap);
        InAbort abortOnly;
        gLibLink = links;
        int32_t offset = 0;
        if (GetScrap(scrap, type, &offset) <= 0) Failure(kSilentCancel, 0);
        int32_t version = 0;
        GetTypeOrSizeFromScrap(&version);
        gReadVersionNum = static_cast<int16_t>(version);
        int32_t tag = 0;
        GetTypeOrSizeFromScrap(&tag);
        if (tag != 'LIBS') Failure(kSilentCancel, kScrapDamagedMessage);
        const int32_t entries = version < kTwentyLibrariesBelow ? kOldScrapLibraries : kModelLibraries;
        int32_t length = 0;
        GetTypeOrSizeFromScrap(&length);
        if (length < 0 || length > kScrapLibrarySize || length > GetHandleSize(scrap) - gScrapOffset)
            Failure(kSilentCancel, kScrapDamagedMessage);
        std::vector<uint8_t> libraries(kScrapLibrarySize, 0);
        KorvanGetScrapData(libraries.data(), length);
        for (int32_t i = 0; i < entries; ++i) {
            // A link keeps the position of its entry. An empty name leaves a null in links[i] and
            // does not shift the libraries after it.
            fileGet entry;
            UnpackEntry(libraries.data() + i * kScrapLibraryEntry, &entry);
            if (entry.fileName[0] != 0 && gLibsHandler != nullptr)
                links[i] = gLibsHandler->OpenLibrary(&entry, nullptr, nullptr, true);
        }
        GetTypeOrSizeFromScrap(&tag);
        if (tag != 'WKST') Failure(kSilentCancel, kScrapDamagedMessage);
        ws->PasteCmd(where, area, keepIndexes);
        FinishAllClientsToV4();
        std::memcpy(ws->displayRecord, savedData, sizeof savedData);
        gReadVersionNum = savedVersion;
    } CATCH {
        std::memcpy(ws->displayRecord, savedData, sizeof savedData);
        gReadVersionNum = savedVersion;
        DisposeHandle(scrap);
    } ENDTRY
    DisposeHandle(scrap);
    ChangedSimOrderOf(ws);

    CDocument* doc = ws->windowDoc;
    CWkDelTask* task = doc != nullptr ? dynamic_cast<CWkDelTask*>(doc->lastTask) : nullptr;
    if (task != nullptr) {
        // An earlier list is disposed before the new one takes its place. The list is then filled
        // with the pasted objects, whether or not they are sent PASTEBLOCK.
        if (task->restoredObjects != nullptr) task->restoredObjects->Dispose();
        task->restoredObjects = new CList;
        task->restoredObjects->IList();
        task->TakePastedDraws();
    }
    {
        InAbort abortOnly;
        for (CWorkShtObj* o : ObjectsOf(ws, true)) {
            if (task != nullptr) task->restoredObjects->Append(o);
            if (!sendPaste) continue;
            o->ActivateEmbed();
            if (o->CallMod(PASTEBLOCK, false, true)) {
                // The block refuses to be pasted: it leaves, and the rest stay.
                if (task != nullptr) task->restoredObjects->Remove(o);
                // The mark and selectionCount change together, and the count is not taken below 0.
                o->selected = 0;
                if (ws->selectionCount > 0) --ws->selectionCount;
                // The worksheet's clearState is set aside so that taking out this one block cannot
                // reach it, then put back for whatever still needs it.
                CObject* saved = ws->clearState;
                ws->clearState = nullptr;
                o->ClearCmd();
                ws->clearState = saved;
                // The index is checked against 1 to GetNumItems before NthItem is asked. The
                // object is disposed here when the list no longer holds it at its own index.
                if (o->objIndex < 1 || o->objIndex > ws->objects->GetNumItems() || ws->objects->NthItem(o->objIndex) != o)
                    o->Dispose();
                error(kPasteRefused, nullptr, true);
                ChangedSimOrderOf(ws);
            } else {
                o->selected = 1;
            }
        }
    }
    if (area != nullptr) RefreshRect(area);
    // The flag was cleared on entry, so if it is set here, something during this paste set it.
    if (gGAPasteUndoable && GetSupervisor() != nullptr) GetSupervisor()->Notify(nullptr);
    gGAPasteUndoable = false;
}

// Returns false when there is no worksheet, when connections are selected during a simulation, or
// when a block refuses. DoCommand's Clear uses that to withdraw an undo task with nothing in it.
Boolean CWorkShtPane::ClearCmd(Boolean sendDelete, CWkDelTask* task) {
    if (worksheet == nullptr) return false;
    CWorkSht* ws = worksheet;
    if (ws->selectedWires != nullptr && ws->selectedWires->GetNumItems() > 0) {
        if (gSimulation) return false;
        task->ClearSelection();
        ChangedSimOrderOf(ws);
        return true;
    }
    {
        InAbort abortOnly;
        if (!gSimulation && sendDelete)
            for (CWorkShtObj* o : ObjectsOf(ws, true)) {
                // Every block is asked before anything is deleted, so one refusal keeps the whole
                // selection, though the blocks before it have already had their message.
                if (o->CallMod(DELETEBLOCK, false, true)) return false;
                // Marked again because the block's own code has just run, and ClearSelection
                // should still find it selected.
                o->selected = 1;
            }
        if (!gSimulation) task->ClearSelection();
    }
    ChangedSimOrderOf(ws);
    return true;
}
