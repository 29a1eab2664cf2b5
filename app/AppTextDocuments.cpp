// app/AppTextDocuments.cpp
// The application's text and include windows: a new one, a file opened in one (or the
// window that already shows it brought forward), and the include files of the
// Extensions folder opened or deleted through the open dialog.
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/include/CIncludeDoc.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/IncludeWindows.h"
#include "dialogs/libraries/IncludeUsers.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CWindow.h"
#include "shell/ErrorAlert.h"
#include "shell/dll/DLLs.h"
#include "shell/documents/CTextPane.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// Opens, shows and deletes files in text and include windows. The openers for existing files first
// compare canonical paths with the application's directors, so a file already on show is brought
// forward instead of opened again, and ShowText is the shared last step. The object installed by
// InstallIncludeWindows routes requests by include name to the same OpenIncludeWindow that the
// dialog path uses. Deletion uses the same search, to close the file's window before the file
// goes.
constexpr int16_t kDeleteIncludeAlert = 152;
constexpr int16_t kIncludeNotDeletedError = 140;

// The result is empty when the name cannot be turned into a path or the path cannot be resolved;
// callers read that as no match. weakly_canonical also accepts a path whose last parts do not
// exist, and the error_code form keeps it from throwing.
std::string PathOfFile(int16_t vRefNum, int32_t dirID, ConstStr255Param name) {
    std::string path;
    if (MacNameToPath(vRefNum, dirID, name, &path) != noErr) return {};
    std::error_code ec;
    return std::filesystem::weakly_canonical(path, ec).string();
}

// The open window of `kind` whose file is the one at `path` (compared as whole paths).
CTextDoc* FindOpenText(CDirectorOwner* owner, const std::string& path, bool include) {
    // An empty path must be turned away here: PathOfFile also gives an empty string for a document
    // whose own path fails, and the two would compare equal.
    if (owner->directors == nullptr || path.empty()) return nullptr;
    for (int32_t i = 1; i <= owner->directors->GetNumItems(); ++i) {
        CObject* d = owner->directors->NthItem(i);
        // An include window also counts as a CTextDoc, so the second test keeps the two kinds
        // apart: a search for plain text passes over include windows, and the other way round.
        if (!member(d, CTextDoc) || member(d, CIncludeDoc) != include) continue;
        auto* doc = static_cast<CTextDoc*>(d);
        if (doc->file == nullptr) continue;
        if (PathOfFile(doc->file->volNum, doc->file->dirID, doc->file->name) == path) return doc;
    }
    return nullptr;
}

// Needs a document whose window and text pane already exist, so it is called after NewFile,
// OpenFile or OpenFileName. The gopher is set on the document as well as claimed by the pane, so
// that both agree on who takes the typing.
void ShowText(CTextDoc* doc) {
    doc->window->Select();
    doc->gopher = doc->textPane;
    doc->textPane->BecomeGopher(true);
    doc->textPane->Activate();
    doc->textPane->Refresh();
}

// Include files open in the application's include windows, found in the Extensions folder
// (a name may reach into a folder of it with "\\").
class ApplicationIncludeWindows : public IncludeWindows {
public:
    // The include window of the file, opened or brought forward, with the caret at
    // `offset`; none when it could not open.
    static CTextDoc* Open(ConstStr255Param name, int32_t offset) {
        auto* app = dynamic_cast<CKorvan2App*>(gApplication);
        if (app == nullptr || vorl::gExtensionsFolder.empty()) return nullptr;
        // A Pascal string holds its length in byte 0 and its text from byte 1. A name of length 7
        // such as sub\a.h becomes sub/a.h below the Extensions folder.
        std::string relative(reinterpret_cast<const char*>(name + 1), name[0]);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        FSSpec spec{};
        const OSErr err = PathToFSSpec((std::filesystem::path(vorl::gExtensionsFolder) / relative).string(), &spec);
        // A missing file is reported by the window that tries to open it.
        if (err != noErr && err != fnfErr) return nullptr;
        return app->OpenIncludeWindow(spec.name, spec.vRefNum, spec.parID, offset);
    }
    void OpenInclude(ConstStr255Param name, int32_t offset) override { Open(name, offset); }
    // The window is opened with the caret at the error's offset first, and the error is then shown
    // in its pane. Nothing is shown when the window could not open or its pane is not a
    // CScriptPane.
    void ShowIncludeError(ConstStr255Param name, const vorl::CompileErrorReport& report) override {
        CTextDoc* doc = Open(name, report.offset);
        if (doc != nullptr && member(doc->textPane, CScriptPane))
            static_cast<CScriptPane*>(doc->textPane)->ShowCompileError(report);
    }
    void IncludeSaved(ConstStr255Param name) override {
        RecompileIncludeUsers(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    }
    void BeforeCompile() override { CloseSaveOpenIncludes(); }
};
// Has static lifetime, so it still exists whenever it is used between InstallIncludeWindows and
// RemoveIncludeWindows.
ApplicationIncludeWindows sIncludeWindows;

}  // namespace

void InstallIncludeWindows() { SetIncludeWindows(sIncludeWindows); }
void RemoveIncludeWindows() { ResetIncludeWindows(); }

void CKorvan2App::CreateTextDocument() {
    if (AppResourceCheck()) return;
    auto* doc = new CTextDoc;
    doc->ITextDoc(this);
    doc->NewFile();
    doc->textPane->SelectStart();
    ShowText(doc);
}

