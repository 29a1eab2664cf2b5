// framework/app/CApplication.cpp
#include "framework/app/CApplication.h"

#include "framework/app/CAppleEvent.h"
#include "framework/app/CSwitchboard.h"
#include "framework/app/ShellForApp.h"
#include "framework/core/CArray.h"
#include "framework/core/CChore.h"
#include "framework/core/CError.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/CTask.h"
#include "framework/core/CanFail.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/ProgramResources.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/core/UrgentChores.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/textedit/TextEdit.h"
#include "toolbox/utilities/Gestalt.h"
#include "toolbox/utilities/IntlUtilities.h"
#include "toolbox/windows/Windows.h"

// Builds the framework's globals in a fixed order, then runs events until Quit clears running.
// Each turn of the loop lets the switchboard handle an event, performs urgent chores, notices desk
// accessories coming to or leaving the front, and drops the last task. Idle work and memory care
// share gSleepTime, which is set to 0 when something should happen soon. A memory reserve is spent
// by GrowMemory and rebuilt by Idle, with memoryShort linking the two. Failures during the loop
// end in Run, which starts the loop again.
DEFINE_CLASS_INFO(CApplication, CDirectorOwner)

int32_t CApplication::cMaxSleepTime = 600;
int32_t CApplication::cUnhandledCommand = 0;

// The backslashes keep the question marks from forming a trigraph with the closing quote.
OSType gSignature = '?\?\?\?';
CursHandle gWatchCursor = nullptr;
CursHandle gIBeamCursor = nullptr;
CChore* toBeCanceled = nullptr;

namespace {

// Used as "no limit": a chore that leaves its maxSleep alone does not shorten the sleep, and Apple
// event interaction waits this long.
constexpr int32_t kForever = 2147483647;
// Serves twice: as the margin of free memory wanted before the reserve is rebuilt, and as the size
// left over when the reserve is sacrificed.
constexpr int32_t kReserveSlack = 2048;
constexpr int16_t kMemoryWarningList = 129;
constexpr int16_t kUndoTextList = 128;
constexpr int16_t kUndoTextIndex = 3;
constexpr int16_t kDeskAccessoryMenu = 1;

int32_t AllocatableMemory() {
    int32_t resources = 0, memory = 0;
    TheShellForApp().PurgeSpace(&resources, &memory);
    return memory;
}

// The Memory Manager calls this when an allocation does not fit. A nonzero result makes it try
// again, and 0 lets the allocation fail.
int32_t GrowZoneFunc(Size bytesNeeded) {
    int32_t given = 0;
    TRY {
        given = gApplication->GrowMemory(static_cast<int32_t>(bytesNeeded));
    } CATCH {
        // passed on
    } ENDTRY
    return given;
}

// Both levels are tested, since the handle may be missing or its block may be empty.
void SetWatchCursor() {
    if (gWatchCursor != nullptr && *gWatchCursor != nullptr) TheShellForViews().SetCursor(*gWatchCursor);
}

}  // namespace

// --- Start-up --------------------------------------------------------------------------------------

void CApplication::IApplication(int16_t masterBlocks, int32_t aReserveSize, int32_t aReserveFloor,
                                int32_t aCriticalReserveFloor) {
    // Set before InitMemory, which installs a grow-zone function that calls through gApplication.
    gApplication = this;
    SetAppHooks(*this);
    phase = 0;
    InitMemory(masterBlocks, aReserveSize, aReserveFloor, aCriticalReserveFloor);
    IDirectorOwner(nullptr);
    InspectSystem();
    MakeSwitchboard();
    idleChores = new CList;
    idleChores->IList();
    urgentsToDo = false;
    running = true;
    lastTask = nullptr;
    gSignature = '?\?\?\?';
    gSleepTime = 0;
    MakeError();
    gIBeamCursor = MacGetCursor(1);
    gWatchCursor = MacGetCursor(4);
    // The cursors are resources and could otherwise be purged, leaving an empty handle where a
    // cursor is wanted.
    if (gIBeamCursor != nullptr) HNoPurge(reinterpret_cast<Handle>(gIBeamCursor));
    if (gWatchCursor != nullptr) HNoPurge(reinterpret_cast<Handle>(gWatchCursor));
    if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
    MakeDesktop();
    MakeClipboard();
    MakeDecorator();
    SetUpFileParameters();
    SetUpMenus();
    gLastViewHit = nullptr;
    gLastMouseUp.when = 0;
    gClicks = 0;
    // The application itself takes commands until something else becomes the gopher.
    gGopher = this;
    ForceClassReferences();
}

