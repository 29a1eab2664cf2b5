// The icon editor of the block structure window: a block type's icon drawn with the Tools
// window's tools and saved into its library, after which placed blocks draw it with its
// drop shadow and its connectors where the icon puts them; connectors numbered with the
// connector list as they come, go and come back; the editor's keys, double clicks and
// Duplicate.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CDrawListPane.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/DrawTools.h"
#include "draw/tools/CToolsDir.h"
#include "examples/SampleModels.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CTask.h"
#include "framework/text/TabText.h"
#include "framework/views/CPanorama.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "shell/DrawColor.h"
#include "testsupport/PrintToPdf.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"

namespace {

using namespace libwindowtest;

// Drives the icon editor of the sample library's "Constant" block type in a headless program. The
// fixture opens its structure window and keeps the document, the editor pane and the draw list.
// Tests post mouse events or call commands directly, let Pump handle what is pending, and then
// check the objects, the connector list, the saved resources, the placed blocks or the screen's
// pixels. Once a test closes the window, editor_ and list_ no longer hold, and doc_ is set to null
// so that TearDown leaves it alone.
constexpr int32_t kCmdClear = 21, kCmdDuplicate = 2013;
constexpr Byte kLeftArrow = 0x7B;

class IconEditor : public ProgramWithSample {
protected:
    void SetUp() override {
        ProgramWithSample::SetUp();
        app_->ExpandLibrary(library_);
        CVocab* v = Vocab(library_, "Constant");
        ASSERT_NE(v, nullptr);
        // The open command works from the selection, so "Constant" has to be the only selected
        // block type.
        UnselectAllVocabs(library_);
        v->selectedFlag = 1;
        static_cast<CVocabListDoc*>(library_->itsDoc)->DoCommand(kCmdLibOpen);
        ASSERT_TRUE(member(v->itsStructureDoc, CStructureDoc));
        doc_ = static_cast<CStructureDoc*>(v->itsStructureDoc);
        editor_ = doc_->IconEditor();
        ASSERT_NE(editor_, nullptr);
        list_ = editor_->itsDrawList;
        doc_->window->Select();
        Pump();
    }
    void TearDown() override {
        // Disposed only while the block type still names this document as its structure window.
        if (doc_ != nullptr && doc_ == Vocab(library_, "Constant")->itsStructureDoc) {
            // Unsaved edits of a test are given up.
            doc_->dirty = false;
            doc_->Dispose();
        }
        ProgramWithSample::TearDown();
    }
    // Handles posted events until none is pending, then takes five more turns for work the events
    // left behind. The limit of 300 ends the loop if events keep coming.
    void Pump() {
        for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    // A point of a pane's frame on the screen.
    Point Global(CPanorama* pane, Point local) {
        const LongPt framePt = {local.v, local.h};
        Point wind;
        pane->Prepare();
        pane->FrameToWind(&framePt, &wind);
        SetPort(pane->GetMacPort());
        // FrameToWind gave window coordinates, and LocalToGlobal reads the point by the port's
        // origin, so the origin must be 0,0 here.
        SetOrigin(0, 0);
        LocalToGlobal(&wind);
        // The origin was moved behind the pane's back; without this the next Prepare could take
        // the old setup for current.
        CView::ForceNextPrepare();
        return wind;
    }
    // A drag in the icon editor as a person makes it, in the canvas's coordinates.
    void Drag(Point from, Point to) {
        // Both ends are converted before anything is posted, while the canvas stands still.
        const Point a = Global(editor_, from), b = Global(editor_, to);
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    void Click(Point at) {
        const Point a = Global(editor_, at);
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostClick(a.h, a.v);
        Pump();
    }
    // In the list's order, not sorted: a comparison with {1, 2, 3} checks the order as well as the
    // numbers.
    std::vector<int> ConnectorNumbers() {
        std::vector<int> numbers;
        for (int32_t i = 1; i <= list_->GetNumItems(); ++i)
            if (IsConnectorKind(list_->ObjectAt(i)->kind)) numbers.push_back(list_->ObjectAt(i)->objNum);
        return numbers;
    }
    // Searched from the end, so the object appended last is found first; null when the list has
    // none of the kind.
    CDrawObj* LastOfKind(uint8_t kind) {
        for (int32_t i = list_->GetNumItems(); i >= 1; --i)
            if (list_->ObjectAt(i)->kind == kind) return list_->ObjectAt(i);
        return nullptr;
    }

    CStructureDoc* doc_ = nullptr;
    CDrawListPane* editor_ = nullptr;
    CDrawList* list_ = nullptr;
};

// A global point to its pixel: on a screen 1000 wide, row 2 and column 5 is entry 2005. The mask
// leaves red, green and blue, so the top byte plays no part in comparisons. The point must lie on
// the screen.
uint32_t ScreenAt(Point g) { return ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF; }

TEST_F(IconEditor, OpensOnTheStoredIconWithItsConnectorsAndPutsTheToolsWindowInStructureMode) {
    ASSERT_GE(list_->GetNumItems(), 2);
    EXPECT_EQ(list_->ObjectAt(1)->kind, kDrawPict) << "the stored picture";
    EXPECT_EQ(ConnectorNumbers(), std::vector<int>{1}) << "one connector object per connector";
    ASSERT_NE(gToolsDir, nullptr);
    EXPECT_TRUE(gToolsDir->switches.connectors) << "the connector tools are offered";
    EXPECT_TRUE(gToolsDir->switches.drawing);
    // Building the objects from the stored icon must not count as an edit.
    EXPECT_FALSE(doc_->dirty);
}

TEST_F(IconEditor, ARectangleAndAConnectorDrawnAndSavedAreWhatThePlacedBlockDrawsWithItsShadow) {
    CWorkSht* ws = model_->worksheet;
    CBlock* block = sample::FindBlock(ws, sample::kInflowBase);
    ASSERT_NE(block, nullptr);
    // The later checks take the block's connector at index 1 for the new one, which needs exactly
    // one at the start.
    ASSERT_EQ(block->numCons, 1);
    const Rect picture = list_->ObjectAt(1)->bounds;

    // A rectangle below the picture, dragged to size with the rectangle tool.
    gDrawTool = kToolRect;
    // In the order top, left, bottom, right: 20 high and 30 wide, starting 4 pixels under the
    // picture.
    const Rect drawn = {static_cast<int16_t>(picture.bottom + 4), picture.left, static_cast<int16_t>(picture.bottom + 24),
                        static_cast<int16_t>(picture.left + 30)};
    Drag(Point{drawn.top, drawn.left}, Point{drawn.bottom, drawn.right});
    CDrawObj* rect = LastOfKind(kDrawRect);
    ASSERT_NE(rect, nullptr) << "the drag made a rectangle";
    // As dragged, give or take the grid.
    EXPECT_NEAR(rect->bounds.bottom - rect->bounds.top, 20, 3);
    EXPECT_NEAR(rect->bounds.right - rect->bounds.left, 30, 3);
    EXPECT_EQ(gDrawTool, kToolBlockArrow) << "the Tools window is back at the arrow";
    EXPECT_TRUE(doc_->iconChanged);

    // A diamond connector at the rectangle's right: a new row of the connector list.
    gDrawTool = 16;
    // 20 pixels to the right, well beyond the shadow columns that are looked at below.
    Click(Point{static_cast<int16_t>(drawn.top + 10), static_cast<int16_t>(drawn.right + 20)});
    EXPECT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(doc_->itsConnectorPane->count, 2);
    CDrawObj* con = editor_->GetConnectorObj(2);
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->kind, 16);
    EXPECT_EQ(con->bounds.right - con->bounds.left, kDiamondOutline) << "a diamond's outline after its drawing";
    EXPECT_FALSE(con->selected) << "a new connector is not left selected";

    // A global flag that the fixture doesn't set, so each test here that saves sets it first.
    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    CVocab* vocab = Vocab(library_, "Constant");
    Handle pict = vocab->Res(kVocabPICT);
    ASSERT_NE(pict, nullptr);
    // The handle may be empty until its resource is loaded, and the next line reads through it.
    LoadResource(pict);
    // The picture's frame is in canvas coordinates; its corner is what the saved and placed
    // positions are measured from.
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    EXPECT_EQ(frame.bottom, rect->bounds.bottom) << "the picture takes in the rectangle";
    Handle objects = vocab->Res(kVocabMOBJ);
    ASSERT_NE(objects, nullptr);
    LoadResource(objects);
    EXPECT_GT(GetHandleSize(objects), 4 * kDrawRecordSize) << "picture, two connectors and the rectangle";
    ASSERT_EQ(vocab->NumConnectors(), 2);
    // The connector records follow the header, kConnectorSize bytes each; skipping one gives
    // connector 2. Byte 0 is in or out, byte 1 the type, and the rectangle's top and left are at 2
    // and 4.
    const auto* record = reinterpret_cast<const uint8_t*>(*vocab->blockHeader) + parm::kHeaderSize + parm::kConnectorSize;
    EXPECT_EQ(record[1], 16) << "the connector's type";
    EXPECT_EQ(parm::Get16(record, 2), con->bounds.top - frame.top) << "its place relative to the picture";
    EXPECT_EQ(parm::Get16(record, 4), con->bounds.left - frame.left);

    // The placed block: the new size, the new connector at its place.
    Rect where;
    block->GetModWhere(&where, false, true);
    EXPECT_EQ(where.bottom - where.top, frame.bottom - frame.top);
    EXPECT_EQ(where.right - where.left, frame.right - frame.left);
    ASSERT_EQ(block->numCons, 2);
    Rect conRect;
    // The block counts its connectors from 0, the editor from 1: index 1 is connector 2.
    block->GetConRect(1, &conRect, true);
    EXPECT_EQ(conRect.top - where.top, con->bounds.top - frame.top);
    EXPECT_EQ(conRect.left - where.left, con->bounds.left - frame.left);

    // On the screen: the rectangle filled, and its shadow beside it.
    const Rect drawnRect = rect->bounds;   // the editor goes with its window
    doc_->dirty = false;
    doc_->Close(false);
    // Tells TearDown that the window is gone.
    doc_ = nullptr;
    model_->window->Select();
    model_->pane->Refresh();
    Pump();
    Rect shown;
    block->GetModWhere(&shown, false, false);
    const std::string shot = testsupport::ScreenshotPath("icon-editor-placed-block.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // The block's place plus the rectangle's offset in the picture: with the block at 100, the
    // frame's top at 10 and the rectangle's top at 40, the row is 130.
    const int16_t rectTop = static_cast<int16_t>(shown.top + drawnRect.top - frame.top);
    const int16_t rectLeft = static_cast<int16_t>(shown.left + drawnRect.left - frame.left);
    const Point middle = Global(model_->pane, Point{static_cast<int16_t>(rectTop + 10), static_cast<int16_t>(rectLeft + 15)});
    Point corner = {shown.top, shown.left};
    // Global left the origin at 0,0, so the pane is prepared again before the block's corner is
    // converted. The corner serves only the failure message.
    model_->pane->Prepare();
    LocalToGlobal(&corner);
    EXPECT_EQ(ScreenAt(middle), 0x000000u) << "the rectangle, filled, at " << middle.h << "," << middle.v << " block "
                                          << shown.left << "," << shown.top << " on screen " << corner.h << "," << corner.v
                                          << " rect " << drawnRect.left << "," << drawnRect.top << " frame "
                                          << frame.left << "," << frame.top;
    // The shadow: grey in the 2 columns right of the rectangle, nothing just beyond.
    const int16_t rectRight = static_cast<int16_t>(rectLeft + drawnRect.right - drawnRect.left);
    int shadow = 0, beyond = 0;
    // Twelve rows, away from the rectangle's ends. Two columns make 24 pixels, of which an even
    // grey blackens about 12, hence the bounds 8 and 16.
    for (int16_t v = static_cast<int16_t>(rectTop + 4); v < rectTop + 16; ++v) {
        for (int16_t h : {rectRight, static_cast<int16_t>(rectRight + 1)})
            shadow += ScreenAt(Global(model_->pane, Point{v, h})) == 0 ? 1 : 0;
        // The column at +2, next to the shadow, is not looked at; +3 must be free of black in all
        // twelve rows.
        beyond += ScreenAt(Global(model_->pane, Point{v, static_cast<int16_t>(rectRight + 3)})) == 0 ? 1 : 0;
    }
    EXPECT_GE(shadow, 8) << "the grey shadow, 2 pixels wide, right of the rectangle";
    EXPECT_LE(shadow, 16) << "grey, not solid";
    EXPECT_EQ(beyond, 0) << "nothing below the shadow";
}

// A connector put on the icon redraws the canvas, which erases what it covers: the icon's
// scroll bars and the frame lines it shares with the connector list and the description
// stay drawn around it.
TEST_F(IconEditor, AConnectorPutOnTheIconLeavesItsScrollBarsAndTheirFramesDrawn) {
    const Rect picture = list_->ObjectAt(1)->bounds;
    gDrawTool = 16;
    Click(Point{static_cast<int16_t>(picture.bottom + 10), static_cast<int16_t>(picture.left + 20)});
    // If the click made nothing, the canvas might not be redrawn and the checks below would prove
    // nothing.
    ASSERT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2})) << "the click made a connector";

