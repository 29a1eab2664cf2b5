// modelwindow/CWorkShtDoc.cpp
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/WorksheetClones.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "framework/menus/CBartender.h"
#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/files/ModelFile.h"
#include "model/files/ScratchCopies.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkShtObj.h"
#include "framework/text/CEditText.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "runtime/simcontrol/SimControl.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CRunSetupDialog.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ModelLinks.h"
#include "runtime/prompts/UserPrompts.h"
#include "shell/documents/CTextDoc.h"
#include "shell/DrawColor.h"
#include "shell/DxfImport.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/ErrorWords.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "shell/TextSettings.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/appleevents/AESingleInstance.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CWorkShtDoc, CDocHdFt)

CWorkShtDoc* gActiveModelDoc = nullptr;
Boolean gDuringModelRead = false;
Boolean gDuringOpenModel = false;

namespace {

// Keep-backup: bit 3 of preferences byte 6. Connection kinds shown: the inverse of bit 0
// of byte 1.
constexpr int32_t kBackupPrefsByte = 6;
constexpr uint8_t kBackupPrefsBit = 0x08;
constexpr int32_t kConnectionKindsPrefsByte = 1;
constexpr uint32_t kRightAngleBit = 0x40000000u;

void WorkShtDocCopyPString(ConstStr255Param from, Str255 to) { std::memcpy(to, from, from[0] + 1u); }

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

// A flag set for the life of the guard, and put back after.
class FlagSet {
public:
    FlagSet(Boolean& flag, Boolean value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagSet() { flag_ = saved_; }
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;

private:
    Boolean& flag_;
    Boolean saved_;
};

// Window placement from the model file: room for the scroll bars and a margin around a
// worksheet, the gap kept to the frame's edges, how much of a stored place must lie on
// the frame, and the smallest window.
constexpr int16_t kWindowRoom = 16 + 8;
constexpr int16_t kFrameGap = 4;
constexpr int16_t kOnFrameProbe = 100;
constexpr int16_t kSmallestWindow = 100;

// The worksheet that last had ACTIVATEMODEL: coming back to it sends nothing again.
CWorkSht* sLastActivated = nullptr;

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
    // The program's current text and drawing settings.
    d.textFont = gFontNum;
    d.textSize = gFontSize;
    d.textStyle = gFontStyle;
    d.textJust = gFontJust;
    d.drawColor[0] = gDrawColor.red;
    d.drawColor[1] = gDrawColor.green;
    d.drawColor[2] = gDrawColor.blue;
    d.textColor[0] = gCustomTextColor.red;
    d.textColor[1] = gCustomTextColor.green;
    d.textColor[2] = gCustomTextColor.blue;
    d.textBorder = gFontBorder;
    d.fontMenuPosition = gFontItem;
    d.sizeMenuPosition = gSizeItem;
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
    itsHeader = nullptr;
    itsFooter = nullptr;
    footerText[0] = 0;
    useOwnPageNumbers = false;
    MakePrinter();
    gActiveModelDoc = this;
    worksheet = new CWorkSht;
    worksheet->IWorkSht(this, this, nullptr, nullptr, nullptr);
    gActiveModelWorkSht = worksheet;
    SetNewModelDefaults(&document);
    worksheet->SetName(modelName);
    globals.CURRENTSIM = -1;
    globals.MAXATTRIBS = kGlobalsField8606;
}

void CWorkShtDoc::Dispose() {
    ForgetDocumentThatWaits(this);
    if (worksheet != nullptr) {
        NotifyClean(nullptr);
        TheWorksheetClones().ClosePanes(pane, worksheet);
        worksheet->DoDocClosing();
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = nullptr;
        if (sLastActivated == worksheet) sLastActivated = nullptr;
        worksheet->pane = nullptr;
        // Disposing the blocks closes their plot windows, which brings this window to
        // the front again: by then the document has no worksheet to activate.
        CWorkSht* closing = worksheet;
        worksheet = nullptr;
        closing->Dispose();
    }
    if (gActiveModelDoc == this) {
        gActiveModelDoc = nullptr;
        ActivateModelDatabase(nullptr);
    }
    CDocHdFt::Dispose();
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
    pane->FitToEnclosure(true, true);   // inside the scroll bars, which stay visible
    scrollPane->InstallPanorama(pane);
    MakeHeaderAndFooter(window);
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
    PStringOf("-" + std::to_string(++gDocCount) + ".mok", tail);   // shared with texts and include files
    Append(name, tail);
    SetName(name);
    gopher = mainPane;
    TheWorksheetView().SelectTool(1);
}

void CWorkShtDoc::SetName(ConstStr255Param name) {
    WorkShtDocCopyPString(name, modelName);
    if (worksheet != nullptr) worksheet->SetName(name);
    if (window != nullptr) window->SetTitle(name);
    auto* book = worksheet != nullptr ? static_cast<CNotebook*>(worksheet->notebook) : nullptr;
    if (book != nullptr && book->itsDoc != nullptr) TheNotebookWindows().RenameNotebookDoc(book, name);
}

Boolean CWorkShtDoc::GetFileFolder(int32_t* dirID) {
    if (path.empty()) return false;
    return DirIDForPath(std::filesystem::path(path).parent_path().string(), dirID) == noErr;
}

void CWorkShtDoc::GetName(Str255 theName) { WorkShtDocCopyPString(modelName, theName); }

void CWorkShtDoc::Select() {
    if (window == nullptr) return;
    window->Select();
    window->Show();
    // A notebook left open when the model was closed opens again with it; one whose
    // window is already there stays where it is. Either way the model window is the one
    // selected and stays in front.
    auto* notebook = worksheet != nullptr ? static_cast<CNotebook*>(worksheet->notebook) : nullptr;
    if (document.doc.openNotebook != 0 && notebook != nullptr && notebook->itsDoc == nullptr && !notebook->IsEmpty()) {
        worksheet->OpenNotebook(kNotebookCommand, false);
        window->Select();
    }
}

Boolean CWorkShtDoc::ConfirmClose(Boolean quitting) {
    if (CodeUnderWay()) {
        // A run, or block code waiting at a stop, stands on this model: it is asked to
        // stop, and the window closes once it has.
        WaitForCodeToEnd(quitting ? AfterCodeEnds::kQuit : AfterCodeEnds::kClose, this);
        return false;
    }
    return CDocument::ConfirmClose(quitting);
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
    // A folder, a device or a looping link is named as such, before any question about
    // writing to it.
    bool fileKind = true;
    TRY {
        FailUnlessModelFileKind(aPath);
    } CATCH {
        Str255 which;
        PStringOf(" (" + std::filesystem::path(aPath).filename().string() + ")", which);
        error(static_cast<int16_t>(gLastMessage & 0xFFFF), which, false);
        fileKind = false;
        NO_PROPAGATE;
    } ENDTRY
    if (!fileKind) return false;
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
        WorkShtDocCopyPString(prefixed, name);
        readOnly = true;
    }
    if (window == nullptr) {
        TRY {
            NewFile();
        } CATCH {
            Dispose();
        } ENDTRY
    }
    Boolean converted = false;
    TRY {
        converted = ReadInto(aPath, name);
    } CATCH {
        gDuringModelRead = false;
        // A cancelled conversion shows nothing; a file too old to read carries its message.
        int32_t message = gLastMessage;
        // The message names the file it is about.
        Str255 which;
        PStringOf(" (" + std::filesystem::path(aPath).filename().string() + ")", which);
        if (gLastError == kSilentCancel) {
            if (message != 0) error(static_cast<int16_t>(message & 0xFFFF), which, false);
        } else {
            if (gLastError == eofErr || message == 0) message = ModelFileMessage(kDamagedModelError);
            error(static_cast<int16_t>(message & 0xFFFF), which, false);
        }
        Dispose();
    } ENDTRY
    // A model whose blocks lost their block types keeps its old name on the disk: it is
    // saved under a new name, as is a converted file.
    const Boolean linkFailed = gBadLink;
    if (linkFailed) error(kLinkFailedError, nullptr, false);
    else SetName(name);
    gBadLink = false;
    path = readOnly || converted || linkFailed ? std::string() : aPath;
    onDisk = DiskStamp::Of(path);
    dirty = readOnly || converted || linkFailed;
    gopher = mainPane;
    TheWorksheetView().SelectTool(1);
    ApplyWindowSettings();
    // The clones read with the model show once every block is in.
    FinishAllClientsToV4();
    // Hot links that fed the model's blocks are asked for again once it is open.
    RefreshLinks(worksheet);
    OfferNewerScratchCopy(aPath);
    return true;
}

