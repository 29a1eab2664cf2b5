// toolbox/dialogs/tests/DialogsTest.cpp
// Dialogs on the headless desktop: items from resources, the modal loop answering
// scripted keys and clicks, edit text, filters, and alerts shown as dialogs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/WindowAlertPresenter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/StoredBytes.h"
#include "testsupport/TempPath.h"

namespace {

using testsupport::ItemList;
using testsupport::Put16;
using testsupport::PutRect;

using testsupport::P;

// Dialog 200 at (100, 120) global, 360 x 220, with one item of every kind:
// 1 OK, 2 Cancel, 3 check box, 4 radio, 5 static text, 6 edit text, 7 second edit text,
// 8 icon, 9 picture, 10 user item, 11 disabled static text.
class DialogSession : public testing::Test {
protected:
    // Starts the desktop, writes one resource file with a dialog, an alert, an icon and a picture,
    // then reopens it for the tests. The bytes are put together in file order, so byte swapping is
    // off while they are written and on again before they are read.
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        CreateResFileAtPath(path_);
        int16_t ref = OpenResFileAtPath(path_, 3);
        SetResByteSwapping(false);
        std::vector<unsigned char> dlog;
        // Top, left, bottom, right: 480 - 120 = 360 wide and 320 - 100 = 220 high.
        PutRect(dlog, Rect{100, 120, 320, 480});
        Put16(dlog, dBoxProc);
        Put16(dlog, 0x0100);             // visible
        Put16(dlog, 0);
        Put16(dlog, 0);
        Put16(dlog, 0);                  // refCon
        Put16(dlog, 200);                // items
        dlog.push_back(0);               // no title
        dlog.push_back(0);
        Add(ref, 'DLOG', 200, dlog);
        // The first number is the item type: 4, 5 and 6 are ctrlItem plus button, check box and
        // radio button. An icon's or picture's data is its resource ID, high byte first, so 00 80
        // is 128.
        Add(ref, 'DITL', 200, ItemList({{4, {180, 270, 200, 340}, "OK"},
                                        {4, {180, 180, 200, 250}, "Cancel"},
                                        {5, {100, 20, 118, 160}, "Show plots"},
                                        {6, {122, 20, 140, 160}, "Animate"},
                                        {8, {10, 60, 44, 340}, "Name of the model: ^0"},
                                        {16, {60, 60, 76, 200}, "Untitled"},
                                        {16, {60, 220, 76, 340}, "10"},
                                        {32, {10, 10, 42, 42}, std::string("\x00\x80", 2)},
                                        {64, {100, 200, 160, 340}, std::string("\x00\x80", 2)},
                                        {0, {180, 20, 200, 160}, ""},
                                        {8 | 128, {150, 20, 170, 160}, "Disabled note"}}));
        // An 'ICON' is 32 rows of 4 bytes, one bit for each pixel.
        std::vector<unsigned char> icon(128);
        // Each eighth row is solid, and 0x81 sets the two end pixels of each byte elsewhere, so
        // the icon is a grid of boxes.
        for (int row = 0; row < 32; ++row)
            for (int col = 0; col < 4; ++col) icon[row * 4 + col] = (row == col * 8 || row % 8 == 0) ? 0xFF : 0x81;
        Add(ref, 'ICON', 128, icon);
        // 'ALRT' 300: every stage draws with one sound and default item 1.
        std::vector<unsigned char> alrt;
        PutRect(alrt, Rect{120, 140, 230, 460});
        Put16(alrt, 300);
        Put16(alrt, 0x5555);
        Add(ref, 'ALRT', 300, alrt);
        Add(ref, 'DITL', 300, ItemList({{4, {80, 240, 100, 310}, "OK"},
                                        {4, {80, 150, 100, 220}, "Cancel"},
                                        {8 | 128, {10, 60, 60, 310}, "Save changes to ^0 before ^1?"}}));
        // The same 140 by 60 as item 9's box, so the picture is drawn at its own size.
        Rect frame{0, 0, 60, 140};
        GrafPort port;
        OpenPort(&port);
        // From here to ClosePicture the drawing calls are recorded into the picture, with the
        // colour before the oval that uses it.
        PicHandle pic = OpenPicture(&frame);
        RGBColor blue{0, 0, 0xFFFF};
        RGBForeColor(&blue);
        PaintOval(&frame);
        ClosePicture();
        ClosePort(&port);
        // The port is a local, so it must not stay the current port after this block of work.
        SetPort(nullptr);
        // The bytes are copied out because the header is changed to stored order below: five
        // 16-bit words, the size and the four sides of the frame, 10 bytes in all.
        const unsigned char* stream = reinterpret_cast<const unsigned char*>(*pic);
        std::vector<unsigned char> bytes(stream, stream + GetHandleSize(reinterpret_cast<Handle>(pic)));
        // In memory the header (size and frame) is in this machine's order; stored, big-endian.
        for (size_t i = 0; i + 1 < 10 && i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        KillPicture(pic);
        Add(ref, 'PICT', 128, bytes);
        CloseResFile(ref);
        SetResByteSwapping(true);
        // Opened with permission 1, to read only, where the writing above used 3.
        refNum_ = OpenResFileAtPath(path_, 1);
        // Sets ^0, which static text item 5 shows when it is drawn.
        ParamText(P("Queue model"), nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        testsupport::StopHeadlessDesktop();
        CloseResFile(refNum_);
    }
    // The new handle goes to the resource map of the file just chosen, so it is not disposed here.
    static void Add(int16_t ref, ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, nullptr);
    }
    // Only for text items, whose handle holds text. The result is a Pascal string: s[0] is the
    // length and the characters start at s + 1.
    static std::string ItemText(DialogPtr d, DialogItemIndex item) {
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(d, item, &type, &h, &box);
        Str255 s;
        GetDialogItemText(h, s);
        return std::string(reinterpret_cast<char*>(s + 1), s[0]);
    }
    // A click at a point of the dialog (local coordinates: the dialog's content is at (120, 100)).
    void ClickAt(int16_t h, int16_t v) { display.PostClick(static_cast<int16_t>(h + 120), static_cast<int16_t>(v + 100)); }
    // Declared before path_, which needs the folder to exist first.
    const testsupport::TempFolder folder_{"dialogs"};
    const std::string path_ = folder_.Path("dialogs.rsr");
    int16_t refNum_ = -1;
    host::HeadlessDisplay& display = host::Headless();
};

// Counts the calls of DrawUserItem; a test sets it to 0 just before the drawing it wants to count.
static int gUserDrawn = 0;
// Asks the dialog for the item's box, so it draws wherever SetDialogItem last put the item.
void DrawUserItem(DialogPtr d, DialogItemIndex item) {
    ++gUserDrawn;
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    FrameRect(&box);
    MoveTo(static_cast<int16_t>(box.left + 4), static_cast<int16_t>(box.top + 14));
    DrawString(P("user item"));
}

TEST_F(DialogSession, DialogFromResourcesHoldsEveryItemKind) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetWindowKind(d), dialogKind);
    EXPECT_EQ(FrontWindow(), d);
    ASSERT_EQ(CountDITL(d), 11);
    struct Case { DialogItemIndex item; DialogItemType type; bool hasHandle; };
    // A disabled item keeps its flag in the type it reports: 8 | 128 = 136 for item 11. The user
    // item has no handle, because no procedure has been set for it yet.
    const Case cases[] = {
        {1, ctrlItem + btnCtrl, true}, {3, ctrlItem + chkCtrl, true}, {4, ctrlItem + radCtrl, true},
        {5, statText, true}, {6, editText, true}, {8, iconItem, true}, {9, picItem, true},
        {10, userItem, false}, {11, statText | itemDisable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        DialogItemType type;
        Handle h = nullptr;
        Rect box;
        GetDialogItem(d, c.item, &type, &h, &box);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(h != nullptr, c.hasHandle);
    }
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, 3, &type, &h, &box);
    // A control item's handle is its ControlHandle, so the record can be read through it directly.
    EXPECT_EQ((*reinterpret_cast<ControlHandle>(h))->procID, checkBoxProc);
    EXPECT_EQ(ItemText(d, 5), "Name of the model: ^0");     // substituted when drawn, not stored
    EXPECT_EQ(ItemText(d, 6), "Untitled");
    // With two edit items, the first one starts with the focus.
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 6);

    // The box is fetched first so that SetDialogItem can hand it back unchanged along with the
    // procedure.
    GetDialogItem(d, 10, &type, &h, &box);
    SetDialogItem(d, 10, userItem, reinterpret_cast<Handle>(DrawUserItem), &box);
    // Cleared after the item is set, so that only DrawDialog's own call is counted.
    gUserDrawn = 0;
    DrawDialog(d);
    EXPECT_EQ(gUserDrawn, 1);

    // A damaged or missing resource makes no dialog.
    EXPECT_EQ(GetNewDialog(201, nullptr, nullptr), nullptr);
}

