// Tabbed program dialogs: tab numbers and display-only states from the 'MSTA' table, the
// tab strip above a canvas moved below it, switching tabs, Tab between text fields only,
// finding items by message name, and a modal run ended through the close box.
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CList.h"
#include "framework/core/UrgentChores.h"
#include "framework/dialogs/BlockDialogsForTabs.h"
#include "framework/dialogs/CDLOGTabDir.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/TestResources.h"
#include "framework/views/CPanorama.h"
#include "testsupport/Failures.h"

namespace {

using namespace dialogtest;
using testsupport::P;

// The record stands for a block type with a number of tabs.
class TabRecord : public CObject {
public:
    // Taken from byte 0 of 'PARM'; with 0 the dialog gets no strip.
    int16_t tabs = 0;
    // MakeTabRecord raises it and Dispose lowers it, so any value but 0 after a test means a
    // record was leaked or disposed of twice.
    static int live;
    void Dispose() override {
        --live;
        CObject::Dispose();
    }
};
int TabRecord::live = 0;

// A strip 24 pixels high across the window's top that shows the canvas's items of its tab.
class TabStrip : public CPane {
public:
    // Set through SetStripCanvas. Show() uses it without a null check, so it must be set before
    // the first change of tab.
    CPanorama* canvas = nullptr;
    int32_t tab = 1;
    void Show(int32_t which) {
        tab = which;
        const int32_t n = canvas->subviews->GetNumItems();
        // CList numbers its items from 1, so the loop runs up to and including n.
        for (int32_t i = 1; i <= n; ++i) {
            CView* v = static_cast<CView*>(canvas->subviews->NthItem(i));
            // Show(2) shows the items of tabs 0 and 2 and hides the rest, such as those of tab 1
            // or 15.
            if (v->tabNumber == 0 || v->tabNumber == which)
                v->Show();
            else
                v->Hide();
        }
    }
};

// The test's 'MSTA' is simpler than a block type's: a count, then per record the item
// number, the flags byte and the name (length-prefixed). 'PARM' byte 0 is the tab count.
class TestTabs : public BlockDialogsForTabs {
public:
    CObject* MakeTabRecord(Handle, Handle parm) override {
        TabRecord* r = new TabRecord;
        // Read as unsigned, so a count above 127 does not turn negative.
        r->tabs = static_cast<unsigned char>(**parm);
        ++TabRecord::live;
        return r;
    }
    int16_t NumTabs(CObject* record) override { return static_cast<TabRecord*>(record)->tabs; }
    struct Record {
        int16_t item;
        uint8_t flags;
        std::string name;
    };
    // Unpacks the whole table into copies that don't depend on the handle. Nothing is checked
    // against the handle's size, so the count and name lengths must be right.
    static std::vector<Record> Records(Handle msta) {
        std::vector<Record> records;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(*msta);
        size_t at = 1;
        for (int i = 0; i < p[0]; ++i) {
            Record r{p[at], p[at + 1], std::string(reinterpret_cast<const char*>(p + at + 3), p[at + 2])};
            // Three bytes of item, flags and length come before the name. {4, 1, "Count"} takes 3
            // + 5 = 8 bytes, so the record after it starts at 1 + 8 = 9.
            at += 3 + p[at + 2];
            records.push_back(r);
        }
        return records;
    }
    // Gives the highest item number, not the number of records: five records ending with item 16
    // give 16, and an empty table gives 0.
    int16_t MstaItemCount(Handle msta) override {
        int16_t most = 0;
        for (const Record& r : Records(msta)) most = std::max(most, r.item);
        return most;
    }
    // An item without a record gives false and leaves *flags as it was.
    bool MstaItemFlags(Handle msta, int16_t item, uint8_t* flags) override {
        for (const Record& r : Records(msta))
            if (r.item == item) {
                *flags = r.flags;
                return true;
            }
        return false;
    }
    // The name must match exactly, case included. 0 stands for no match, so no record may use it
    // as an item number.
    int16_t MstaItemNamed(Handle msta, ConstStr255Param name) override {
        const std::string wanted(reinterpret_cast<const char*>(name + 1), name[0]);
        for (const Record& r : Records(msta))
            if (r.name == wanted) return r.item;
        return 0;
    }
    CPane* MakeTabStrip(CView* window, CObject*, CDirector*) override {
        TabStrip* strip = new TabStrip;
        // The height of 24 is what the canvas must move down by; the origin test expects the same
        // number.
        strip->IPane(window, window, 300, 24, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        return strip;
    }
    void SetStripCanvas(CPane* strip, CPanorama* canvas) override { static_cast<TabStrip*>(strip)->canvas = canvas; }
    void ChangeTab(CPane* strip, int32_t tab) override { static_cast<TabStrip*>(strip)->Show(tab); }
    void Error(int16_t message, ConstStr255Param text) override {
        // Number and text are joined by a space, giving for example "189 Ghost".
        errors.push_back(std::to_string(message) + " " + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    }
    std::vector<std::string> errors;
};

// The reverse of TestTabs::Records. Count, item number and name length are one byte each, so none
// may exceed 255.
std::vector<unsigned char> Msta(const std::vector<TestTabs::Record>& records) {
    std::vector<unsigned char> b{static_cast<unsigned char>(records.size())};
    for (const auto& r : records) {
        b.push_back(static_cast<unsigned char>(r.item));
        b.push_back(r.flags);
        b.push_back(static_cast<unsigned char>(r.name.size()));
        b.insert(b.end(), r.name.begin(), r.name.end());
    }
    return b;
}

class TabbedDialogs : public DialogTest {
protected:
    // The tables are looked for in the program's resource file only: the test's dialogs and
    // tables go into a copy of it.
    void OpenResources() override {
        // This override replaces the base version without calling it, so it has to empty the alert
        // log itself.
        dialogs::ClearAlertLog();
        std::filesystem::copy_file(testsupport::ProgramResourcePath(), program_,
                                   std::filesystem::copy_options::overwrite_existing);
        const int16_t tests = OpenTestDialogResources(tests_);
        ASSERT_GT(tests, 0);
        // Permission 3 opens the copy for reading and writing, as AddResource needs.
        const int16_t ref = OpenResFileAtPath(program_, 3);
        ASSERT_GT(ref, 0);
        // Off while raw bytes are copied from one file to the other; it must be on again before
        // the finished file is reopened for the tests.
        SetResByteSwapping(false);
        auto add = [ref](ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
            Handle h = NewHandle(static_cast<Size>(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            // AddResource adds to the current file, and the callers make the test file current to
            // read from it, so each addition switches back. The handle then belongs to the
            // resource file and must not be disposed of here.
            UseResFile(ref);
            AddResource(h, type, id, nullptr);
        };
        // The dialogs themselves, copied from the test file.
        for (int16_t id : {kTestDLOG, kScrollingDLOG})
            for (ResType type : {ResType('DLOG'), ResType('DITL')}) {
                // Get1Resource looks in the current file only, and add() has left the program copy
                // current on the previous pass.
                UseResFile(tests);
                Handle h = Get1Resource(type, id);
                ASSERT_NE(h, nullptr);
                // The bytes are copied because h already is a resource of the test file, and
                // AddResource refuses such a handle.
                std::vector<unsigned char> bytes(*h, *h + GetHandleSize(h));
                add(type, id, bytes);
            }
        {
            UseResFile(tests);
            Handle icon = Get1Resource('ICON', 128);
            ASSERT_NE(icon, nullptr);
            add('ICON', 128, std::vector<unsigned char>(*icon, *icon + GetHandleSize(icon)));
        }
        // The low bits of the flags are the tab number. "Ghost" is in the table but its item
        // yields no view, which the lookup by name relies on; item 16 has tab 15, beyond the two
        // tabs of 'PARM'.
        add('MSTA', kTestDLOG, Msta({{4, 1, "Count"}, {5, 2 | kMstaDisplayOnly, "Name"}, {14, 2, "Notes"},
                                     {11, 1, "Ghost"}, {16, 15, "Group"}}));
        add('PARM', kTestDLOG, {2});
        add('MSTA', kScrollingDLOG, Msta({{1, 3, "OK"}}));
        add('PARM', kScrollingDLOG, {0});   // no tabs
        // Closing writes the added resources to disk, so it must come before the file is opened
        // again.
        CloseResFile(ref);
        CloseResFile(tests);
        std::remove(tests_.c_str());
        SetResByteSwapping(true);
        refNum_ = OpenResFileAtPath(program_, 1);
        ASSERT_GT(refNum_, 0);
        // The tables are looked for in the application's own resource file, so the copy has to be
        // that file.
        ASSERT_EQ(LMGetCurApRefNum(), refNum_);
        SetBlockDialogsForTabs(tabs_);
    }
    void TearDown() override {
        // The order matters: the base TearDown disposes of directors still open, and only after
        // that can the count of live records be judged.
        ResetBlockDialogsForTabs();
        DialogTest::TearDown();
        std::remove(program_.c_str());
        EXPECT_EQ(TabRecord::live, 0) << "the dialogs dispose of their records";
    }
    // The application owns the director returned. A test disposes of it itself, unless the dialog
    // was closed through its close box.
    CDLOGTabDir* Open(int16_t id) {
        CDLOGTabDir* d = new CDLOGTabDir;
        d->IDLOGTabDir(id, app_);
        return d;
    }
    std::string program_ = testsupport::TempPath("tabbed-program.rsrc");
    std::string tests_ = testsupport::TempPath("tabbed-tests.rsrc");
    TestTabs tabs_;
};

TEST_F(TabbedDialogs, ItemsTakeTheirTabAndDisplayOnlyStateFromTheirRecords) {
    CDLOGTabDir* d = Open(kTestDLOG);
    CDLOGTabs* w = d->tabsWindow;
    EXPECT_EQ(w, d->window);
    EXPECT_TRUE(w->hasTabResources);
    ASSERT_NE(w->tabGrid, nullptr);
    EXPECT_FALSE(w->scrollable);
    struct Case {
        int32_t id;
        int16_t tab;
        bool displayOnly;
    };
    // Items 1 and 3 have no record and so get tab 0, which shows on every tab.
    const Case cases[] = {{4, 1, false}, {5, 2, true}, {14, 2, false}, {16, 15, false}, {1, 0, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CView* v = d->FindViewByID(c.id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->tabNumber, c.tab);
        // Only dialog text fields have a displayOnly state, so for other items just the tab number
        // is checked.
        if (member(v, CDialogText)) {
            EXPECT_EQ(static_cast<CDialogText*>(v)->displayOnly, c.displayOnly);
        }
    }
    // The canvas lies below the strip.
    LongPt origin;
    w->dialogPanorama->WindToFrame(Point{0, 0}, &origin);
    // The window's top left corner lies 24 pixels above the canvas's own origin, hence the minus
    // sign.
    EXPECT_EQ(origin.v, -24);
    d->Dispose();
}

TEST_F(TabbedDialogs, ChangingTabsShowsTheItemsOfTheTab) {
    CDLOGTabDir* d = Open(kTestDLOG);
    d->ChangeTabSelection(2);
    EXPECT_FALSE(d->FindViewByID(4)->IsVisible());
    EXPECT_TRUE(d->FindViewByID(5)->IsVisible());
    EXPECT_TRUE(d->FindViewByID(14)->IsVisible());
    EXPECT_TRUE(d->FindViewByID(1)->IsVisible()) << "tab 0 shows on every tab";
    d->ChangeTabSelection(1);
    EXPECT_TRUE(d->FindViewByID(4)->IsVisible());
    EXPECT_FALSE(d->FindViewByID(14)->IsVisible());
    d->Dispose();
}

TEST_F(TabbedDialogs, ADialogWithoutTabsHasNoStripAndItsCanvasStays) {
    CDLOGTabDir* d = Open(kScrollingDLOG);
    CDLOGTabs* w = d->tabsWindow;
    EXPECT_TRUE(w->hasTabResources);
    EXPECT_EQ(w->tabGrid, nullptr);
    EXPECT_FALSE(w->scrollable) << "a tabbed dialog never scrolls";
    EXPECT_EQ(w->FindViewByID('scpn'), nullptr);
    LongPt origin;
    w->dialogPanorama->WindToFrame(Point{0, 0}, &origin);
    EXPECT_EQ(origin.v, 0);
    // The tab number comes from the item's record even though this dialog has no tabs at all.
    EXPECT_EQ(d->FindViewByID(1)->tabNumber, 3);
    d->ChangeTabSelection(2);   // nothing to change
    d->Dispose();
}

TEST_F(TabbedDialogs, TabMovesBetweenTheTextFieldsOnly) {
    CDLOGTabDir* d = Open(kTestDLOG);
    d->BeginDialog();
    d->ChangeTabSelection(2);
    tGopherInfo info;
    d->tabsWindow->FindGophers(&info);
    std::vector<CView*> order;
    // Follows the focus order from the first view, making each view current to ask for the next.
    // It ends when the order returns to the start or runs out; the limit of 10 stops a loop that
    // never gets back to the first view.
    for (CView* v = info.first; v != nullptr && order.size() < 10; ) {
        order.push_back(v);
        info.current = v;
        d->tabsWindow->FindGophers(&info);
        v = info.next == order.front() ? nullptr : info.next;
    }
    for (CView* v : order) EXPECT_TRUE(member(v, CAbstractText)) << v->KorvanGetClassInfo()->name;
    // Without this an empty order would pass, since the loop above would check nothing.
    EXPECT_FALSE(order.empty());
    d->Dispose();
}

TEST_F(TabbedDialogs, ItemsAreFoundByMessageName) {
    CDLOGTabDir* d = Open(kTestDLOG);
    EXPECT_EQ(d->FindViewByMSTAName(P("Notes")), d->FindViewByID(14));
    // "Ghost" has a record but no view, "Nobody" has no record; both must end in the same error
    // and failure.
    for (const char* name : {"Ghost", "Nobody"}) {
        SCOPED_TRACE(name);
        // Emptied for each name, so that exactly one error per lookup can be expected.
        tabs_.errors.clear();
        EXPECT_EQ(testsupport::FailureOf([&] { d->FindViewByMSTAName(P(name)); }), kSilentCancel);
        ASSERT_EQ(tabs_.errors.size(), 1u);
        EXPECT_EQ(tabs_.errors[0], std::string("189 ") + name);
    }
    d->Dispose();
}

TEST_F(TabbedDialogs, TheCloseBoxEndsAModalRunAndTheDirectorClosesAfterItsCreatorIsDone) {
    CDLOGTabDir* d = Open(kTestDLOG);
    static_cast<CIntegerText*>(d->FindViewByID(4))->SetIntValue(3);
    // The list may not exist yet, which counts as no directors. It is read afresh on each call.
    auto directors = [this] { return app_->directors == nullptr ? 0 : app_->directors->GetNumItems(); };
    const int32_t before = directors();
    // The close comes from a step inside the modal loop, so the director has to outlive the call
    // for DoModalDialog to return its result.
    EXPECT_EQ(RunModal(d, {[d] { d->window->Close(); }}), kDismissedByClose);
    // The creator still reads the director after the run.
    EXPECT_TRUE(d->closedItself);
    EXPECT_EQ(directors(), before);
    // The postponed closing happens here. d is gone afterwards, so unlike the other tests this one
    // must not call Dispose on it.
    PerformUrgentChores();
    EXPECT_EQ(directors(), before - 1) << "closed once the event is over";
}

}  // namespace
