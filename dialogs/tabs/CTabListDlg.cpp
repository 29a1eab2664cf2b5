// dialogs/tabs/CTabListDlg.cpp
#include "dialogs/tabs/CTabListDlg.h"

#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/TabHosts.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CTabListDlg, CObject)

namespace {

constexpr DialogItemIndex kMoveItem = 1;
constexpr DialogItemIndex kCancelItem = 2;
constexpr int16_t kListWidth = 1000;
constexpr int16_t kScrollBarWidth = 15;
constexpr int16_t kInactive = 255;

CTabListDlg* gOpenList = nullptr;   // the dialog whose list the filter serves

void DrawList(DialogPtr, DialogItemIndex) {
    FrameRect(&gOpenList->placeholder);
    LUpdate(nullptr, gOpenList->itsList);
}

// A click in the list selects its row and counts as a click on item 3.
Boolean Filter(DialogPtr d, EventRecord* e, DialogItemIndex* item) {
    if (e->what != mouseDown) return false;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    Point p = e->where;
    GlobalToLocal(&p);
    const bool inList = PtInRect(p, &gOpenList->placeholder);
    if (inList) LClick(p, e->modifiers, gOpenList->itsList);
    SetPort(saved);
    if (!inList) return false;
    *item = kTabListItem;
    return true;
}

ControlHandle MoveButton(DialogPtr d) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, kMoveItem, &type, &h, &box);
    return reinterpret_cast<ControlHandle>(h);
}

}  // namespace

void CTabListDlg::ITabListDlg(CTabGrid* strip) {
    itsTabGrid = strip;
    itsEditor = strip->editor;
    itsDialog = GetNewDialog(kTabListDialog, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    if (itsDialog == nullptr) {
        Dispose();
        return;
    }
    CTabListDlg* outer = gOpenList;
    gOpenList = this;
    SetPort(itsDialog);
    SetDialogCancelItem(itsDialog, kCancelItem);
    DialogItemType type;
    Handle h;
    GetDialogItem(itsDialog, kTabListItem, &type, &h, &placeholder);
    SetDialogItem(itsDialog, kTabListItem, userItem, reinterpret_cast<Handle>(DrawList), &placeholder);
    Rect view = placeholder;
    InsetRect(&view, 1, 1);
    view.right = static_cast<int16_t>(placeholder.right - kScrollBarWidth);
    const ListBounds rows{0, 0, strip->GetNumTabs(), 1};
    itsList = LNew(&view, &rows, Point{kTabRowHeightInList, kListWidth}, 0, itsDialog, true, false, false, true);
    if (itsList != nullptr) {
        (*itsList)->selFlags = lOnlyOne;
        TextFont(systemFont);
        TextSize(12);
        for (int16_t tab = 1; tab <= strip->GetNumTabs(); ++tab) {
            Str255 name;
            strip->GetTabString(tab, name);
            LSetCell(name + 1, name[0], Cell{0, static_cast<int16_t>(tab - 1)}, itsList);
        }
        DisableMove();
        ShowWindow(itsDialog);
        SelectWindow(itsDialog);
        for (bool done = false; !done;) {
            DialogItemIndex item = 0;
            ModalDialog(Filter, &item);
            if (item == kTabListItem) {
                if (SelectedTab() > 0) EnableMove();
                else DisableMove();
            } else if (item == kMoveItem) {
                if (const int16_t tab = SelectedTab(); tab > 0 && itsEditor != nullptr)
                    itsEditor->MoveSelectedToTab(tab);
                done = true;
            } else if (item == kCancelItem) {
                done = true;
            }
        }
        LDispose(itsList);
        itsList = nullptr;
    }
    gOpenList = outer;
    DisposeDialog(itsDialog);
    itsDialog = nullptr;
    Dispose();
}

int16_t CTabListDlg::SelectedTab() {
    Cell c{0, 0};
    return LGetSelect(true, &c, itsList) ? static_cast<int16_t>(c.v + 1) : 0;
}

void CTabListDlg::EnableMove() {
    HiliteControl(MoveButton(itsDialog), 0);
    SetDialogDefaultItem(itsDialog, kMoveItem);
}

void CTabListDlg::DisableMove() {
    SetDialogDefaultItem(itsDialog, kCancelItem);
    HiliteControl(MoveButton(itsDialog), kInactive);
}