TEST_F(DialogSession, ModalDialogAnswersReturnEscapeAndClicks) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    // Escape and command-period have no item to hit until one is named.
    SetDialogCancelItem(d, 2);
    struct Case { const char* what; std::function<void()> script; DialogItemIndex item; };
    // Click points are local to the dialog. (200, 190) lies in Cancel's box, 180 to 250 across and
    // 180 to 200 down, and is posted at (320, 290) on the screen. The disabled text and the
    // outside click end nothing, so those cases need a second input to finish.
    const std::vector<Case> cases = {
        {"Return", [&] { display.PostKey(kVKReturn, 0x0D); }, 1},
        {"Enter", [&] { display.PostKey(kVKEnter, 0x03); }, 1},
        {"Escape", [&] { display.PostKey(kVKEscape, 0x1B); }, 2},
        {"command-period", [&] { display.PostKey(0x2F, '.', cmdKey); }, 2},
        {"click on Cancel", [&] { ClickAt(200, 190); }, 2},
        {"click on the check box", [&] { ClickAt(30, 108); }, 3},
        {"click on the disabled text, then OK", [&] { ClickAt(30, 160); ClickAt(300, 190); }, 1},
        {"click outside the dialog, then Return", [&] { display.PostClick(10, 400); display.PostKey(kVKReturn, 0x0D); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the case before left unread; the same dialog serves all the cases.
        display.Clear();
        c.script();
        // No item is numbered -5, so a ModalDialog that set nothing would show.
        DialogItemIndex hit = -5;
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, c.item);
    }
}