void CWorkShtDoc::OfferNewerScratchCopy(const std::string& aPath) {
    const std::vector<std::string> copies = NewerScratchCopies(aPath);
    if (copies.empty()) return;
    // The newest is the version the user last saved; older ones stay to be offered later.
    const std::string& copy = copies.back();
    struct stat st{};
    char when[64] = "";
    if (stat(copy.c_str(), &st) == 0) {
        struct tm local{};
        localtime_r(&st.st_mtime, &local);
        std::strftime(when, sizeof when, "saved %Y-%m-%d %H:%M:%S", &local);
    }
    Str255 model, copyName, saved;
    PStringOf(std::filesystem::path(aPath).filename().string(), model);
    PStringOf(std::filesystem::path(copy).filename().string(), copyName);
    PStringOf(when, saved);
    ParamText(model, copyName, saved, nullptr);
    if (CautionAlert(kNewerScratchCopyAlert, nullptr) != 1) return;
    // Opened as any document is, once this one stands.
    AppleEvent open{};
    if (AEMakeDocumentsEvent(kAEOpenDocuments, {copy}, 0, &open) == noErr) AEQueueAppleEvent(&open);
}

Boolean CWorkShtDoc::ReadInto(const std::string& aPath, StringPtr name) {
    FSSpec fileSpec;
    FailOSErr(PathToFSSpec(aPath, &fileSpec));
    CKorvanFile* modelFile = new CKorvanFile;
    modelFile->IKorvanFile(kModelFile);
    gDuringModelRead = true;
    Boolean converted = false;
    // Libraries not where the model recorded them are looked for from the model's folder.
    readingPath = aPath;
    struct Forget {
        std::string& path;
        ~Forget() { path.clear(); }
    } forget{readingPath};
    TRY {
        modelFile->SpecifyFSSpec(fileSpec);
        modelFile->Open(fsRdPerm);
        converted = ReadKorvanModel(modelFile, nullptr, worksheet, &document, nullptr, nullptr, name);
    } CATCH {
        modelFile->Dispose();
    } ENDTRY
    modelFile->Dispose();
    ActivateModelDatabase(&document);
    // The model's settings are the program's now; its timer starts again only when block
    // code asks for it.
    TakePrintRecord();
    CopyRunSetupToGlobals();
    document.doc.timerInterval = kModelTimerInterval;
    document.doc.timerArgument = 0;
    PlaceWindowFromRecord();
    TheWorksheetView().SetToolsLocked(document.doc.locked != 0);
    return converted;
}

