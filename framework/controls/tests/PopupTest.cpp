// Popup menus and popup panes: choosing with the mouse, the check marks of single-,
// multi- and radio-style menus, command keys, the standard popup's size, its clicks and
// the current item it shows.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/CKorvanStdPopup.h"
#include "framework/controls/tests/PopupTestSupport.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/Failures.h"
#include "testsupport/ProgramResources.h"

namespace {

using namespace viewtest;
using popuptest::Item;
using popuptest::MenuBytes;
using testsupport::P;

constexpr int16_t kShapes = 300;   // Square, Circle, Line: commands 301 to 303
constexpr int16_t kPlain = 301;    // items without numbers

// Records the commands that reach it and the selections it hears.
class PopupRecorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override {
        if (reason == kPopupSelectionChanged) selections.push_back(*static_cast<int16_t*>(info));
        CBureaucrat::ProviderChanged(provider, reason, info);
    }
    std::vector<int32_t> commands;
    std::vector<int16_t> selections;
};

// A supervisor that is a popup owner, as a popup pane is.
class Owner : public PopupRecorder, public PopupMenuOwner {
public:
    void NewMenuSelection(int16_t item) override { chosen.push_back(item); }
    std::vector<int16_t> chosen;
};

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class Popups : public testing::Test {
protected:
    void SetUp() override {
        // The menus' file is opened first: it stands where the program's resource file
        // stands, from which the bartender reads menus (an empty bar, two popup menus).
        // The program's file above it gives the popup's arrow icon.
        menus = std::make_unique<popuptest::MenuFile>(std::vector<popuptest::MenuFile::Resource>{
            {'MBAR', 1, viewtest::Words({0})},
            {'MENU', kShapes,
             MenuBytes(kShapes, "Shape", {{"Square#301", 'Q'}, {"Circle#302", 'C'}, {"Line#303", 27}})},
            {'MENU', kPlain, MenuBytes(kPlain, "Plain", {{"One"}, {"Two", 0, 18}, {"Three"}, {"Four"}})},
        });
        program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program, 0);
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        bar = new CBartender;
        gBartender = bar;
        bar->IBartender(1);
        Rect bounds{60, 40, 360, 440};
        window = NewWindow(nullptr, &bounds, P("Popups"), true, documentProc,
                           reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window);
        EraseRect(&window->portRect);
        root = new WindowView;
        root->IWindowView(window);
        owner = new Owner;
        owner->IBureaucrat(nullptr);
        CView::ForceNextPrepare();
    }
    void TearDown() override {
        owner->Dispose();
        root->Dispose();
        CView::ForceNextPrepare();
        bar->Dispose();
        gBartender = nullptr;
        testsupport::StopHeadlessDesktop();
        CloseResFile(program);
        menus.reset();
    }
    CPopupMenu* NewMenu(int16_t id, Boolean autoSelect, Boolean multiSelect) {
        CPopupMenu* m = new CPopupMenu;
        m->IPopupMenu(id, owner, autoSelect, multiSelect);   // the owner hears it as supervisor
        return m;
    }
    // Presses at a screen point, moves `offsetItems` items down and releases there; the
    // press is taken from the queue as the click that opens the menu would be.
    static void ScriptChoice(int16_t h, int16_t v, int offsetItems) {
        FlushEvents(everyEvent, 0);
        host::Headless().PostMouseMove(h, v);
        host::Headless().PostMouseDown(h, v);
        const int16_t to = static_cast<int16_t>(v + 16 * offsetItems);
        host::Headless().PostMouseMove(static_cast<int16_t>(h + 5), to);
        host::Headless().PostMouseUp(static_cast<int16_t>(h + 5), to);
        EventRecord e;
        GetNextEvent(mDownMask, &e);
    }
    // Pops the menu up with its current item under (200, 300) and picks the item
    // `offsetItems` below it.
    static int32_t Choose(CPopupMenu* m, int offsetItems) {
        ScriptChoice(200, 300, offsetItems);
        return m->PopupSelect(Point{292, 190}, 0);
    }
    std::vector<int16_t> Checked(CPopupMenu* m) {
        std::vector<int16_t> items;
        for (int16_t i = 1; i <= m->GetNumItems(); ++i)
            if (m->ItemIsChecked(i)) items.push_back(i);
        return items;
    }
    uint32_t Pixel(int h, int v) const {
        const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
        const int screenWidth = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        return ScreenPixels()[(content.top + v) * screenWidth + content.left + h] & 0xFFFFFF;
    }
    int DarkPixels(const Rect& r) const {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += Pixel(h, v) == 0;
        return n;
    }

    int16_t program = -1;
    std::unique_ptr<popuptest::MenuFile> menus;
    CBartender* bar = nullptr;
    WindowPtr window = nullptr;
    WindowView* root = nullptr;
    Owner* owner = nullptr;
};