    CScrollPane* scroll = editor_->itsScroll;
    ASSERT_TRUE(scroll->vertBar != nullptr && scroll->horizBar != nullptr);
    struct Bar {
        const char* name;
        CScrollBar* bar;
        bool vertical;
    };
    for (const Bar& b : {Bar{"vertical", scroll->vertBar, true}, Bar{"horizontal", scroll->horizBar, false}}) {
        SCOPED_TRACE(b.name);
        Rect r;
        b.bar->FrameToGlobalR(&b.bar->frame, &r);
        // The outline is sampled halfway along each bar, away from the arrows and corners at its
        // ends.
        const int16_t midH = static_cast<int16_t>((r.left + r.right) / 2), midV = static_cast<int16_t>((r.top + r.bottom) / 2);
        // Its outline on both long sides, where it meets the canvas and the pane beside it.
        const Point sides[2] = {b.vertical ? Point{midV, r.left} : Point{r.top, midH},
                                b.vertical ? Point{midV, static_cast<int16_t>(r.right - 1)}
                                           : Point{static_cast<int16_t>(r.bottom - 1), midH}};
        // The far sides are taken at right - 1 and bottom - 1, the last pixels inside the
        // rectangle.
        for (const Point& p : sides) EXPECT_EQ(ScreenAt(p), 0x000000u) << "outline at " << p.h << "," << p.v;
        EXPECT_NE(ScreenAt(Point{midV, midH}), 0xFFFFFFu) << "its track, not the canvas's white";
    }
}

