// modelwindow/CWorkShtDoc.cpp
#include "modelwindow/CWorkShtDoc.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "framework/controls/CScrollPane.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/menus/CBartender.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CWorkShtDoc, CDocument)

CWorkShtDoc* gActiveModelDoc = nullptr;
int32_t gUntitledCount = 0;

namespace {

// Keep-backup: bit 3 of preferences byte 6. Connection kinds shown: the inverse of bit 0
// of byte 1.
constexpr int32_t kBackupPrefsByte = 6;
constexpr uint8_t kBackupPrefsBit = 0x08;
constexpr int32_t kConnectionKindsPrefsByte = 1;
constexpr uint32_t kRightAngleBit = 0x40000000u;

void CopyPString(ConstStr255Param from, Str255 to) { std::memcpy(to, from, from[0] + 1u); }

void PStringOf(const std::string& text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// Appends `tail` to `s`, cut to 255 characters.
void Append(Str255 s, ConstStr255Param tail) {
    const int n = std::min<int>(tail[0], 255 - s[0]);
    std::memcpy(s + 1 + s[0], tail + 1, static_cast<size_t>(n));
    s[0] = static_cast<unsigned char>(s[0] + n);
}

// The short version string of the program ('vers' 1), empty without one.
void ProgramVersion(uint8_t out[20]) {
    std::memset(out, 0, 20);
    Handle vers = GetResource('vers', 1);
    if (vers == nullptr) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*vers) + 6;
    const uint8_t n = std::min<uint8_t>(p[0], 19);
    out[0] = n;
    std::memcpy(out + 1, p + 1, n);
}

std::string FolderOf(const std::string& file) {
    const std::filesystem::path p = std::filesystem::absolute(file);
    return p.parent_path().string();
}

// Without a preferences record (programs that only write models) the bits read as clear.
uint8_t PreferencesByte(int32_t offset) { return prefs != nullptr && *prefs != nullptr ? PrefsByte(offset) : 0; }

}  // namespace

bool KeepBackupPreference() { return (PreferencesByte(kBackupPrefsByte) & kBackupPrefsBit) != 0; }

void SetNewModelDefaults(ModelDocument* document) {
    *document = ModelDocument{};
    ModelDocRecord& d = document->doc;
    uint32_t now = 0;
    GetDateTime(&now);
    d.creationTime = static_cast<int32_t>(now);
    std::fill(std::begin(d.options), std::end(d.options), uint8_t{1});
    d.options[0] = d.options[1] = 0;
    uint32_t attributes = static_cast<uint32_t>(kNewModelConnectionAttributes);
    if (gRightAngle) attributes |= kRightAngleBit;
    d.connectionAttributes = static_cast<int32_t>(attributes);
    d.showConnectionTypes = (PreferencesByte(kConnectionKindsPrefsByte) & 1) == 0;
    ProgramVersion(d.versionString);
    GetIndString(document->names.names[0], kModelStrings, kReportNameIndex);
    GetIndString(document->names.names[1], kModelStrings, kTraceNameIndex);
}

void CWorkShtDoc::IWorkShtDoc(CDirectorOwner* aSupervisor) {
    IDirector(aSupervisor);
    mainPane = nullptr;
    file = nullptr;
    lastTask = nullptr;
    dirty = false;
    MakePrinter();
    gActiveModelDoc = this;
    worksheet = new CWorkSht;
    worksheet->IWorkSht(this, this, nullptr, nullptr, nullptr);
    gActiveModelWorkSht = worksheet;
    SetNewModelDefaults(&document);
    worksheet->SetName(modelName);
}

void CWorkShtDoc::Dispose() {
    if (worksheet != nullptr) {
        NotifyClean(nullptr);
        worksheet->DoDocClosing();
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = nullptr;
        worksheet->pane = nullptr;
        worksheet->Dispose();
        worksheet = nullptr;
    }
    if (gActiveModelDoc == this) {
        gActiveModelDoc = nullptr;
        ActivateModelDatabase(nullptr);
    }
    CDocument::Dispose();
}

// --- The window ---------------------------------------------------------------------------------------

void CWorkShtDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kModelWindowID, false, gDesktop, this);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kModelWindowKind;
    BuildScrollPane();
    pane = new CWorkShtPane;
    pane->IWorkShtPane(scrollPane, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, worksheet);
    mainPane = pane;
    gopher = pane;
    pane->FitToEnclFrame(true, true);
    scrollPane->InstallPanorama(pane);
}

