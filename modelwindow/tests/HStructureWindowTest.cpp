// The structure window of a hierarchical block of the tank model: opened by an option
// double click, saved into a library of the test's own, its connectors edited, the
// model's other copies updated, its changes discarded, and the library file read again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "examples/BlockValues.h"
#include "host/display/HeadlessDisplay.h"
#include "examples/SampleModels.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SwapWKST.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "framework/menus/CBartender.h"
#include "toolbox/menus/Menus.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CStructurePrinter.h"
#include "modelwindow/CHStructureDoc.h"
#include "modelwindow/CHWorkShtPane.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "shell/ByteOrder.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/textedit/TextEdit.h"
#include "framework/text/CTextEdBox.h"

namespace {

// The tests here run the structure window of a hierarchical block from opening to closing, and
// check what it leaves in the block, its type, the model and a library. The fixture makes "Demand"
// from three tank blocks, and an option double click opens a document that edits the block's own
// worksheet. Helpers turn worksheets, handles and printed pages into plain strings, bytes and
// counts, which stay comparable after the objects behind them are rebuilt or disposed. Dialog
// answers are queued before the call that runs the dialog, because that call returns only when the
// dialog is done.
constexpr int16_t kOptionKey = 0x0800;

// The cast is unchecked, so the caller must pass a text block. A block without text gives an empty
// string, and otherwise the handle's size is the length of the text.
std::string HStructureText(CWorkShtObj* o) {
    auto* t = static_cast<CTextBlock*>(o);
    return t->text == nullptr ? std::string() : std::string(*t->text, *t->text + GetHandleSize(t->text));
}

// Makes a copy, so the bytes can still be compared after the handle's owner is gone. A null handle
// and one whose data is not in memory both give an empty result, so tests check for presence
// separately where it matters.
std::vector<char> HandleBytes(Handle h) {
    if (h == nullptr || *h == nullptr) return {};
    return {*h, *h + GetHandleSize(h)};
}

// The connector texts inside, by connector number.
std::vector<std::string> ConTexts(CWorkSht* inner) {
    // Connector numbers start at 1 and index the result from 0. The list grows to the highest
    // number met, so numbers 1 and 3 alone give three entries with an empty one in the middle, and
    // a gap shows up in a comparison.
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(inner->objects->NthItem(i)); o != nullptr && o->GetHCon() > 0) {
            if (texts.size() < size_t(o->GetHCon())) texts.resize(size_t(o->GetHCon()));
            texts[size_t(o->GetHCon() - 1)] = HStructureText(o);
        }
    return texts;
}

// Each object's kind, place and text or label, then each net's wire count: the contents
// as a user sees them (value slots are numbered afresh when contents are rebuilt).
std::vector<std::string> Contents(CWorkSht* ws) {
    // The entries follow the order of the object list and then of the net list, so two results are
    // equal only when the order is the same too.
    std::vector<std::string> seen;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        if (o == nullptr) continue;
        Str255 label;
        o->GetLabel(label);
        // A text block is described by its text, anything else by its label. The label is a Pascal
        // string, so its characters start at label + 1 and label[0] counts them.
        std::string text = member(o, CTextBlock) ? HStructureText(o) : std::string(label + 1, label + 1 + label[0]);
        // One entry reads as kind, then "top,left", then the text: kind 2 at top 30 and left 40
        // with the text Rate gives "2 30,40 Rate".
        seen.push_back(std::to_string(o->objKind) + " " + std::to_string(o->modWhere.top) + "," +
                       std::to_string(o->modWhere.left) + " " + text);
    }
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws->nets->NthItem(n)))
            seen.push_back("net " + std::to_string(net->GetNumItems()));
    return seen;
}

// Collects what the command writes to its standard output. The exit status is not looked at: a
// command that cannot run gives an empty string, and the callers below turn that into their own
// failing value.
std::string HStructureShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The sed step leaves only the digits after "Pages:". An empty answer becomes 0 because stoi would
// throw on it.
int HStructurePdfPages(const std::string& pdf) {
    const std::string n = HStructureShell("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
    return n.empty() ? 0 : std::stoi(n);
}

// Page 0 means the whole document; page 2 adds "-f 2 -l 2", which limits the text to that page.
std::string PdfText(const std::string& pdf, int page = 0) {
    const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return HStructureShell("pdftotext -layout" + range + " '" + pdf + "' - 2>/dev/null");
}

// The dark pixels of a page rendered at 72 dpi, between `top` and `bottom` points: what
// is drawn there, header and footer bands left out.
int DarkPixels(const std::string& pdf, int page, int top, int bottom) {
    const std::string pgm = HStructureShell("pdftoppm -gray -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                  " '" + pdf + "' 2>/dev/null");
    // "P5\n<w> <h>\n255\n" then the pixels.
    int w = 0, h = 0, max = 0, header = 0;
    // The %n stores how many characters were read and is not counted in the result, hence 3 for
    // three numbers. The answer -1 keeps an unreadable page apart from a blank one, which gives 0.
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &header) != 3 || w <= 0) return -1;
    // One whitespace character separates the header from the pixels. For "P5\n612 792\n255\n" the
    // numbers end after 14 characters, so the pixels start at 15.
    const size_t start = static_cast<size_t>(header) + 1;
    int dark = 0;
    // The band is cut to the page, and each index is checked against the size of the data, so a
    // short image is not read past its end. At 72 dpi a row of pixels is one point high, and a
    // grey value below 128 counts as dark.
    for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
        for (int x = 0; x < w; ++x)
            if (start + size_t(y) * size_t(w) + size_t(x) < pgm.size() &&
                static_cast<unsigned char>(pgm[start + size_t(y) * size_t(w) + size_t(x)]) < 128)
                ++dark;
    return dark;
}

