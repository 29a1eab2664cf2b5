// The connector list of a structure window: the names read from and written to 'CLST',
// new and deleted connectors, and renaming in place with the connector name rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/tests/StructurePaneTestSupport.h"
#include "framework/controls/CScrollPane.h"
#include "framework/fastedit/BClickMargin.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

using panetest::HandleOf;

// Builds the bytes of a 'CLST' handle: for each name a length byte, the characters and 0xFF, then
// one zero byte that ends the list. {"AIn", "BOut"} gives 5 + 6 + 1 = 12 bytes. The zero is added
// as a char, because an empty C string would add nothing.
Handle Clst(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& n : names) bytes += static_cast<char>(n.size()) + n + '\xFF';
    return HandleOf(bytes + '\0');
}

// Each test drives a real pane against the fixture's host, which supplies the 'CLST' handle and
// the names already taken, and records what the pane reports back.
class ConnectorPane : public panetest::PaneFixture {
protected:
    // May be called repeatedly in one test: the host's former handle is disposed before the new
    // one replaces it. The names reach the pane only with UpdateDisplay, which reads host.clst.
    CConnectorPane* NewPane(const std::vector<std::string>& names) {
        if (host.clst != nullptr) DisposeHandle(host.clst);
        host.clst = Clst(names);
        auto* pane = new CConnectorPane;
        pane->IConnectorPane(0, 0, 100, 100, &host);
        pane->UpdateDisplay();
        return pane;
    }
    // Rows count from 1, and each name is a Pascal string: its length in byte 0, its characters
    // from byte 1.
    static std::string Name(CConnectorPane* pane, int n) {
        return std::string(reinterpret_cast<char*>(pane->names[n] + 1), pane->names[n][0]);
    }
    static std::vector<std::string> Names(CConnectorPane* pane) {
        std::vector<std::string> all;
        for (int n = 1; n <= pane->count; ++n) all.push_back(Name(pane, n));
        return all;
    }
    // Renames the selected row as a person does: the text typed over the selected name, then Return.
    static Boolean Rename(CConnectorPane* pane, int16_t row, const std::string& text) {
        // StartEditCon is given no row number, so the row must be selected before it is called.
        pane->ChangeSelection(row);
        pane->StartEditCon(Point{}, 0, 0);
        pane->conNameEdit->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        // The result is the verdict on the name: true when it was accepted, false when it was
        // refused and the old name kept.
        return pane->EndEditCon();
    }
};

TEST_F(ConnectorPane, ReadsItsNamesFromCLSTAndWritesThemBackInThatLayout) {
    CConnectorPane* pane = NewPane({"AIn", "BOut"});
    EXPECT_EQ(Names(pane), (std::vector<std::string>{"AIn", "BOut"}));
    EXPECT_EQ(pane->rows, 2);
    Handle clst = pane->MakeCLST();
    // The length is given because the bytes end in a zero, which a plain C string would lose. The
    // literals are split so that the A and B of the names are not read as further hex digits of
    // the escapes before them.
    const std::string expected("\x03" "AIn" "\xFF" "\x04" "BOut" "\xFF" "\x00", 12);
    EXPECT_EQ(std::string(*clst, *clst + GetHandleSize(clst)), expected);
    // The handle MakeCLST returns belongs to the caller.
    DisposeHandle(clst);

    // An entry that runs past the handle's end ends the list; no entries, no rows.
    DisposeHandle(host.clst);
    // The second entry claims nine characters but only two follow, and no zero byte ends the list.
    // Only the first five bytes form a whole entry.
    host.clst = HandleOf(std::string("\x03" "AIn" "\xFF" "\x09" "Br", 8));
    pane->UpdateDisplay();
    EXPECT_EQ(Names(pane), (std::vector<std::string>{"AIn"}));
    DisposeHandle(host.clst);
    host.clst = nullptr;
    pane->UpdateDisplay();
    EXPECT_EQ(pane->count, 0);
}