Boolean CWorkShtDoc::OldReadFile(CKorvanFile*, CResFile*, Point*, Rect*) { return false; }

void CWorkShtDoc::InsertModelFile(CKorvanFile* file, OSType fileType, Point* target, Rect* area) {
    if (fileType != kModelFileType) {
        OldReadFile(file, nullptr, target, area);
        return;
    }
    const bool wasReading = gDuringModelRead;
    gDuringModelRead = true;
    TRY {
        ReadKorvanModel(file, nullptr, worksheet, &document, target, area, nullptr);
    } CATCH {
        gDuringModelRead = wasReading;
    } ENDTRY
    gDuringModelRead = wasReading;
}

void CWorkShtDoc::WriteSelection(const std::string& aPath) {
    TakeWindowSettings();
    // The copy goes through the same temporary file and exchange as a save, so a failed
    // write leaves any file of that name as it was.
    WriteModelFile(aPath, worksheet, document, false, true);
}

// A model that carries a print record prints with it: a new printer takes it over.
void CWorkShtDoc::TakePrintRecord() {
    const uint8_t* stored = document.doc.printRecord;
    if (std::all_of(stored, stored + kPrintRecordSize, [](uint8_t b) { return b == 0; })) return;
    Handle record = NewHandle(kPrintRecordSize);
    if (record == nullptr) return;   // the model prints with the printer it has
    std::memcpy(*record, stored, kPrintRecordSize);
    if (printer != nullptr) printer->Dispose();
    auto* worksheetPrinter = new CWorksheetPrinter;
    printer = worksheetPrinter;
    ownsPrinter = true;
    worksheetPrinter->IWorksheetPrinter(this, reinterpret_cast<THPrint>(record));
}