// The tests share one model, its worksheet and the block made from it; library_ stays null until a
// test asks for a library. The structure window is not stored here, because it hangs on the
// block's type and is fetched by Open.
class HStructureWindow : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ws_ = doc_->worksheet;
        ws_->UnselectAll();
        for (const char* label : {sample::kDemandRate, sample::kDemandFactor, sample::kDemand})
            sample::FindBlock(ws_, label)->SelectWkObj(false, true);
        const unsigned char name[] = "\x06" "Demand";
        block_ = doc_->pane->MakeIntoHBlock(name);
        ASSERT_NE(block_, nullptr);
    }
    void TearDown() override {
        // The structure window is closed before the base class takes down what it set up. The null
        // checks matter when SetUp stopped at a failed assertion and no block was made.
        if (block_ != nullptr && block_->itsVocab != nullptr) block_->itsVocab->CloseDocs();
        ModelWindow::TearDown();
    }
    // Option double click: the definition opens.
    CHStructureDoc* Open(CHBlock* block) {
        // The option modifier is what separates this from the plain double click that opens the
        // contents window. The document is read from itsVocab, the block's type, and the cast
        // gives null if nothing was opened.
        block->DoubleClick(Point{0, 0}, kOptionKey, 0, false);
        return dynamic_cast<CHStructureDoc*>(block->itsVocab->itsStructureDoc);
    }
    static bool MenuEnabled(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && (((*menu)->enableFlags >> item) & 1) != 0;
    }
    // An empty library file in the test's folder, opened.
    CLibrary* NewLibrary(const char* fileName) {
        FSSpec spec;
        PathToFSSpec(folder_.Path() + "/" + fileName, &spec);
        // The same place is needed in two forms: the path gives an FSSpec, and its volume and
        // folder numbers go with a Pascal file name into the record that OpenLibrary takes. The
        // name must fit the one length byte.
        fileGet where = {};
        where.vRefNum = spec.vRefNum;
        where.dirID = spec.parID;
        where.fileName[0] = static_cast<unsigned char>(std::strlen(fileName));
        std::memcpy(where.fileName + 1, fileName, where.fileName[0]);
        // HCreate makes the file with its creator and type, then HCreateResFile gives it an empty
        // resource fork. Both come before OpenLibrary, so that there is a resource file to open.
        HCreate(where.vRefNum, where.dirID, where.fileName, 'KVAP', 'KV2L');
        HCreateResFile(where.vRefNum, where.dirID, where.fileName);
        return gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true);
    }
    // The block opened in its structure window and saved into a new library as "Demand".
    CHStructureDoc* SavedIntoLibrary() {
        // Null means that one of the steps failed, so a caller has one thing to assert. library_
        // may already be set when only the saving failed.
        CHStructureDoc* doc = Open(block_);
        if (doc == nullptr) return nullptr;
        library_ = NewLibrary("Own.lik");
        if (library_ == nullptr) return nullptr;
        const unsigned char name[] = "\x06" "Demand";
        return doc->DoSaveBlockAs(library_, name) ? doc : nullptr;
    }

    CWorkShtDoc* doc_ = nullptr;
    // Set only in SetUp. A test that closes and reopens the model has to go through
    // doc_->worksheet afterwards.
    CWorkSht* ws_ = nullptr;
    // TearDown uses this pointer, so a test that replaces the model must point it at a block of
    // the new one.
    CHBlock* block_ = nullptr;
    CLibrary* library_ = nullptr;
};

TEST_F(HStructureWindow, OptionDoubleClickOpensTheDefinitionOnTheBlocksOwnContents) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->itsHBlock, block_);
    // The window edits the worksheet of the block itself and not a copy. The image checked below,
    // taken at opening, is there to go back to.
    EXPECT_EQ(doc->itsInnerWorkSht, block_->Inner());
    ASSERT_NE(doc->itsWorkShtPane, nullptr);
    EXPECT_EQ(block_->Inner()->pane, doc->itsWorkShtPane) << "the contents draw in this window";
    EXPECT_EQ(doc->libVocab, nullptr) << "made from a selection: no library holds the type";
    EXPECT_NE(doc->savedImage, nullptr);
    // The names are indexed by connector number, so the first is names[1], and each is a Pascal
    // string with its length in byte 0.
    EXPECT_EQ(doc->itsConnectorPane->count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc->itsConnectorPane->names[1] + 1),
                          doc->itsConnectorPane->names[1][0]),
              "Con1Out");
    EXPECT_FALSE(doc->MyCompiler()) << "nothing to compile is success";
    // A second option double click brings the same window forward.
    EXPECT_EQ(Open(block_), doc);
    // itsWindow belongs to the plain double click; the structure window does not occupy it.
    EXPECT_EQ(block_->itsWindow, nullptr);

    // Without a library copy Save has nothing to write: disabled, and the command does nothing.
    block_->Inner()->SetDirty();
    doc->UpdateMenus();
    EXPECT_FALSE(MenuEnabled(cmdSave));
    EXPECT_TRUE(MenuEnabled(cmdSaveAs));
    // Counting the alerts before and after shows that the command is silent as well as without
    // effect: no alert is added and the document stays dirty.
    const size_t alerts = dialogs::AlertLog().size();
    doc->DoCommand(cmdSave);
    EXPECT_EQ(dialogs::AlertLog().size(), alerts);
    EXPECT_TRUE(doc->dirty);
}

