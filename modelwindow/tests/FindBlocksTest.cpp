// modelwindow/tests/FindBlocksTest.cpp
// Finding blocks on the tank model through the find-block dialog (typed into as a user
// does, ended with Return) and the worksheet's Find Again: by name and by number the
// block is selected and scrolled into view, the next match follows, the end beeps until
// a new search; and the Get Info window follows the selected object.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CFindBlk.h"
#include "modelwindow/CGetInfo.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/messages/FindBlock.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int32_t kFindBlocks = 2017, kFindAgain = 3021, kGetInfo = 2001;
constexpr uint8_t kFindBlocksReturnKey = 0x24, kFindBlocksReturnChar = 13;
// The option bits of the preferences: by name (byte 6 bit 6), do not open (byte 1 bit 1).
constexpr uint8_t kByNameBit = 1u << 6, kLeaveClosedBit = 1u << 1, kWholeBit = 1u << 2;

std::string FindBlocksText(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class FindBlocks : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ws_ = doc_->worksheet;
        doc_->window->Select();
        // A small window scrolled away from the blocks: a find must bring them into view.
        doc_->window->ChangeSize(200, 160);
        const LongPt far{900, 900};
        LongRect bounds;
        doc_->pane->GetBounds(&bounds);
        bounds.bottom = std::max<int32_t>(bounds.bottom, 1400);
        bounds.right = std::max<int32_t>(bounds.right, 1400);
        doc_->pane->SetBounds(&bounds);
        doc_->pane->ScrollTo(&far, false);
        gFindWhich = 0;
        gFindCount = 0;
        gFindBlockName[0] = 0;
        gFindBlockNumber = 0;
        // Found blocks' dialogs stay closed unless a test asks otherwise.
        SetPrefsByte(prefsfield::kFlags1, kLeaveClosedBit);
        SetPrefsByte(prefsfield::kFlags6, 0);
        SetPrefsByte(prefsfield::kFlags7, 0);
    }
    // The Find Blocks command with keys typed into the dialog's focused field, then Return.
    void Find(const std::string& typed) {
        for (char c : typed) host::Headless().PostKey(0, static_cast<uint8_t>(c));
        host::Headless().PostKey(kFindBlocksReturnKey, kFindBlocksReturnChar);
        doc_->pane->DoCommand(kFindBlocks);
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i));
            if (o == nullptr || !o->selected) continue;
            Str255 name;
            o->GetName(name);
            names.push_back(FindBlocksText(name));
        }
        return names;
    }
    CWorkShtObj* Selected() {
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->selected) return o;
        return nullptr;
    }
    // The object's rectangle lies inside the pane's visible frame.
    bool InView(CWorkShtObj* o) {
        LongRect frame = doc_->pane->frame;
        return o->modWhere.left >= frame.left && o->modWhere.right <= frame.right && o->modWhere.top >= frame.top &&
               o->modWhere.bottom <= frame.bottom;
    }
    CWorkShtObj* Numbered(int32_t number) { return static_cast<CWorkShtObj*>(ws_->globalBlocks->NthItem(number + 1)); }

    CWorkShtDoc* doc_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(FindBlocks, ByNameSelectsAndScrollsToEachMatchAndFindAgainBeepsAtTheEnd) {
    SetPrefsByte(prefsfield::kFlags6, kByNameBit);
    ASSERT_FALSE(InView(Numbered(0)));
    Find("consTANT");   // any case, anywhere in the name
    EXPECT_EQ(gFindWhich, kFindName);
    EXPECT_EQ(FindBlocksText(gFindBlockName), "consTANT");
    std::vector<int32_t> found;
    for (int turn = 0; turn < 3; ++turn) {
        CWorkShtObj* o = Selected();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Constant"});
        EXPECT_TRUE(InView(o)) << "scrolled to the block";
        EXPECT_EQ(static_cast<CBlock*>(o)->openDoc, nullptr) << "its dialog stays closed when asked";
        found.push_back(o->globalIndex - 1);
        doc_->pane->DoCommand(kFindAgain);
    }
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    EXPECT_EQ(std::unique(found.begin(), found.end()), found.end()) << "three different blocks";
    // Past the last match each Find Again beeps and keeps the selection.
    const int32_t beeps = SysBeepCount();
    doc_->pane->DoCommand(kFindAgain);
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_EQ(Selected()->globalIndex - 1, found.back());
    // A new search starts again from the first match.
    Find("");   // the text field keeps "consTANT"; Return starts over
    EXPECT_EQ(Selected()->globalIndex - 1, found.front());
}