// The record keeps the window's content in screen coordinates (its frame inset by one).
// The window goes there, or stays where it was placed when that lies off the frame; a
// model stored without a window rectangle gets a window that shows its whole worksheet.
// Either way the window ends within the frame.
void CWorkShtDoc::PlaceWindowFromRecord() {
    if (window == nullptr) return;
    Rect frame{};
    TheShellForWindows().GetWindowRect(&frame);
    Rect r = document.doc.windowRect;
    LongRect now{};
    window->GetFrame(&now);
    Rect at{};
    window->FrameToGlobalR(&now, &at);
    MacInsetRect(&at, 1, 1);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) {
        if (worksheet == nullptr) return;
        Rect sheet{};
        worksheet->GetSizeRect(&sheet, false, false);
        if (EmptyRect(&sheet)) return;
        // Never smaller than the window it was given: it only grows to the worksheet.
        r = Rect{at.top, at.left,
                 static_cast<int16_t>(at.top + std::max<int32_t>(at.bottom - at.top, sheet.bottom + kWindowRoom)),
                 static_cast<int16_t>(at.left + std::max<int32_t>(at.right - at.left, sheet.right + kWindowRoom))};
    } else if (r.left + kOnFrameProbe > frame.right || r.top + kOnFrameProbe > frame.bottom || r.left < frame.left ||
               r.top < frame.top) {
        OffsetRect(&r, static_cast<int16_t>(at.left - r.left), static_cast<int16_t>(at.top - r.top));
    }
    const int16_t width = static_cast<int16_t>(std::min<int32_t>(r.right, frame.right - kFrameGap) - r.left);
    const int16_t height = static_cast<int16_t>(std::min<int32_t>(r.bottom, frame.bottom - kFrameGap) - r.top);
    window->Move(r.left, r.top);
    window->ChangeSize(std::max<int16_t>(width, kSmallestWindow), std::max<int16_t>(height, kSmallestWindow));
}

// The window's scroll position and zoom go into the record, and come back from it.
void CWorkShtDoc::TakeWindowSettings() {
    // The printer's record goes with the model; a printer without one yet writes zeros.
    if (printer != nullptr && printer->printRecord != nullptr && *printer->printRecord != nullptr)
        std::memcpy(document.doc.printRecord, *printer->printRecord, kPrintRecordSize);
    if (window != nullptr) {
        LongRect frame;
        window->GetFrame(&frame);
        Rect global;
        window->FrameToGlobalR(&frame, &global);
        InsetRect(&global, 1, 1);
        document.doc.windowRect = global;
    }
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
    // A volume that cannot say how much room it has is taken as roomy; one that says it has
    // none is full (Linux reports a full volume as 0 free blocks, never as unknown).
    double available = kUnknownFreeSpace;
    struct statvfs vfs;
    if (statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0)
        available = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    if (countOld && !path.empty()) {
        std::error_code ec;
        const auto length = std::filesystem::file_size(path, ec);
        if (!ec) available += static_cast<double>(length);
    }
    return needed >= available;
}

// What could not be done (message 25 a save, 86 the new file of a Save As), then the one
// reason the file system gave.
static void ShowSaveFailed(OSErr err, int32_t message, int16_t what = kSaveFailedError) {
    const std::string words = " " + FailureInWords(err, message);
    Str255 text;
    PStringOf(words.substr(0, 255), text);
    error(what, text, false);
}

// A model saved is a document the user worked on: it heads the recent files.
static void NoteInRecentFiles(const std::string& saved) {
    FSSpec spec;
    if (PathToFSSpec(saved, &spec) != noErr) return;
    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    TRY {
        file->SpecifyFSSpec(spec);
        file->AddToRecentFiles();
    } CATCH {
        NO_PROPAGATE;   // the list is a convenience; the model is saved
    } ENDTRY
    file->Dispose();
}