// An Apple event that arrives while a dialog waits (the document a start was given, the
// quit the frame's close box asks for) stays queued for the event loop: the dialog, closed
// by Return, has not taken it.
TEST_F(DialogSession, ModalDialogLeavesAppleEventsQueuedForTheEventLoop) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    display.Clear();
    // Both events are queued ahead of the key, so the dialog has to get past them to reach Return.
    events::PostHighLevelEvent('aevt', 'odoc');
    events::PostHighLevelEvent('aevt', 'quit');
    display.PostKey(kVKReturn, 0x0D);
    DialogItemIndex hit = -5;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    // The events must come out in the order they were posted.
    for (const uint32_t id : {uint32_t{'odoc'}, uint32_t{'quit'}}) {
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
        EXPECT_EQ(e.what, kHighLevelEvent);
        EXPECT_EQ(e.message, uint32_t{'aevt'});
        // The event ID is split over the where field, its high half in v and its low half in h:
        // 'odoc', 0x6F646F63, gives v = 0x6F64 and h = 0x6F63. The casts through uint16_t keep a
        // negative half from spreading its sign into the other.
        EXPECT_EQ((static_cast<uint32_t>(static_cast<uint16_t>(e.where.v)) << 16) | static_cast<uint16_t>(e.where.h), id);
    }
}