// With a null reply the user picks the file in the open dialog; otherwise the caller's reply is
// used and no dialog appears. A cancelled dialog leaves good false, and nothing happens.
void CKorvan2App::OpenTextDocument(SFReply* reply) {
    if (AppResourceCheck()) return;
    SFReply picked{};
    if (reply == nullptr) {
        Point where{};
        FindDlogPosition('DLOG', sfGetDialogID, &where);
        static const SFTypeList kTextOnly = {'TEXT'};
        SFGetFile(where, nullptr, nullptr, 1, kTextOnly, nullptr, &picked);
        reply = &picked;
    }
    if (!reply->good) return;
    // An SFReply has no directory ID, so 0 goes with its vRefNum.
    CTextDoc* doc = FindOpenText(this, PathOfFile(reply->vRefNum, 0, reply->fName), false);
    if (doc != nullptr) {
        ShowText(doc);
        return;
    }
    // doc is null on entry, because a window that was found has already returned. The handler can
    // therefore tell whether anything was built and has to be disposed. NO_PROPAGATE ends the
    // failure here, so the caller is not told of it.
    TRY {
        doc = new CTextDoc;
        doc->ITextDoc(this);
        doc->OpenFile(reply);
        ShowText(doc);
    } CATCH {
        if (doc != nullptr) doc->Dispose();
        NO_PROPAGATE;
    } ENDTRY
}

void CKorvan2App::CreateIncludeDocument() {
    if (AppResourceCheck()) return;
    auto* doc = new CIncludeDoc;
    doc->IIncludeDoc(this);
    doc->NewFile();
    doc->textPane->SelectStart();
    ShowText(doc);
}

void CKorvan2App::OpenIncludeDocument(ConstStr255Param name, int32_t vRefNum, int32_t dirID, int32_t offset) {
    OpenIncludeWindow(name, vRefNum, dirID, offset);
}

// Returns the window showing the file, new or already open, with an empty selection at offset. The
// result is null when the resource check stops it or the opening fails.
CTextDoc* CKorvan2App::OpenIncludeWindow(ConstStr255Param name, int32_t vRefNum, int32_t dirID, int32_t offset) {
    if (AppResourceCheck()) return nullptr;
    CTextDoc* doc = FindOpenText(this, PathOfFile(static_cast<int16_t>(vRefNum), dirID, name), true);
    // After a failure the document is disposed, and null returned, if it has no window or its text
    // is still empty. A document that has text stays open and is returned, even if placing the
    // caret failed.
    TRY {
        if (doc == nullptr) {
            auto* include = new CIncludeDoc;
            // Assigned before the document is initialised, so that the handler can dispose it if
            // IIncludeDoc or OpenFileName fails.
            doc = include;
            include->IIncludeDoc(this);
            include->OpenFileName(name, static_cast<int16_t>(vRefNum), dirID);
        }
        doc->textPane->SetSelect(offset, offset);
        doc->textPane->ScrollToSelection();
        ShowText(doc);
    } CATCH {
        if (doc != nullptr && doc->window == nullptr) doc->Dispose(), doc = nullptr;
        else if (doc != nullptr && doc->textPane != nullptr && doc->textPane->textLength == 0) doc->Dispose(), doc = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    return doc;
}

// Open chooses between opening and deleting the picked file; the dialog is the same but for its
// prompt. The dialog's folder and disk are global state, so both are saved first and put back at
// the end, after a cancel too.
void CKorvan2App::OpenDeleteInclude(Boolean open) {
    const int32_t savedDir = LMGetCurDirStore();
    const int16_t savedDisk = LMGetSFSaveDisk();
    // The dialog starts in the Extensions folder only when its directory ID is known; with 0 it
    // starts where it was last.
    if (extensionsFolderDirID != 0) LMSetCurDirStore(extensionsFolderDirID);
    static const SFTypeList kIncludeOnly = {0x48};   // ".h" files
    SFReply reply{};
    static const unsigned char kDeletePrompt[] = "\031Select the file to delete.";
    const Point where{-1, -1};
    SFGetFile(where, open ? nullptr : kDeletePrompt, nullptr, 1, kIncludeOnly, nullptr, &reply);
    if (reply.good && reply.fName[0] != 0) {
        if (open) OpenIncludeDocument(reply.fName, reply.vRefNum, 0, 0);
        else DeleteIncludeDocument(reply.fName, reply.vRefNum, 0);
    }
    LMSetCurDirStore(savedDir);
    LMSetSFSaveDisk(savedDisk);
}

void CKorvan2App::DeleteIncludeDocument(ConstStr255Param name, int32_t vRefNum, int32_t dirID) {
    ParamText(name, nullptr, nullptr, nullptr);
    PositionDialog('ALRT', kDeleteIncludeAlert);
    // Only item 1 of the alert goes on to delete; any other answer leaves the file and its window
    // alone.
    if (CautionAlert(kDeleteIncludeAlert, nullptr) != 1) return;
    if (CTextDoc* doc = FindOpenText(this, PathOfFile(static_cast<int16_t>(vRefNum), dirID, name), true))
        doc->Close(false);
    // Comes after the window is closed, so no open document is left showing a deleted file. A
    // failed deletion is reported, but the window stays closed.
    if (HDelete(static_cast<int16_t>(vRefNum), dirID, name) != noErr) error(kIncludeNotDeletedError, nullptr, false);
}