TEST_F(HStructureWindow, ConnectorTextsFollowTheConnectorsAddedAndDeleted) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    CHWorkShtPane* pane = doc->itsWorkShtPane;
    // The buffer is static, so a result holds only until the next call. Each statement below uses
    // it once.
    auto P = [](const char* s) {
        static Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(s));
        std::memcpy(p + 1, s, p[0]);
        return static_cast<ConstStr255Param>(p);
    };
    // Number 0 adds after the last connector and the new number is returned, so with Con1Out
    // already there the two become 2 and 3.
    EXPECT_EQ(doc->AddNewConnector(0, P("Rate")), 2);
    EXPECT_EQ(doc->AddNewConnector(0, P("Level")), 3);
    EXPECT_EQ(ConTexts(block_->Inner()), (std::vector<std::string>{"Con1Out", "Rate", "Level"}));
    EXPECT_EQ(doc->AddNewConnector(2, P("Gain")), 2) << "inserted: the texts from 2 on move up";
    EXPECT_EQ(ConTexts(block_->Inner()), (std::vector<std::string>{"Con1Out", "Gain", "Rate", "Level"}));
    EXPECT_EQ(doc->itsConnectorPane->count, 4);
    // Removing number 2, Gain, closes the gap: Rate goes from 3 back to 2 and Level from 4 to 3.
    doc->DeleteConnector(2);
    EXPECT_EQ(ConTexts(block_->Inner()), (std::vector<std::string>{"Con1Out", "Rate", "Level"}));
    EXPECT_EQ(doc->itsConnectorPane->count, 3);

    // A number with no connector text gives null, so the result has to be checked wherever the
    // number might be missing.
    EXPECT_EQ(pane->FindConText(7), nullptr);
    pane->SelectConText(0);
    EXPECT_EQ(block_->Inner()->selectionCount, 0) << "0 selects nothing";
    pane->SelectConText(3);
    EXPECT_NE(pane->FindConText(3)->selected, 0);
    pane->ChangeConText(3, P("Height"));
    EXPECT_EQ(HStructureText(pane->FindConText(3)), "Height");
    // The text was changed through the pane and not through the list. The list is compared only
    // after the menu update, which makes it again from the texts.
    doc->UpdateMenus();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc->itsConnectorPane->names[3] + 1),
                          doc->itsConnectorPane->names[3][0]),
              "Height")
        << "a text renamed inside renames the connector in the list";

    // Saved into the model's own copy, the block outside has the connectors.
    ASSERT_TRUE(doc->DoSave());
    // Con1Out and the two added connectors make 3, and both the placed block and the type's header
    // have to say so.
    EXPECT_EQ(block_->numCons, 3);
    EXPECT_EQ(parm::Get16(*block_->itsVocab->Res(kVocabPARM), parm::kNumConnectors), 3);
    EXPECT_FALSE(doc->dirty);
}

TEST_F(HStructureWindow, AWiredConnectorKeepsItsType) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    const unsigned char name[] = "\x04" "Free";
    const int16_t free = doc->AddNewConnector(0, name);
    struct Case { int16_t number; bool allowed; };
    // Connector 1 carries the wire out of the block, while the one just added has none. A refusal
    // must raise exactly one alert and an accepted change none, so the last alert read after the
    // loop is still the refusal of connector 1.
    for (const Case c : {Case{1, false}, Case{free, true}}) {
        SCOPED_TRACE(c.number);
        const size_t alerts = dialogs::AlertLog().size();
        EXPECT_EQ(doc->ChangeConnectorType(c.number, 14) != 0, c.allowed);
        EXPECT_EQ(dialogs::AlertLog().size(), alerts + (c.allowed ? 0 : 1));
    }
    EXPECT_NE(LastAlertText().find("connected"), std::string::npos) << LastAlertText();
    EXPECT_EQ(doc->itsWorkShtPane->FindConText(free)->GetConType(0), 14) << "the item connector type";
}