void CApplication::InitToolbox() {
    InitGraf(&qd.thePort);
    InitFonts();
    InitWindows();
    InitMenus();
    TEInit();
    InitDialogs(nullptr);
    InitCursor();
}

void CApplication::InitMemory(int16_t masterBlocks, int32_t aReserveSize, int32_t aReserveFloor,
                              int32_t aCriticalReserveFloor) {
    // The heap is grown to its limit first and the master pointer blocks are allocated next, while
    // it is still empty, so that these immovable blocks do not break it up later.
    MaxApplZone();
    for (int16_t i = 0; i < masterBlocks; ++i) MoreMasters();
    SetGrowZone(GrowZoneFunc);
    reserveSize = aReserveSize;
    reserveFloor = aReserveFloor;
    criticalReserveFloor = aCriticalReserveFloor;
    memoryShort = shortageWarned = allocationMayFail = criticalOperation = false;
    // Start-up cannot go on without the reserve, so a failure here is raised.
    reserve = NewHandleCanFail(reserveSize);
    FailNIL(reserve);
}

void CApplication::InstallPatches() {}
void CApplication::RemovePatches() {}
void CApplication::ForceClassReferences() {}

void CApplication::InspectSystem() {
    gSystem = SystemInfo{};
    if (WNEIsImplemented()) gSystem.flags1 |= kHasWaitNextEvent;
    gSystem.flags1 |= 1 << 1;
    const bool hasGestalt = TrapAvailable(0xA1AD);
    // Gestalt may only be called when its trap exists. Each selector then sets its flag only if
    // the call succeeds and bit 0 of the answer is set: for 'alis', an answer of 3 sets flag 16,
    // an answer of 2 sets nothing.
    if (hasGestalt) {
        gSystem.flags1 |= kHasGestalt;
        struct Ask {
            OSType selector;
            uint8_t bit;
        };
        constexpr Ask kAsks[] = {{'evnt', kHasAppleEvents}, {'alis', 1 << 4}, {'edtn', 1 << 5}, {'help', 1 << 6}};
        for (const Ask& a : kAsks) {
            int32_t response = 0;
            if (Gestalt(a.selector, &response) == noErr && (response & 1)) gSystem.flags1 |= a.bit;
        }
    }
    gSystem.flags2 = 1;
    // One script is assumed unless the check below finds a better count, from Gestalt where it
    // exists and otherwise from the Script Manager.
    gSystem.scriptsInstalled = 1;
    if (TrapAvailable(0xA8B5)) {
        gSystem.flags1 |= 1 << 7;
        int32_t scripts = 0;
        if (hasGestalt) {
            if (Gestalt('scr#', &scripts) == noErr) gSystem.scriptsInstalled = static_cast<int16_t>(scripts);
        } else {
            gSystem.scriptsInstalled = static_cast<int16_t>(GetScriptManagerVariable(4));
        }
    }
    gSystem.systemVersion = 800;
}

void CApplication::MakeSwitchboard() {
    switchboard = new CSwitchboard;
    switchboard->ISwitchboard();
}

void CApplication::MakeError() {
    gError = new CError;
}