void CWorkShtDoc::BuildScrollPane() {
    const Rect content = window->GetMacPort()->portRect;
    scrollPane = new CScrollPane;
    scrollPane->IScrollPane(window, this, static_cast<int16_t>(content.right - content.left),
                            static_cast<int16_t>(content.bottom - content.top), 0, 0, sizELASTIC, sizELASTIC, true,
                            true, true);
    scrollPane->SetSteps(kScrollStep, kScrollStep);
}

void CWorkShtDoc::NewFile() {
    BuildWindow();
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    Str255 name;
    GetIndString(name, kNewModelNameList, kNewModelNameIndex);
    Str255 tail;
    PStringOf("-" + std::to_string(++gUntitledCount) + ".mok", tail);
    Append(name, tail);
    SetName(name);
    gopher = mainPane;
    TheWorksheetView().SelectTool(1);
}

void CWorkShtDoc::SetName(ConstStr255Param name) {
    CopyPString(name, modelName);
    if (worksheet != nullptr) worksheet->SetName(name);
    if (window != nullptr) window->SetTitle(name);
}

void CWorkShtDoc::GetName(Str255 theName) { CopyPString(modelName, theName); }

void CWorkShtDoc::Select() {
    if (window == nullptr) return;
    window->Select();
    window->Show();
}

// --- Open ---------------------------------------------------------------------------------------------

void CWorkShtDoc::OpenFile(SFReply* macSFReply) {
    std::string hostPath;
    if (MacNameToPath(macSFReply->vRefNum, 0, macSFReply->fName, &hostPath) != noErr) Failure(fnfErr, 0);
    if (macSFReply->fType != 0 && macSFReply->fType != kModelFileType) {
        if (window == nullptr) NewFile();
        error(kNotAModelError, nullptr, false);
        return;
    }
    OpenPath(hostPath);
}

Boolean CWorkShtDoc::OpenPath(const std::string& aPath) {
    gActiveModelDoc = this;
    gActiveModelWorkSht = worksheet;
    Str255 name;
    PStringOf(std::filesystem::path(aPath).filename().string(), name);
    bool readOnly = false;
    if (access(aPath.c_str(), W_OK) != 0) {
        // A file that cannot be written may still be read: the user chooses.
        ParamText(name, nullptr, nullptr, nullptr);
        if (NoteAlert(kReadOnlyAlert, nullptr) != 1) return false;
        if (access(aPath.c_str(), R_OK) != 0) {
            error(kCannotOpenError, nullptr, false);
            return false;
        }
        Str255 prefixed;
        GetIndString(prefixed, kModelStrings, kReadOnlyPrefix);
        Append(prefixed, name);
        CopyPString(prefixed, name);
        readOnly = true;
    }
    if (window == nullptr) {
        TRY {
            NewFile();
        } CATCH {
            Dispose();
        } ENDTRY
    }
    TRY {
        ReadInto(aPath);
    } CATCH {
        // A cancelled conversion shows nothing; a file too old to read carries its message.
        int32_t message = gLastMessage;
        if (gLastError == kSilentCancel) {
            if (message != 0) error(static_cast<int16_t>(message & 0xFFFF), nullptr, false);
        } else {
            if (gLastError == eofErr || message == 0) message = ModelFileMessage(kDamagedModelError);
            error(static_cast<int16_t>(message & 0xFFFF), nullptr, false);
        }
        Dispose();
    } ENDTRY
    SetName(name);
    path = readOnly ? std::string() : aPath;
    dirty = readOnly;
    gopher = mainPane;
    TheWorksheetView().SelectTool(1);
    ApplyWindowSettings();
    return true;
}

void CWorkShtDoc::ReadInto(const std::string& aPath) {
    FSSpec fileSpec;
    FailOSErr(PathToFSSpec(aPath, &fileSpec));
    CKorvanFile* modelFile = new CKorvanFile;
    modelFile->IKorvanFile(kModelFile);
    TRY {
        modelFile->SpecifyFSSpec(fileSpec);
        modelFile->Open(fsRdPerm);
        ReadKorvanModel(modelFile, nullptr, worksheet, &document, nullptr, nullptr, nullptr);
    } CATCH {
        modelFile->Dispose();
    } ENDTRY
    modelFile->Dispose();
    ActivateModelDatabase(&document);
}

// The window's scroll position and zoom go into the record, and come back from it.
void CWorkShtDoc::TakeWindowSettings() {
    if (pane == nullptr) return;
    LongPt at;
    pane->GetPosition(&at);
    document.doc.scrollV = static_cast<int16_t>(at.v);
    document.doc.scrollH = static_cast<int16_t>(at.h);
}