TEST_F(HStructureWindow, DiscardingPutsTheContentsBackAsTheyWereAtOpening) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    // The contents are kept as strings, because discarding puts the worksheet back from its image
    // and pointers into it cannot be relied on afterwards.
    const std::vector<std::string> before = Contents(block_->Inner());
    CNetList* outside = block_->GetNetList(0);
    ASSERT_NE(outside, nullptr);
    // Only the count is kept; the net is asked for again after the discard.
    const int32_t wiresOutside = outside->GetNumItems();
    // A block inside is deleted.
    CWorkSht* inner = block_->Inner();
    // The command below works on the selection, so clearing it first limits the loss to the one
    // block selected next. The assertion that follows makes sure there is a change to discard.
    inner->UnselectAll();
    sample::FindBlock(inner, sample::kDemandRate)->SelectWkObj(false, true);
    doc->itsWorkShtPane->DoCommand(21);
    ASSERT_EQ(sample::FindBlock(block_->Inner(), sample::kDemandRate), nullptr);

    // After this the checks ask block_->Inner() again instead of using `inner`, so they read the
    // worksheet that the block holds now.
    EXPECT_TRUE(doc->CloseWithChoice(kHDiscardChanges));
    EXPECT_NE(block_->Inner(), nullptr);
    EXPECT_NE(sample::FindBlock(block_->Inner(), sample::kDemandRate), nullptr);
    EXPECT_EQ(Contents(block_->Inner()), before);
    ASSERT_NE(block_->GetNetList(0), nullptr);
    EXPECT_EQ(block_->GetNetList(0)->GetNumItems(), wiresOutside) << "the wires outside were kept";
}

TEST_F(HStructureWindow, SavedWithTheLibraryItUpdatesTheModelsOtherCopies) {
    CHStructureDoc* doc = SavedIntoLibrary();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->libVocab, nullptr);
    EXPECT_EQ(doc->libVocab->itsLibrary, library_);
    EXPECT_NE(doc->libVocab->Res(kVocabWKST), nullptr);

    // A second copy from the library, wired outside.
    CWorkShtObj* placed = PlaceHBlock(doc->libVocab, ws_, Point{300, 300});
    ASSERT_NE(placed, nullptr);
    auto* copy = static_cast<CHBlock*>(placed);
    // Placing the block and entering it in the block lists are separate steps, and both are done
    // before it is wired.
    copy->PutInBlockLists(false);
    ASSERT_EQ(copy->numCons, 1);
    CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{300, 400}, "Copy shown");
    ASSERT_NE(shown, nullptr);
    // Connect and GetNetList count connectors from 0, while the structure window counts them from
    // 1: index 0 here is the window's connector 1, Con1Out.
    ASSERT_TRUE(sample::Connect(ws_, copy, 0, shown, 0));

    // Edited: a connector added inside the first.
    const unsigned char name[] = "\x05" "Extra";
    EXPECT_EQ(doc->AddNewConnector(0, name), 2);
    // This choice saves and closes in one call. The copy was not touched by hand, so its second
    // connector and the new text inside can only have come from the update.
    EXPECT_TRUE(doc->CloseWithChoice(kHSaveAndUpdateModels));

    for (CHBlock* b : {block_, copy}) {
        SCOPED_TRACE(b == block_ ? "edited" : "copy");
        EXPECT_EQ(b->numCons, 2);
        EXPECT_EQ(ConTexts(b->Inner()), (std::vector<std::string>{"Con1Out", "Extra"}));
    }
    // The net is fetched afresh, since the update may have replaced the one that was there when
    // the wire was drawn.
    ASSERT_NE(copy->GetNetList(0), nullptr);
    EXPECT_GT(copy->GetNetList(0)->GetNumItems(), 0) << "the copy's wire outside is made again";
    EXPECT_EQ(copy->libraryType, doc->libVocab);
}

TEST_F(HStructureWindow, ACopyThatLosesTheWiredConnectorLosesItsWire) {
    CHStructureDoc* doc = SavedIntoLibrary();
    ASSERT_NE(doc, nullptr);
    auto* copy = static_cast<CHBlock*>(PlaceHBlock(doc->libVocab, ws_, Point{300, 300}));
    ASSERT_NE(copy, nullptr);
    copy->PutInBlockLists(false);
    CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{300, 400}, "Copy shown");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(sample::Connect(ws_, copy, 0, shown, 0));

    // Con1Out is the only connector, so the type is left with none, and the copy goes from one
    // connector to zero when it is updated.
    doc->DeleteConnector(1);
    EXPECT_TRUE(block_->GetNetList(0) == nullptr || block_->GetNetList(0)->GetNumItems() == 0)
        << "the edited block is unwired outside";
    EXPECT_TRUE(doc->CloseWithChoice(kHSaveAndUpdateModels));
    EXPECT_EQ(copy->numCons, 0);
    EXPECT_TRUE(ConTexts(copy->Inner()).empty());
    // Looked at from the display's end, where a leftover wire would still show. A missing net and
    // an empty one both count as unwired.
    CNetList* net = shown->GetNetList(0);
    EXPECT_TRUE(net == nullptr || net->GetNumItems() == 0) << "fewer connectors: the old wire is not made again";
}

TEST_F(HStructureWindow, ClosingAfterAChangeAsksEvenWhenSaved) {
    constexpr uint8_t kReturnKey = 0x24, kEscapeKey = 0x35;
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    const unsigned char name[] = "\x05" "Extra";
    doc->AddNewConnector(0, name);
    ASSERT_TRUE(doc->DoSave());
    EXPECT_FALSE(doc->dirty);
    // The two flags part here: saving clears dirty but leaves everChanged set, and the question at
    // closing still comes.
    EXPECT_TRUE(doc->everChanged);
    // Escape is the dialog's Cancel: the window stays.
    host::Headless().PostKey(kEscapeKey, 0x1B);
    EXPECT_FALSE(doc->ConfirmClose(false));
    EXPECT_EQ(block_->itsVocab->itsStructureDoc, doc);
    // Return takes the default, the model's copy (there is no library copy).
    host::Headless().PostKey(kReturnKey, 0x0D);
    EXPECT_TRUE(doc->ConfirmClose(false));
    EXPECT_EQ(block_->numCons, 2);
}