void CApplication::MakeDesktop() {
    CDesktop* desktop = new CDesktop;
    // The global is set before IDesktop runs, so code reached from there already finds it. The
    // decorator and the bartender are made the same way.
    gDesktop = desktop;
    desktop->IDesktop(this);
}

// The clipboard lives with the text panes above this layer; the program's class makes it.
void CApplication::MakeClipboard() {}

// Stays null in a program that makes no clipboard, so DoCommand tests it first.
CDirector* gClipboardDirector = nullptr;

void CApplication::MakeDecorator() {
    CDecorator* decorator = new CDecorator;
    gDecorator = decorator;
    decorator->IDecorator();
}

void CApplication::MakeBartender() {
    CBartender* bartender = new CBartender;
    gBartender = bartender;
    bartender->IBartender(1);
}

void CApplication::SetUpFileParameters() {
    // A count of -1 makes Standard File list files of every type, whatever sfTypeList holds. A
    // derived class changes these fields to steer ChooseFile.
    sfNumTypes = -1;
    sfTypeList[0] = '?\?\?\?';
    sfFileFilter = nullptr;
    sfDlgHook = nullptr;
    sfDlgID = -4000;
    sfModalFilter = nullptr;
}

void CApplication::SetUpMenus() {
    // The bartender must exist before its menus can be looked up. The desk accessory names are
    // then added from the 'DRVR' resources, if that menu is there.
    MakeBartender();
    if (MenuHandle apple = gBartender->FindMacMenu(kDeskAccessoryMenu)) AppendResMenu(apple, 'DRVR');
    gBartender->SetDimOption(kDeskAccessoryMenu, dimNone);
}

// --- The loop ---------------------------------------------------------------------------------------------

void CApplication::Run() {
    // Runs outside the TRY, so a failure in Preload is not caught here. Later failures show an
    // alert unless they are one of the two silent codes, then unhighlight the menu bar, and RETRY
    // enters the loop again with phase back at 1.
    Preload();
    TRY {
        phase = 1;
        while (running) Process1Event();
        phase = 2;
    } CATCH {
        if (gLastError != kSilentCancel && gLastError != kSilentAbort) ErrorAlert(gLastError, gLastMessage);
        HiliteMenu(0);
        RETRY
    } ENDTRY
}

void CApplication::Process1Event() {
    // Taken before the event is handled, so that comparing it with the state afterwards shows a
    // change. If a desk accessory was not in front and now is, SwitchToDA runs once; while it
    // stays in front, nothing more is switched.
    const bool daBefore = IsSystemWindow(FrontWindow());
    switchboard->ProcessEvent();
    // The critical state lasts for one event only, so code that needs the lower reserve floor must
    // ask for it again. The last error is cleared here too.
    SetCriticalOperation(false);
    gLastError = 0;
    gLastMessage = 0;
    // Counted afresh rather than trusting the flag, so chores queued without going through this
    // object's AssignUrgentChore are performed as well.
    urgentsToDo = CountUrgentChores() > 0;
    if (urgentsToDo) {
        PerformUrgentChores();
        urgentsToDo = false;
    }
    const bool daAfter = IsSystemWindow(FrontWindow());
    if (daAfter) {
        gSleepTime = 0;
        if (!daBefore) SwitchToDA();
    } else if (daBefore) {
        SwitchFromDA();
    }
    CView::ForceNextPrepare();
    // A task reported through Notify lives until the end of the event that reported it, so it must
    // not be kept past that point.
    __ForgetObject(lastTask);
}

