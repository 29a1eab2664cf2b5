// model/worksheet/CNotebook.cpp
#include "model/worksheet/CNotebook.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/KeptRecordReaders.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorkShtRecord.h"
#include "shell/CKorvanFile.h"
#include "shell/printing/CDocHdFt.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CNotebook, CObject)

namespace {
NotebookWindows sHeadless;
NotebookWindows* sWindows = &sHeadless;

CKeptRecords* NewKept() {
    auto* kept = new CKeptRecords;
    kept->IKeptRecords();
    return kept;
}
}  // namespace

NotebookWindows& TheNotebookWindows() { return *sWindows; }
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
    drawList = NewKept();
    windowRect = Rect{0, 0, 0, 0};
    scrollPos = Point{0, 0};
    std::memset(reserved, 0, sizeof reserved);
}

void CNotebook::Dispose() {
    __ForgetHandle(cloneList);
    __ForgetObject(drawList);
    CObject::Dispose();
}

Boolean CNotebook::IsEmpty() {
    const auto* kept = static_cast<CKeptRecords*>(drawList);
    const bool drawings = kept != nullptr && (kept->Has(kKeptDraws) || kept->Has(kKeptClones));
    return !drawings && GetClientSize(cloneList) == 0;
}

Boolean CNotebook::SendClientsMsg(int16_t) { return false; }

void CNotebook::OpenNotebook(Boolean hidden) {
    if (itsDoc == nullptr) {
        itsDoc = TheNotebookWindows().NewNotebookDoc(this);
        if (itsDoc == nullptr) return;
    }
    CWindow* window = itsDoc->window;
    if (hidden) {
        if (window != nullptr) window->Hide();
        return;
    }
    if (window != nullptr) window->Select();
    itsDoc->Activate();
    if (itsPane != nullptr) itsPane->BecomeGopher(true);
}

void CNotebook::WriteKorvanDataFile(CKorvanFile* file, CResFile*) {
    WriteRecordTag(file, kTagNotebook);
    file->WriteRect(&windowRect);
    file->WritePoint(&scrollPos);
    file->WriteSome(reserved, kNotebookReservedSize);
    // The window's clones may hold texts typed since the list was last brought up to date.
    if (itsDoc != nullptr) TheNotebookWindows().UpdateClientLists(this);
    const auto* kept = static_cast<CKeptRecords*>(drawList);
    if (cloneList != nullptr) WriteClient(cloneList, file, nullptr, nullptr);
    if (kept != nullptr) kept->WriteTo(file, kKeptDraws);
    WriteRecordTag(file, kTagNotebookEnd);
}

void CNotebook::ReadKorvanDataFile(CKorvanFile* file, CResFile*) {
    CKeptRecords* kept = NewKept();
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
                __ForgetHandle(clones);
                clones = list;
            } else if (tag == 'DRAW') {
                StepBackTag(file);
                ReadKeptDraws(file, kept, kKeptDraws);
            } else {
                FailDamagedRecord();
            }
        }
    } CATCH {
        __ForgetHandle(clones);
        __ForgetObject(kept);
    } ENDTRY
    __ForgetHandle(cloneList);
    cloneList = clones;
    __ForgetObject(drawList);
    drawList = kept;
}
