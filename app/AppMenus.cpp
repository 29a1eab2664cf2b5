// app/AppMenus.cpp
// The application's part of the menus: the bar it reads at start, the commands it
// enables, checks and names on every update, and the Windows menu of the open windows.
#include <cstring>

#include "app/CKorvan2App.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/menus/CColorBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/RunLoop.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorState.h"
#include "shell/FrameBridges.h"
#include "shell/Preferences.h"
#include "shell/RecentFiles.h"
#include "shell/ShellGlue.h"
#include "shell/host/Launching.h"
#include "toolbox/menus/Menus.h"
#include "devtools/structure/StructureGlobals.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/TextUtils.h"

MenuHandle gTextMenuH = nullptr;

namespace {

// Menus the application sets up by id.
constexpr int16_t kFontMenu = 10;
constexpr int16_t kSizeMenu = 11;
constexpr int16_t kEditMenu = 3;
constexpr int16_t kModelMenu = 130;
// Menus whose items are enabled by the windows that own them.
constexpr int16_t kUndimmedMenus[] = {6, 70};
// Menus whose commands only a text pane or the worksheet takes (fonts, sizes, reports).
constexpr int16_t kMenusOfTheGopher[] = {10, 11, 70};
constexpr int16_t kDevelopMenu = 1500;
constexpr int16_t kRunMenu = 6001;
// Item texts of the edit commands.
constexpr int16_t kEditTexts = 700;
// Movies are not recorded on this system.
constexpr Boolean kQuickTime = false;

struct EditText {
    int32_t command;
    int16_t index;
};
constexpr EditText kEditTextsOf[] = {{21, 4}, {18, 1}, {19, 2}, {20, 3}};

void EnableAll(std::initializer_list<int32_t> commands) {
    for (int32_t c : commands) gBartender->EnableCmd(c);
}

void EnableChecked(int32_t command, bool checked) {
    gBartender->EnableCmd(command);
    gBartender->CheckMarkCmd(command, checked);
}

int32_t LibraryItemCommand(int16_t menu, int16_t item) { return -(int32_t(menu) * 65536 + item); }

// Windows of the desktop's list, front to back, without its last entry.
template <typename F>
void ForEachOrdinaryWindow(F f) {
    if (gDesktop == nullptr || gDesktop->windows == nullptr) return;
    const int32_t n = gDesktop->windows->GetNumItems();
    for (int32_t i = 1; i < n; ++i) f(static_cast<CWindow*>(gDesktop->windows->NthItem(i)));
}

}  // namespace

void CKorvan2App::MakeBartender() {
    CColorBartender* bartender = new CColorBartender;
    gBartender = bartender;
    bartender->IColorBartender(kProgramMenuBar);
}

void CKorvan2App::SetUpMenus() {
    CApplication::SetUpMenus();
    gTextMenuH = gBartender->FindMacMenu(kTextMenu);
    if (MenuHandle fonts = gBartender->FindMacMenu(kFontMenu)) {
        if (CountMItems(fonts) > 0) DeleteMenuItem(fonts, 1);
        AppendResMenu(fonts, 'FONT');
        gBartender->SetDimOption(kFontMenu, dimNone);
        gBartender->SetUnchecking(kFontMenu, true);
    } else {
        for (int i = 0; i < 3; ++i) SysBeep(1);
    }
    gBartender->SetDimOption(kSizeMenu, dimNone);
    gBartender->SetUnchecking(kSizeMenu, true);
    gBartender->SetUnchecking(kTextMenu, true);
    gBartender->DisableMenu(kTextMenu);
    gBartender->SetDimOption(kTextMenu, dimNone);
    for (int16_t id = kFirstLibraryMenu; id <= kLastLibraryMenu; ++id) {
        gBartender->AddMenu(id, false, hierMenu);
        gBartender->SetDimOption(id, dimAll);
    }
    gBartender->SetUnchecking(kEditMenu, true);
    gBartender->SetDimOption(kWindowsMenu, dimNone);
    gBartender->SetUnchecking(kRunMenu, true);
    gBartender->SetUnchecking(kDevelopMenu, true);
    gBartender->SetUnchecking(kModelMenu, true);
    for (int16_t id : kUndimmedMenus) gBartender->SetDimOption(id, dimNone);
    // The frame's Help menu ends the bar.
    gBartender->AddMenu(kFrameHelpMenu, true, 0);
    gBartender->SetDimOption(kFrameHelpMenu, dimNone);
    RecentFileListMenus();
}

CWorkShtDoc* CKorvan2App::ActiveModel() const {
    if (gActiveModelWorkSht == nullptr || gDesktop == nullptr || gDesktop->windows == nullptr) return nullptr;
    const int32_t n = gDesktop->windows->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        auto* w = static_cast<CWindow*>(gDesktop->windows->NthItem(i));
        auto* model = dynamic_cast<CWorkShtDoc*>(static_cast<CDirector*>(w->supervisor));
        if (model != nullptr && model->worksheet == gActiveModelWorkSht) return model;
    }
    return nullptr;
}

namespace {

// The window of the active model's debugger; none when the model has not stopped yet.
CWindow* ModelDebuggerWindow() {
    if (gActiveModelWorkSht == nullptr) return nullptr;
    CObject* d = gActiveModelWorkSht->TopWorkSht()->debuggerWindow;
    return d != nullptr && member(d, CDebugSourceDoc) ? static_cast<CDebugSourceDoc*>(d)->window : nullptr;
}

}  // namespace