// A library built before block types kept their icon's objects: the editor starts from
// the stored picture and the header's connectors, and placed blocks draw their pictures
// with no animation objects.
class IconEditorOfAnOlderLibrary : public IconEditor {
protected:
    // Removes each 'MOBJ' resource from the library file at the path and writes the file back.
    void ChangeLibrary(const std::string& path) override {
        // Opening a resource file makes it the current one; the former is put back at the end.
        const int16_t saved = CurResFile();
        const int16_t ref = OpenResFileAtPath(path, 3);
        ASSERT_NE(ref, kResFileNotOpened);
        UseResFile(ref);
        // Index 1 each time, because a removal moves the others down: counting up would skip every
        // second one.
        while (Handle h = Get1IndResource('MOBJ', 1)) {
            RemoveResource(h);
            // RemoveResource only takes the handle out of the file's map; its memory is then the
            // caller's to free.
            DisposeHandle(h);
        }
        UpdateResFile(ref);
        CloseResFile(ref);
        UseResFile(saved);
    }
};

TEST_F(IconEditorOfAnOlderLibrary, ShowsTheStoredPictureAndTheHeadersConnectors) {
    CVocab* vocab = Vocab(library_, "Constant");
    // Shows that the library was changed before the window opened; otherwise the test would run on
    // stored objects.
    EXPECT_EQ(vocab->Res(kVocabMOBJ), nullptr);
    Handle pict = vocab->Res(kVocabPICT);
    ASSERT_NE(pict, nullptr);
    LoadResource(pict);
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    // The picture and one connector, made without any stored object list.
    ASSERT_EQ(list_->GetNumItems(), 2);
    CDrawObj* picture = list_->ObjectAt(1);
    EXPECT_EQ(picture->kind, kDrawPict);
    EXPECT_EQ(picture->bounds.top, 10) << "off the canvas's corner";
    EXPECT_EQ(picture->bounds.left, 10);
    EXPECT_EQ(picture->bounds.right - picture->bounds.left, frame.right - frame.left);
    EXPECT_EQ(ConnectorNumbers(), std::vector<int>{1});
    const auto* record = reinterpret_cast<const uint8_t*>(*vocab->blockHeader) + parm::kHeaderSize;
    const Rect con = editor_->GetConnectorObj(1)->bounds;
    // Centres are compared, so the editor's outline may differ in size from the header's
    // rectangle. With left 40 and right 48 in the header, the centre is expected at 10 + 44 = 54.
    EXPECT_EQ((con.left + con.right) / 2, 10 + (parm::Get16(record, 4) + parm::Get16(record, 8)) / 2)
        << "where the header puts it, from the picture's corner";
    EXPECT_EQ((con.top + con.bottom) / 2, 10 + (parm::Get16(record, 2) + parm::Get16(record, 6)) / 2);

    // The tank model's blocks: no animation objects, and the picture drawn at each.
    CBlock* tank = sample::FindBlock(model_->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);
    // With no stored objects in the library there is nothing to make an animation list from.
    EXPECT_EQ(tank->drawList, nullptr);
    doc_->dirty = false;
    doc_->Close(false);
    doc_ = nullptr;
    model_->window->Select();
    model_->pane->Refresh();
    Pump();
    CBlock* block = sample::FindBlock(model_->worksheet, sample::kInflowBase);
    Rect shown;
    block->GetModWhere(&shown, false, false);
    // Counts the black pixels over the whole block. The limit of 20 only tells a drawn icon from a
    // blank one.
    int ink = 0;
    for (int16_t v = shown.top; v < shown.bottom; ++v)
        for (int16_t h = shown.left; h < shown.right; ++h) ink += ScreenAt(Global(model_->pane, Point{v, h})) == 0 ? 1 : 0;
    EXPECT_GT(ink, 20) << "the icon's body and caption";
}

