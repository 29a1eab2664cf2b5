// The block type dialog over a structure window: the present type shown without its "*"
// and the check box telling which, OK storing only a change (cut to 30 characters, a "*"
// in front when the box is off) with the window's marks, Cancel storing nothing; its
// popup of known type names and what choosing each item puts in the field.
#include "modelwindow/CTypeDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/controls/CControl.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "modelwindow/CTypePop.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using namespace dialogtest;

// Tests the dialog against a fake window that records each store and mark, so a test can tell an
// unchanged type from one stored again with the same value. The fixture's Run opens the dialog and
// plays a list of steps inside it. Checks on the field, check box and popup must therefore sit in
// those steps, while checks on what was stored follow Run. Strings cross between std::string and
// length-prefixed Pascal form through this function and PStr.
std::string TypeDialogText(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Builds a Pascal string from a std::string of at most 255 characters. Only the length byte and
// the characters are set, so copies take size() + 1 bytes: 5 for "Plot".
struct PStr {
    explicit PStr(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    unsigned char bytes[256];
};

// A structure window as the dialog sees it: its type strings and the marks it was given.
class FakeStructureWindow : public BlockTypeHost {
public:
    // A hierarchical window starts with an empty tab type, any other with the tab type equal to
    // its type.
    FakeStructureWindow(bool hierarchical, const std::string& type) : hier(hierarchical), typeString(type) {
        if (!hierarchical) tabString = type;
    }
    Boolean IsHierarchical() override { return hier; }
    void GetTypeString(Str255 type) override { std::memcpy(type, PStr(typeString).bytes, typeString.size() + 1); }
    void SetTypeString(ConstStr255Param type) override {
        typeString = TypeDialogText(type);
        // Counting the calls shows a store even when the new string equals the old one.
        ++typeSets;
    }
    void GetTabTypeString(Str255 type) override { std::memcpy(type, PStr(tabString).bytes, tabString.size() + 1); }
    void SetTabTypeString(ConstStr255Param type) override {
        tabString = TypeDialogText(type);
        ++tabSets;
    }
    // The marks go into one list in the order they arrive, so a test checks their sequence as well
    // as their presence.
    void MarkSourceChanged() override { marks.push_back("source"); }
    void MarkHierarchicalChanged() override { marks.push_back("hierarchical"); }
    void MarkTypeChanged() override { marks.push_back("type"); }
    void SetDirty() override { marks.push_back("dirty"); }

    bool hier;
    std::string typeString, tabString;
    int typeSets = 0, tabSets = 0;
    std::vector<std::string> marks;
};

// Fixture whose known types are Plot, Generic and Queue. The popup lists them alphabetically, so
// Generic has value 1, Plot 2 and Queue 3, whatever order they were added in.
class TypeDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The name list is shared by the whole program, so it is emptied here and again in
        // TearDown to keep names from passing between tests.
        ClearBlockTypeNames();
        for (const char* name : {"Plot", "Generic", "Queue"}) AddBlockTypeString(PStr(name).bytes);
    }
    void TearDown() override {
        ClearBlockTypeNames();
        DialogTest::TearDown();
    }
    // Opens the dialog for `window` and plays `script` in it; `dialog_` is the dialog while
    // the script runs.
    void Run(FakeStructureWindow& window, std::deque<std::function<void()>> script) {
        // Goes in front of the caller's steps so that dialog_ is set before any of them uses it.
        // The dialog is found by climbing from gGopher through its supervisors.
        script.push_front([this] {
            CBureaucrat* b = gGopher;
            while (b != nullptr && !member(b, CTypeDialog)) b = b->GetSupervisor();
            ASSERT_NE(b, nullptr) << "the dialog runs";
            dialog_ = static_cast<CTypeDialog*>(b);
            app_->running = dialog_;
        });
        app_->script = std::move(script);
        // Starts the count afresh, because some tests call Run several times in a loop with the
        // same app.
        app_->idleTurns = 0;
        OpenTypeDialog(&window);
        app_->running = nullptr;
        // The dialog is over once OpenTypeDialog returns, so the pointer is cleared and helpers
        // such as FieldText work only inside a step.
        dialog_ = nullptr;
    }
    CControl* GroupedBox() { return static_cast<CControl*>(dialog_->window->FindViewByID(kTypeGroupedItem)); }
    std::string FieldText() {
        auto* field = static_cast<CDialogText*>(dialog_->window->FindViewByID(kTypeTextItem));
        Handle h = field->GetTextHandle();
        // The text handle holds bare characters with no length byte or terminator, so the length
        // comes from the handle's size.
        return std::string(*h, *h + GetHandleSize(h));
    }
    // Pops the popup up and picks menu item `item`.
    void Choose(int16_t item) {
        CTypePop* pop = dialog_->typePop();
        // The highlighted item is the starting row for the drag; 0, meaning none, is treated as
        // item 1.
        const int16_t current = pop->popupMenu->GetHighlightSelection();
        pop->Prepare();
        Point global = pop->popupPoint;
        LocalToGlobal(&global);
        const int16_t h = static_cast<int16_t>(global.h + 10), v = static_cast<int16_t>(global.v + 8);
        // Menu rows are 16 pixels high and the drag is measured from the current item. With Queue
        // highlighted as item 5, picking item 4 moves 16 pixels up.
        const int16_t to = static_cast<int16_t>(v + 16 * (item - (current == 0 ? 1 : current)));
        // Leftover events are dropped first, so the mouse-down taken below is the one posted here.
        FlushEvents(everyEvent, 0);
        host::Headless().PostMouseMove(h, v);
        host::Headless().PostMouseDown(h, v);
        host::Headless().PostMouseMove(static_cast<int16_t>(h + 5), to);
        host::Headless().PostMouseUp(static_cast<int16_t>(h + 5), to);
        EventRecord e;
        // Takes the mouse-down off the queue, as an event loop would before passing on a click.
        // The move and release stay queued for the popup to follow during DoClick.
        GetNextEvent(mDownMask, &e);
        pop->DoClick(Point{5, static_cast<int16_t>(pop->popupPoint.h + 10)}, 0, 0);
    }
    std::function<void()> Ok() { return Key(kReturnKey, kReturnChar); }
    CTypeDialog* dialog_ = nullptr;
};