TEST_F(ConnectorPane, AddsAndDeletesConnectors) {
    CConnectorPane* pane = NewPane({"Con1In", "Con3In"});
    Str255 name;
    // Position 0 appends, and a null name has the pane make one. Numbers 1 and 3 are in use, so
    // the new row 3 becomes Con2In.
    EXPECT_EQ(pane->AddNewConnector(0, nullptr, name), 3);
    EXPECT_EQ(FromPascal(name), "Con2In");
    host.taken = {"Con4In"};   // a dialog item's name is taken too
    pane->AddNewConnector(0, nullptr, name);
    EXPECT_EQ(FromPascal(name), "Con5In");
    Str255 flow;
    ToPascal("FlowOut", flow);
    // A position inside the list inserts there: FlowOut becomes row 2 and the rows from Con3In on
    // move down one.
    EXPECT_EQ(pane->AddNewConnector(2, flow, name), 2);
    EXPECT_EQ(Names(pane), (std::vector<std::string>{"Con1In", "FlowOut", "Con3In", "Con2In", "Con5In"}));
    EXPECT_EQ(host.connectorsChanged, 3);

    host.connectorsChanged = 0;
    for (int16_t bad : {0, 6, -1}) pane->DeleteConnector(bad);
    EXPECT_EQ(pane->count, 5);
    EXPECT_EQ(host.connectorsChanged, 0) << "numbers outside the list change nothing";
    pane->DeleteConnector(1);
    EXPECT_EQ(Names(pane), (std::vector<std::string>{"FlowOut", "Con3In", "Con2In", "Con5In"}));
    EXPECT_EQ(host.connectorsChanged, 1);
    // Four names remain after the deletion, so the old fifth entry, Con5In, must not linger behind
    // them.
    EXPECT_EQ(pane->names[5][0], 0) << "the last entry is emptied";
    // A new connector is an input, named with the first number free again.
    pane->AddNewConnector(0, nullptr, name);
    EXPECT_EQ(FromPascal(name), "Con1In");
}