TEST_F(IconEditor, ADeletedConnectorRenumbersTheOthersAndItsUndoBringsItsRowBack) {
    // Two more connectors, 2 and 3, below the picture.
    const Rect picture = list_->ObjectAt(1)->bounds;
    // Clicks 8 and 23 pixels below the picture, so the second doesn't land on the first connector.
    for (int i = 0; i < 2; ++i) {
        gDrawTool = 14;
        Click(Point{static_cast<int16_t>(picture.bottom + 8 + 15 * i), static_cast<int16_t>(picture.left + 20)});
    }
    ASSERT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2, 3}));
    // The pointers are kept to show later that the undo brings back the same objects and not
    // copies.
    CDrawObj* second = editor_->GetConnectorObj(2);
    CDrawObj* third = editor_->GetConnectorObj(3);
    Str255 thirdName;
    doc_->GetConnectorName(3, thirdName);

    // A click on connector 2's row selects its object; Clear asks first.
    doc_->SelectIconConnector(2);
    EXPECT_TRUE(second->selected);
    EXPECT_FALSE(third->selected);
    // The answer is queued before the command, since the alert comes up and is answered inside
    // DoCommand. 2 declines and 1 agrees.
    dialogs::QueueAlertAnswer(2);
    editor_->DoCommand(kCmdClear);
    EXPECT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2, 3})) << "declined: nothing goes";
    dialogs::QueueAlertAnswer(1);
    editor_->DoCommand(kCmdClear);
    EXPECT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(third->objNum, 2) << "the former 3 is 2 now";
    EXPECT_EQ(doc_->ConnectorCount(), 2);
    Str255 name;
    doc_->GetConnectorName(2, name);
    EXPECT_EQ(Text(name), Text(thirdName)) << "its row moved up with it";

    // The deletion leaves its task with the document; undoing it restores the object, its number
    // and its row together.
    ASSERT_NE(doc_->lastTask, nullptr);
    doc_->lastTask->Undo();
    EXPECT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(editor_->GetConnectorObj(2), second) << "the same object back at number 2";
    EXPECT_EQ(editor_->GetConnectorObj(3), third);
    EXPECT_EQ(doc_->ConnectorCount(), 3);
    doc_->GetConnectorName(3, name);
    EXPECT_EQ(Text(name), Text(thirdName));

    // The connector type command changes the selected connector; its undo changes it back.
    doc_->SelectIconConnector(3);
    gDrawTool = 15;
    // The command is a negated pair: 102 in the high half and the wanted kind, 15, in the low
    // half, which makes -6684687.
    list_->DoTheCommand(-((102 << 16) | 15));
    EXPECT_EQ(third->kind, 15);
    doc_->lastTask->Undo();
    // Back to 14, the tool that made it.
    EXPECT_EQ(third->kind, 14);
}