TEST_F(DialogSession, TypingEditsTheFocusedFieldAndTabMovesOn) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    // The first field's text is selected: typing replaces it.
    for (char ch : std::string("Bank")) display.PostKey(0, static_cast<uint8_t>(ch));
    // Takes the k off "Bank", leaving "Ban".
    display.PostKey(kVKDelete, 0x08);
    display.PostKey(kVKTab, 0x09);
    display.PostKey(0, '2');
    display.PostKey(kVKReturn, 0x0D);
    DialogItemIndex hit = 0;
    std::vector<DialogItemIndex> hits;
    // ModalDialog returns for each key typed in an enabled edit item, so it is called again until
    // Return gives item 1.
    do {
        ModalDialog(nullptr, &hit);
        hits.push_back(hit);
    } while (hit != 1);
    EXPECT_EQ(ItemText(d, 6), "Ban");
    EXPECT_EQ(ItemText(d, 7), "2");                   // Tab selected all of "10"
    EXPECT_EQ(hits.front(), 6);                       // each key answers its field
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 7);

    // SetDialogItemText and SelectDialogItemText put the caret and text in place.
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, 6, &type, &h, &box);
    // Works on the text handle alone; the dialog finds the item from it.
    SetDialogItemText(h, P("Model 1"));
    // Also moves the focus back from item 7. Characters 6 to 7 of "Model 1" are the "1", which the
    // typed 2 replaces.
    SelectDialogItemText(d, 6, 6, 7);
    display.PostKey(0, '2');
    display.PostKey(kVKReturn, 0x0D);
    do ModalDialog(nullptr, &hit);
    while (hit != 1);
    EXPECT_EQ(ItemText(d, 6), "Model 2");

    // A click in a field puts the caret at the nearest character boundary.
    ClickAt(static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + 8));
    // The click was 1 pixel inside the left edge, so the caret is before the first character and
    // the X goes in front.
    display.PostKey(0, 'X');
    display.PostKey(kVKReturn, 0x0D);
    do ModalDialog(nullptr, &hit);
    while (hit != 1);
    EXPECT_EQ(ItemText(d, 6), "XModel 2");
}

// Takes the key 'x' as item 9 and lets every other event through.
Boolean Filter(DialogPtr, EventRecord* e, DialogItemIndex* item) {
    // The character is the low byte of a key event's message; the key code sits above it.
    if (e->what == keyDown && (e->message & charCodeMask) == 'x') {
        *item = 9;
        return true;
    }
    return false;
}

TEST_F(DialogSession, FilterSeesEventsFirstAndADisabledDefaultIsNotPressed) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    display.PostKey(0, 'x');
    DialogItemIndex hit = 0;
    ModalDialog(Filter, &hit);
    // The x went to the filter and not into the edit field. Item 9 is the picture, which no key
    // would hit otherwise.
    EXPECT_EQ(hit, 9);

    DialogItemType type;
    Handle ok;
    Rect box;
    GetDialogItem(d, 1, &type, &ok, &box);
    // An inactive control counts as disabled, though the item's type still says enabled.
    HiliteControl(reinterpret_cast<ControlHandle>(ok), kControlInactivePart);
    // Both inputs are queued first: if Return still pressed OK, hit would be 1 and the click would
    // remain unread.
    display.PostKey(kVKReturn, 0x0D);
    ClickAt(200, 190);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);   // Return did nothing; the click on Cancel ended it
}

// What the program's procedure saw of the updates behind a modal dialog. On its first call
// it puts up a dialog of its own over a window that needs drawing again.
struct BehindSeen {
    // How often the procedure ran during one ModalDialog.
    int calls = 0;
    // The window to mark for drawing again under the nested dialog; null for no nested dialog.
    WindowPtr nestedOver = nullptr;
    // The item that closed the nested dialog; 0 until one has run.
    DialogItemIndex nestedHit = 0;
};
// The procedure gets only the event, so the test and the procedure share this.
BehindSeen gBehind;