void CWorkShtDoc::ApplyWindowSettings() {
    if (pane == nullptr) return;
    pane->SetScale(worksheet->GetScale());
    pane->CalculateWorksheetBounds();
    LongPt at = {std::max<int32_t>(0, document.doc.scrollV), std::max<int32_t>(0, document.doc.scrollH)};
    pane->ScrollTo(&at, false);
    pane->Refresh();
}

// --- Save ---------------------------------------------------------------------------------------------

Boolean CWorkShtDoc::NoRoomOnDisk(const std::string& folder, Boolean countOld) {
    const double needed = static_cast<double>(worksheet->GetSize(false)) + kSaveSlack;
    double available = 0;
    struct statvfs vfs;
    if (statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0)
        available = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    if (available <= 0) available = kUnknownFreeSpace;
    if (countOld && !path.empty()) {
        std::error_code ec;
        const auto length = std::filesystem::file_size(path, ec);
        if (!ec) available += static_cast<double>(length);
    }
    return needed >= available;
}

Boolean CWorkShtDoc::DoSave() {
    if (path.empty()) return DoSaveFileAs();
    if (NoRoomOnDisk(FolderOf(path), false)) {
        error(kSaveFailedError, nullptr, false);
        return false;
    }
    TakeWindowSettings();
    Boolean saved = false;
    TRY {
        WriteModelFile(path, worksheet, document, KeepBackupPreference());
        saved = true;
    } CATCH {
        // The file on the disk is as it was; the next save asks for a name.
        error(kSaveFailedError, nullptr, false);
        path.clear();
        NO_PROPAGATE;
    } ENDTRY
    if (saved) dirty = false;
    return saved;
}

Boolean CWorkShtDoc::DoSaveAs(SFReply* macSFReply) {
    std::string hostPath;
    if (MacNameToPath(macSFReply->vRefNum, 0, macSFReply->fName, &hostPath) != noErr) {
        error(kCannotWriteError, nullptr, false);
        return false;
    }
    return SaveAsPath(hostPath);
}

Boolean CWorkShtDoc::SaveAsPath(const std::string& aPath) {
    std::error_code ec;
    if (!path.empty() && std::filesystem::equivalent(path, aPath, ec)) return DoSave();
    if (NoRoomOnDisk(FolderOf(aPath), false)) return false;
    path = aPath;
    Str255 name;
    PStringOf(std::filesystem::path(aPath).filename().string(), name);
    SetName(name);
    return DoSave();
}

// --- Revert -------------------------------------------------------------------------------------------

void CWorkShtDoc::DoRevert() {
    if (path.empty()) return;
    if (access(path.c_str(), R_OK) != 0) {
        error(kCannotWriteError, nullptr, false);
        return;
    }
    NotifyClean(nullptr);
    TheWorksheetView().SelectTool(1);
    worksheet->DoDocClosing();
    worksheet->pane = nullptr;
    worksheet->Dispose();
    worksheet = new CWorkSht;
    worksheet->IWorkSht(this, this, nullptr, nullptr, nullptr);
    if (pane != nullptr) pane->worksheet = worksheet;
    worksheet->DoDocOpening(this, pane);
    gActiveModelDoc = this;
    gActiveModelWorkSht = worksheet;
    TRY {
        ReadInto(path);
    } CATCH {
        int32_t message = gLastMessage;
        if (message == 0) message = ModelFileMessage(kDamagedModelError);
        error(static_cast<int16_t>(message & 0xFFFF), nullptr, false);
    } ENDTRY
    worksheet->SetName(modelName);
    ApplyWindowSettings();
    dirty = false;
}

// --- Undo, commands and activation --------------------------------------------------------------------

void CWorkShtDoc::Notify(CTask* theTask) {
    CDocument::Notify(theTask);
    if (worksheet != nullptr) worksheet->SetDirty();
}

void CWorkShtDoc::NotifyClean(CTask* theTask) { CDocument::NotifyClean(theTask); }

void CWorkShtDoc::DoCommand(int32_t theCommand) {
    CDocument::DoCommand(theCommand);
}

void CWorkShtDoc::UpdateMenus() {
    CDocument::UpdateMenus();
    if (gSimulation) {
        gBartender->DisableCmd(cmdClose);
        gBartender->DisableCmd(cmdRevert);
    }
    for (int16_t i = 0; i < 3; ++i) {
        Str255 text;
        GetIndString(text, kModelStrings, static_cast<int16_t>(kSaveItemText + i));
        if (text[0] != 0) gBartender->SetCmdText(cmdSave + i, text);
    }
}

void CWorkShtDoc::Activate() {
    if (!gSimulation && !gInBlock && gActiveModelDoc != this) {
        gActiveModelWorkSht = worksheet;
        gActiveModelDoc = this;
        ActivateModelDatabase(&document);
    }
    CDocument::Activate();
}