Boolean CWorkShtDoc::BlocksRefuseSave() {
    if (worksheet == nullptr) return false;
    Boolean refused = false;
    if (LoadMods(worksheet, MODELSAVE) == 0) {
        FlagSet scroll(gAutoScrollToBlock, false);
        FlagSet show(gShowBlockMessages, gShowSimulateMsgs ? false : gShowBlockMessages);
        refused = CallMods(worksheet, document.doc.simOrder, MODELSAVE, false, nullptr, false);
    }
    UnloadMods(worksheet, false);
    return refused;
}

Boolean CWorkShtDoc::DoSave() {
    if (path.empty()) return DoSaveFileAs();
    // A block that aborts the message keeps the model from being saved, quietly.
    if (BlocksRefuseSave()) return false;
    Boolean inPlace = false;
    if (NoRoomOnDisk(FolderOf(path), false)) {
        // Room enough only in place of the old file: the user chooses between writing over
        // it and saving elsewhere.
        if (NoRoomOnDisk(FolderOf(path), true)) {
            ShowSaveFailed(dskFulErr, 0);
            return false;
        }
        Str255 name;
        GetName(name);
        ParamText(name, nullptr, nullptr, nullptr);
        if (StopAlert(kNoRoomForScratchAlert, nullptr) != 1) return DoSaveFileAs();
        inPlace = true;
    }
    if (!inPlace && onDisk.ChangedOnDisk(path)) {
        // Something else wrote the file since the model read or wrote it: writing over it
        // silently would lose that.
        Str255 name;
        PStringOf(std::filesystem::path(path).filename().string(), name);
        ParamText(name, nullptr, nullptr, nullptr);
        const int16_t answer = CautionAlert(kChangedOnDiskAlert, nullptr);
        if (answer == 2) return DoSaveFileAs();
        if (answer != 1) return false;
    }
    TakeWindowSettings();
    Boolean saved = false;
    std::string note;
    TRY {
        if (inPlace) WriteModelFileInPlace(path, worksheet, document);
        else note = WriteModelFile(path, worksheet, document, KeepBackupPreference());
        saved = true;
    } CATCH {
        // The file on the disk is as it was, and the model keeps it: the next save tries the
        // same file again once the cause is mended.
        ShowSaveFailed(gLastError, gLastMessage);
        NO_PROPAGATE;
    } ENDTRY
    if (saved) {
        dirty = false;
        onDisk = DiskStamp::Of(path);
        NoteInRecentFiles(path);
    }
    if (!note.empty()) {
        Str255 text;
        PStringOf(note.substr(0, 255), text);
        error(0, text, false);
    }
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
    // The file of another open model or of an open library is busy: replacing it would
    // leave two windows on one file, or a library that reads a model's bytes.
    if (IsOpenDocumentFile(aPath)) {
        ShowSaveFailed(fBsyErr, 0, kCannotWriteError);
        return false;
    }
    if (NoRoomOnDisk(FolderOf(aPath), false)) {
        // Nothing is written: a file of that name stays as it was.
        ShowSaveFailed(dskFulErr, 0);
        return false;
    }
    // Whether the new file can be made there is known before the model takes its name: a
    // folder that cannot be written is said at once, the window keeping its name.
    if (const OSErr err = CanMakeModelFileAt(aPath); err != noErr) {
        ShowSaveFailed(err, 0, kCannotWriteError);
        return false;
    }
    // The model keeps the new file and name only once it is written there: a refused or
    // failed save leaves it with the file and the name it had.
    const std::string oldPath = path;
    Str255 oldName;
    GetName(oldName);
    path = aPath;
    Str255 name;
    PStringOf(std::filesystem::path(aPath).filename().string(), name);
    SetName(name);
    if (DoSave()) return true;
    path = oldPath;
    SetName(oldName);
    return false;
}

// --- Revert -------------------------------------------------------------------------------------------