// An update event carries its window in the message. The first call may put up a dialog of its
// own; each call then ends by taking the window's update.
void DrawBehindForTest(EventRecord* e) {
    ++gBehind.calls;
    WindowPtr w = reinterpret_cast<WindowPtr>(e->message);
    // Limited to the first call, so a procedure that was wrongly called again would raise the
    // count but not open dialogs without end.
    if (gBehind.calls == 1 && gBehind.nestedOver != nullptr) {
        SetPort(gBehind.nestedOver);
        // Gives the window a new update while this procedure is still running. It must wait and
        // not call the procedure a second time, so calls stays 1.
        InvalRect(&gBehind.nestedOver->portRect);
        DialogPtr inner = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
        ModalDialog(nullptr, &gBehind.nestedHit);
        DisposeDialog(inner);
    }
    // BeginUpdate and EndUpdate empty the update region even though nothing is drawn. This comes
    // after the nested dialog, so the area marked above is taken too.
    BeginUpdate(w);
    EndUpdate(w);
}

// While a modal dialog is up, a window it leaves needing an update is drawn at once by the
// program's procedure, a dialog behind by the Dialog Manager itself; without a procedure
// the window waits until the dialog is gone. A dialog put up while drawing leaves the
// updates waiting, so drawing never nests.
TEST_F(DialogSession, WindowsBehindAModalDialogAreDrawnWhileItIsUp) {
    // calls is how often the procedure should run, and windowWaits whether the window should still
    // need its update when the dialog is done.
    struct Case { const char* what; bool withProc; bool nested; int calls; bool windowWaits; };
    const Case cases[] = {
        {"the program draws", true, false, 1, false},
        {"nobody draws", false, false, 0, true},
        {"a dialog put up while drawing", true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect bounds{60, 20, 300, 300};
        WindowPtr window = NewWindow(nullptr, &bounds, P("Model"), true, documentProc,
                                     reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
        // Stacked from back to front: the window, a dialog that is not being run, and the dialog
        // ModalDialog runs.
        DialogPtr behind = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
        DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
        for (WindowPtr w : {window, behind}) {
            // InvalRect works on the current port, so each window has to be made current first.
            SetPort(w);
            InvalRect(&w->portRect);
        }
        // Starts the count again for each case, as the struct is shared by them all.
        gBehind = BehindSeen{};
        gBehind.nestedOver = c.nested ? window : nullptr;
        // The procedure being replaced is kept and put back right after ModalDialog, so it does
        // not reach into the next case or test.
        const BehindUpdateProcPtr previous = SetBehindUpdateProc(c.withProc ? DrawBehindForTest : nullptr);
        // No input: each dialog takes its updates, then closes as a script's end closes it.
        display.Clear();
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        SetBehindUpdateProc(previous);
        EXPECT_EQ(hit, 1);
        EXPECT_EQ(gBehind.calls, c.calls);
        if (c.nested) EXPECT_EQ(gBehind.nestedHit, 1);
        // A region that is not empty is an update still waiting; only the case without a procedure
        // leaves one.
        EXPECT_EQ(!EmptyRgn(reinterpret_cast<WindowPeek>(window)->updateRgn), c.windowWaits);
        // Holds in every case, as the dialog behind does not depend on the program's procedure.
        EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(behind)->updateRgn)) << "the dialog behind is drawn";
        DisposeDialog(d);
        DisposeDialog(behind);
        DisposeWindow(window);
    }
}