TEST_F(TypeDialog, TheTypeShowsWithoutItsStarAndOkWithoutAChangeStoresNothing) {
    struct Case {
        bool hierarchical;
        std::string stored, shown;
        bool grouped;
    };
    const Case cases[] = {
        {false, "*Plot", "Plot", false},   // the check box keeps its resource state: off
        {false, "Plot", "Plot", true},
        {true, "*Mixer", "Mixer", false},
        {true, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeStructureWindow window(c.hierarchical, c.stored);
        // Set to something other than zero so that the check for 0 after the dialog proves it was
        // cleared.
        messageCount = 5;
        Run(window, {[&] {
                         EXPECT_EQ(FieldText(), c.shown);
                         EXPECT_EQ(GroupedBox()->GetValue() != 0, c.grouped);
                         // A known type is the popup's choice; none is item 1.
                         EXPECT_EQ(dialog_->typePop()->GetValue(), c.shown == "Plot" ? 2 : 0);
                         // With an empty type the popup's value is 0, yet its first menu item is
                         // still highlighted.
                         if (c.shown.empty()) {
                             EXPECT_EQ(dialog_->typePop()->popupMenu->GetHighlightSelection(), 1);
                         }
                     },
                     Ok()});
        EXPECT_EQ(window.typeSets + window.tabSets, 0);
        EXPECT_TRUE(window.marks.empty());
        EXPECT_EQ(window.typeString, c.stored);
        EXPECT_EQ(messageCount, 0) << "closing the dialog clears the message count";
    }
}

// Each case changes the text, the check box or neither beyond its starting state, then presses
// Return. The box's state at OK decides the star: "*Mixer" opens with it off, so newly typed text
// is starred too.
TEST_F(TypeDialog, OkStoresTheChangedTypeCutAndStarredWithTheWindowsMarks) {
    const std::string forty = "Forty characters of a type name, exactly";
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        const char* what;
        bool hierarchical;
        std::string stored, typed;   // typed empty: the field is left as shown
        bool flipBox;
        std::string result;
        std::vector<std::string> marks;
    };
    const std::vector<std::string> library = {"source", "type", "dirty"};
    // A hierarchical window gets one mark more than a library one, between "source" and "type".
    const std::vector<std::string> hier = {"source", "hierarchical", "type", "dirty"};
    const Case cases[] = {
        {"box turned off", false, "Plot", "", true, "*Plot", library},
        {"box turned on", false, "*Plot", "", true, "Plot", library},
        {"a long type is cut", false, "Plot", forty, false, forty.substr(0, 30), library},
        {"cut before the star", true, "*Mixer", forty, false, "*" + forty.substr(0, 30), hier},
        {"a new type", true, "Mixer", "Tank", false, "Tank", hier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStructureWindow window(c.hierarchical, c.stored);
        Run(window, {[&] {
                         // Empties the field first, so the typed characters become the whole type
                         // instead of joining the old one.
                         if (!c.typed.empty()) dialog_->ChangeText(PStr("").bytes);
                     },
                     c.typed.empty() ? std::function<void()>([] {}) : Type(c.typed),
                     [&] {
                         if (c.flipBox) GroupedBox()->SetValue(GroupedBox()->GetValue() != 0 ? 0 : 1);
                     },
                     Ok()});
        EXPECT_EQ(window.typeString, c.result);
        // The cut comes before the star, so the longest result is 30 characters plus "*", 31 in
        // all. The forty-character name is stored as "Forty characters of a type nam", with the
        // star in front when the box is off.
        EXPECT_EQ(window.typeString.size() <= 31, true);
        if (c.hierarchical) {
            EXPECT_EQ(window.tabSets, 0) << "a hierarchical block has no tab strip type";
        } else {
            EXPECT_EQ(window.tabString, c.result);
        }
        EXPECT_EQ(window.marks, c.marks);
    }
}

// Both the text and the check box are changed before Escape, so a store caused by either would
// show up.
TEST_F(TypeDialog, CancelStoresNothing) {
    FakeStructureWindow window(false, "Plot");
    Run(window, {[&] {
                     dialog_->ChangeText(PStr("Other").bytes);
                     GroupedBox()->SetValue(0);
                 },
                 Key(kEscapeKey, kEscapeChar)});
    EXPECT_EQ(window.typeString, "Plot");
    EXPECT_EQ(window.typeSets + window.tabSets, 0);
    EXPECT_TRUE(window.marks.empty());
}

TEST_F(TypeDialog, ThePopupListsTheKnownTypesAfterItsTwoItemsAndFillsTheField) {
    FakeStructureWindow window(false, "Queue");
    Run(window, {[&] {
                     CTypePop* pop = dialog_->typePop();
                     // Two fixed items plus the three known names.
                     ASSERT_EQ(pop->popupMenu->GetNumItems(), 5);
                     Str255 text;
                     const std::vector<std::string> items = {"No type", "__", "Generic", "Plot", "Queue"};
                     for (int16_t i = 1; i <= 5; ++i) {
                         pop->GetText(i, text);
                         EXPECT_EQ(TypeDialogText(text), items[i - 1]) << i;
                     }
                     // The value counts known names only, so it is the menu item number less 2:
                     // item 5 gives 3. Items 1 and 2 both give 0.
                     EXPECT_EQ(pop->GetValue(), 3) << "Queue, the third name";

                     Choose(4);
                     EXPECT_EQ(FieldText(), "Plot");
                     EXPECT_EQ(pop->GetValue(), 2);
                     Choose(1);
                     EXPECT_EQ(FieldText(), "") << "item 1 empties the field";
                     EXPECT_EQ(pop->GetValue(), 0);
                     Choose(2);
                     EXPECT_EQ(FieldText(), "__");
                     EXPECT_EQ(pop->GetValue(), 0) << "item 2 counts as no type";

                     // Setting the value moves the highlight but leaves the field alone. Plot is
                     // highlighted when OK comes, yet the "__" from the last choice is what gets
                     // stored.
                     pop->SetValue(0);
                     EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 1);
                     pop->SetValue(2);
                     EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 4);
                 },
                 Ok()});
    EXPECT_EQ(window.typeString, "__") << "the popup's choice is what OK stores";
}