TEST_F(HStructureWindow, TheModelFileKeepsThePrivateTypeAsSaved) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    const unsigned char name[] = "\x05" "Extra";
    doc->AddNewConnector(0, name);
    ASSERT_TRUE(doc->DoSave());
    // Header and contents are copied out now, because the block and its handles go when the model
    // is disposed below.
    const std::vector<char> header = HandleBytes(block_->itsVocab->Res(kVocabPARM));
    const std::vector<std::string> contents = Contents(block_->Inner());
    // The structure window closes before the model that its block belongs to is saved and
    // disposed.
    block_->itsVocab->CloseDocs();
    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();

    doc_ = OpenTank();
    ASSERT_NE(doc_, nullptr);
    // The block is looked up again by class, since no pointer from before the reopening is valid.
    // If there were several, the last one met would be kept.
    CHBlock* reread = nullptr;
    for (int32_t i = 1; i <= doc_->worksheet->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(i)); o != nullptr && member(o, CHBlock))
            reread = static_cast<CHBlock*>(o);
    ASSERT_NE(reread, nullptr);
    // Set before the checks, so that TearDown gets a live block even if one of them fails.
    block_ = reread;
    EXPECT_EQ(HandleBytes(reread->itsVocab->Res(kVocabPARM)), header);
    EXPECT_EQ(reread->numCons, 2);
    EXPECT_EQ(ConTexts(reread->Inner()), (std::vector<std::string>{"Con1Out", "Extra"}));
    EXPECT_EQ(Contents(reread->Inner()), contents);
}

TEST_F(HStructureWindow, RenamedWithoutALibraryCopyTheNameDialogAsks) {
    constexpr uint8_t kReturnKey = 0x24;
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    // The shown name is selected: typing replaces it.
    for (char c : std::string("Pump")) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(kReturnKey, 0x0D);
    doc->DoCommand(kCmdRenameBlock);
    // One answer has to change two names, that of the type and the label of the block on the
    // worksheet.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block_->itsVocab->vocabName + 1), block_->itsVocab->vocabName[0]),
              "Pump");
    Str255 label;
    block_->GetLabel(label);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(label + 1), label[0]), "Pump");
    EXPECT_TRUE(doc->nameChanged);
    EXPECT_TRUE(doc->dirty);
}

TEST_F(HStructureWindow, TheLibraryFileKeepsTheHeaderAndTheContentsImage) {
    CHStructureDoc* doc = SavedIntoLibrary();
    ASSERT_NE(doc, nullptr);
    const unsigned char name[] = "\x05" "Extra";
    doc->AddNewConnector(0, name);
    // With the flag off, this save writes the library copy as well as the model's. DoSave turns it
    // on again, so it has to be cleared before each save that is meant for the library.
    gHSaveModelOnly = false;
    ASSERT_TRUE(doc->DoSave());
    EXPECT_TRUE(gHSaveModelOnly) << "set again after the save";
    // What the library holds now: the contents' image in the file's byte order.
    Handle written = doc->libVocab->Res(kVocabWKST);
    ASSERT_NE(written, nullptr);
    // Copied before the library is disposed, to compare with what is read back from the file.
    const std::vector<char> expected = HandleBytes(written);
    ASSERT_GT(expected.size(), 4u);
    EXPECT_EQ(uint8_t(expected[0]) & 0x80, 0) << "not in this machine's form";
    const std::vector<char> header = HandleBytes(doc->libVocab->Res(kVocabPARM));

    // The library closed and read again from its file.
    fileGet where = {};
    where.vRefNum = library_->vRefNum;
    where.dirID = library_->dirID;
    // The length byte is copied along with the characters: 8 bytes for "Own.lik". This has to
    // happen while the library still exists.
    std::memcpy(where.fileName, library_->fileName, library_->fileName[0] + 1u);
    // The order matters: the window closes first, then the block and its type let go of the
    // library, and only then is the library taken off the list and disposed. Otherwise they would
    // keep pointers into a library that is gone.
    block_->itsVocab->CloseDocs();
    block_->libraryType = nullptr;
    block_->itsVocab->itsLibrary = nullptr;
    gLibs->Remove(library_);
    library_->Dispose();
    library_ = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true);
    ASSERT_NE(library_, nullptr);
    CVocab* stored = nullptr;
    const unsigned char demand[] = "\x06" "Demand";
    ASSERT_TRUE(library_->FindModName(demand, &stored, parm::kHierarchical));
    Handle wkst = stored->Res(kVocabWKST);
    ASSERT_NE(wkst, nullptr);
    // A resource may be known but not yet read in, with nothing behind its handle. HandleBytes
    // would then return an empty result, so it is loaded before comparing.
    LoadResource(wkst);
    EXPECT_EQ(HandleBytes(wkst), expected);
    Handle parm = stored->Res(kVocabPARM);
    LoadResource(parm);
    EXPECT_EQ(HandleBytes(parm), header);
    // Makes sure that the header and two connector entries are there before the bytes below are
    // read from them.
    ASSERT_GE(GetHandleSize(parm), parm::kHeaderSize + 2 * parm::kConnectorSize);
    const auto* p = reinterpret_cast<const uint8_t*>(*parm);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[parm::kBlockKind], parm::kHierarchical);
    EXPECT_EQ(parm::Get16(p, parm::kVersion), parm::kCurrentVersion);
    EXPECT_EQ(p[15], 0);
    EXPECT_EQ(p[parm::kMachineFlags], gMachineType);
    EXPECT_EQ(p[parm::kSysMsgCount], 84);
    EXPECT_EQ(parm::Get16(p, parm::kNumConnectors), 2);
    EXPECT_EQ(parm::Get32(p, parm::kModifiedDate), parm::Get32(p, parm::kCompileDate));
    EXPECT_EQ(stored->Res(kVocabVORL), nullptr);
    EXPECT_EQ(stored->Res(kVocabMCOD), nullptr);

    // A block placed from the file's type has the saved contents.
    CWorkShtObj* placed = PlaceHBlock(stored, ws_, Point{300, 300});
    ASSERT_NE(placed, nullptr);
    auto* fromFile = static_cast<CHBlock*>(placed);
    // The block comes from the reopened file's type, so its connectors and contents have passed
    // through the file and not just through memory.
    fromFile->PutInBlockLists(false);
    EXPECT_EQ(fromFile->numCons, 2);
    EXPECT_EQ(ConTexts(fromFile->Inner()), (std::vector<std::string>{"Con1Out", "Extra"}));
    EXPECT_NE(sample::FindBlock(fromFile->Inner(), sample::kDemandRate), nullptr);
}

}  // namespace