TEST_F(DialogSession, ModelessDialogEventsGoThroughDialogSelect) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    // Local (30, 130) is in the radio button's box, 20 to 160 across and 122 to 140 down: item 4.
    ClickAt(30, 130);
    std::vector<DialogItemIndex> hits;
    EventRecord e;
    // Runs until no event is left, so the dialog's update is handled as well as the click.
    while (GetNextEvent(everyEvent, &e)) {
        if (!IsDialogEvent(&e)) continue;
        DialogPtr which;
        DialogItemIndex item;
        // which and item are read only after a true answer, which is when an enabled item was hit.
        if (DialogSelect(&e, &which, &item)) {
            EXPECT_EQ(which, d);
            hits.push_back(item);
        }
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], 4);
    EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(d)->updateRgn));   // its update was handled
}

TEST_F(DialogSession, AlertsShowAsDialogsWithTheirParametersAndSounds) {
    // The stage is shared by all tests; starting at 0 keeps this one independent of their order.
    ResetAlertStage();

    dialogs::WindowAlertPresenter presenter;
    dialogs::AlertPresenter* previous = dialogs::SetAlertPresenter(&presenter);
    ParamText(P("Model 1"), P("closing"), nullptr, nullptr);
    // The count runs on from earlier tests, so only the difference is checked.
    const int32_t beeps = SysBeepCount();
    // Posted before the alert, because CautionAlert does not return until its dialog is closed.
    display.PostKey(kVKEscape, 0x1B);
    // Escape hits item 2 because the presenter looks for a button with the text "Cancel".
    EXPECT_EQ(CautionAlert(300, nullptr), 2);
    // One beep, from the low two bits of the first stage in 0x5555.
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_EQ(FrontWindow(), nullptr);                 // the alert's dialog is gone
    display.PostKey(kVKReturn, 0x0D);
    EXPECT_EQ(CautionAlert(300, nullptr), 1);
    // The presenter is a local of this test, so it must be taken out before the test returns.
    dialogs::SetAlertPresenter(previous);
}

TEST_F(DialogSession, CutCopyAndPasteGoThroughTheScrap) {
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    // Characters 0 to 5 of "Untitled"; the end is not included.
    SelectDialogItemText(d, 6, 0, 5);          // "Untit"
    DialogCopy(d);
    // An end beyond the text selects up to its last character, so the paste replaces all of "10".
    SelectDialogItemText(d, 7, 0, 32767);
    DialogPaste(d);
    EXPECT_EQ(ItemText(d, 7), "Untit");
    // Copy left item 6 whole, so 5 to 8 still finds "led".
    SelectDialogItemText(d, 6, 5, 8);          // "led"
    DialogCut(d);
    EXPECT_EQ(ItemText(d, 6), "Untit");
    // An empty selection at 0 is a caret, so the paste goes in front: "led" + "Untit".
    SelectDialogItemText(d, 7, 0, 0);
    DialogPaste(d);
    EXPECT_EQ(ItemText(d, 7), "ledUntit");
    // Removes the three characters just pasted.
    SelectDialogItemText(d, 7, 0, 3);
    DialogDelete(d);
    EXPECT_EQ(ItemText(d, 7), "Untit");
}

// Writes the screen once, when only the closing key is left.
class SnapshotDisplay : public host::HeadlessDisplay {
public:
    // Lets the base class take the picture first, then saves the screen once. Two pending events
    // are the one key the test posts, still unread, so the alert is drawn and not yet closed. If
    // writing fails, written stays false and the next call tries again.
    void Present(const uint32_t* pixels, int width, int height) override {
        HeadlessDisplay::Present(pixels, width, height);
        if (Pending() == 2 && !written) written = WriteScreenPNG(path) == noErr;
    }
    // Must be set before this display is installed.
    const char* path = nullptr;
    bool written = false;
};