void CWorkShtDoc::DoRevert() {
    if (path.empty()) return;
    if (CodeUnderWay()) {
        // The model is read anew once the code that stands on it has stopped.
        WaitForCodeToEnd(AfterCodeEnds::kRevert, this);
        return;
    }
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
        ReadInto(path, nullptr);
    } CATCH {
        int32_t message = gLastMessage;
        if (message == 0) message = ModelFileMessage(kDamagedModelError);
        error(static_cast<int16_t>(message & 0xFFFF), nullptr, false);
        gDuringModelRead = false;
    } ENDTRY
    worksheet->SetName(modelName);
    ActivateAllEmbeds();
    OpenModelMsgs();
    Select();
    ApplyWindowSettings();
    dirty = false;
    StartRunAskedWhileOpening();
    gDuringModelRead = false;
}

// --- Undo, commands and activation --------------------------------------------------------------------

void CWorkShtDoc::Notify(CTask* theTask) {
    CDocument::Notify(theTask);
    if (worksheet != nullptr) worksheet->SetDirty();
}

void CWorkShtDoc::NotifyClean(CTask* theTask) { CDocument::NotifyClean(theTask); }

void CWorkShtDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdSave:
        // Saving while the model runs is asked first.
        if (gSimulation && NoteAlert(kSaveWhileRunningAlert, nullptr) == 2) return;
        break;
    case cmdSaveAs:
        // Links of other programs do not survive a copy of the model under a new name.
        if (adviseEnabled(worksheet)) {
            Str255 question;
            GetIndString(question, kErrorMessageList, kDropLinksQuestion);
            if (userPrompt(question) == 0) return;
            adviseClear(worksheet);
        }
        break;
    case cmdPrint:
        if (auto* worksheetPrinter = dynamic_cast<CWorksheetPrinter*>(printer)) {
            worksheetPrinter->printEveryThing();
            return;
        }
        break;
    case kImportDXFCommand: {
        Handle picture = nullptr;
        if (ReadDXF(&picture) == 0) return;   // cancelled
        if (picture != nullptr) {
            if (pane != nullptr) pane->DoCommand(cmdPaste);
        } else {
            error(kDxfImportFailedError, nullptr, false);
        }
        return;
    }
    case kSensitivityCommand:
        insensitive(worksheet);
        return;
    case kSuspendSensitivityCommand:
        SuspendSensitivity(document.doc.sensitivitySuspended == 0);
        return;
    case kHandledElsewhereCommand: return;
    case kPublishersCommand:
        OpenPubs(worksheet);
        return;
    case kHotLinksCommand:
        OpenLinked(worksheet);
        return;
    case kRefreshLinksCommand:
        RefreshLinks(worksheet);
        return;
    case kPaneCommand:
        if (pane != nullptr) pane->DoCommand(theCommand);
        return;
    default: break;
    }
    CDocument::DoCommand(theCommand);
}

void MarkSensitivityCommand(CWorkShtDoc* doc) {
    if (doc == nullptr || gBartender == nullptr) return;
    gBartender->CheckMarkCmd(kSuspendSensitivityCommand, doc->document.doc.sensitivitySuspended == 0);
    if (usesSensitivity(doc->worksheet))
        gBartender->EnableCmd(kSuspendSensitivityCommand);
    else
        gBartender->DisableCmd(kSuspendSensitivityCommand);
}

void CWorkShtDoc::SuspendSensitivity(Boolean suspend) {
    document.doc.sensitivitySuspended = suspend ? 1 : 0;
    if (pane != nullptr) pane->Refresh();
    CKorvanArray* blocks = worksheet != nullptr ? worksheet->globalBlocks : nullptr;
    for (int32_t i = 1; blocks != nullptr && i <= blocks->GetNumItems(); ++i)
        if (auto* obj = static_cast<CWorkShtObj*>(blocks->NthItem(i))) obj->UpdateDialog();
}

void CWorkShtDoc::UpdateMenus() {
    // Page setup and print, the print item named for the model rather than for the window
    // that was in front before.
    CDocHdFt::UpdateMenus();
    if (gSimulation) {
        gBartender->DisableCmd(cmdClose);
        gBartender->DisableCmd(cmdRevert);
    } else {
        for (int32_t command : {kSensitivityCommand, kPublishersCommand, kHotLinksCommand, kRefreshLinksCommand,
                                 kImportDXFCommand})
            gBartender->EnableCmd(command);
        // A model read from a file goes back to it while it has changes; it keeps its path,
        // not a file object.
        if (!path.empty() && dirty) gBartender->EnableCmd(cmdRevert);
        MarkSensitivityCommand(this);
    }
    for (int16_t i = 0; i < 3; ++i) {
        Str255 text;
        GetIndString(text, kModelStrings, static_cast<int16_t>(kSaveItemText + i));
        if (text[0] != 0) gBartender->SetCmdText(cmdSave + i, text);
    }
}