// The block's window shows its contents: inside "Demand", the rate and the factor become
// the block "Nested", so that the structure window shows a two-level block.
TEST_F(HStructureWindow, PrintsIconConnectorsAndTheSubmodelOfATwoLevelBlock) {
    block_->DoubleClick(Point{0, 0}, 0, 0, false);
    auto* window = dynamic_cast<CHWorkShtDoc*>(block_->itsWindow);
    ASSERT_NE(window, nullptr);
    CWorkSht* inner = block_->Inner();
    inner->UnselectAll();
    for (const char* label : {sample::kDemandRate, sample::kDemandFactor})
        sample::FindBlock(inner, label)->SelectWkObj(false, true);
    ASSERT_NE(window->pane->MakeIntoHBlock(reinterpret_cast<const unsigned char*>("\x06" "Nested")), nullptr);
    // Closed before the structure window opens on the same worksheet, which has a single `pane`
    // and so draws in one window at a time.
    window->Dispose();

    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->printer, nullptr) << "the window prints";
    doc->window->Select();
    doc->UpdateMenus();
    EXPECT_TRUE(MenuEnabled(cmdPrint));
    EXPECT_TRUE(MenuEnabled(cmdPageSetup));

    // Print: Return takes the choice dialog's sections as they start (all four), the job
    // dialog's answer sends the pages to a PDF file.
    const std::string pdf = folder_.Path() + "/demand-structure.pdf";
    // Both answers are in place before the command: the scripted one for the job dialog, the
    // queued Return for the choice dialog, which comes up first.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    host::Headless().PostKey(0x24, 0x0D);
    doc->DoCommand(cmdPrint);
    // Checked first, as a failed job leaves no pages worth counting.
    ASSERT_EQ(PrError(), noErr);
    const int pages = HStructurePdfPages(pdf);
    ASSERT_GE(pages, 2) << "the submodel starts a page of its own";
    const std::string first = PdfText(pdf, 1);
    for (const char* expected : {"Icon of Demand", "Connectors of Demand", "Con1Out"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;

    // The submodel's page: its blocks (the multiplier's icon and label, the nested block's
    // box) and its connector text drawn, as a model prints its worksheet, numbered on from
    // the sections' pages in one file.
    const std::string last = PdfText(pdf, pages);
    // The page number in the footer follows the count for the whole file: with two pages the text
    // is "Demand - 2". A submodel numbered on its own would show 1.
    for (const std::string expected : {std::string("Mult"), std::string(sample::kDemand), std::string("Con1Out"),
                                       "Demand - " + std::to_string(pages)})
        EXPECT_NE(last.find(expected), std::string::npos) << expected << "\n" << last;
    EXPECT_EQ(last.find("Connectors of"), std::string::npos) << last;
    // The band from 40 to 740 points leaves out the lines at the top and bottom of the page, so
    // that they cannot stand in for missing icons. An unreadable page gives -1 and fails too.
    EXPECT_GT(DarkPixels(pdf, pages, 40, 740), 400) << "the blocks' icons are drawn";

    // Only the submodel: one page, the contents.
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    // The sections are set directly on the printer, because this second job does not go through
    // the choice dialog.
    printer->wantIcon = printer->wantConnectors = printer->wantHelp = false;
    printer->wantSubmodel = true;
    const std::string only = folder_.Path() + "/submodel.pdf";
    PrScriptJobAnswer(PrJobAnswer{true, only, 1, 9999, 1});
    // The job dialog is run by hand here and takes the answer scripted just above into the
    // printer's own print record.
    ASSERT_TRUE(PrJobDialog(printer->GetPrintRecord()));
    // The page range is set by hand as well, since DoPrintHStructure is called directly. The page
    // is then numbered from 1 again, unlike in the job before.
    printer->firstPage = 1;
    printer->lastPage = 9999;
    printer->DoPrintHStructure(printer->who());
    EXPECT_EQ(HStructurePdfPages(only), 1);
    EXPECT_NE(PdfText(only).find("Con1Out"), std::string::npos);
    EXPECT_NE(PdfText(only).find("Demand - 1"), std::string::npos);
    EXPECT_EQ(block_->Inner()->pane, doc->itsWorkShtPane) << "the pane is the window's again";
}

TEST_F(HStructureWindow, AConnectorTextRenamedInPlaceRenamesTheListedConnectorAtOnce) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    CWorkSht* inner = block_->Inner();
    // The number 1 is looked up first and the text itself is kept, so the later checks can tell
    // that the same object was renamed and not replaced.
    auto* text = static_cast<CTextBlock*>(doc->itsWorkShtPane->FindConText(1));
    ASSERT_NE(text, nullptr);
    CNetList* net = text->GetNetList(0);
    ASSERT_NE(net, nullptr);
    const int32_t wires = net->GetNumItems();
    ASSERT_GT(wires, 0) << "the connector text is wired inside";

    // The point lies 2 pixels inside the top left corner of the label, so the double click lands
    // on it and opens the editor asserted next.
    text->DoubleClick(Point{static_cast<int16_t>(text->modWhere.top + 2), static_cast<int16_t>(text->modWhere.left + 2)},
                      0, 0, false);
    ASSERT_NE(inner->textEditor, nullptr);
    // The range 0 to 32767 covers any text the editor can hold, so the first letter replaces the
    // old name instead of being added to it.
    TESetSelect(0, 32767, inner->textEditor->macTE);
    // The letters go straight to the editor and not through the event queue, so nothing else, such
    // as a menu update, runs between them.
    for (char c : std::string("FlowOut")) {
        EventRecord ev{};
        ev.what = keyDown;
        ev.message = static_cast<uint8_t>(c);
        inner->textEditor->DoKeyDown(static_cast<unsigned char>(c), 0, &ev);
    }
    // A click elsewhere ends the edit; no menu update comes between.
    EXPECT_EQ(inner->UnselectAllAndText(), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc->itsConnectorPane->names[1] + 1),
                          doc->itsConnectorPane->names[1][0]),
              "FlowOut");
    EXPECT_EQ(ConTexts(inner), std::vector<std::string>{"FlowOut"});
    // The pointer is compared and not just the count, so a net that was dropped and made again
    // alike would be noticed.
    EXPECT_EQ(text->GetNetList(0), net) << "still on its net";
    EXPECT_EQ(net->GetNumItems(), wires) << "no wire came or went";
}

