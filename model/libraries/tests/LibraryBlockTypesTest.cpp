// What a library window does to the block types of its library: duplicating under the
// next free copy name, deleting all but the ones in use, taking block types dragged from
// another library, which block types a compile takes, and the texts of the status line
// and the rows.
#include <gtest/gtest.h>

#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using namespace libtest;

// Writes small library files into the scratch folder, opens them through the libraries handler and
// runs the library window's operations on them. A test selects block types by name, calls an
// operation, then checks its return value, the names left in the list and the logged alert texts;
// some tests reopen the file to see that the change reached it. Questions and labels come from
// alerts_. Opening a library leaves another resource file current, so UseAlerts has to run before
// an operation whose question or labels are checked.
class LibraryBlockTypes : public LibraryFixture {
protected:
    LibraryBlockTypes() {
        alerts_.AddSimpleAlert(kDeleteBlocksAlert, "delete?");
        alerts_.AddSimpleAlert(kReplaceBlocksAlert, "replace?");
        // The progress dialog of duplicating: rectangle, kind, visible, close box, reference,
        // items, title.
        Bytes dlog;
        // Ten 16-bit values make the 20 fixed bytes: four for the rectangle (top, left, bottom,
        // right), one each for kind, visible and close box, two for the reference, and 500 for the
        // item list added below. The next two zero bytes are an empty title and a pad to an even
        // size.
        for (int v : {60, 80, 160, 460, 1, 0, 0, 0, 0, 500}) Put16(dlog, v);
        dlog.push_back(0);
        dlog.push_back(0);
        alerts_.Add('DLOG', 500, dlog);
        // Position in the list is the item number: 1 is static text with a "^0" placeholder, 2 the
        // Cancel button, 3 a user item.
        alerts_.AddItems(500, {{8, {10, 20, 40, 360}, "^0"}, {4, {70, 290, 90, 360}, "Cancel"},
                               {0, {46, 20, 58, 360}, ""}});
        Bytes parts;   // 'STR#' 500: the labels of the status line and the rows
        Put16(parts, 105);
        // Strings are found by their index from 1, so the empty ones hold the places that put the
        // four labels at 3, 20, 104 and 105. The count written above must match this loop.
        for (int i = 1; i <= 105; ++i)
            PutName(parts, i == 3 ? "Version " : i == 20 ? "No modification date" : i == 104 ? "Modified " : i == 105 ? "compiled " : "", false);
        alerts_.Add('STR#', 500, parts);
        alerts_.Reopen();
    }
    // The alerts are found from the scratch file down; in the program they lie in its own
    // resource file at the bottom of the chain.
    void UseAlerts() { UseResFile(alerts_.refNum()); }
    coretest::ScratchResources alerts_;