void CApplication::Idle(EventRecord*) {
    if (memoryShort) {
        // With a reserve size of 200000, more than 202048 bytes must be free before the reserve is
        // rebuilt. What is left of the old one is released first to make room.
        if (AllocatableMemory() > reserveSize + kReserveSlack) {
            if (reserve != nullptr) DisposeHandle(reserve);
            reserve = NewHandleCanFail(reserveSize);
            FailNIL(reserve);
            memoryShort = false;
            shortageWarned = false;
            MemoryReplenished();
        } else if (!shortageWarned) {
            // Warned once per shortage; the flag is cleared only when the reserve is whole again.
            gError->PostAlert(kMemoryWarningList, 1);
            shortageWarned = true;
        }
    }

    // The sleep ends as the smallest wish of all. Starting from 600, a bureaucrat asking for 30
    // and a chore asking for 5 give 5. Each is handed a fresh kForever, so one wish does not leak
    // into the next.
    int32_t sleep = cMaxSleepTime;
    for (CBureaucrat* b = gGopher; b != nullptr; b = b->supervisor) {
        int32_t maxSleep = kForever;
        b->Dawdle(&maxSleep);
        if (maxSleep < sleep) sleep = maxSleep;
    }

    // Cleared before the pass and acted on after it, so the list is not changed by this request
    // while it is being walked. It holds a single chore, so one can leave this way per pass.
    toBeCanceled = nullptr;
    // The callback captures nothing, so that it can be passed as a plain function; the running
    // minimum travels through the void pointer instead.
    struct Pass {
        int32_t sleep;
    } pass{sleep};
    idleChores->DoForEach1(
        [](CObject* chore, void* p) {
            int32_t maxSleep = kForever;
            static_cast<CChore*>(chore)->Perform(&maxSleep);
            Pass* pass = static_cast<Pass*>(p);
            if (maxSleep < pass->sleep) pass->sleep = maxSleep;
        },
        &pass);
    if (toBeCanceled != nullptr) {
        CancelIdleChore(toBeCanceled);
        toBeCanceled = nullptr;
    }
    gSleepTime = pass.sleep;
}

void CApplication::Preload() {}

void CApplication::StartUpAction(int16_t numPreloads) {
    // Stale events are dropped, but disk insertions are kept, since a lost one would leave the
    // disk unhandled.
    FlushEvents(everyEvent & ~(1 << diskEvt), 0);
    // With Apple events, the open-application event asks for the first document. Without them it
    // is made here, unless files were preloaded.
    if ((gSystem.flags1 & kHasAppleEvents) == 0 && numPreloads == 0) gGopher->DoCommand(cmdNew);
}

// Unwinds to Run, where the silent code shows no alert and the loop goes on. Callers must not
// expect control back.
void CApplication::JumpToEventLoop() { Failure(kSilentCancel, 0); }

void CApplication::Exit() {}

int16_t CApplication::GetPhase() { return phase; }

void CApplication::Dispose() {}

// --- Chores -------------------------------------------------------------------------------------------------

void CApplication::AssignIdleChore(CChore* theChore) {
    idleChores->Append(theChore);
    // The old sleep time could hold the new chore back, so the next wait is made short.
    gSleepTime = 0;
}

void CApplication::CancelIdleChore(CChore* theChore) { idleChores->Remove(theChore); }

void CApplication::CatchUpChores() {
    idleChores->DoForEach([](CObject* chore) { static_cast<CChore*>(chore)->CatchUp(); });
}

void CApplication::AssignUrgentChore(CChore* theChore) {
    ::AssignUrgentChore(theChore);
    // Process1Event works this flag out again from the chore count before it acts.
    urgentsToDo = true;
}

// --- Memory -------------------------------------------------------------------------------------------------

void CApplication::RequestMemory(Boolean mayFail) { allocationMayFail = mayFail; }
Boolean CApplication::AllocationMayFail() { return allocationMayFail; }
void CApplication::SetCriticalOperation(Boolean critical) { criticalOperation = critical; }

