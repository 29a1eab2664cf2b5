// The number dialogs' filter over the prompt dialog of the program's resource file.
#include <gtest/gtest.h>

#include "shell/DialogFilter.h"
#include "shell/ResourceSwap.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Runs each test on dialog 140, loaded from the program's resources onto a headless desktop. The
// order in SetUp matters: the dialog needs both the resource file and the desktop, and TearDown
// takes these down in reverse.
class Filter : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        // The window pointer -1 asks the Window Manager to place the dialog in front of all
        // others.
        dialog_ = GetNewDialog(140, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(dialog_, nullptr);
        SetPort(dialog_);
    }
    void TearDown() override {
        // textRgn is a global shared with the filter, so it is cleared after disposal; the next
        // test would otherwise work with a dead region.
        if (textRgn != nullptr) DisposeRgn(textRgn);
        textRgn = nullptr;
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    static EventRecord Key(char c, uint16_t modifiers = 0, int16_t what = keyDown) {
        EventRecord e{};
        e.what = what;
        // The cast through an unsigned byte keeps a character above 127 from being sign-extended
        // into the rest of the message.
        e.message = static_cast<uint8_t>(c);
        e.modifiers = modifiers;
        return e;
    }
    DialogPtr dialog_ = nullptr;
};

TEST_F(Filter, ReturnAndEnterAnswerTheDefaultButtonWhileItIsActive) {
    struct Case {
        EventRecord event;
        Boolean handled;
        int16_t item;
    };
    // Return and Enter give item 1, also when the key repeats. Command-C is handled without
    // hitting an item, while a plain letter and Command-Q are passed on unhandled.
    const Case cases[] = {
        {Key(0x0D), true, 1},
        {Key(0x03, 0, autoKey), true, 1},
        {Key('a'), false, kNoItemHit},
        {Key('c', cmdKey), true, kNoItemHit},
        {Key('q', cmdKey), false, kNoItemHit},
    };
    for (const Case& c : cases) {
        EventRecord e = c.event;
        int16_t item = -1;
        EXPECT_EQ(myFilter(dialog_, &e, &item), c.handled) << int(c.event.message);
        EXPECT_EQ(item, c.item) << int(c.event.message);
        EXPECT_EQ(dEvent.message, c.event.message) << "the filter keeps the event";
    }
    DialogItemType type;
    Handle ok;
    Rect box;
    GetDialogItem(dialog_, 1, &type, &ok, &box);
    // A highlight value of 255 makes a control inactive. Return is then still swallowed, but no
    // item is reported.
    HiliteControl(reinterpret_cast<ControlHandle>(ok), 255);
    EventRecord e = Key(0x0D);
    int16_t item = -1;
    EXPECT_TRUE(myFilter(dialog_, &e, &item));
    EXPECT_EQ(item, kNoItemHit) << "an inactive default button is not answered";
}

TEST_F(Filter, OtherEventsSetTheArrowOutsideTheTextField) {
    textRgn = NewRgn();   // empty: the mouse is never over it
    Cursor odd{};
    // The hot spot differs from the arrow's, so the comparison below proves that the filter really
    // changed the cursor.
    odd.hotSpot = {5, 5};
    SetCursor(&odd);
    EventRecord e{};
    e.what = nullEvent;
    int16_t item = -1;
    EXPECT_FALSE(myFilter(dialog_, &e, &item));
    EXPECT_EQ(CurrentCursor().hotSpot.h, qd.arrow.hotSpot.h);
    EXPECT_EQ(CurrentCursor().hotSpot.v, qd.arrow.hotSpot.v);
}

}  // namespace