TEST_F(ConnectorPane, RenamingFollowsTheConnectorNameRules) {
    // A refused name has in message the index of its alert text in string list 300. The direction
    // is 0 for an input and 1 for an output; -1 marks a refused name, for which it isn't checked.
    struct Case { const char* to; bool accepted; int16_t message; bool changes; int direction; };
    const Case cases[] = {
        {"con1in", true, 0, false, 0},                                 // only the case differs
        {"Con1Out", true, 0, true, 1},                                 // now an output
        {"RateIn", true, 0, true, 0},
        {"Con2In", false, kConNameTaken, false, -1},                   // another connector's
        {"GainIn", false, kConNameTaken, false, -1},                   // a dialog item's
        {"Flow", false, kConNameMalformed, false, -1},                 // neither in nor out
        {"A234567890123456789012345678In", true, 0, true, 0},          // 30 characters
        {"A2345678901234567890123456789In", false, kConNameMalformed, false, -1},   // 31
        {"1In", false, kConNameMalformed, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // An accepted rename alters row 1, so each case starts from a new pane and emptied host
        // records.
        CConnectorPane* pane = NewPane({"Con1In", "Con2In"});
        host.taken = {"GainIn"};
        host.connectorsChanged = 0;
        host.directions.clear();
        dialogs::ClearAlertLog();
        EXPECT_EQ(Rename(pane, 1, c.to), c.accepted);
        EXPECT_EQ(Name(pane, 1), c.accepted ? c.to : "Con1In");
        EXPECT_EQ(host.connectorsChanged > 0, c.changes);
        if (c.accepted) {
            // The direction is reported once for each accepted name, even when only its case
            // differs and connectorsChanged stays 0.
            ASSERT_EQ(host.directions.size(), 1u);
            EXPECT_EQ(host.directions[0].first, 1);
            EXPECT_EQ(host.directions[0].second, c.direction);
            EXPECT_TRUE(dialogs::AlertLog().empty());
        } else {
            Str255 message;
            GetIndString(message, 300, c.message);
            // An empty string is found in any text, so without this check a missing message would
            // let the next line pass.
            ASSERT_GT(message[0], 0);
            EXPECT_NE(testsupport::LastAlertText().find(FromPascal(message)), std::string::npos);
        }
        EXPECT_FALSE(pane->IsEditing());
        pane->itsScroll->Dispose();
    }
}

TEST_F(ConnectorPane, AClickSelectsTheConnectorAndOpensItsNameForEditing) {
    CConnectorPane* pane = NewPane({"AIn", "BOut", "CIn"});
    root->Prepare();
    // A point is vertical first, then horizontal, so 17 is the height that picks the row.
    pane->DoClick(Point{17, 40}, 0, 0);   // row 2 lies at 12 to 23
    ASSERT_FALSE(host.iconSelected.empty());
    EXPECT_EQ(host.iconSelected.back(), 2) << "the connector is selected on the icon";
    ASSERT_NE(pane->conNameEdit, nullptr);
    EXPECT_TRUE(pane->IsEditing());
    EXPECT_EQ(pane->editedRow, 2);
    EXPECT_EQ(gGopher, pane->conNameEdit);
    int32_t s = 0, e = 0;
    pane->conNameEdit->GetSelection(&s, &e);
    EXPECT_EQ(e - s, 4) << "the whole name is selected";
    EXPECT_EQ(pane->editMargin->vertEncl, 12) << "the editor lies over the row";

    // Typing: a character no name holds is refused with its alert; Return ends the rename.
    dialogs::ClearAlertLog();
    pane->conNameEdit->TypeChar('-', 0);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, kConNameCharAlert);
    // The first letter replaces the selected BOut. Ending with exactly XOut shows that the refused
    // '-' neither entered the text nor undid the selection.
    for (char c : std::string("XOut")) pane->conNameEdit->TypeChar(static_cast<unsigned char>(c), 0);
    pane->conNameEdit->TypeChar(13, 0);
    EXPECT_FALSE(pane->IsEditing());
    EXPECT_EQ(Name(pane, 2), "XOut");
    EXPECT_EQ(gGopher, pane);

    // A second rename reuses the editor, moved to the new row.
    CConNameEdit* editor = pane->conNameEdit;
    // With rows 12 high, 29 falls in row 3, which starts at 24.
    pane->DoClick(Point{29, 40}, 0, 0);
    EXPECT_EQ(pane->conNameEdit, editor);
    EXPECT_EQ(pane->editedRow, 3);
    EXPECT_EQ(pane->editMargin->vertEncl, 24);
}

TEST_F(ConnectorPane, CopyPutsTheSelectedNameOnTheClipboard) {
    CConnectorPane* pane = NewPane({"AIn", "BOut"});
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(19), 0u);
    pane->ChangeSelection(2);
    // The menu state is worked out only when UpdateMenus runs, so it is called again after the
    // selection changes.
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(19), 1u);
    pane->DoCommand(19);
    EXPECT_EQ(ClipboardText(), "BOut");
    pane->DoCommand(1508);
    ASSERT_FALSE(doc->commands.empty());
    EXPECT_EQ(doc->commands.back(), 1508) << "other commands go to the window";
}

TEST_F(ConnectorPane, ClearRemovesTheSelectedConnectorAndAClickBelowTheRowsAddsOne) {
    CConnectorPane* pane = NewPane({"AIn", "BOut"});
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(21), 0u) << "nothing selected, nothing to clear";
    pane->ChangeSelection(2);
    pane->UpdateMenus();
    EXPECT_EQ(bar->enabled.count(21), 1u);
    pane->DoCommand(21);
    EXPECT_EQ(host.removed, (std::vector<int16_t>{2})) << "the window removes it, with its icon connector";

    root->Prepare();
    pane->DoClick(Point{5, 40}, 0, 0);   // on row 1
    EXPECT_EQ(host.added, 0);
    // Even two rows of 12 end before 24, so 70 lies below them yet inside the pane, which is 100
    // high.
    pane->DoClick(Point{70, 40}, 0, 0);   // below the last row
    EXPECT_EQ(host.added, 1);
}

}  // namespace