// Returns 1 when the allocation is worth another try and 0 when it is not. With a reserve of
// 200000, a floor of 60000, 10000 bytes free and 50000 wanted, the deficit is 40000 and the
// reserve shrinks to 160000.
int32_t CApplication::GrowMemory(int32_t bytesNeeded) {
    MemoryShortage(bytesNeeded);
    const int32_t deficit = bytesNeeded - AllocatableMemory();
    // There is already enough memory in total, perhaps freed by MemoryShortage just above, so the
    // reserve is left alone.
    if (deficit < 1) return 1;
    bool given = false;
    if (reserve != nullptr) {
        const int32_t size = static_cast<int32_t>(GetHandleSize(reserve));
        // A critical operation may dig deeper. A deficit of 150000 would leave 50000 of 200000,
        // which is under the normal floor of 60000 but above the critical one of 20000.
        const int32_t floor = criticalOperation ? criticalReserveFloor : reserveFloor;
        if (size - deficit >= floor) {
            SetHandleSize(reserve, size - deficit);
            given = true;
        } else if (!allocationMayFail) {
            // Sacrificed: what the floor protects goes too, all but a crumb.
            if (size - deficit < kReserveSlack) {
                // From 200000, a deficit of 199000 would leave only 1000, less than the crumb
                // itself, so the whole block is released.
                DisposeHandle(reserve);
                reserve = nullptr;
            } else {
                // From 200000, a deficit of 150000 that the floor refuses cuts the block to 2048,
                // freeing more than was asked for.
                SetHandleSize(reserve, kReserveSlack);
            }
            given = true;
        }
    }
    if (given) {
        // Idle should run soon to warn the user and try to rebuild the reserve. Until it succeeds,
        // memoryShort keeps New and Open from being enabled in UpdateMenus.
        gSleepTime = 0;
        memoryShort = true;
        return 1;
    }
    // A caller that announced it can cope gets its failed allocation back; for the others
    // OutOfMemory raises a failure, and the return after it is reached only if an override comes
    // back.
    if (allocationMayFail) return 0;
    OutOfMemory(bytesNeeded);
    return 0;
}

void CApplication::MemoryShortage(int32_t) {}
void CApplication::MemoryReplenished() {}
void CApplication::OutOfMemory(int32_t) { Failure(memFullErr, 0); }

// --- Commands, keys and menus ---------------------------------------------------------------------------

void CApplication::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdQuit:
        Quit();
        break;
    case cmdNew:
        SetWatchCursor();
        CreateDocument();
        break;
    case cmdOpen: {
        SFReply reply{};
        ChooseFile(&reply);
        // The reply starts zeroed, so a cancelled dialog opens nothing.
        if (reply.good) OpenDocument(&reply);
        break;
    }
    case cmdToggleClip:
        if (gClipboardDirector != nullptr) gClipboardDirector->DoCommand(cmdToggleClip);
        break;
    default:
        cUnhandledCommand = theCommand;   // the end of every chain
        break;
    }
}

void CApplication::UpdateMenus() {
    // Null when no window is open, which counts as not modal.
    CWindow* top = gDesktop->GetTopTCLWindow();
    const bool modalOnTop = top != nullptr && top->IsModal();
    gBartender->EnableCmd(cmdQuit);
    if (!gInBackground) {
        if (!modalOnTop) gBartender->EnableCmd(cmdToggleClip);
    } else {
        // A desk accessory in front also counts as background, since SwitchToDA suspends the
        // application, so these commands are enabled for that case too.
        for (int32_t cmd : {cmdClose, cmdUndo, cmdCut, cmdCopy, cmdPaste, cmdClear}) gBartender->EnableCmd(cmd);
    }
    if (!memoryShort && !modalOnTop) {
        gBartender->EnableCmd(cmdNew);
        gBartender->EnableCmd(cmdOpen);
    }
    Str255 undo;
    {
        // The inner block limits the program-resource setting to this one string lookup.
        UsingProgramResources programFile;
        GetIndString(undo, kUndoTextList, kUndoTextIndex);
    }
    gBartender->SetCmdText(cmdUndo, undo);
}

