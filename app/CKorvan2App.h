// app/CKorvan2App.h
#pragma once
// The program's application object: the framework's application with the program's
// desktop, start-up (IKorvan2App), preload of the start-up libraries and the default
// model, a loop that polls often while block code runs, and a quit that is refused while
// a model runs.
#include <string>
#include <vector>

#include "framework/app/CApplication.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/menus/Menus.h"

class CAppleEvent;
class CTextDoc;
class CLibrary;
class CVocab;
class CWorkShtDoc;
class CWorkShtObj;
class CWindow;
class CWorkSht;
struct SFReply;

// The program's menu bar ('MBAR'), its Windows and Library menus and the first and last
// library menu.
constexpr int16_t kProgramMenuBar = 128;
constexpr int16_t kWindowsMenu = 900;
constexpr int16_t kLibraryMenu = 1000;
constexpr int16_t kTextMenu = 71;
// Items of the Windows menu: the fixed ones, then one per window up to the last.
constexpr int16_t kFirstWindowItem = 5;
constexpr int16_t kWindowsMenuSize = 100;

class CKorvan2App : public CApplication {
    DECLARE_CLASS_INFO(CKorvan2App)
public:
    // `programFolder` holds Korvan.RSR and the sample library; `launchDocuments` are the
    // documents the command line named (they reach the program as an open-documents
    // event and keep the default model from opening).
    void IKorvan2App(const std::string& programFolder, const std::vector<std::string>& launchDocuments);

    void MakeDesktop() override;
    void MakeDecorator() override;
    void MakeClipboard() override;
    void MakeSwitchboard() override;
    void MakeBartender() override;
    void SetUpMenus() override;
    void UpdateMenus() override;
    void BuildWindowsMenu() override;
    void Preload() override;
    void Process1Event() override;
    // A close, revert or quit that waited for block code to end, once it has.
    void CarryOutWhatWaitedForCode();
    Boolean Quit() override;
    // The colour of an older colour number: colour n of gColors (from 1), n being the
    // number less 3100 above 3100 and the number itself otherwise; black for a number
    // that names none. A lookup only: no command picks these colours (3114 is the colour
    // refresh command).
    virtual RGBColor* GetOldCmdColor(RGBColor* destination, int32_t command);
    // Coming back to the front: plot windows left off the screen come back into it.
    void Resume() override;
    virtual void ResumePlotters();
    // Text and help windows offer no tools: the Tools window leaves its drawing mode.
    void ActivateDirector(CDirector* aDirector) override;
    // Memory runs short: the worksheets' cached block pictures go, and blocks are drawn
    // without them from now on.
    void MemoryShortage(int32_t bytesNeeded) override;
    // Leaves the event loop's state and the host; the caller then ends the process.
    void Exit() override;
    // Documents by file type: models, libraries; a new untitled model otherwise (when
    // none is active). The open dialog offers the program's file types and starts in the
    // folder where the last one ended.
    void CreateDocument() override;
    void OpenDocument(SFReply* macSFReply) override;
    void ChooseFile(SFReply* macSFReply) override;
    void DoCommand(int32_t theCommand) override;

    // Text and include windows. A null reply lets the user pick the text file; a file
    // already open in a window brings that window forward. Failures end quietly, the
    // half-made window disposed of.
    virtual void CreateTextDocument();
    virtual void OpenTextDocument(SFReply* reply);
    virtual void CreateIncludeDocument();
    virtual void OpenIncludeDocument(ConstStr255Param name, int32_t vRefNum, int32_t dirID, int32_t offset);
    // As OpenIncludeDocument; answers the window, none when it could not open.
    CTextDoc* OpenIncludeWindow(ConstStr255Param name, int32_t vRefNum, int32_t dirID, int32_t offset);
    virtual void DeleteIncludeDocument(ConstStr255Param name, int32_t vRefNum, int32_t dirID);
    // The dialog that picks an include file of the Extensions folder to open (true) or
    // to delete (false).
    virtual void OpenDeleteInclude(Boolean open);

    // Opens the model at a host path in a window; false (with the error reported) when it
    // cannot be read.
    bool OpenModelPath(const std::string& path);