    using Resources = std::vector<std::tuple<ResType, int16_t, std::string, Bytes>>;
    // A block type's header with the dialog resources every block type has.
    static Resources Block(int16_t id, const std::string& name, const Bytes& header, bool source = false) {
        // The resources of one block type share its id and its name; the source 'VORL' joins them
        // only on request.
        Resources r{{'PARM', id, name, header}, {'MSTA', id, name, MakeMSTA({{5, 1, "V"}})},
                    {'DITL', id, name, MakeDITL({"V"})}};
        if (source) r.push_back({'VORL', id, name, Bytes{'x'}});
        return r;
    }
    static Resources Blocks(std::initializer_list<Resources> blocks) {
        Resources all;
        for (const Resources& b : blocks) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    static Resources Parm(int16_t id, const std::string& name, int kind = 0) {
        return Block(id, name, MakePARM(2800, {}, kind));
    }
    // The Boolean result is dropped, so v starts as null for callers to test when the name is not
    // found.
    CVocab* Vocab(CLibrary* lib, const std::string& name) {
        CVocab* v = nullptr;
        lib->FindModName(PStr(name.c_str()), &v, -1);
        return v;
    }
    // Clears the old selection first, so the names given are the whole selection. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void Select(CLibrary* lib, std::initializer_list<const char*> names) {
        UnselectAllVocabs(lib);
        for (const char* n : names) {
            CVocab* v = Vocab(lib, n);
            ASSERT_NE(v, nullptr) << n << " in " << testing::PrintToString(BlockNames(lib));
            v->selectedFlag = 1;
        }
    }
    static int AlertsWith(const std::string& text) {
        int n = 0;
        for (const std::string& t : AlertTexts())
            if (t.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(LibraryBlockTypes, DuplicatesTakeTheNextFreeCopyName) {
    MakeFile("Lib.lik", Blocks({Parm(1024, "Queue"), Parm(1025, "Abcdefghijklmnopqrstuvwxyz")}));
    CLibrary* lib = Open("Lib.lik");
    ASSERT_NE(lib, nullptr);
    Select(lib, {"Queue"});
    EXPECT_EQ(DuplicateVocabs(lib), 1);
    EXPECT_EQ(Vocab(lib, "Queue Copy")->selectedFlag, 1) << "the copy is selected";
    EXPECT_EQ(Vocab(lib, "Queue")->selectedFlag, 0);
    // The copy took over the selection, so without this the next call would duplicate "Queue Copy"
    // instead.
    Select(lib, {"Queue"});
    EXPECT_EQ(DuplicateVocabs(lib), 1);
    ASSERT_NE(Vocab(lib, "Queue Copy1"), nullptr);

    // 26 characters: the six before the last six go, so the copy's name has 25.
    dialogs::ClearAlertLog();
    Select(lib, {"Abcdefghijklmnopqrstuvwxyz"});
    EXPECT_EQ(DuplicateVocabs(lib), 1);
    // The letters o to t go; a to n (14) and u to z (6) stay, and " Copy" adds 5, which gives 25.
    EXPECT_NE(Vocab(lib, "Abcdefghijklmnuvwxyz Copy"), nullptr);
    EXPECT_EQ(AlertsWith("Abcdefghijklmnopqrstuvwxyz"), 1) << "error 121 names the long name";

    // The copies are in the file: the library reads them back.
    CloseAll();
    lib = Open("Lib.lik");
    // The list is in name order, not id order: "Queue" has the lowest id, 1024, yet follows both
    // long names.
    EXPECT_EQ(BlockNames(lib), (std::vector<std::string>{"Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnuvwxyz Copy",
                                                         "Queue", "Queue Copy", "Queue Copy1"}));
}

TEST_F(LibraryBlockTypes, CopyNamesRunOutAfterTheNinthDigit) {
    Resources res = Blocks({Parm(1024, "Q"), Parm(1025, "Q Copy")});
    for (int d = 1; d <= 9; ++d) {
        // "Q Copy1" to "Q Copy9" get the ids 1026 to 1034, which with "Q" and "Q Copy" makes 11
        // block types.
        Resources more = Parm(static_cast<int16_t>(1025 + d), "Q Copy" + std::to_string(d));
        res.insert(res.end(), more.begin(), more.end());
    }
    MakeFile("Lib.lik", res);
    CLibrary* lib = Open("Lib.lik");
    Str255 name;
    // Starts as true so that the false below shows it is set even when no name is found.
    Boolean shortened = true;
    EXPECT_FALSE(DuplicateName(PStr("Q"), lib, name, &shortened));
    EXPECT_FALSE(shortened);
    // Nothing replaces a block type of a taken name.
    Select(lib, {"Q"});
    EXPECT_EQ(DuplicateVocabs(lib), 0);
    EXPECT_EQ(lib->blockList->GetNumItems(), 11);
}

TEST_F(LibraryBlockTypes, DeletingLeavesTheBlockTypesInUse) {
    MakeFile("Lib.lik", Blocks({Parm(1024, "Alpha"), Parm(1025, "Beta"), Parm(1026, "Gamma")}));
    CLibrary* lib = Open("Lib.lik");
    CList* window = new CList;   // stands for an open structure window, which counts as a use
    window->IList();
    Vocab(lib, "Beta")->itsStructureDoc = window;
    Select(lib, {"Alpha", "Beta"});

    UseAlerts();
    dialogs::QueueAlertAnswer(2);   // Cancel
    EXPECT_EQ(DeleteVocabs(lib), 0);
    EXPECT_EQ(lib->blockList->GetNumItems(), 3);

    dialogs::ClearAlertLog();
    UseAlerts();
    // No answer is queued this time and the delete goes ahead. The result counts the block types
    // deleted: two are selected, but "Beta" is in use, so it is 1.
    EXPECT_EQ(DeleteVocabs(lib), 1);
    EXPECT_EQ(BlockNames(lib), (std::vector<std::string>{"Beta", "Gamma"}));
    ASSERT_EQ(AlertTexts().size(), 2u);
    EXPECT_EQ(AlertTexts()[0], "delete?");
    EXPECT_EQ(AlertTexts()[1].substr(AlertTexts()[1].size() - 4), "Beta") << "error 19 names the one in use";
    // Detached before the window is disposed, so that closing the library does not meet a pointer
    // to a dead object.
    Vocab(lib, "Beta")->itsStructureDoc = nullptr;
    window->Dispose();
    CloseAll();
    lib = Open("Lib.lik");
    EXPECT_EQ(BlockNames(lib), (std::vector<std::string>{"Beta", "Gamma"}));
}

TEST_F(LibraryBlockTypes, ADropCopiesTheSelectedBlockTypesUnlessANamesakeIsInUse) {
    MakeFile("From.lik", Blocks({Parm(1024, "Tank"), Parm(1025, "Pump"), Parm(1026, "Valve")}));
    MakeFile("Into.lik", Parm(1024, "Pump"));
    CLibrary* from = Open("From.lik");
    CLibrary* into = Open("Into.lik");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(into, nullptr);

    EXPECT_FALSE(TakeVocabs(from, from)) << "a library never takes its own block types";
    Select(from, {"Tank"});
    // Cleared first, so that the true below can only come from this drop.
    gMovedVocabs = false;
    EXPECT_TRUE(TakeVocabs(from, into));
    EXPECT_TRUE(gMovedVocabs);
    EXPECT_EQ(BlockNames(into), (std::vector<std::string>{"Pump", "Tank"}));

    // A namesake: asked first (alert 506); Cancel copies nothing.
    Select(from, {"Pump", "Valve"});
    UseAlerts();
    dialogs::QueueAlertAnswer(2);
    // "Valve" has no namesake in the target, yet it is not copied either: Cancel stops the whole
    // drop.
    EXPECT_FALSE(TakeVocabs(from, into));
    EXPECT_EQ(BlockNames(into), (std::vector<std::string>{"Pump", "Tank"}));

    // A namesake in use: error 58, nothing copied.
    CList* window = new CList;
    window->IList();
    Vocab(into, "Pump")->itsStructureDoc = window;
    dialogs::ClearAlertLog();
    UseAlerts();
    // "Pump" and "Valve" are still selected in the source. With no Cancel queued the drop gets
    // past the question and then fails on the open window, which fixes the order of the two
    // alerts.
    EXPECT_FALSE(TakeVocabs(from, into));
    ASSERT_EQ(AlertTexts().size(), 2u) << "alert 506, then error 58";
    EXPECT_EQ(AlertTexts()[0], "replace?");
    EXPECT_EQ(BlockNames(into), (std::vector<std::string>{"Pump", "Tank"}));
    Vocab(into, "Pump")->itsStructureDoc = nullptr;
    window->Dispose();
}

TEST_F(LibraryBlockTypes, ACompileTakesBlockTypesByMode) {
    Bytes withDebug = MakePARM(2800, {});
    withDebug[parm::kDebugCode] = 1;
    MakeFile("Lib.lik", Blocks({Block(1024, "Plain", MakePARM(2800, {}), true), Block(1025, "Debug", withDebug, true),
                                Parm(1026, "NoSource"), Block(1027, "Hier", MakePARM(2800, {}, 1), true)}));
    CLibrary* lib = Open("Lib.lik");
    Select(lib, {"Plain", "Debug", "NoSource", "Hier"});
    struct Case {
        int16_t mode;
        std::vector<std::string> taken;
    };
    // The two debug modes take block types that would change: "Debug" loses its debug code,
    // "Plain" gains it. "NoSource" and "Hier" appear in no row, although they are selected. Names
    // stand in list order, so "Debug" comes before "Plain".
    const Case cases[] = {
        {kCompileAsTheyAre, {"Debug", "Plain"}},
        {kCompileWithoutDebug, {"Debug"}},
        {kCompileWithDebug, {"Plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        std::vector<std::string> taken;
        for (int32_t i = 1; CVocab* v = NthVocab(lib, i); ++i)
            if (CompileTakes(v, c.mode)) taken.push_back(ToString(v->vocabName));
        EXPECT_EQ(taken, c.taken);
    }
    Vocab(lib, "Plain")->selectedFlag = 0;
    EXPECT_FALSE(CompileTakes(Vocab(lib, "Plain"), kCompileAsTheyAre)) << "only selected block types";
}

TEST_F(LibraryBlockTypes, RowsAndStatusLineTellVersionsDatesAndMachines) {
    struct Machines {
        uint8_t flags;
        const char* text;
    };
    // Bit 1 is 68k, bit 2 Win and bit 4 PPC. The text has its own order, Win, PPC, 68k, so 7 does
    // not list them by bit value.
    const Machines machines[] = {{2, " Win"}, {3, " Win, 68k"}, {7, " Win, PPC, 68k"}, {4, " PPC"}, {0, ""}};
    for (const Machines& m : machines) {
        Str255 text;
        MachineNames(m.flags, text);
        EXPECT_EQ(ToString(text), m.text) << int(m.flags);
    }

    Bytes dated = MakePARM(2199, {});
    parm::Put32(dated.data(), parm::kModifiedDate, 3000000000);
    parm::Put32(dated.data(), parm::kCompileDate, 3000000000);
    dated[parm::kMachineFlags] = 3;
    // Copied from the dated header, so the kind is the one difference and must be what removes the
    // "->" part.
    Bytes hier = dated;
    hier[parm::kBlockKind] = 1;
    MakeFile("Lib.lik", Blocks({Block(1024, "Dated", dated), Block(1025, "Hier", hier), Block(1026, "Old", MakePARM(2199, {}))}));
    CLibrary* lib = Open("Lib.lik");
    UseAlerts();
    const std::string code = [&] { Str255 t; BlockDateLine(Vocab(lib, "Dated"), t); return ToString(t); }();
    // The expected ending is 12 characters long, so finding it at size minus 12 means the line
    // ends with it; flags 3 are Win and 68k.
    EXPECT_EQ(code.rfind(" -> Win, 68k"), code.size() - 12) << code;
    const std::string h = [&] { Str255 t; BlockDateLine(Vocab(lib, "Hier"), t); return ToString(t); }();
    EXPECT_EQ(h.find("->"), std::string::npos) << "a hierarchical block type has no compile part: " << h;
    const std::string old = [&] { Str255 t; BlockDateLine(Vocab(lib, "Old"), t); return ToString(t); }();
    EXPECT_EQ(old, "No modification date");

    // A 'KV2L' library without 'vers' whose block types are all 2199 or older is version 2.
    Str255 version;
    LibraryVersionText(lib, version);
    EXPECT_EQ(ToString(version), "2");
    Str255 status;
    UseAlerts();
    LibraryStatusLine(lib, status);
    // Searching backwards from position 0 tests for a prefix: label 3, the version and four
    // spaces. What follows is left unchecked.
    EXPECT_EQ(ToString(status).rfind("Version 2    ", 0), 0u) << ToString(status);
}

}  // namespace