TEST_F(Popups, TheFirstSelectionIsTheCheckedItemOrItemOneWithAutoSelect) {
    CPopupMenu* plain = NewMenu(kPlain, false, false);
    EXPECT_EQ(plain->GetHighlightSelection(), 2);
    Str255 text;
    plain->GetCurrItemString(text);
    EXPECT_EQ(Text(text), "Two");
    plain->GetItemString(5, text);
    EXPECT_EQ(Text(text), "");
    plain->Dispose();

    CPopupMenu* shapes = NewMenu(kShapes, true, false);
    EXPECT_EQ(shapes->GetHighlightSelection(), 1);
    EXPECT_EQ(Checked(shapes), std::vector<int16_t>{1});
    EXPECT_EQ(shapes->GetItemCommand(2), 302);
    shapes->GetTitle(text);
    EXPECT_EQ(Text(text), "Shape");
    shapes->Dispose();
    // The bartender forgot the menu with its last user.
    EXPECT_EQ(bar->FindMacMenu(kShapes), nullptr);
}

TEST_F(Popups, AMissingMenuFailsTheInitialiser) {
    EXPECT_EQ(testsupport::FailureOf([&] {
                  CPopupMenu* m = new CPopupMenu;
                  m->IPopupMenu(999, owner, false, false);
              }),
              resNotFound);
}