void CWorkShtDoc::ClickBroughtForward(Point windowPt) {
    if (pane != nullptr) pane->NoteActivatingClick(windowPt);
}

void CWorkShtDoc::Activate() {
    CancelToolTip();
    if (worksheet == nullptr) {   // being disposed
        CDocument::Activate();
        return;
    }
    if (!gSimulation && !gInBlock) {
        BecomeActiveModel(worksheet);
    } else if (gActiveModelDoc != nullptr && gActiveModelDoc != this) {
        // A running model keeps the front.
        gActiveModelDoc->Select();
    }
    if (gActiveModelDoc != nullptr) TheWorksheetView().SetToolsLocked(gActiveModelDoc->document.doc.locked != 0);
    TakeDrawColor();
    CDocument::Activate();
    if (worksheet != nullptr) worksheet->OleActivateWkDoc(true);
    ActivateModel(false);
}

void CWorkShtDoc::Deactivate() {
    CDocument::Deactivate();
    if (worksheet != nullptr) worksheet->OleActivateWkDoc(false);
}

void CWorkShtDoc::MakePrinter() {
    CWorksheetPrinter* worksheetPrinter = new CWorksheetPrinter;
    printer = worksheetPrinter;
    ownsPrinter = true;
    worksheetPrinter->IWorksheetPrinter(this, nullptr);
}

void CWorkShtDoc::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CDocHdFt::AboutToPrint(firstPage, lastPage);
    Str255 title;
    title[0] = 0;
    if (window != nullptr) window->GetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
}

Boolean CWorkShtDoc::PageShowsNothing(int16_t pageNum) {
    if (!member(mainPane, CWorkShtPane) || printer == nullptr) return false;
    return static_cast<CWorkShtPane*>(mainPane)->PrintsNothingOn(pageNum, pageWidth, pageHeight, printer);
}

// --- The run ------------------------------------------------------------------------------------------

void CWorkShtDoc::BecomeActiveModel(CWorkSht* shown) {
    if (gActiveModelDoc == this && gActiveModelWorkSht == shown) return;
    gActiveModelWorkSht = shown;
    CopyRunSetupToGlobals();
    gActiveModelDoc = this;
    ActivateModelDatabase(&document);
}

void CWorkShtDoc::CopyRunSetupToGlobals() {
    const ModelDocRecord& d = document.doc;
    gShowBlockMessages = d.showBlockMessages != 0;
    gShowSimulateMsgs = d.showSimulateMessages != 0;
    gStepTypeMode = d.steppingMode;
    globals.STARTTIME = d.startTime;
    globals.ENDTIME = d.endTime;
    globals.DELTATIME = d.timeStep;
    globals.NUMSTEPS = d.numSteps;
    globals.NUMSIMS = d.numRuns;
    globals.RANDOMSEED = d.randomSeed;
    globals.SIMMODE = d.timeStepChoice;
    globals.SIMDELAY = d.simOrder;
    globals.ANIMATIONON = d.animationOn;
    globals.MOVIEON = d.movieOn;
    globals.MODERNRANDOM = d.modernRandom;
    globals.ANTITHETICRANDOMVARIATES = d.antithetic;
    globals.MAXATTRIBS = kGlobalsField8606;
    TakeDrawColor();
}

void CWorkShtDoc::TakeDrawColor() {
    const ModelDocRecord& d = document.doc;
    gDrawColor = RGBColor{d.drawColor[0], d.drawColor[1], d.drawColor[2]};
    TheWorksheetView().SelectColor(&gDrawColor);
}

int16_t CWorkShtDoc::RunSetup(Boolean withRunNow) {
    const int32_t closed = RunSetupDialogFor(this, withRunNow);
    if (closed == kRunSetupClosedOK) return kRunSetupClosedOK;
    if (closed != kRunSetupClosedRunNow) return 0;
    return RunSimulation() ? kRunSetupClosedCancel : kRunSetupClosedRunNow;
}