    // The recent-file list of the preferences: checks its folders again at start-up,
    // enters an opened file, moves a listed one to the top, and names the menu items.
    virtual void InitRecentFileList();
    virtual void AddToRecentList(const SFReply* reply, int16_t vRefNum, int32_t dirID);
    virtual Boolean CheckIfTopFile(const SFReply* reply);
    virtual void SwapRecentFileList(int32_t entry);
    virtual void RecentFileListMenus();

    // The about box: shown (not while serving another program, nor without its picture),
    // and taken down once `seconds` have passed since it was drawn (0: at a mouse click).
    virtual void ShowAboutBox();
    virtual void KillAboutBox(int16_t seconds);

    // Brings forward the window of an open library, when it has one.
    virtual void ExpandLibrary(CLibrary* library);

    // Operations over every open model, first to last; a failure in one model ends the
    // walk and goes on to the caller. CheckChangedVocab answers true when any model uses
    // the block type (and brought its blocks up to date).
    virtual Boolean CheckChangedVocab(CVocab* vocab);
    virtual void UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* obj);
    virtual void UnloadMods(Boolean force);
    virtual void DisposeBitPics();
    virtual void CloseAllDocs(CVocab* vocab);
    virtual void CloseAllDebuggerDocs(CVocab* vocab);
    // Opens the window of every open library.
    virtual void OpenAllLibWindows();
    // Compiles the blocks of every open library window: mode 0 as they are, 1 those
    // with debugging code without it, 2 the others with it; asking first (alert 154).
    virtual void CompileLibraries(int32_t mode, Boolean ask);
    // Scripts are run as Vorl code; open and print requests are refused during a run;
    // section events go to the model that owns the section.
    void DoAppleEvent(CAppleEvent* appleEvent) override;
    virtual void dealWithSectionEvent(CAppleEvent* appleEvent);

    // The model document of the active model worksheet, or null.
    CWorkShtDoc* ActiveModel() const;

    Boolean documentOpened;
    // The windows listed in the Windows menu, by item number (entries 5 to 99).
    CWindow* windowsMenuTable[kWindowsMenuSize] = {};
    std::string programFolder;
    std::vector<std::string> launchDocuments;
    // Called by Exit before anything is taken down: the host writes the frame's placement.
    void (*exitHook)() = nullptr;
};

// The application object, when it is a CKorvan2App.
CKorvan2App* TheKorvanApp();

// The text menu; set while no block structure window is open (cleared by the Windows-menu
// rebuild when none is found).
extern MenuHandle gTextMenuH;

// The run's pause and step request, besides the flags the run's poll reads.
extern Boolean gSimStep;
// Set while a document opens from the recent-file list; set by the opener when a model
// fails to open.
extern Boolean myOpenFrom;
extern Boolean myOpenFailed;

// The section a section event names: always success and no section, as this host
// publishes none; the event then ends in run-time error 122.
int16_t GetSectionHandleFromEvent(const AEDesc* descriptor, void** section);

// True when the program is short of system resources for something new.
Boolean AppResourceCheck();

// What OpenDocument makes of a file type: a model, a text, a library or nothing. A text,
// binary or unknown file whose name ends in ".mok" (any case) is a model.
// A text file named "*.h" or "*.hc" is an include file of block source.
enum class DocumentKind { model, text, include, library, other };
DocumentKind DocumentKindOf(OSType fileType, ConstStr255Param fileName);
// The file types the open dialog offers, in their order.
constexpr int16_t kOpenFileTypeCount = 11;
extern const OSType kOpenFileTypes[kOpenFileTypeCount];
// The folder the last open dialog ended in; 0 and 0 before the first.
extern int16_t gLastVRefNum;
extern int32_t gLastDirID;

// The run's windows reach the application's commands and menu bar through this; the
// program installs it at start-up.
class RunWindowApplication;
RunWindowApplication& KorvanRunWindowApplication();

// The library windows' compiles reach the application through this; installed at start-up.
class LibraryCompileApplication;
LibraryCompileApplication& KorvanLibraryCompiles();

// Said on stdout when a document opens, so that whoever started the program can follow.
void AnnounceOpened(const std::string& path);

// The include windows the structure windows' panes open (set while the application runs).
void InstallIncludeWindows();
void RemoveIncludeWindows();
