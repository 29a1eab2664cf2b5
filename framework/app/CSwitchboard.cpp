// framework/app/CSwitchboard.cpp
#include "framework/app/CSwitchboard.h"

#include <algorithm>
#include <cctype>

#include "framework/app/CAppleEvent.h"
#include "framework/app/CApplication.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "toolbox/appleevents/AESingleInstance.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CSwitchboard, CObject)

namespace {

// Command-shift letters and the items of menu 18 they choose.
struct ShiftLetter {
    char letter;
    int16_t item;
};
constexpr ShiftLetter kShiftLetters[] = {
    {'A', 1}, {'D', 2},  {'E', 4},  {'F', 5},  {'G', 7},  {'H', 8},  {'J', 9},
    {'K', 10}, {'M', 11}, {'N', 13}, {'O', 14}, {'Q', 16}, {'T', 17},
};

constexpr uint8_t kF1KeyCode = 122;
constexpr uint8_t kDroppedKeyCodes[] = {118, 120};

// The framework window an update or activate event names, or none.
CWindow* EventWindow(const EventRecord* macEvent) {
    WindowPtr w = reinterpret_cast<WindowPtr>(macEvent->message);
    if (w == nullptr) return nullptr;
    // Only a value that looks like an object (above 16 bits) is taken for one.
    const intptr_t refCon = GetWRefCon(w);
    if ((static_cast<uintptr_t>(refCon) >> 16) == 0) return nullptr;
    return CWindow::FromMacWindow(w);
}

// Runs the work for a window so that a failure stops here: no alert, no propagation.
template <class Work>
void Guarded(Work work) {
    TRY {
        work();
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
}

CApplication* App() { return gApplication; }

// A window uncovered while a modal dialog is up is drawn as any update is.
void DrawBehindModal(EventRecord* macEvent) {
    if (gApplication != nullptr && gApplication->switchboard != nullptr)
        gApplication->switchboard->DispatchEvent(macEvent);
}

}  // namespace

void CSwitchboard::ISwitchboard() {
    mouseRgn = NewRgn();
    SetBehindUpdateProc(DrawBehindModal);
    // High-level events announce the Apple events queued by the Apple Event Manager.
    AESetEventPoster([](AEEventClass eventClass, AEEventID eventID) { events::PostHighLevelEvent(eventClass, eventID); });
    if (gSystem.flags1 & kHasAppleEvents)
        FailOSErr(AEInstallEventHandler(typeWildCard, typeWildCard, AppleEventHandler, 0, false));
}

void CSwitchboard::Dispose() {
    if (BehindUpdateProcPtr current = SetBehindUpdateProc(nullptr); current != DrawBehindModal)
        SetBehindUpdateProc(current);
    if (gSystem.flags1 & kHasAppleEvents) AERemoveEventHandler(typeWildCard, typeWildCard, AppleEventHandler, false);
    if (mouseRgn != nullptr) DisposeRgn(mouseRgn);
    mouseRgn = nullptr;
    CObject::Dispose();
}

namespace {

constexpr int16_t kSmallestReachable = 50;   // a window never shrinks below this to fit

// After the frame shrank: every window moves, and shrinks when it must, so that its title
// bar, scroll bars and size box lie inside the desktop again. Windows inside stay put.
void KeepWindowsReachable(CDesktop* desktop) {
    if (desktop->windows == nullptr) return;
    Rect bounds;
    desktop->GetBounds(&bounds);
    for (int32_t i = 1; i <= desktop->windows->GetNumItems(); ++i) {
        auto* window = static_cast<CWindow*>(desktop->windows->NthItem(i));
        auto* peek = window != nullptr ? reinterpret_cast<WindowPeek>(window->GetMacPort()) : nullptr;
        if (peek == nullptr || peek->strucRgn == nullptr || peek->contRgn == nullptr) continue;
        const Rect outer = (**peek->strucRgn).rgnBBox;
        const Rect content = (**peek->contRgn).rgnBBox;
        if (EmptyRect(&outer) || (outer.right <= bounds.right && outer.bottom <= bounds.bottom &&
                                  outer.left >= bounds.left && outer.top >= bounds.top))
            continue;
        // The structure around the content: the title bar above, borders on the other sides.
        const int16_t above = static_cast<int16_t>(content.top - outer.top);
        const int16_t leftOf = static_cast<int16_t>(content.left - outer.left);
        const int16_t rightOf = static_cast<int16_t>(outer.right - content.right);
        const int16_t below = static_cast<int16_t>(outer.bottom - content.bottom);
        const int16_t wide = static_cast<int16_t>(content.right - content.left);
        const int16_t high = static_cast<int16_t>(content.bottom - content.top);
        int16_t left = content.left, top = content.top;
        if (outer.right > bounds.right) left = static_cast<int16_t>(bounds.right - rightOf - wide);
        if (outer.bottom > bounds.bottom) top = static_cast<int16_t>(bounds.bottom - below - high);
        left = std::max<int16_t>(left, static_cast<int16_t>(bounds.left + leftOf));
        top = std::max<int16_t>(top, static_cast<int16_t>(bounds.top + above));
        if (left != content.left || top != content.top) window->Move(left, top);
        const int16_t width = std::min<int16_t>(wide, static_cast<int16_t>(bounds.right - rightOf - left));
        const int16_t height = std::min<int16_t>(high, static_cast<int16_t>(bounds.bottom - below - top));
        if (width != wide || height != high)
            window->ChangeSize(std::max(width, kSmallestReachable), std::max(height, kSmallestReachable));
    }
}

}  // namespace

void CSwitchboard::ProcessEvent() {
    // The frame was resized since the last turn: the desktop takes the new room and the
    // menu bar its new width.
    Rect desk;
    gDesktop->GetBounds(&desk);
    if (!MacEqualRect(&desk, &(**GetGrayRgn()).rgnBBox)) {
        gDesktop->ResetDesktopSize();
        KeepWindowsReachable(gDesktop);
        DrawMenuBar();
    }
    // Documents handed over by later starts of the program become Apple events; only what
    // has arrived is read, so the loop never waits here.
    AECheckIncoming();
    gDesktop->Prepare();
    Point mouse;
    GetMouse(&mouse);
    gDesktop->DispatchCursor(mouse, mouseRgn);
    EventRecord macEvent{};
    if (GetAnEvent(&macEvent))
        DispatchEvent(&macEvent);
    else
        DoIdle(&macEvent);
}

Boolean CSwitchboard::GetAnEvent(EventRecord* macEvent) {
    if (gSystem.flags1 & kHasWaitNextEvent)
        return WaitNextEvent(everyEvent, macEvent, static_cast<uint32_t>(gSleepTime < 0 ? 0 : gSleepTime), mouseRgn);
    return GetNextEvent(everyEvent, macEvent);
}

void CSwitchboard::DispatchEvent(EventRecord* macEvent) {
    // Typed keys wait in their editors until the next idle moment. Whatever else comes
    // first (a click, a menu, a command key, another program's request) acts on the text
    // as it was typed, so what waits is put in before it; keys sort themselves out below.
    switch (macEvent->what) {
    case nullEvent:
    case updateEvt:
    case keyDown:
    case keyUp:
    case autoKey: break;
    case osEvt:
        if (((macEvent->message & osEvtMessageMask) >> 24) == mouseMovedMessage) break;
        App()->CatchUpChores();
        break;
    default: App()->CatchUpChores(); break;
    }
    switch (macEvent->what) {
    case mouseDown: DoMouseDown(macEvent); break;
    case mouseUp: DoMouseUp(macEvent); break;
    case keyDown:
    case keyUp:
    case autoKey: DoKeyEvent(macEvent); break;
    case updateEvt: DoUpdate(macEvent); break;
    case diskEvt: DoDiskEvent(macEvent); break;
    case activateEvt:
        if (macEvent->modifiers & activeFlag)
            DoActivate(macEvent);
        else
            DoDeactivate(macEvent);
        break;
    case osEvt: {
        const uint8_t kind = static_cast<uint8_t>((macEvent->message & osEvtMessageMask) >> 24);
        if (kind == suspendResumeMessage) {
            if (macEvent->message & resumeFlag)
                DoResume(macEvent);
            else
                DoSuspend(macEvent);
        } else if (kind == mouseMovedMessage) {
            DoIdle(macEvent);
        }
        break;
    }
    case kHighLevelEvent: DoHighLevelEvent(macEvent); break;
    default: DoOtherEvent(macEvent); break;
    }
}

void CSwitchboard::DoMouseDown(EventRecord* macEvent) {
    gDesktop->DispatchCursor(macEvent->where, mouseRgn);
    gDesktop->DispatchClick(macEvent);
    // As the view hit saw it (window coordinates), for counting the next click.
    gLastMouseDown = *macEvent;
}

void CSwitchboard::DoMouseUp(EventRecord* macEvent) {
    if (gLastViewHit != nullptr) gLastViewHit->DoMouseUp(macEvent);
    gLastMouseUp = *macEvent;
}

void CSwitchboard::DoKeyEvent(EventRecord* macEvent) {
    const signed char character = static_cast<signed char>(macEvent->message & charCodeMask);
    const uint8_t keyCode = static_cast<uint8_t>((macEvent->message & keyCodeMask) >> 8);
    const unsigned char theChar = static_cast<unsigned char>(character);
    gMenuID = 0;
    gMenuItem = 0;
    gKeyCode = 0;
    switch (macEvent->what) {
    case keyDown: {
        gKeyCode = character > 0 ? character : keyCode;
        // A command key, and a key that types nothing (a function key), may be a command.
        if ((macEvent->modifiers & cmdKey) != 0 || TypesNoText(theChar))
            App()->CatchUpChores();
        if ((macEvent->modifiers & cmdKey) == 0) {
            // A function key that an enabled menu item names chooses that item.
            if (TypesNoText(theChar)) {
                gBartender->UpdateAllMenus();
                const int32_t choice = MenuFunctionKey(keyCode, macEvent->modifiers);
                if (choice != 0) {
                    gGopher->DoCommand(
                        gBartender->FindCmdNumber(static_cast<int16_t>(choice >> 16), static_cast<int16_t>(choice & 0xFFFF)));
                    HiliteMenu(0);
                    return;
                }
            }
            if (keyCode == kF1KeyCode) {
                App()->DoCommand(cmdHelpKey);
                return;
            }
            // Alt with a letter opens the menu whose title begins with it, as the host's
            // menu bars do.
            const bool altLetter = (macEvent->modifiers & optionKey) != 0 && std::isalpha(theChar) != 0;
            if (altLetter) App()->CatchUpChores();
            if (altLetter || (keyCode == kVKF10 && (macEvent->modifiers & (shiftKey | optionKey)) == 0)) {
                // The menu bar from the keyboard (F10, or Alt alone, or Alt with a letter).
                gBartender->UpdateAllMenus();
                const int32_t choice = MenuSelectFromKeyboard(altLetter ? static_cast<char>(theChar) : 0);
                const int16_t menuID = static_cast<int16_t>(choice >> 16), item = static_cast<int16_t>(choice & 0xFFFF);
                if (menuID != 0 && item != 0) {
                    gMenuID = menuID;
                    gMenuItem = item;
                    gGopher->DoCommand(gBartender->FindCmdNumber(menuID, item));
                    HiliteMenu(0);
                }
                return;
            }
            for (uint8_t dropped : kDroppedKeyCodes)
                if (keyCode == dropped) return;
            gGopher->DoKeyDown(theChar, keyCode, macEvent);
            return;
        }
        gBartender->UpdateAllMenus();
        int16_t menuID = 0, item = 0;
        if (macEvent->modifiers & shiftKey) {
            const char upper = static_cast<char>(std::toupper(theChar));
            for (const ShiftLetter& s : kShiftLetters)
                if (s.letter == upper) {
                    menuID = kShiftLetterMenu;
                    item = s.item;
                }
            if (menuID == 0) {
                if (MenuHandle menu = gBartender->FindMacMenu(kShiftKeyMenu)) {
                    const int16_t n = CountMItems(menu);
                    for (int16_t i = 1; i <= n && menuID == 0; ++i) {
                        int16_t cmdChar = 0;
                        GetItemCmd(menu, i, &cmdChar);
                        if (cmdChar != 0 && std::toupper(cmdChar & 0xFF) == static_cast<unsigned char>(upper)) {
                            menuID = kShiftKeyMenu;
                            item = i;
                        }
                    }
                }
            }
        } else {
            const int32_t choice = MenuKey(theChar);
            menuID = static_cast<int16_t>(choice >> 16);
            item = static_cast<int16_t>(choice & 0xFFFF);
        }
        if (menuID != 0 && item != 0) {
            gGopher->DoCommand(gBartender->FindCmdNumber(menuID, item));
            HiliteMenu(0);
        } else {
            gGopher->DoKeyDown(theChar, keyCode, macEvent);
        }
        break;
    }
    case keyUp:
        gGopher->DoKeyUp(theChar, keyCode, macEvent);
        break;
    case autoKey:
        gKeyCode = character > 0 ? character : keyCode;
        gGopher->DoAutoKey(theChar, keyCode, macEvent);
        break;
    default:
        break;
    }
}

// Disks are not inserted into this system: no disk event ever reports a failed mount.
void CSwitchboard::DoDiskEvent(EventRecord*) {}

void CSwitchboard::DoUpdate(EventRecord* macEvent) {
    Guarded([&] {
        if (CWindow* window = EventWindow(macEvent)) {
            window->Update();
        } else if (WindowPtr w = reinterpret_cast<WindowPtr>(macEvent->message)) {
            // A window nobody here draws still has its update region emptied; otherwise
            // its update event would come back on every turn and starve the loop.
            BeginUpdate(w);
            EndUpdate(w);
        }
    });
}

void CSwitchboard::DoActivate(EventRecord* macEvent) {
    if (gInBackground) {
        App()->Resume();
        return;
    }
    Guarded([&] {
        if (CWindow* window = EventWindow(macEvent)) window->Activate();
    });
}

void CSwitchboard::DoDeactivate(EventRecord* macEvent) {
    if (IsSystemWindow(FrontWindow())) {
        App()->Suspend();
        return;
    }
    Guarded([&] {
        if (CWindow* window = EventWindow(macEvent)) window->Deactivate();
    });
}

void CSwitchboard::DoSuspend(EventRecord*) { App()->Suspend(); }
void CSwitchboard::DoResume(EventRecord*) { App()->Resume(); }
void CSwitchboard::DoIdle(EventRecord* macEvent) { App()->Idle(macEvent); }
void CSwitchboard::DoOtherEvent(EventRecord*) {}

void CSwitchboard::DoHighLevelEvent(EventRecord* macEvent) {
    if (gSystem.flags1 & kHasAppleEvents) AEProcessAppleEvent(macEvent);
}

OSErr CSwitchboard::DoAppleEvent(const AppleEvent* event, AppleEvent* reply, int32_t refCon) {
    CAppleEvent* appleEvent = nullptr;
    OSErr result = noErr;
    TRY {
        AEEventClass eventClass = 0;
        AEEventID eventID = 0;
        DescType actualType;
        Size actualSize;
        FailOSErr(AEGetAttributePtr(event, keyEventClassAttr, typeType, &actualType, &eventClass, sizeof eventClass,
                                    &actualSize));
        FailOSErr(AEGetAttributePtr(event, keyEventIDAttr, typeType, &actualType, &eventID, sizeof eventID,
                                    &actualSize));
        appleEvent = App()->PackageAppleEvent(event, reply, refCon, eventClass, eventID);
        gGopher->DoAppleEvent(appleEvent);
        result = appleEvent->GetErrorResult();
        __ForgetObject(appleEvent);
    } CATCH {
        __ForgetObject(appleEvent);
        NO_PROPAGATE;
        result = gLastError;
    } ENDTRY
    return result;
}

Boolean CSwitchboard::AppleEventIdle(EventRecord* macEvent, int32_t* sleepTime, RgnHandle* mouseRgnOut) {
    if (macEvent->what == nullEvent) {
        gDesktop->Prepare();
        Point mouse;
        GetMouse(&mouse);
        gDesktop->DispatchCursor(mouse, mouseRgn);
        DoIdle(macEvent);
    } else {
        DispatchEvent(macEvent);
    }
    *sleepTime = gSleepTime;
    *mouseRgnOut = mouseRgn;
    return AbortInQueueTCL();
}

OSErr AppleEventHandler(const AppleEvent* event, AppleEvent* reply, int32_t refCon) {
    return gApplication->switchboard->DoAppleEvent(event, reply, refCon);
}

Boolean AppleEventIdleProc(EventRecord* macEvent, int32_t* sleepTime, RgnHandle* mouseRgn) {
    return gApplication->switchboard->AppleEventIdle(macEvent, sleepTime, mouseRgn) ? 0xFF : 0;
}