void CApplication::DoKeyDown(unsigned char, Byte, EventRecord*) {}
void CApplication::DoAutoKey(unsigned char, Byte, EventRecord*) {}
void CApplication::DoKeyUp(unsigned char, Byte, EventRecord*) {}

void CApplication::Notify(CTask* theTask) {
    // The same task may be reported twice in a row; without this test it would be disposed of
    // while still in use.
    if (lastTask != theTask) __ForgetObject(lastTask);
    lastTask = theTask;
}

void CApplication::NotifyClean(CTask* theTask) { Notify(theTask); }

void CApplication::BuildWindowsMenu() {}

// --- Documents ----------------------------------------------------------------------------------------------

void CApplication::CreateDocument() {}
void CApplication::OpenDocument(SFReply*) {}

void CApplication::ChooseFile(SFReply* macSFReply) {
    Point where;
    // The position is worked out from the 'DLOG' resource that is about to be shown, so both calls
    // must use the same sfDlgID.
    FindDlogPosition('DLOG', sfDlgID, &where);
    static const unsigned char kNoPrompt[1] = {0};
    SFPGetFile(where, kNoPrompt, sfFileFilter, sfNumTypes, sfTypeList, sfDlgHook, macSFReply, sfDlgID,
               sfModalFilter);
}

// --- Suspend and resume -----------------------------------------------------------------------------------

void CApplication::Suspend() {
    // Makes a second suspend harmless, for example one that comes while a desk accessory has
    // already suspended the application.
    if (gInBackground) return;
    TheShellForApp().SetDuringSuspend(true);
    // The directors are suspended before gInBackground is set, so they still see the foreground
    // state. Resume clears the flag before it calls the directors, so they see the foreground
    // there too.
    CDirectorOwner::Suspend();
    gInBackground = true;
    BecomeGopher(true);
    TheShellForApp().OleActivateFrame(false);
    TheShellForApp().SetDuringSuspend(false);
}

void CApplication::Resume() {
    CView::ForceNextPrepare();
    // There is nothing to resume, or a desk accessory is still in front, in which case
    // SwitchFromDA resumes later. The forced prepare above happens either way.
    if (!gInBackground || IsSystemWindow(FrontWindow())) return;
    gInBackground = false;
    CDirectorOwner::Resume();
    TheShellForApp().OleActivateFrame(true);
    TheShellForApp().ReactivateModelFromResume();
}

void RepaintAfterColorPicker() {
    MacDrawMenuBar();
    // In the background Suspend would return at once, but Resume would then wake the application
    // up, so neither is called.
    if (gApplication != nullptr && !gInBackground) {
        gApplication->Suspend();
        gApplication->Resume();
    }
    CView::ForceNextPrepare();
}

void CApplication::SwitchToDA() {
    // Drops the deactivation the Window Manager has pending, because Suspend deactivates the
    // windows itself. SwitchFromDA does the same for the pending activation.
    LMSetCurDeactive(nullptr);
    Suspend();
}

void CApplication::SwitchFromDA() {
    LMSetCurActivate(nullptr);
    Resume();
}

// --- Quitting -----------------------------------------------------------------------------------------------

Boolean CApplication::Quit() {
    // Cleared first, so code that runs while the windows close can tell that the program is
    // quitting. A refusal sets it again and leaves the remaining windows open, though those
    // already closed stay closed.
    running = false;
    if (gSpinCursor != nullptr) gSpinCursor->Reset();
    while (CWindow* top = gDesktop->GetTopTCLWindow()) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        // The cast is unchecked, so the supervisor of every window that can come to the top must
        // be a CDirectorOwner.
        CDirectorOwner* director = static_cast<CDirectorOwner*>(top->GetSupervisor());
        const Boolean agreed = director->Quit();
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        if (!agreed) {
            running = true;
            break;
        }
        // A director that agreed but left its window on top would be asked forever.
        if (gDesktop->GetTopTCLWindow() == top) break;
    }
    TheShellForViews().SetCursor(&qd.arrow);
    // True when no director refused; Run then leaves its loop after the current event.
    return !running;
}