TEST_F(IconEditor, KeysDoubleClicksAndDuplicateFollowTheirRules) {
    // Double clicks land within 5 pixels, across and down added.
    struct Case { Point a, b; bool same; };
    // Points are given down first, then across. The sum has to stay under 5: {12,12} gives 4 and
    // passes, {10,15} gives 5 and fails.
    const Case cases[] = {
        {{10, 10}, {12, 12}, true},     // 2 + 2
        {{10, 10}, {10, 15}, false},    // 5 across
        {{10, 10}, {14, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.h << "," << c.b.v);
        EXPECT_EQ(editor_->HitSamePart(c.a, c.b), c.same);
    }

    // A rectangle at the canvas's left edge: the left arrow moves nothing.
    CDrawObj* rect = list_->MakeObject(kDrawRect);
    rect->bounds = Rect{50, 0, 70, 20};
    list_->Append(rect);
    ASSERT_EQ(rect->bounds.left, 0);
    editor_->SelectConnector(99);
    EXPECT_EQ(list_->SetNumSelected(), 0) << "no connector has that number: nothing stays selected";
    rect->SelectDrwObj(false, false);
    // SelectDrwObj was called on the object itself, so the list counts its selection afresh before
    // the keys arrive.
    list_->SetNumSelected();
    // Cleared so that the checks below see only what the keys do.
    doc_->iconChanged = false;
    EventRecord key{};
    key.what = keyDown;
    editor_->DoKeyDown(0x1C, kLeftArrow, &key);
    EXPECT_EQ(rect->bounds.left, 0);
    EXPECT_FALSE(doc_->iconChanged);
    // The key code 0x7C and the character 0x1D, each one above the left arrow's.
    editor_->DoKeyDown(0x1D, kLeftArrow + 1, &key);   // right arrow
    EXPECT_EQ(rect->bounds.left, 1);
    EXPECT_TRUE(doc_->iconChanged);

    // Duplicate with an empty clipboard leaves it empty, and adds a copy 10 pixels in.
    ZeroScrap();
    const int32_t before = list_->GetNumItems();
    editor_->DoCommand(kCmdDuplicate);
    EXPECT_EQ(list_->GetNumItems(), before + 1);
    // The original stands at left 1 and top 50, so 10 and 10 are a place on the canvas and not a
    // distance from the original.
    EXPECT_EQ(list_->ObjectAt(before + 1)->bounds.left, 10);
    EXPECT_EQ(list_->ObjectAt(before + 1)->bounds.top, 10);
    EXPECT_EQ(InfoScrap()->scrapSize, 0) << "the clipboard as it was";
}

// Records what the tab hooks would see while the icon draws.
class TabSpy : public CDrawObj {
public:
    // Draws nothing; it notes which text record is current at the moment the list draws its
    // objects.
    void DrawObject(const Rect*, int16_t, int16_t, Boolean) override {
        seenTE = gCurTE;
        ++draws;
    }
    TEHandle seenTE = nullptr;
    int draws = 0;
};

TEST_F(IconEditor, AnotherPanesTextRecordIsNeitherUsedNorLostByTheIcon) {
    // The help pane's record, current as its activation leaves it.
    TEHandle other = TENew(&editor_->GetMacPort()->portRect, &editor_->GetMacPort()->portRect);
    ASSERT_NE(other, nullptr);
    auto* spy = new TabSpy;
    spy->IDrawObj(list_);
    spy->kind = kDrawRect;
    spy->bounds = Rect{20, 20, 40, 40};
    list_->Append(spy);
    gCurTE = other;
    // A value chosen only to be recognized when it comes back.
    tabWidth = 77;
    // Draw is called directly here, so the pane's port and origin have to be set up first.
    editor_->Prepare();
    Rect all{0, 0, 200, 200};
    editor_->Draw(&all);
    // seenTE starts out null, so the next check would pass without a draw; this makes sure that
    // one happened.
    ASSERT_GT(spy->draws, 0);
    EXPECT_EQ(spy->seenTE, nullptr) << "the icon's texts draw with no text record current";
    EXPECT_EQ(gCurTE, other) << "and the record is back after";
    EXPECT_EQ(tabWidth, 77);
    // Activating or deactivating the icon editor leaves no record current.
    for (bool activating : {true, false}) {
        SCOPED_TRACE(activating);
        // Set again on each turn, as the turn before left it null.
        gCurTE = other;
        if (activating) editor_->Activate();
        else editor_->Deactivate();
        EXPECT_EQ(gCurTE, nullptr);
    }
    // Taken out of the list before it is disposed, so that the list never holds a dead object.
    list_->Remove(spy);
    spy->Dispose();
    // No longer current after the loop above, so gCurTE is not left pointing at a freed record.
    TEDispose(other);
    tabWidth = 0;
}

TEST_F(IconEditor, DuplicatePutsTheClipboardBackAsItWas) {
    CDrawObj* rect = list_->MakeObject(kDrawRect);
    rect->bounds = Rect{50, 30, 70, 50};
    list_->Append(rect);
    // Only the new rectangle may be selected, since Duplicate copies the whole selection and one
    // copy is expected.
    list_->UnselectAll();
    rect->SelectDrwObj(false, false);
    list_->SetNumSelected();
    ZeroScrap();
    // Two entries of different types, one unknown to the editor, show that the clipboard is
    // restored whole and not just its text.
    ASSERT_EQ(PutScrap(5, 'TEXT', "hello"), noErr);   // odd: a pad byte follows
    ASSERT_EQ(PutScrap(4, 'zzzz', "\x01\x02\x03\x04"), noErr);
    const PScrapStuff info = InfoScrap();
    // The raw scrap with types, lengths and padding. The size is passed because the data may hold
    // zero bytes.
    const std::string before(*info->scrapHandle, static_cast<size_t>(info->scrapSize));
    const int32_t count = list_->GetNumItems();
    editor_->DoCommand(kCmdDuplicate);
    ASSERT_EQ(list_->GetNumItems(), count + 1) << "the copy is made";
    // InfoScrap is asked again, as the clipboard's handle may have been replaced meanwhile.
    EXPECT_EQ(std::string(*InfoScrap()->scrapHandle, static_cast<size_t>(InfoScrap()->scrapSize)), before)
        << "the clipboard holds what it held, byte for byte";
    // The clipboard outlasts the fixture's window, so it is left empty for the next test.
    ZeroScrap();
}

TEST_F(IconEditor, ASavedAnimationObjectKeepsNoLevelGridOrRate) {
    gDrawTool = kToolAnimation;
    Drag(Point{45, 5}, Point{65, 35});
    CDrawObj* made = LastOfKind(kDrawAnimation);
    ASSERT_NE(made, nullptr);
    // Values other than zero, so that the zeros read back below can only come from the saving.
    made->extra = 40;
    made->extraPair[0] = 3;
    made->extraPair[1] = 4;
    // The fields were written directly, which marks nothing as changed.
    doc_->iconChanged = true;
    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    Handle stored = doc_->drawCopy;   // what replaced the block type's 'MOBJ'
    ASSERT_NE(stored, nullptr);
    // Read into a list with no pane or document, so the stored bytes are checked apart from the
    // editor's live objects.
    CDrawList* read = new CDrawList;
    read->IDrawList(nullptr, nullptr, nullptr, false);
    read->AppendObjList(stored, Vocab(library_, "Constant"), false);
    int animations = 0;
    for (int32_t i = 1; i <= read->GetNumItems(); ++i) {
        CDrawObj* o = read->ObjectAt(i);
        if (o->kind != kDrawAnimation) continue;
        ++animations;
        EXPECT_EQ(o->extra, 0);
        EXPECT_EQ(o->extraPair[0], 0);
        EXPECT_EQ(o->extraPair[1], 0);
    }
    // Without this count the loop could find no animation object and pass with nothing checked.
    EXPECT_EQ(animations, 1);
    read->DisposeAll();
}

TEST_F(IconEditor, TheSavedIconOpensAgainAsItWasDrawn) {
    gDrawTool = kToolOval;
    Drag(Point{45, 5}, Point{65, 35});
    gDrawTool = 13;
    Click(Point{55, 50});
    ASSERT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2}));
    // Set on the object directly; the test after this one reaches the same value through the
    // connector's name.
    editor_->GetConnectorObj(2)->variant = 1;   // an output
    // Copies of the bounds, because the objects go with the window.
    std::vector<Rect> drawn;
    for (int32_t i = 1; i <= list_->GetNumItems(); ++i) drawn.push_back(list_->ObjectAt(i)->bounds);
    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    doc_->Close(false);
    doc_ = nullptr;

    CVocab* v = Vocab(library_, "Constant");
    UnselectAllVocabs(library_);
    v->selectedFlag = 1;
    static_cast<CVocabListDoc*>(library_->itsDoc)->DoCommand(kCmdLibOpen);
    ASSERT_TRUE(member(v->itsStructureDoc, CStructureDoc));
    doc_ = static_cast<CStructureDoc*>(v->itsStructureDoc);
    list_ = doc_->IconEditor()->itsDrawList;
    // Guards the index into drawn in the loop below.
    ASSERT_EQ(static_cast<size_t>(list_->GetNumItems()), drawn.size());
    for (int32_t i = 1; i <= list_->GetNumItems(); ++i) {
        SCOPED_TRACE(i);
        // The list counts from 1 and the vector from 0.
        EXPECT_TRUE(EqualRect(&list_->ObjectAt(i)->bounds, &drawn[static_cast<size_t>(i - 1)]));
    }
    EXPECT_EQ(LastOfKind(kDrawOval) != nullptr, true);
    CDrawObj* con = doc_->IconEditor()->GetConnectorObj(2);
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->kind, 13);
    EXPECT_EQ(con->variant, 1);
    // Byte 0 of the second connector's record, past the header and the first record.
    EXPECT_EQ(static_cast<uint8_t>((*v->blockHeader)[parm::kHeaderSize + parm::kConnectorSize]), 1) << "an output";
}