// The dialog's Find Next goes on from the matches already shown, even when the text has
// changed: it shows the match of the new text at the position the count has reached.
TEST_F(FindBlocks, FindNextGoesOnFromTheMatchesShown) {
    SetPrefsByte(prefsfield::kFlags6, kByNameBit);
    auto matches = [this](const std::string& part) {
        std::vector<int32_t> numbers;
        for (int32_t i = 1; i <= ws_->globalBlocks->GetNumItems(); ++i) {
            CObject* o = ws_->globalBlocks->NthItem(i);
            if (!member(o, CBlock)) continue;
            Str255 name;
            static_cast<CBlock*>(o)->GetName(name);
            std::string lower = FindBlocksText(name);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.find(part) != std::string::npos) numbers.push_back(i - 1);
        }
        return numbers;
    };
    const std::vector<int32_t> constants = matches("constant"), withA = matches("a");
    ASSERT_GE(constants.size(), 2u);
    ASSERT_GE(withA.size(), 3u);
    // The dialog opens centred on the desktop, each time at the same place: its Find Next
    // button (item 12) is where a dialog built from the same template has it.
    auto* probe = new CFindBlk;
    probe->IDLOGParserDir(kFindBlockDLOG, gApplication);
    auto* button = static_cast<CPane*>(probe->window->FindViewByID(12));
    ASSERT_NE(button, nullptr);
    button->Prepare();
    LongRect frame = button->frame;
    Rect global;
    button->FrameToGlobalR(&frame, &global);
    probe->Dispose();
    const Point next{int16_t((global.top + global.bottom) / 2), int16_t((global.left + global.right) / 2)};
    auto findNext = [&](const std::string& typed) {
        for (char c : typed) host::Headless().PostKey(0, static_cast<uint8_t>(c));
        host::Headless().PostClick(next.h, next.v);
        host::Headless().PostKey(0x35, 27);   // Escape: a missed click ends the dialog rather than the test
        doc_->pane->DoCommand(kFindBlocks);
        for (int i = 0; i < 3; ++i) app_->Process1Event();
    };
    Find("constant");
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->globalIndex - 1, constants[0]);
    findNext("");
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->globalIndex - 1, constants[1]) << "the next match, not the first again";
    EXPECT_EQ(gFindCount, 2);
    findNext("a");
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(FindBlocksText(gFindBlockName), "a");
    EXPECT_EQ(Selected()->globalIndex - 1, withA[2]) << "the third match of the new text";
}

TEST_F(FindBlocks, ByNumberSelectsTheBlockAtThatNumber) {
    struct Case { const char* typed; int32_t number; bool beeps; };
    const Case cases[] = {{"6", 6, false}, {"0", 0, false}, {"999", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ws_->UnselectAll();
        const int32_t beeps = SysBeepCount();
        Find(c.typed);
        EXPECT_EQ(gFindWhich, 0);
        EXPECT_EQ(SysBeepCount(), beeps + (c.beeps ? 1 : 0));
        if (c.number < 0) {
            EXPECT_EQ(Selected(), nullptr);
            continue;
        }
        EXPECT_EQ(Selected(), Numbered(c.number));
        EXPECT_TRUE(InView(Selected()));
    }
    // Find Again after a number search only beeps.
    const int32_t beeps = SysBeepCount();
    doc_->pane->DoCommand(kFindAgain);
    EXPECT_EQ(SysBeepCount(), beeps + 1);
}

// Without a sound device the beep is not heard: a search that finds nothing says so.
TEST_F(FindBlocks, ASearchThatFindsNothingSaysWhatItLookedFor) {
    struct Case { uint8_t flags6; uint8_t flags1; const char* typed; const char* said; };
    const Case cases[] = {
        {kByNameBit, kLeaveClosedBit, "Reservoir", "Nothing found: no block's name contains \xD2Reservoir\xD3."},
        {kByNameBit, kLeaveClosedBit | kWholeBit, "tank", "Nothing found: no block's name is \xD2tank\xD3."},
        {0, kLeaveClosedBit, "999", "Nothing found: no block has the number \xD2" "999\xD3."},
    };
    auto said = [] {
        std::string all;
        for (const auto& shown : dialogs::AlertLog())
            for (const auto& item : shown.alert.items) all += item.text;
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetPrefsByte(prefsfield::kFlags6, c.flags6);
        SetPrefsByte(prefsfield::kFlags1, c.flags1);
        dialogs::ClearAlertLog();
        Find(c.typed);
        EXPECT_EQ(Selected(), nullptr);
        EXPECT_NE(said().find(c.said), std::string::npos) << said();
    }
    // Find Again past the last match says that no other block matches; a search that
    // finds says nothing.
    const struct { uint8_t flags1; const char* typed; const char* said; } again[] = {
        {kLeaveClosedBit | kWholeBit, "Tank", "Nothing found: no other block's name is \xD2Tank\xD3."},
        {kLeaveClosedBit, "Integ", "Nothing found: no other block's name contains \xD2Integ\xD3."},
    };
    SetPrefsByte(prefsfield::kFlags6, kByNameBit);
    for (const auto& c : again) {
        SCOPED_TRACE(c.typed);
        SetPrefsByte(prefsfield::kFlags1, c.flags1);
        dialogs::ClearAlertLog();
        Find(c.typed);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << said();
        ASSERT_NE(Selected(), nullptr);
        doc_->pane->DoCommand(kFindAgain);
        EXPECT_NE(said().find(c.said), std::string::npos) << said();
        EXPECT_EQ(said().find("no block's"), std::string::npos) << said();
    }
    dialogs::ClearAlertLog();
}

TEST_F(FindBlocks, WholeTextMatchesOnlyTheWholeNameInItsCase) {
    struct Case { const char* text; bool whole; const char* found; };
    const Case cases[] = {
        {"Tank", true, "Tank"}, {"tank", true, nullptr}, {"Tan", true, nullptr},
        {"tank", false, "Tank"}, {"ANK", false, "Tank"}, {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.whole ? " whole" : ""));
        ws_->UnselectAll();
        gFindCount = 0;
        unsigned char text[256];
        text[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(text + 1, c.text, text[0]);
        const int32_t n = OpenBlocksBy(text, kFindName, true, c.whole, true, true);
        if (c.found == nullptr) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(Selected(), nullptr);
        } else {
            ASSERT_NE(n, -1);
            EXPECT_EQ(SelectedNames(), std::vector<std::string>{c.found});
        }
    }
}