// --- Apple events -------------------------------------------------------------------------------------------

CAppleEvent* CApplication::PackageAppleEvent(const AEDesc* event, AEDesc* reply, int32_t refCon, uint32_t eventClass,
                                             uint32_t eventID) {
    CAppleEvent* appleEvent = new CAppleEvent;
    appleEvent->IAppleEvent(event, reply, refCon, eventClass, eventID);
    return appleEvent;
}

void CApplication::DoAppleEvent(CAppleEvent* appleEvent) {
    // Events of other classes keep their "not handled" result, as do core events whose required
    // parameters were not all read.
    if (appleEvent->GetEventClass() != kCoreEventClass) return;
    switch (appleEvent->GetEventID()) {
    case kAEOpenApplication:
        if (appleEvent->GotRequiredParams()) {
            // No empty document is added when the shell has already loaded one.
            if (!TheShellForApp().LoadedDefault()) gGopher->DoCommand(cmdNew);
            appleEvent->SetErrorResult(noErr);
        }
        break;
    case kAEOpenDocuments:
        DoOpenOrPrintDocEvent(appleEvent);
        break;
    case kAEPrintDocuments: {
        // Permission to interact comes first; if it is refused, nothing is opened and the error
        // becomes the event's result.
        const OSErr err = appleEvent->RequestInteraction(kForever);
        if (err == noErr)
            DoOpenOrPrintDocEvent(appleEvent);
        else
            appleEvent->SetErrorResult(err);
        break;
    }
    case kAEQuitApplication:
        if (appleEvent->GotRequiredParams()) {
            const OSErr err = appleEvent->RequestInteraction(kForever);
            if (err == noErr) Quit();
            appleEvent->SetErrorResult(err);
        }
        break;
    default:
        break;   // left unhandled
    }
}

// Turns each file of the event into the reply a file dialog would give, so OpenDocument has one
// form of input to handle. The first failing file ends the loop, leaving earlier documents open
// and the event's result unset.
void CApplication::DoOpenOrPrintDocEvent(CAppleEvent* appleEvent) {
    CArray* files = nullptr;
    TRY {
        SetWatchCursor();
        files = appleEvent->ExtractFromDescList(keyDirectObject, typeFSS, sizeof(FSSpec));
        const bool printing = appleEvent->GetEventID() == kAEPrintDocuments;
        const int32_t n = files->GetNumItems();
        for (int32_t i = 1; i <= n; ++i) {
            FSSpec fileSpec{};
            files->GetArrayItem(&fileSpec, i);
            int16_t wdRefNum = 0;
            // SFReply has no room for a directory id, so a working directory reference stands for
            // volume and folder together in its vRefNum.
            FailOSErr(OpenWD(fileSpec.vRefNum, fileSpec.parID, static_cast<int32_t>(gSignature), &wdRefNum));
            FInfo info{};
            FailOSErr(FSpGetFInfo(&fileSpec, &info));
            SFReply reply{};
            reply.good = true;
            reply.copy = false;
            reply.fType = info.fdType;
            reply.vRefNum = wdRefNum;
            reply.version = 0;
            // The name is a Pascal string, so the length byte is copied too: a name of 4
            // characters takes 5 bytes.
            BlockMoveData(fileSpec.name, reply.fName, fileSpec.name[0] + 1);
            OpenDocument(&reply);
            if (printing) {
                // Pending drawing is done before printing starts. Both commands go to the gopher,
                // so OpenDocument must have left the new document in that place; otherwise they
                // would reach something else.
                gDesktop->UpdateWindows();
                gGopher->DoCommand(cmdPrint);
                gGopher->DoCommand(cmdClose);
            }
        }
        appleEvent->SetErrorResult(noErr);
        __ForgetObject(files);
    } CATCH {
        __ForgetObject(files);
    } ENDTRY
}