// The four connector tools make the four connector types, each an input named Con<n>In;
// a name ending in Out makes an output, one ending in In an input again, and the saved
// header records both. On a worksheet the value output wires to the sample blocks'
// universal inputs and to a value input, but not to an item input.
TEST_F(IconEditor, EachConnectorToolMakesAnInputOfItsTypeThatItsNameCanMakeAnOutput) {
    const Rect picture = list_->ObjectAt(1)->bounds;
    // 13 comes twice, so that the block type also has a value input, number 6, for the value
    // output to connect to.
    const uint8_t tools[] = {13, 14, 15, 16, 13};
    for (int i = 0; i < 5; ++i) {
        // Steps of 12 pixels put the five clicks at 4, 16, 28, 40 and 52 from the picture's left
        // edge.
        gDrawTool = tools[i];
        // Below the picture, inside the canvas's visible part.
        Click(Point{static_cast<int16_t>(picture.bottom + 10), static_cast<int16_t>(picture.left + 4 + 12 * i)});
    }
    ASSERT_EQ(ConnectorNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Number 1 is the stored connector, so the first new one is number 2. Its name still
        // starts from 1: connector 2 is Con1In.
        const int16_t number = static_cast<int16_t>(i + 2);
        CDrawObj* con = editor_->GetConnectorObj(number);
        ASSERT_NE(con, nullptr);
        EXPECT_EQ(con->kind, tools[i]) << "the type is the tool";
        EXPECT_EQ(con->variant, 0) << "an input";
        Str255 name;
        doc_->GetConnectorName(number, name);
        EXPECT_EQ(Text(name), "Con" + std::to_string(i + 1) + "In");
    }

    // Renamed in the connector list as a person does: the name typed, then Return.
    CConnectorPane* pane = doc_->itsConnectorPane;
    auto rename = [&](int16_t row, const std::string& text) {
        pane->ChangeSelection(row);
        pane->StartEditCon(Point{}, 0, 0);
        pane->conNameEdit->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        // Character 13 is Return, which takes the name and ends the editing; the in or out setting
        // follows from the name taken.
        pane->conNameEdit->TypeChar(13, 0);
        EXPECT_FALSE(pane->IsEditing()) << text;
    };
    rename(2, "LevelOut");
    rename(4, "FlowOut");
    EXPECT_EQ(editor_->GetConnectorObj(4)->variant, 1);
    // Connector 4 goes to output and back, which shows that the name is read again at each change
    // and not only the first time.
    rename(4, "FlowIn");
    EXPECT_EQ(editor_->GetConnectorObj(2)->variant, 1) << "the value connector is an output";
    EXPECT_EQ(editor_->GetConnectorObj(4)->variant, 0) << "the universal one an input again";

    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    CVocab* vocab = Vocab(library_, "Constant");
    ASSERT_EQ(vocab->NumConnectors(), 6);
    // Only connector 2 ended with a name in Out.
    const uint8_t outputs[] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto* record =
            reinterpret_cast<const uint8_t*>(*vocab->blockHeader) + parm::kHeaderSize + parm::kConnectorSize * (i + 1);
        EXPECT_EQ(record[0], outputs[i]) << "the in/out byte";
        EXPECT_EQ(record[1], tools[i]) << "the connector type";
    }

    // The placed blocks of the type have the connectors as saved.
    CWorkSht* ws = model_->worksheet;
    CBlock* source = sample::FindBlock(ws, sample::kInflowBase);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->numCons, 6);
    // Index 1 in the block is connector 2, LevelOut.
    EXPECT_EQ(source->GetConType(1), 13);
    EXPECT_NE(source->GetConInOut(1), 0);
    CBlock* other = sample::PlaceBlock(ws, "Constant", Point{300, 300}, "Other");
    CBlock* add = sample::PlaceBlock(ws, "Add", Point{300, 400}, "Sum");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->GetConType(0), 15) << "the sample blocks' connectors are universal";
    // Emptied first, so that an empty log after the two connections means they raised no alert.
    dialogs::ClearAlertLog();
    EXPECT_TRUE(sample::Connect(ws, source, 1, add, 0)) << "value output to a universal input";
    EXPECT_TRUE(sample::Connect(ws, source, 1, other, 5)) << "value output to a value input";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    // Index 2 is connector 3, made with tool 14; index 5 above is connector 6, made with tool 13
    // like the source.
    EXPECT_FALSE(sample::Connect(ws, source, 1, other, 2)) << "value output to an item input";
    Str255 differ;
    GetIndString(differ, 300, 87);
    // An empty text would be found in any alert, and the check after it would mean nothing.
    ASSERT_GT(differ[0], 0);
    EXPECT_NE(testsupport::LastAlertText().find(Text(differ)), std::string::npos) << testsupport::LastAlertText();
}

