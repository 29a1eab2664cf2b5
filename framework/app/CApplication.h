// framework/app/CApplication.h
#pragma once
// The one application object (gApplication): sets up the framework's global objects,
// runs the event loop, performs idle work and chores, keeps a memory reserve for low
// memory, ends every chain of command, and quits by asking every window's director to
// close. The program derives its own application class from it.
#include "framework/core/AppHooks.h"
#include "framework/core/StandardCommands.h"
#include "framework/core/SystemInfo.h"
#include "framework/windows/CDirectorOwner.h"
#include "toolbox/stdfile/StandardFile.h"

class CAppleEvent;
class CChore;
class CList;
class CSwitchboard;
struct AEDesc;
struct EventRecord;

class CApplication : public CDirectorOwner, public AppHooks {
    DECLARE_CLASS_INFO(CApplication)
public:
    // The program passes a reserve of 200000 bytes, a floor of 60000 and a critical
    // floor of 20000.
    void IApplication(int16_t masterBlocks, int32_t aReserveSize, int32_t aReserveFloor,
                      int32_t aCriticalReserveFloor);

    virtual void InitToolbox();
    virtual void InitMemory(int16_t masterBlocks, int32_t aReserveSize, int32_t aReserveFloor,
                            int32_t aCriticalReserveFloor);
    virtual void InstallPatches();
    virtual void RemovePatches();
    virtual void InspectSystem();
    virtual void MakeDesktop();
    virtual void MakeClipboard();
    virtual void MakeDecorator();
    virtual void MakeSwitchboard();
    virtual void MakeBartender();
    virtual void MakeError();
    virtual void SetUpFileParameters();
    virtual void SetUpMenus();
    virtual void ForceClassReferences();
    virtual CAppleEvent* PackageAppleEvent(const AEDesc* event, AEDesc* reply, int32_t refCon, uint32_t eventClass,
                                           uint32_t eventID);
    void RequestMemory(Boolean mayFail) override;
    Boolean AllocationMayFail() override;
    void SetCriticalOperation(Boolean critical) override;
    virtual int32_t GrowMemory(int32_t bytesNeeded);
    virtual void MemoryShortage(int32_t bytesNeeded);
    virtual void MemoryReplenished();
    virtual void OutOfMemory(int32_t bytesNeeded);
    virtual void Run();
    virtual void Process1Event();
    virtual void Preload();
    virtual void StartUpAction(int16_t numPreloads);
    virtual void SwitchToDA();
    virtual void SwitchFromDA();
    virtual void Idle(EventRecord* macEvent);
    void Exit() override;
    void JumpToEventLoop() override;
    int16_t GetPhase() override;
    virtual void CreateDocument();
    virtual void OpenDocument(SFReply* macSFReply);
    virtual void DoOpenOrPrintDocEvent(CAppleEvent* appleEvent);
    virtual void ChooseFile(SFReply* macSFReply);
    virtual void AssignIdleChore(CChore* theChore);
    virtual void CancelIdleChore(CChore* theChore);
    virtual void AssignUrgentChore(CChore* theChore);
    // Every idle chore puts in what waits in it (typed keys), before a command or a click.
    void CatchUpChores();
    virtual void BuildWindowsMenu();

    // Never freed.
    void Dispose() override;
    void Notify(CTask* theTask) override;
    void NotifyClean(CTask* theTask) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoKeyUp(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void DoAppleEvent(CAppleEvent* appleEvent) override;
    void Suspend() override;
    void Resume() override;
    Boolean Quit() override;

    static int32_t cMaxSleepTime;
    // The last command that reached the end of the chain of command with no handler
    // (0: none since it was last cleared). Every enabled command must have a handler;
    // the command sweep clears this before a choice and reads it after.
    static int32_t cUnhandledCommand;

    CSwitchboard* switchboard;
    CList* idleChores;
    Boolean urgentsToDo;
    Boolean running;
    int16_t phase;
    int32_t reserveSize;
    int32_t reserveFloor;
    int32_t criticalReserveFloor;
    Handle reserve;
    Boolean memoryShort;
    Boolean shortageWarned;
    Boolean allocationMayFail;
    Boolean criticalOperation;
    int16_t sfNumTypes;
    SFTypeList sfTypeList;
    FileFilterUPP sfFileFilter;
    DlgHookUPP sfDlgHook;
    int16_t sfDlgID;
    ModalFilterUPP sfModalFilter;
    CTask* lastTask;
};

// After a colour picker: the menu bar is drawn again and the application goes through a
// suspend and a resume, so that every window re-activates and is painted anew. Nothing is
// suspended while the program is in the background.
void RepaintAfterColorPicker();

extern OSType gSignature;
extern CursHandle gWatchCursor;
extern CursHandle gIBeamCursor;
// The idle chore that asks to leave the idle list during the current pass.
extern CChore* toBeCanceled;

// The standard commands the application handles.
constexpr int32_t cmdQuit = 1;
constexpr int32_t cmdNew = 2;
constexpr int32_t cmdOpen = 3;
constexpr int32_t cmdCut = 18;
constexpr int32_t cmdCopy = 19;
constexpr int32_t cmdPaste = 20;
constexpr int32_t cmdClear = 21;
constexpr int32_t cmdToggleClip = 22;

// The clipboard, seen as the director that takes the Toggle Clipboard command; set when it
// is made.
class CDirector;
extern CDirector* gClipboardDirector;