void CKorvan2App::UpdateMenus() {
    CWorkShtDoc* model = ActiveModel();
    const bool active = gActiveModelWorkSht != nullptr;
    // The menus that are never dimmed item by item reach only the panes that take their
    // commands: the text panes and the worksheet enable them again below.
    for (int16_t id : kMenusOfTheGopher) gBartender->DisableMenu(id);
    // The model's breakpoints window opens for the active model; its debugger window is
    // shown again once it exists and is visible.
    if (active) gBartender->EnableCmd(1403);
    else gBartender->DisableCmd(1403);
    if (CWindow* debugger = ModelDebuggerWindow(); debugger != nullptr && debugger->visible)
        gBartender->EnableCmd(1404);
    else
        gBartender->DisableCmd(1404);
    if (active) gBartender->EnableCmd(2090);
    gBartender->DisableCmd(2014);
    if (gInitializing) return;

    BuildWindowsMenu();
    gBartender->DisableCmd(2002);
    gBartender->DisableCmd(2046);
    for (const EditText& t : kEditTextsOf) {
        Str255 text;
        GetIndString(text, kEditTexts, t.index);
        if (text[0] != 0) gBartender->SetCmdText(t.command, text);
    }
    gBartender->CheckMarkCmd(2029, gUseProfile);
    gBartender->DisableCmd(2029);
    gBartender->DisableCmd(9005);
    gBartender->DisableCmd(9006);

    if (!gSimulation) {
        CApplication::UpdateMenus();
        // Editing the run-time start-up screen (2062) has nothing to act on here: dimmed.
        EnableAll({1503, 2060, 2061, 2063, 2029});
        const int32_t libraries = gLibs != nullptr ? gLibs->GetNumItems() : 0;
        for (int32_t i = 1; i <= libraries; ++i)
            gBartender->EnableCmd(LibraryItemCommand(kLibraryMenu, static_cast<int16_t>(5 + i)));
        for (int16_t id = kFirstLibraryMenu; id <= kLastLibraryMenu; ++id)
            gBartender->EnableCmd(LibraryItemCommand(id, 1));
        if (active && !gInBlock) EnableAll({6000, 6002, 6001});
        EnableAll({4500, 4503, 4501, 1534});
    } else if (active) {
        if (gSimPauseAtMCOD || gSimStep || gSimPause) {
            EnableAll({30002, 30003});
        } else {
            gBartender->EnableCmd(30001);
        }
    }
    EnableAll({1520, 1521, 1522, 1601, 2048, 9060});
    // Stop only while a run or other code goes on (the Working window's Stop is this
    // command): chosen between runs it would stop the next one at its first step.
    if (gSimulation || gInBlock || StatementsUnderWay()) gBartender->EnableCmd(30000);
    if (model != nullptr) {
        EnableChecked(2020, model->document.doc.animationOn != 0);
        EnableChecked(2080, model->document.doc.flag2080 != 0);
        EnableChecked(2081, model->document.doc.flag2081 == 0);
        if (kQuickTime) EnableChecked(2026, model->document.doc.movieOn != 0);
    }
    EnableChecked(2021, gShowBlockMessages);
    if (gShowBlockMessages) {
        EnableChecked(2022, gShowSimulateMsgs);
        EnableChecked(2030, gAutoScrollToBlock);
    }
    EnableChecked(2023, gStepTypeMode == 0);
    EnableChecked(2024, gStepTypeMode == 1);
    EnableChecked(2032, gStepTypeMode == 2);
    if (!gSimulation) {
        EnableChecked(2033, gSimPauseBeginning);
        if (prefs != nullptr)
            for (int32_t slot = 0; slot < 3; ++slot)
                if (RecentFile(slot + 1).fName[0] != 0) gBartender->EnableCmd(1555 + slot);
    }
    gBartender->EnableCmd(3030);
    // Its menu is never dimmed item by item, so the item is dimmed here.
    if (gStatfitPresent)
        gBartender->EnableCmd(3040);
    else
        gBartender->DisableCmd(3040);
}

void CKorvan2App::BuildWindowsMenu() {
    gStructWindows = false;
    if (gDesktop == nullptr || gDesktop->windows == nullptr || gBartender == nullptr) return;
    MenuHandle menu = gBartender->FindMacMenu(kWindowsMenu);
    if (menu == nullptr) return;
    for (int16_t i = CountMItems(menu); i >= kFirstWindowItem; --i) DeleteMenuItem(menu, i);
    std::memset(windowsMenuTable, 0, sizeof windowsMenuTable);
    int16_t item = kFirstWindowItem;
    ForEachOrdinaryWindow([&](CWindow* w) {
        CDirector* director = static_cast<CDirector*>(w->supervisor);
        if (director == nullptr) return;
        auto* model = dynamic_cast<CWorkShtDoc*>(director);
        if (model != nullptr) w->WinSize();
        if (!Window_IsVisible(w) || item >= kWindowsMenuSize) return;
        Str255 title;
        w->GetTitle(title);
        windowsMenuTable[item] = w;
        // A placeholder first, so that no character of the title acts as a menu
        // meta-character.
        static const unsigned char kPlaceholder[] = {1, 'X'};
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, item, title);
        CheckItem(menu, item, w == gDesktop->topWindow);
        // Ctrl+1 to Ctrl+9 bring the first nine windows forward.
        if (const int16_t n = static_cast<int16_t>(item - kFirstWindowItem + 1); n <= 9)
            SetItemCmd(menu, item, static_cast<int16_t>('0' + n));
        if (gSimulation && model != nullptr && model->worksheet != gActiveModelWorkSht)
            DisableItem(menu, item);
        ++item;
    });
    // Runs wait while a block structure window is open.
    if (gStructureWindowsOpen > 0) gStructWindows = true;
}