// A named picture of the icon is stored with its name as bytes: the library holds the
// length byte before the letters, the icon opens again with the name, and the model's
// blocks of the type draw zoomed to 200% and print.
TEST_F(IconEditor, ANamedPictureKeepsItsNameInTheLibraryAndTheBlocksDrawZoomedAndPrint) {
    CDrawObj* named = list_->MakeObject(kDrawPict);
    named->bounds = named->refRect = Rect{2, 2, 22, 42};
    // One length byte and five letters, with no closing zero.
    named->data2 = NewHandle(6);
    std::memcpy(*named->data2, "\x05" "Tanks", 6);
    list_->Append(named);
    doc_->iconChanged = true;
    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    doc_->Close(false);
    doc_ = nullptr;
    // Reads the library file itself, past the resource calls, so the check is on the bytes as
    // stored.
    std::ifstream in(folder_.Path() + "/Sample.lik", std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find(std::string("\x05" "Tanks", 6)), std::string::npos) << "the length byte, then the letters";

    // The window is opened anew, so the name comes from the library and not from the object made
    // above.
    CVocab* v = Vocab(library_, "Constant");
    UnselectAllVocabs(library_);
    v->selectedFlag = 1;
    static_cast<CVocabListDoc*>(library_->itsDoc)->DoCommand(kCmdLibOpen);
    ASSERT_TRUE(member(v->itsStructureDoc, CStructureDoc));
    doc_ = static_cast<CStructureDoc*>(v->itsStructureDoc);
    list_ = doc_->IconEditor()->itsDrawList;
    std::string name;
    for (int32_t i = 1; i <= list_->GetNumItems(); ++i)
        if (list_->ObjectAt(i)->kind == kDrawPict && list_->ObjectAt(i)->data2 != nullptr) {
            Str255 n;
            PictureName(list_->ObjectAt(i)->data2, n);
            name.assign(reinterpret_cast<char*>(n + 1), n[0]);
        }
    EXPECT_EQ(name, "Tanks");
    doc_->dirty = false;
    doc_->Close(false);
    doc_ = nullptr;

    model_->window->Select();
    model_->pane->SetScale(200);
    model_->pane->SelectAll();
    model_->pane->Refresh();
    Pump();
    auto* printer = dynamic_cast<CWorksheetPrinter*>(model_->printer);
    ASSERT_NE(printer, nullptr);
    const std::string pdf = folder_.Path() + "/icons.pdf";
    printer->printWorksheetOption = true;
    printer->printDialogsOption = false;
    testsupport::PrintModelToPdf(printer, pdf);
    // Shows that zoomed blocks with such a picture print to the end; what the pages look like is
    // not checked.
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    model_->pane->SetScale(0);
}