TEST_F(DialogSession, ScreenshotOfAStopAlertWithItsParameters) {
    SnapshotDisplay snap;
    snap.path = KORVAN_BUILD_DIR "/alert-stop.png";
    // Installed before the key is posted; the key goes to snap and not to the fixture's display,
    // which is not the one in use now.
    host::SetDisplay(&snap);
    dialogs::WindowAlertPresenter presenter;
    dialogs::AlertPresenter* previous = dialogs::SetAlertPresenter(&presenter);
    ResetAlertStage();
    ParamText(P("Model 1"), P("closing"), nullptr, nullptr);
    snap.PostKey(kVKReturn, 0x0D);
    EXPECT_EQ(StopAlert(300, nullptr), 1);
    dialogs::SetAlertPresenter(previous);
    // snap is a local, so the display is taken out before it goes; the presenter above likewise.
    host::SetDisplay(nullptr);
    EXPECT_TRUE(snap.written);
}

TEST_F(DialogSession, ScreenshotOfADialogWithEveryItemKind) {
    MenuHandle file = NewMenu(128, P("File"));
    AppendMenu(file, P("New/N;Open/O"));
    MenuHandle run = NewMenu(129, P("Run"));
    AppendMenu(run, P("Run simulation/R"));
    // Inserting before 0 adds a menu at the right end, so File comes before Run.
    InsertMenu(file, 0);
    InsertMenu(run, 0);
    DrawMenuBar();
    Rect bounds{50, 20, 420, 600};
    WindowPtr w = NewWindow(nullptr, &bounds, P("Queue model"), true, zoomDocProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    DrawGrowIcon(w);
    DialogPtr d = GetNewDialog(200, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    ASSERT_NE(d, nullptr);
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, 10, &type, &h, &box);
    SetDialogItem(d, 10, userItem, reinterpret_cast<Handle>(DrawUserItem), &box);
    GetDialogItem(d, 3, &type, &h, &box);
    // Check box and radio button are switched on so that the picture shows their marks.
    SetControlValue(reinterpret_cast<ControlHandle>(h), 1);
    GetDialogItem(d, 4, &type, &h, &box);
    SetControlValue(reinterpret_cast<ControlHandle>(h), 1);
    SetDialogDefaultItem(d, 1);
    // Updates and activations first, as the program's event loop would handle them.
    auto settle = [&] {
        EventRecord e;
        // Takes only updates and activations, leaving keys and clicks queued for ModalDialog.
        while (GetNextEvent(updateMask | activMask, &e)) {
            DialogPtr which;
            DialogItemIndex item;
            if (IsDialogEvent(&e)) {
                DialogSelect(&e, &which, &item);
            } else if (e.what == updateEvt) {
                // BeginUpdate and EndUpdate clear the window's update region; without them the
                // same update would come back and this loop would not end.
                BeginUpdate(reinterpret_cast<WindowPtr>(e.message));
                DrawGrowIcon(reinterpret_cast<WindowPtr>(e.message));
                EndUpdate(reinterpret_cast<WindowPtr>(e.message));
            }
        }
    };
    settle();
    // The first field has the focus with its text selected, so Q replaces "Untitled" and
    // ModalDialog answers item 6.
    display.PostKey(0, 'Q');
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 6);
    // Handles what the dialog left waiting before the screen is saved and its pixels are read.
    settle();
    ASSERT_EQ(WriteScreenPNG(KORVAN_BUILD_DIR "/dialog-every-item.png"), noErr);
    // The default button's ring is drawn around item 1 (OK at 270..340, 180..200 local).
    EXPECT_EQ(ScreenPixels()[(100 + 190) * 640 + 120 + 267], 0x000000u);
    // The screen is 640 pixels wide and the dialog starts at (120, 100). Local (270, 130) is the
    // middle of the picture's box, 200 to 340 by 100 to 160, so it must be the oval's blue. The
    // ring's pixel above, at 267, is 3 left of the OK button's edge at 270.
    EXPECT_EQ(ScreenPixels()[(100 + 130) * 640 + 120 + 270], 0x0000FFu);   // the picture's oval
    DisposeWindow(w);
    // The bar is emptied before the menus are disposed, so that it does not keep handles to menus
    // that are gone.
    ClearMenuBar();
    DisposeMenu(file);
    DisposeMenu(run);
}

}  // namespace
