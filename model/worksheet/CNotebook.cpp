// model/worksheet/CNotebook.cpp
#include "model/worksheet/CNotebook.h"

#include <cstring>

#include "draw/CDrawList.h"
#include "framework/core/Failure.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorkShtRecord.h"
#include "shell/CKorvanFile.h"
#include "shell/printing/CDocHdFt.h"
#include "toolbox/memory/Memory.h"

// Keeps the notebook's clones and drawing objects, opens its window and carries both through the
// model file. Window work goes through a replaceable NotebookWindows object, whose default makes
// no window, so the data can be read and written without one. Saving first pulls the live state
// out of an open window, then writes the record; reading builds new lists aside and swaps them in
// at the end tag. ForgetNotebook takes down the window document before the notebook it shows.
DEFINE_CLASS_INFO(CNotebook, CObject)

namespace {
NotebookWindows sHeadless;
NotebookWindows* sWindows = &sHeadless;

// The notebook's page never zooms: its list is unscaled.
CDrawList* NewDrawList() {
    auto* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    return list;
}

// Empties the caller's slot before disposing, so nothing reached during DisposeAll can find the
// dying list through it.
void ForgetDrawList(CDrawList*& list) {
    if (list == nullptr) return;
    CDrawList* going = list;
    list = nullptr;
    going->DisposeAll();
}
}  // namespace

NotebookWindows& TheNotebookWindows() { return *sWindows; }
// Only the address is kept, so `windows` must outlive its use here, until another is set or
// ResetNotebookWindows is called.
void SetNotebookWindows(NotebookWindows& windows) { sWindows = &windows; }
void ResetNotebookWindows() { sWindows = &sHeadless; }

void ForgetNotebook(CObject*& notebook) {
    if (notebook == nullptr) return;
    auto* book = static_cast<CNotebook*>(notebook);
    if (book->itsDoc != nullptr) book->itsDoc->Dispose();
    book->itsDoc = nullptr;
    book->itsPane = nullptr;
    __ForgetObject(notebook);
}

void CNotebook::INotebook(CWorkSht* owner) {
    itsWorkSht = owner;
    itsDoc = nullptr;
    itsPane = nullptr;
    cloneList = nullptr;
    drawList = NewDrawList();
    windowRect = Rect{0, 0, 0, 0};
    scrollPos = Point{0, 0};
    std::memset(reserved, 0, sizeof reserved);
}

void CNotebook::Dispose() {
    __ForgetHandle(cloneList);
    ForgetDrawList(drawList);
    CObject::Dispose();
}

Boolean CNotebook::IsEmpty() {
    const bool drawings = drawList != nullptr && drawList->GetNumItems() > 0;
    return !drawings && GetClientSize(cloneList) == 0;
}

Boolean CNotebook::SendClientsMsg(int16_t) { return false; }

void CNotebook::OpenNotebook(Boolean hidden) {
    if (itsDoc == nullptr) {
        itsDoc = TheNotebookWindows().NewNotebookDoc(this);
        // The default provider returns null; opening then does nothing, and the next call asks
        // again.
        if (itsDoc == nullptr) return;
    }
    CWindow* window = itsDoc->window;
    // The hidden path returns before activation, so the pane does not become the gopher.
    if (hidden) {
        if (window != nullptr) window->Hide();
        return;
    }
    if (window != nullptr) window->Select();
    itsDoc->Activate();
    if (itsPane != nullptr) itsPane->BecomeGopher(true);
}

void CNotebook::WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile) {
    if (drawList != nullptr) drawList->UnselectAll();
    // Must come before the rectangle and scroll position are written, since it updates those
    // fields.
    if (itsDoc != nullptr) TheNotebookWindows().StoreWindowPlace(this);
    WriteRecordTag(file, kTagNotebook);
    file->WriteRect(&windowRect);
    file->WritePoint(&scrollPos);
    file->WriteSome(reserved, kNotebookReservedSize);
    // The window's clones may hold texts typed since the list was last brought up to date.
    if (itsDoc != nullptr) TheNotebookWindows().UpdateClientLists(this);
    // Without clones no section is written, and reading such a record leaves cloneList null.
    if (cloneList != nullptr) WriteClient(cloneList, file, nullptr, nullptr);
    if (drawList != nullptr) drawList->WriteKorvanDataFile(file, resFile, false);
    WriteRecordTag(file, kTagNotebookEnd);
}

void CNotebook::ReadKorvanDataFile(CKorvanFile* file, CResFile* resFile) {
    CDrawList* draws = NewDrawList();
    Handle clones = nullptr;
    TRY {
        file->ReadRect(&windowRect);
        file->ReadPoint(&scrollPos);
        file->ReadSome(reserved, kNotebookReservedSize);
        for (int32_t tag = ReadRecordTag(file); tag != kTagNotebookEnd; tag = ReadRecordTag(file)) {
            if (tag == 'CLPN') {
                // Several lists: the last one read is the notebook's.
                StepBackTag(file);
                Handle list = ReadClient(file, file);
                // With two 'CLPN' sections, the first list is freed here when the second has been
                // read.
                __ForgetHandle(clones);
                clones = list;
            } else if (tag == 'DRAW') {
                // The tag is given back because the list's reader starts at it. Every 'DRAW'
                // section is read into the same list.
                StepBackTag(file);
                draws->ReadKorvanDataFile(file, resFile, nullptr, nullptr);
            } else {
                FailDamagedRecord();
            }
        }
    } CATCH {
        __ForgetHandle(clones);
        ForgetDrawList(draws);
    } ENDTRY
    __ForgetHandle(cloneList);
    // Reached only after 'ENDN': a failed read frees the new lists and leaves the old ones in
    // place.
    cloneList = clones;
    // A window already open shows the objects read.
    if (drawList != nullptr) {
        // Copied before the old list is disposed, as the links come from it.
        draws->itsDocument = drawList->itsDocument;
        draws->itsPane = drawList->itsPane;
    }
    ForgetDrawList(drawList);
    drawList = draws;
}