TEST_F(IconEditor, TheAnimationToolNumbersItsObjectsAndPlacedBlocksGetThemHidden) {
    // Red and pattern 3 differ from the black and pattern 1 expected below, so the tool can't pass
    // by taking over the current settings.
    gDrawColor = RGBColor{0xFFFF, 0, 0};
    gPatternID = 3;
    gDrawTool = kToolAnimation;
    Drag(Point{45, 5}, Point{65, 35});
    // Chosen again, because the Tools window may return to the arrow after an object is made.
    gDrawTool = kToolAnimation;
    // Starts at row 70, below the first object's end at 65, so the drag begins on free canvas.
    Drag(Point{70, 5}, Point{90, 35});
    std::vector<CDrawObj*> made;
    for (int32_t i = 1; i <= list_->GetNumItems(); ++i)
        if (list_->ObjectAt(i)->kind == kDrawAnimation) made.push_back(list_->ObjectAt(i));
    ASSERT_EQ(made.size(), 2u);
    for (size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(made[n]->objNum, n + 1) << "numbered after the list's animation objects";
        EXPECT_EQ(made[n]->color.red, 0) << "black, whatever the Tools window's colour";
        EXPECT_EQ(made[n]->patternNum, 1);
    }
    EXPECT_EQ(list_->GetNumAnimations(), 2);

    saveNoCompile = false;
    ASSERT_TRUE(doc_->DoSave());
    CBlock* block = sample::FindBlock(model_->worksheet, sample::kInflowBase);
    ASSERT_NE(block, nullptr);
    auto* placed = dynamic_cast<CDrawList*>(block->drawList);
    ASSERT_NE(placed, nullptr) << "the placed block has its own animation list";
    // Two and no more: the icon's picture and connectors are not part of the placed block's list.
    ASSERT_EQ(placed->GetNumItems(), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(placed->ObjectAt(i)->kind, kDrawAnimation);
        EXPECT_EQ(placed->ObjectAt(i)->objNum, i);
        EXPECT_EQ(placed->ObjectAt(i)->visible, 0) << "hidden until block code shows it";
    }
}

}  // namespace