TEST_F(Popups, ChoosingSendsTheCommandAndTellsTheNewSelection) {
    struct Case {
        const char* what;
        Boolean autoSelect;
        int16_t first;                    // selection before
        int offset;                       // items below it
        int32_t command;
        int16_t selection;
        std::vector<int16_t> broadcasts;
        std::vector<int16_t> ownerHears;
        std::vector<int16_t> checked;
    };
    const Case cases[] = {
        {"plain, another item", false, 1, 1, 302, 2, {2}, {2}, {}},
        {"plain, the same item", false, 2, 0, 302, 2, {2}, {2}, {}},
        {"auto, another item", true, 1, 1, 302, 2, {2}, {2}, {2}},
        {"auto, the same item", true, 1, 0, 301, 1, {}, {1}, {1}},
        {"released outside", true, 1, 9, 0, 1, {}, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPopupMenu* m = NewMenu(kShapes, c.autoSelect, false);
        m->SetFirstSelection(c.first);
        owner->commands.clear();
        owner->selections.clear();
        owner->chosen.clear();
        EXPECT_EQ(Choose(m, c.offset), c.command);
        EXPECT_EQ(owner->commands, c.command ? std::vector<int32_t>{c.command} : std::vector<int32_t>{});
        EXPECT_EQ(m->GetHighlightSelection(), c.selection);
        EXPECT_EQ(owner->selections, c.broadcasts);
        EXPECT_EQ(owner->chosen, c.ownerHears);
        EXPECT_EQ(Checked(m), c.checked);
        EXPECT_EQ(m->lastCommand, c.command == 0 ? 0 : c.command);
        m->Dispose();
    }
}

TEST_F(Popups, SelectingItemsInSingleAndMultiSelectMenus) {
    CPopupMenu* single = NewMenu(kShapes, true, false);
    single->SelectItem(1, kPMSelect);        // the selected item alone does nothing
    EXPECT_TRUE(owner->selections.empty());
    single->SelectItem(2, kPMDeselect);      // deselecting is not for single menus
    single->SelectItem(0, kPMSelect);
    single->SelectItem(4, kPMSelect);
    EXPECT_TRUE(owner->selections.empty());
    single->SelectItemName(P("CIRCLE"), kPMSelect);
    EXPECT_EQ(Checked(single), std::vector<int16_t>{2});
    EXPECT_EQ(owner->selections, std::vector<int16_t>{2});
    single->SelectItem(3, kPMSelect);        // a submenu item is never checked
    EXPECT_EQ(single->GetHighlightSelection(), 3);
    EXPECT_TRUE(Checked(single).empty());
    single->Dispose();

    owner->selections.clear();
    CPopupMenu* multi = NewMenu(kPlain, false, true);
    multi->SelectItem(4, kPMSelect);
    EXPECT_EQ(Checked(multi), (std::vector<int16_t>{2, 4}));
    multi->SelectItem(2, kPMToggle);
    EXPECT_EQ(Checked(multi), std::vector<int16_t>{4});
    EXPECT_EQ(multi->GetHighlightSelection(), 4);
    multi->SelectItem(1, kPMToggle);
    EXPECT_EQ(Checked(multi), (std::vector<int16_t>{1, 4}));
    EXPECT_EQ(multi->GetHighlightSelection(), 1);
    multi->SelectItem(1, kPMDeselect);
    EXPECT_EQ(owner->selections, (std::vector<int16_t>{2, 4, 1, 4}));
    multi->Dispose();
}

TEST_F(Popups, ARadioStyleMenuChecksItsItemOnlyWhileItIsUp) {
    CPopupMenu* m = NewMenu(kPlain, false, false);
    SetItemMark(m->GetMacMenu(), 2, 0);
    m->SetRadioStyle(true);
    m->SetFirstSelection(3);
    EXPECT_EQ(m->GetCheckedItem(), 3);       // the selection is the state
    EXPECT_EQ(Choose(m, 1), 0);              // items without numbers answer 0
    EXPECT_EQ(m->GetHighlightSelection(), 4);
    EXPECT_TRUE(Checked(m).empty());
    m->Dispose();
}

TEST_F(Popups, CommandKeysFindItemsButNeverEscape) {
    CPopupMenu* m = NewMenu(kShapes, true, false);
    struct Case {
        unsigned char ch;
        int16_t modifiers;
        int32_t command;
        int16_t item;
    };
    const Case cases[] = {
        {'q', cmdKey, 301, 1}, {'C', cmdKey, 302, 2}, {'c', 0, 0, 0}, {27, cmdKey, 0, 0}, {'x', cmdKey, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        EventRecord e{};
        e.modifiers = static_cast<EventModifiers>(c.modifiers);
        int32_t command = -1;
        int16_t item = -1;
        m->CheckCmdKey(c.ch, 0, &e, &command, &item);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(item, c.item);
    }
    m->Dispose();
}

TEST_F(Popups, AStandardPopupSizesItselfAndShowsTheCurrentItem) {
    CKorvanStdPopup* pop = new CKorvanStdPopup;
    pop->IKorvanStdPopup(kShapes, root, owner, 0, 0, 20, 30);
    pop->Prepare();
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(pop->width, pop->popupMenu->GetWidth() + pop->titleWidth + 22);
    EXPECT_EQ(pop->height, std::max<int16_t>(info.ascent + info.descent + info.leading, 21));
    EXPECT_EQ(pop->titleWidth, StringWidth(P("Shape")));
    EXPECT_EQ(pop->arrowPoint.h, pop->width - 21);
    EXPECT_EQ(pop->popupPoint.h, pop->titleWidth + 6);
    EXPECT_EQ(pop->popupBox->width, pop->width - pop->titleWidth - 8);

    // A click on the title opens nothing; one on the box chooses, and the box then shows
    // the new item.
    pop->DoClick(Point{5, 2}, 0, 0);
    EXPECT_TRUE(owner->commands.empty());
    Point box{5, static_cast<int16_t>(pop->popupPoint.h + 10)};
    pop->Prepare();
    Point global = pop->popupPoint;   // where the menu pops up
    LocalToGlobal(&global);
    ScriptChoice(static_cast<int16_t>(global.h + 10), static_cast<int16_t>(global.v + 8), 1);
    pop->DoClick(box, 0, 0);
    EXPECT_EQ(owner->commands, std::vector<int32_t>{302});
    Str255 text;
    pop->popupMenu->GetCurrItemString(text);
    EXPECT_EQ(Text(text), "Circle");

    // A command key selects too.
    EventRecord e{};
    e.modifiers = cmdKey;
    pop->DoKeyDown('q', 0, &e);
    EXPECT_EQ(owner->commands, (std::vector<int32_t>{302, 301}));
    EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 1);

    // The item's text is drawn in the box, right of the box's left edge.
    Rect all{0, 0, 300, 400};
    EraseRect(&all);
    Rect windowArea;
    pop->FrameToWindR(&pop->frame, &windowArea);
    pop->DrawAll(&windowArea);
    const Rect itemText{32, static_cast<int16_t>(20 + pop->popupPoint.h + 14), static_cast<int16_t>(30 + pop->height - 2),
                        static_cast<int16_t>(20 + pop->popupPoint.h + 14 + StringWidth(P("Square")))};
    EXPECT_GT(DarkPixels(itemText), 10);
    const Rect title{31, 20, static_cast<int16_t>(30 + pop->height - 2), static_cast<int16_t>(20 + pop->titleWidth)};
    EXPECT_GT(DarkPixels(title), 10);
    pop->Dispose();
}

TEST_F(Popups, DeactivatingGreysTheBoxAtOnce) {
    CKorvanStdPopup* pop = new CKorvanStdPopup;
    pop->IKorvanStdPopup(kShapes, root, owner, 0, 0, 20, 30);
    pop->Activate();
    Pattern p;
    pop->popupBox->GetBorder()->GetPattern(&p);
    EXPECT_EQ(0, std::memcmp(&p, &gCarbonBlack, sizeof p));
    // The window's pending update loses the popup's own place only, wherever the popup's
    // coordinates put the port's origin.
    WindowPeek w = reinterpret_cast<WindowPeek>(window);
    auto pending = [w](Point local) {
        Point g = local;
        g.h = static_cast<int16_t>(g.h - w->port.portBits.bounds.left + w->port.portRect.left);
        g.v = static_cast<int16_t>(g.v - w->port.portBits.bounds.top + w->port.portRect.top);
        return PtInRgn(g, w->updateRgn) != 0;
    };
    Rect place;
    pop->FrameToWindR(&pop->frame, &place);
    const Point inside{static_cast<int16_t>(place.top + 2), static_cast<int16_t>(place.left + 2)};
    const Point besideIt{static_cast<int16_t>(place.bottom + 20), static_cast<int16_t>(place.left + 2)};
    auto invalidateAll = [this] {
        MacSetPort(window);
        SetOrigin(0, 0);
        CView::ForceNextPrepare();
        InvalRect(&window->portRect);
    };
    invalidateAll();
    pop->Deactivate();
    pop->popupBox->GetBorder()->GetPattern(&p);
    EXPECT_EQ(0, std::memcmp(&p, &gCarbonGray, sizeof p));
    EXPECT_FALSE(pending(inside)) << "drawn at once";
    EXPECT_TRUE(pending(besideIt)) << "the rest of the window still waits for its update";

    // A hidden popup draws nothing and leaves the update alone.
    pop->Activate();
    pop->Hide();
    invalidateAll();
    pop->Deactivate();
    EXPECT_TRUE(pending(inside));
    pop->Dispose();
}

}  // namespace