TEST_F(TypeDialog, WithNoKnownTypesThePopupHoldsItsTwoItemsAndCloseIsOff) {
    // Removes the names SetUp added, and has to come before Run, since the popup's items are
    // counted as soon as the dialog is open.
    ClearBlockTypeNames();
    FakeStructureWindow window(true, "Mixer");
    Run(window, {[&] {
                     EXPECT_EQ(dialog_->typePop()->popupMenu->GetNumItems(), 2);
                     EXPECT_EQ(dialog_->typePop()->GetValue(), 0);
                     // Close is switched on first, so finding it off afterwards shows that
                     // UpdateMenus turned it off.
                     gBartender->EnableCmd(cmdClose);
                     dialog_->UpdateMenus();
                     int16_t menuID = 0, item = 0;
                     MenuHandle menu = nullptr;
                     gBartender->FindMenuItem(cmdClose, &menuID, &menu, &item);
                     ASSERT_NE(menu, nullptr);
                     // Bit n of enableFlags belongs to menu item n, and bit 0 to the menu as a
                     // whole, so the shift is by the item number itself.
                     EXPECT_EQ(((**menu).enableFlags >> item) & 1, 0u) << "Close is off";
                 },
                 Key(kEscapeKey, kEscapeChar)});
    EXPECT_TRUE(window.marks.empty());
}

}  // namespace