Boolean CWorkShtDoc::RunSimulation() {
    ModelDocRecord& d = document.doc;
    RunSetupValues setup;
    setup.startTime = d.startTime;
    setup.endTime = d.endTime;
    setup.deltaTime = d.timeStep;
    setup.numSteps = d.numSteps;
    setup.numSims = d.numRuns;
    setup.stepMode = d.timeStepChoice;
    setup.randomSeed = d.randomSeed;
    setup.simOrder = d.simOrder;
    setup.modernRandom = d.modernRandom;
    setup.antithetic = d.antithetic;
    setup.lastSeed = d.lastSeed;
    setup.animationOn = d.animationOn != 0;
    setup.movieOn = d.movieOn != 0;
    setup.animationStep = d.animationSpeed;
    setup.sensitivityOff = d.sensitivitySuspended != 0;
    gReportTraceSettings.reportOn = d.generateReport != 0;
    gReportTraceSettings.traceOn = d.generateTrace != 0;
    gReportTraceSettings.reportType = d.reportType;
    // Every run marks the model changed. Most change what the file holds (a plot's data,
    // the values blocks show, the seed used); one that changed none of it leaves the
    // model as it was, so that closing asks nothing.
    const bool wasDirty = dirty;
    const std::string before = wasDirty ? std::string() : ModelImage(worksheet, document);
    const Boolean failed = ::RunSimulation(worksheet, setup);
    // Block code may have closed the model while it ran.
    if (gActiveModelDoc == this) {
        d.lastSeed = setup.lastSeed;
        if (!before.empty() && !gSimulation && ModelImage(worksheet, document) == before) {
            dirty = false;
            worksheet->dirty = 0;
        }
    }
    return failed;
}

void CWorkShtDoc::ActivateAllEmbeds() {
    if (worksheet == nullptr || worksheet->globalBlocks == nullptr) return;
    CKorvanArray* blocks = worksheet->globalBlocks;
    for (int32_t i = 1; i <= blocks->GetNumItems(); ++i)
        if (auto* obj = static_cast<CWorkShtObj*>(blocks->NthItem(i))) obj->ActivateEmbed();
}

// The message goes to every block when their code loads; the display and abort flags and
// the changed mark are as they were afterwards, so that the message changes nothing the
// user would have to save.
void CWorkShtDoc::SendModelMessage(int16_t message, Boolean unload, int16_t* loadResult) {
    *loadResult = LoadMods(worksheet, message);
    if (*loadResult == 0) {
        FlagSet abort(gInAbort, true);
        FlagSet scroll(gAutoScrollToBlock, false);
        FlagSet show(gShowBlockMessages, gShowSimulateMsgs ? false : gShowBlockMessages);
        const Boolean wasDirty = dirty;
        const uint8_t worksheetWasDirty = worksheet->dirty;
        CallMods(worksheet, document.doc.simOrder, message, false, nullptr, false);
        dirty = wasDirty;
        worksheet->dirty = worksheetWasDirty;
    }
    UnloadMods(worksheet, unload);
}

void CWorkShtDoc::ActivateModel(Boolean fromResume) {
    if (worksheet == nullptr) return;
    if (sLastActivated == worksheet && !fromResume) return;
    sLastActivated = worksheet;
    int16_t loaded = 0;
    SendModelMessage(ACTIVATEMODEL, false, &loaded);   // a load failure is not shown here
}

int32_t CWorkShtDoc::OpenModelMsgs() {
    if (worksheet == nullptr) return 0;
    int16_t loaded = 0;
    {
        FlagSet opening(gDuringOpenModel, true);
        SendModelMessage(OPENMODEL, true, &loaded);
    }
    if (loaded == 1) error(kOpenModelLoadError, nullptr, false);
    else if (loaded == 2) error(kOpenModelMemoryError, nullptr, false);
    return loaded;
}

void StartRunAskedWhileOpening() {
    if (!gOpenModelRun) return;
    gOpenModelRun = false;
    vorlRunSimulation(gOpenModelDlg ? 1 : 0);
}