namespace {

// The save-block dialog as a user answers it when renaming: the block type's library and
// a typed name.
class AnswersRename : public StructureServices {
public:
    // The caller's library is left as it is, and the answer counts as OK only if there is one. The
    // name is handed over just as typed, so any trimming or comparing of names is left to the
    // caller.
    Boolean PickLibrary(CObject*, CLibrary** library, Str255 name, Boolean renaming) override {
        askedRenaming = renaming != 0;
        name[0] = static_cast<unsigned char>(typed.size());
        std::memcpy(name + 1, typed.data(), typed.size());
        return *library != nullptr;
    }
    // Set before each command; it must fit a Pascal string of at most 255 characters.
    std::string typed;
    bool askedRenaming = false;
};

TEST_F(HStructureWindow, RenamedWithALibraryCopyTheLinkHoldsOnlyForTheSameName) {
    CHStructureDoc* doc = SavedIntoLibrary();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->libVocab, nullptr);
    AnswersRename user;
    StructureServices& kept = TheStructureServices();
    SetStructureServices(user);
    // Puts the former services back whichever way the test ends, including an early return from an
    // assertion. It is declared after `user`, so it runs before `user` is destroyed and the global
    // never refers to a dead object.
    struct Restore {
        StructureServices& kept;
        ~Restore() { SetStructureServices(kept); }
    } restore{kept};

    struct Case {
        const char* typed;
        const char* name;   // the block's label and type name after
        bool linked;        // still the library's type
    };
    // The order matters: the first case must leave the link in place for the second to break. Once
    // the name is Pump, the type has no library left to be linked to.
    const Case cases[] = {
        {"  DEMAND ", "DEMAND", true},   // the same name in another case, spaces trimmed
        {"Pump", "Pump", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        user.typed = c.typed;
        // Cleared in each pass, so that the check at the end sees this rename and not the one
        // before.
        doc->nameChanged = false;
        doc->DoCommand(kCmdRenameBlock);
        EXPECT_TRUE(user.askedRenaming) << "the save-block dialog asks, with its renaming option";
        const CVocab* type = block_->itsVocab;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(type->vocabName + 1), type->vocabName[0]), c.name);
        Str255 label;
        block_->GetLabel(label);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(label + 1), label[0]), c.name);
        EXPECT_EQ(doc->libVocab != nullptr, c.linked);
        EXPECT_EQ(type->itsLibrary != nullptr, c.linked);
        EXPECT_TRUE(doc->nameChanged);
    }
    // Detached, Save has no library copy to write.
    block_->Inner()->SetDirty();
    doc->UpdateMenus();
    EXPECT_FALSE(MenuEnabled(cmdSave));
}

}  // namespace