TEST_F(FindBlocks, GetInfoFollowsTheSelectedObject) {
    auto itemText = [](CGetInfo* info, int16_t item) {
        auto* view = static_cast<CAbstractText*>(info->window->FindViewByID(item));
        Handle h = view->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    };
    CWorkShtObj* tank = Numbered(6);
    CWorkShtObj* display = Numbered(9);
    for (CWorkShtObj* o : {tank, display}) {
        Str255 name;
        o->GetName(name);
        SCOPED_TRACE(FindBlocksText(name));
        o->SelectAndScrollTo(false, true);
        doc_->pane->DoCommand(kGetInfo);
        auto* info = static_cast<CGetInfo*>(o->getInfoWindow);
        ASSERT_TRUE(member(info, CGetInfo));
        EXPECT_TRUE(info->window->IsVisible());
        EXPECT_EQ(itemText(info, 2), "Block");
        EXPECT_EQ(itemText(info, 4), "[" + std::to_string(o->globalIndex - 1) + "]   " + FindBlocksText(name));
        const Rect r = o->modWhere;
        EXPECT_EQ(itemText(info, 12), std::to_string(r.top) + ", " + std::to_string(r.left) + ", " +
                                          std::to_string(r.bottom) + ", " + std::to_string(r.right));
        EXPECT_NE(itemText(info, 14).find("Sample"), std::string::npos) << "the library's file";
        EXPECT_TRUE(info->window->FindViewByID(14)->visible);
    }
    // Each object has its own window; asking again brings it forward rather than a new one.
    CObject* first = tank->getInfoWindow;
    tank->SelectAndScrollTo(false, true);
    doc_->pane->DoCommand(kGetInfo);
    EXPECT_EQ(tank->getInfoWindow, first);
    // A change to the object reaches its open window; closing the window lets go of it.
    auto* info = static_cast<CGetInfo*>(first);
    tank->modWhere.top += 4;
    tank->modWhere.bottom += 4;
    tank->MakeDirtyNow();
    EXPECT_EQ(itemText(info, 12).substr(0, itemText(info, 12).find(',')), std::to_string(tank->modWhere.top));
    EXPECT_NE(itemText(info, 8), "No modification date");
    // The window has a close box, and a click on it closes the window.
    WindowPtr mac = reinterpret_cast<WindowPtr>(info->window->GetMacPort());
    const Rect frame = (**reinterpret_cast<WindowPeek>(mac)->strucRgn).rgnBBox;
    Point box{-1, -1};
    for (int16_t v = frame.top; v < frame.top + 24 && box.h < 0; ++v)
        for (int16_t h = frame.left; h < frame.left + 40 && box.h < 0; ++h) {
            WindowPtr hit = nullptr;
            if (FindWindow(Point{v, h}, &hit) == inGoAway && hit == mac) box = Point{v, h};
        }
    ASSERT_GE(box.h, 0) << "no close box";
    info->window->Select();
    host::Headless().PostClick(box.h, box.v);
    for (int i = 0; i < 10; ++i) app_->Process1Event();
    EXPECT_EQ(tank->getInfoWindow, nullptr) << "closed by its close box";
}

TEST_F(FindBlocks, GetInfoOfATextObjectHidesTheBlockRows) {
    auto* text = new CTextBlock;
    Rect r{300, 300, 320, 380};
    text->ITextBlock(&r, ws_);
    text->PutInBlockLists(true);
    text->SelectAndScrollTo(false, true);
    doc_->pane->DoCommand(kGetInfo);
    auto* info = static_cast<CGetInfo*>(text->getInfoWindow);
    ASSERT_TRUE(member(info, CGetInfo));
    for (int16_t item = 13; item <= 18; ++item) EXPECT_FALSE(info->window->FindViewByID(item)->visible) << item;
    EXPECT_TRUE(info->window->FindViewByID(12)->visible);
}

}  // namespace