namespace {

// The connector list of the window edits the connector texts inside: a chosen row selects
// its text, a renamed row renames it, and a connector turned round loses the block's
// connections outside.
TEST_F(HStructureWindow, TheConnectorListRenamesAndSelectsTheConnectorTextsInside) {
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    CConnectorPane* list = doc->itsConnectorPane;
    CWorkShtObj* text = doc->itsWorkShtPane->FindConText(1);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(block_->GetNetList(0), nullptr);
    ASSERT_GT(block_->GetNetList(0)->GetNumItems(), 0) << "wired outside";

    // Choosing a row takes two calls here: one marks the row in the list, the other carries the
    // choice to the text inside.
    list->ChangeSelection(1);
    doc->SelectIconConnector(1);
    EXPECT_TRUE(text->selected);

    struct Case {
        const char* name;
        bool wiredOutside;   // after the rename
    };
    // The ending of the name gives the direction. Con1Out to DemandOut keeps it and the wire
    // outside stays; DemandOut to DemandIn turns the connector round and the wire goes. The second
    // case starts from the wired result of the first, so the order counts.
    for (const Case c : {Case{"DemandOut", true}, Case{"DemandIn", false}}) {
        SCOPED_TRACE(c.name);
        list->ChangeSelection(1);
        // Editing works on the selected row and brings up the field conNameEdit, so it has to
        // start before the text is set. EndEditCon then takes the name over into the text inside.
        list->StartEditCon(Point{}, 0, 0);
        list->conNameEdit->SetTextPtr(c.name, static_cast<int32_t>(std::strlen(c.name)));
        ASSERT_TRUE(list->EndEditCon());
        EXPECT_EQ(ConTexts(block_->Inner()), std::vector<std::string>{c.name});
        CNetList* outside = block_->GetNetList(0);
        // No net and an empty net both mean that nothing is wired.
        EXPECT_EQ(outside != nullptr && outside->GetNumItems() > 0, c.wiredOutside);
        // The list is made again from the texts at the next menu update: it keeps the name.
        doc->UpdateMenus();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->names[1] + 1), list->names[1][0]), c.name);
    }
}

}  // namespace

namespace {

// The connector label that Make Hierarchical leaves inside shows in its own bold 9 point
// face on one line, whichever window draws it: the block's window and the structure
// window give the label the same frame, one line tall and wide enough for the name.
TEST_F(HStructureWindow, TheConnectorLabelLooksTheSameInTheBlockWindowAndTheStructureWindow) {
    CTextBlock* label = nullptr;
    CWorkSht* inner = block_->Inner();
    for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(inner->objects->NthItem(i)); o != nullptr && member(o, CConTextBlock))
            label = static_cast<CTextBlock*>(o);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(HStructureText(label), "Con1Out");

    // Each window lays the label out afresh in its own port.
    auto drawnIn = [&](CWorkShtPane* pane) {
        // What the label kept from an earlier drawing is dropped first, so that the frame read
        // below comes from this window and not from the one before.
        label->CloseTextAnimation();
        pane->Prepare();
        Rect all;
        // The whole visible area is drawn, not just the label's old frame, which might not cover
        // the new one. modWhere is returned by value and outlives the window.
        LongRect f = pane->aperture;
        pane->FrameToQDR(&f, &all);
        pane->Draw(&all);
        return label->modWhere;
    };
    block_->DoubleClick(Point{0, 0}, 0, 0, false);
    auto* window = dynamic_cast<CHWorkShtDoc*>(block_->itsWindow);
    ASSERT_NE(window, nullptr);
    const Rect inBlockWindow = drawnIn(window->pane);
    window->Dispose();
    CHStructureDoc* doc = Open(block_);
    ASSERT_NE(doc, nullptr);
    const Rect inStructure = drawnIn(doc->itsWorkShtPane);

    // One line of font 3, 9 point bold, inside the framed border (border and shadow: 2 pixels on
    // the top and left, twice that on the bottom and right).
    doc->itsWorkShtPane->Prepare();
    // Measured with the structure window's port current, so that the expected size comes from the
    // same font machinery as the drawing and no pixel sizes are written down here.
    TextFont(3);
    TextSize(9);
    TextFace(bold);
    FontInfo info;
    GetFontInfo(&info);
    const int lineHeight = info.ascent + info.descent + info.leading;
    const int nameWidth = TextWidth("Con1Out", 0, 7);
    // The port goes back to font 1, 12 point plain, so that the measuring leaves no bold 9 point
    // setting behind.
    TextFont(1);
    TextSize(12);
    TextFace(0);
    for (const Rect& r : {inBlockWindow, inStructure}) {
        EXPECT_EQ(r.bottom - r.top, lineHeight + 3 * 2) << "one line";
        EXPECT_GE(r.right - r.left, nameWidth + 3 * 2) << "the whole name";
    }
    // Sizes are compared and not positions, since only the look of the label has to agree between
    // the two windows.
    EXPECT_EQ(inStructure.right - inStructure.left, inBlockWindow.right - inBlockWindow.left);
    EXPECT_EQ(inStructure.bottom - inStructure.top, inBlockWindow.bottom - inBlockWindow.top);
}

}  // namespace
