// modelwindow/tests/DrawingTest.cpp
// Draw objects on the tank model's worksheet, made and changed with scripted mouse input
// and the drawing commands: every kind drawn, saved and read back unchanged; each change
// undone and redone to the exact bytes of the model file; draw objects copied with a
// block into another model; a text object edited in place.
#include <algorithm>
#include <cstring>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawText.h"
#include "draw/CDrawTextEdBox.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTasks.h"
#include "draw/DrawTools.h"
#include "framework/core/CKorvanArray.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CTextBorder.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ColorTable.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/DrawColor.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/scrap/Scrap.h"

namespace {

using FileBytes = std::vector<char>;

constexpr int32_t kCmdCopy = 19, kCmdPaste = 20;
constexpr int32_t kPatternMenu = 73, kColorMenu = 3100, kToolsMenu = 102;
constexpr uint8_t kReturn = 13, kEnter = 3;

int32_t MenuCommand(int32_t menu, int32_t item) { return -(menu * 65536 + item); }

class Drawing : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        Use(doc_);
        gDrawTool = 1;
        gDrawColor = RGBColor{0, 0, 0};
        gPatternID = 0;
        Pump();
    }
    void TearDown() override {
        gDrawTool = 1;
        ModelWindow::TearDown();
    }
    void Use(CWorkShtDoc* doc) {
        doc_ = doc;
        pane_ = doc->pane;
        ws_ = doc->worksheet;
        doc->window->Select();
        doc->window->Show();
    }
    void Pump() {
        for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    Point Global(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return local;
    }
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        gLastViewHit = nullptr;
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    void Clicks(Point at, int count) {
        const Point a = Global(at);
        for (int k = 0; k < count; ++k) host::Headless().PostClick(a.h, a.v);
        Pump();
    }
    // With a tool: a drag makes a shape or a line.
    CDrawObj* DragWith(int16_t tool, Point from, Point to) {
        gDrawTool = tool;
        const int32_t before = List()->GetNumItems();
        Drag(from, to);
        EXPECT_EQ(List()->GetNumItems(), before + 1) << "tool " << tool;
        EXPECT_EQ(gDrawTool, kToolDrawArrow) << "the drawing arrow is back";
        return List()->GetNumItems() > before ? List()->ObjectAt(List()->GetNumItems()) : nullptr;
    }
    CDrawList* List() { return ws_->drawList; }
    // A tool chosen in the Tools window.
    void ChooseTool(int16_t tool) {
        gDrawTool = tool;
        pane_->DoCommand(MenuCommand(kToolsMenu, tool));
    }
    FileBytes Saved() {
        ws_->UnselectAll();
        EXPECT_TRUE(doc_->DoSave());
        return Bytes(tank_);
    }
    void Undo() { doc_->DoCommand(cmdUndo); }
    void ExpectUndoRedo(const FileBytes& before, const FileBytes& after) {
        ASSERT_NE(doc_->lastTask, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Undo();
            EXPECT_TRUE(Saved() == before) << "undo gives the file back";
            Undo();
            EXPECT_TRUE(Saved() == after) << "redo makes the change again";
        }
    }
    // Every kind, made as a user makes it where that can be done on a worksheet.
    void DrawEveryKind() {
        ASSERT_NE(DragWith(kToolRect, Point{40, 300}, Point{80, 370}), nullptr);
        List()->ObjectAt(List()->GetNumItems())->patternNum = 3;
        ASSERT_NE(DragWith(kToolRndRect, Point{40, 390}, Point{80, 460}), nullptr);
        ASSERT_NE(DragWith(kToolOval, Point{40, 480}, Point{90, 560}), nullptr);
        ASSERT_NE(DragWith(kToolLine, Point{100, 300}, Point{130, 380}), nullptr);
        ASSERT_NE(DragWith(kToolStraightLine, Point{100, 400}, Point{103, 470}), nullptr);
        // A polygon: two clicks, then a double click closes a triangle.
        gDrawTool = kToolPoly;
        gLastViewHit = nullptr;
        Clicks(Point{150, 300}, 1);
        gLastViewHit = nullptr;
        Clicks(Point{150, 360}, 1);
        gLastViewHit = nullptr;
        Clicks(Point{190, 330}, 2);
        ASSERT_TRUE(member(List()->ObjectAt(List()->GetNumItems()), CDrawPoly));
        // A text, as block code or a pasted drawing leaves one.
        auto* text = static_cast<CDrawText*>(List()->MakeObject(kDrawText));
        text->bounds = Rect{150, 400, 170, 520};
        text->data1 = NewHandle(10);
        std::memcpy(*text->data1, "Tank level", 10);
        List()->Append(text);
        // A level.
        CDrawObj* level = List()->MakeObject(kDrawLevel);
        level->bounds = Rect{200, 300, 260, 330};
        level->extra = 20;
        level->patternNum = 1;
        List()->Append(level);
        // A picture pasted from the clipboard onto the worksheet.
        pane_->Prepare();
        const Rect frame = {0, 0, 20, 30};
        PicHandle pict = OpenPicture(&frame);
        PaintOval(&frame);
        ClosePicture();
        ZeroScrap();
        HLock(reinterpret_cast<Handle>(pict));
        PutScrap(GetHandleSize(reinterpret_cast<Handle>(pict)), 'PICT', *pict);
        KillPicture(pict);
        pane_->DoCommand(kCmdPaste);
        ASSERT_TRUE(member(List()->ObjectAt(List()->GetNumItems()), CDrawPict));
        ws_->UnselectAll();
    }
    // The pane's pixels on the screen, drawn afresh.
    std::vector<uint32_t> PanePixels() {
        ws_->UnselectAll();
        pane_->Refresh();
        Pump();
        pane_->Prepare();
        const LongRect ap = pane_->aperture;
        Rect r = {static_cast<int16_t>(ap.top), static_cast<int16_t>(ap.left), static_cast<int16_t>(ap.bottom),
                  static_cast<int16_t>(ap.right)};
        Rect shown;
        pane_->FrameToQDR(&ap, &shown);
        Point tl = {shown.top, shown.left}, br = {shown.bottom, shown.right};
        LocalToGlobal(&tl);
        LocalToGlobal(&br);
        std::vector<uint32_t> out;
        for (int v = std::max<int>(tl.v, 0); v < std::min<int>(br.v, ScreenHeight()); ++v)
            for (int h = std::max<int>(tl.h, 0); h < std::min<int>(br.h, ScreenWidth()); ++h)
                out.push_back(ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF);
        (void)r;
        return out;
    }
    static int CountOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(Drawing, EveryKindIsSavedAndReadBackAsItWasDrawn) {
    DrawEveryKind();
    ASSERT_EQ(List()->GetNumItems(), 9);
    const std::vector<uint32_t> drawn = PanePixels();
    EXPECT_GT(CountOf(drawn, 0x000000), 500) << "frames, lines and fills in black";
    const FileBytes saved = Saved();
    doc_->Dispose();
    ASSERT_EQ(gActiveModelDoc, nullptr);

    CWorkShtDoc* again = OpenTank();
    ASSERT_NE(again, nullptr);
    Use(again);
    Pump();
    ASSERT_EQ(List()->GetNumItems(), 9);
    const uint8_t kinds[] = {kDrawRect, kDrawRndRect, kDrawOval, kDrawLine, kDrawStraightLine,
                             kDrawPoly, kDrawText, kDrawLevel, kDrawPict};
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(List()->ObjectAt(i)->kind, kinds[i - 1]) << i;
    const std::vector<uint32_t> read = PanePixels();
    ASSERT_EQ(read.size(), drawn.size());
    EXPECT_TRUE(read == drawn) << "the worksheet looks as it did before the save";
    EXPECT_TRUE(Saved() == saved) << "saved again, the file is the same to the byte";
}

TEST_F(Drawing, EachChangeIsUndoneAndRedoneToTheBytesOfTheFile) {
    CDrawObj* rect = DragWith(kToolRect, Point{40, 300}, Point{80, 370});
    ASSERT_NE(rect, nullptr);
    gDrawTool = kToolPoly;
    for (Point p : {Point{150, 300}, Point{150, 380}}) {
        gLastViewHit = nullptr;
        Clicks(p, 1);
    }
    gLastViewHit = nullptr;
    Clicks(Point{200, 340}, 2);
    auto* poly = static_cast<CDrawPoly*>(List()->ObjectAt(2));
    ASSERT_TRUE(member(poly, CDrawPoly));
    ASSERT_EQ(poly->VertexCount(), 4);   // three corners and the closing point
    gDrawTool = kToolDrawArrow;

    {
        SCOPED_TRACE("move");
        const FileBytes before = Saved();
        Drag(Point{60, 310}, Point{80, 340});
        EXPECT_TRUE(member(doc_->lastTask, CDrawMoveTask));
        EXPECT_NEAR(rect->bounds.top, 60, 4);
        ExpectUndoRedo(before, Saved());
    }
    {
        SCOPED_TRACE("resize");
        const FileBytes before = Saved();
        const Rect b = rect->bounds;
        const Point corner = {static_cast<int16_t>(b.bottom - 2), static_cast<int16_t>(b.right - 2)};
        Clicks(corner, 1);   // selected first: the handle resizes only a selected object
        Drag(corner, Point{static_cast<int16_t>(corner.v + 24), static_cast<int16_t>(corner.h + 30)});
        EXPECT_TRUE(member(doc_->lastTask, CDrawResizeTask));
        EXPECT_NEAR(rect->bounds.bottom - b.bottom, 24, 4);
        EXPECT_EQ(rect->bounds.top, b.top);
        ExpectUndoRedo(before, Saved());
    }
    {
        SCOPED_TRACE("reshape");
        const FileBytes before = Saved();
        const Point vertex = (**poly->Poly()).polyPoints[1];
        Clicks(Point{160, 340}, 1);   // inside the triangle: selected
        Drag(vertex, Point{static_cast<int16_t>(vertex.v - 20), static_cast<int16_t>(vertex.h + 16)});
        EXPECT_TRUE(member(doc_->lastTask, CDrawResizeTask));
        EXPECT_NEAR((**poly->Poly()).polyPoints[1].v, vertex.v - 20, 4);
        ExpectUndoRedo(before, Saved());
    }
    {
        SCOPED_TRACE("pattern");
        const FileBytes before = Saved();
        rect->SelectDrwObj(false, false);
        gPatternID = 9;
        pane_->DoCommand(MenuCommand(kPatternMenu, 9));
        EXPECT_EQ(rect->patternNum, 9);
        EXPECT_TRUE(member(doc_->lastTask, CDrawPatTask));
        ExpectUndoRedo(before, Saved());
    }
    {
        SCOPED_TRACE("colour");
        const FileBytes before = Saved();
        int16_t item = 1;
        while (item < kPaletteItems && gRGBColors[item].red == 0 && gRGBColors[item].green == 0 && gRGBColors[item].blue == 0)
            ++item;
        rect->SelectDrwObj(false, false);
        poly->SelectDrwObj(false, false);
        pane_->DoCommand(MenuCommand(kColorMenu, item));
        EXPECT_EQ(rect->color.red, gRGBColors[item].red);
        EXPECT_EQ(poly->color.blue, gRGBColors[item].blue);
        ExpectUndoRedo(before, Saved());
    }
    {
        SCOPED_TRACE("bring to front");
        const FileBytes before = Saved();
        gDrawTool = kToolShuffle;
        Clicks(Point{70, 335}, 1);   // the rectangle, drawn first, is drawn last now
        EXPECT_EQ(gDrawTool, kToolShuffle) << "the reorder tool stays";
        EXPECT_EQ(List()->ObjectAt(2), rect);
        EXPECT_TRUE(member(doc_->lastTask, CDrawShuffleTask));
        ExpectUndoRedo(before, Saved());
    }
}

// A click of a shape or line tool that is let go where it was pressed sizes nothing: it
// makes no object (a one-pixel one would show only as its handles) and no undo step, and
// the drawing arrow is back as after any drawing.
TEST_F(Drawing, AClickWithoutADragMakesNothing) {
    for (int16_t tool : {kToolRect, kToolOval, kToolLine, kToolStraightLine}) {
        SCOPED_TRACE(tool);
        CTask* last = doc_->lastTask;
        gDrawTool = tool;
        Drag(Point{40, 300}, Point{40, 300});
        EXPECT_EQ(List()->GetNumItems(), 0);
        EXPECT_EQ(doc_->lastTask, last) << "nothing to undo";
        EXPECT_EQ(gDrawTool, kToolDrawArrow);
    }
    // A drag of a few pixels still makes its shape.
    CDrawObj* rect = DragWith(kToolRect, Point{40, 300}, Point{43, 302});
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bounds.right - rect->bounds.left, 4) << "a resize leaves 4 pixels at least";
    EXPECT_TRUE(member(doc_->lastTask, CDrawDelTask)) << "its making is undoable";
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(List()->GetNumItems(), 0);
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(List()->GetNumItems(), 1);
}

// The order of the draw list is the drawing order: a cut of any object and its undo and
// redo put each object back at its place, whichever was cut.
TEST_F(Drawing, CutUndoAndRedoKeepTheDrawingOrder) {
    CDrawObj* made[3] = {DragWith(kToolRect, Point{40, 300}, Point{100, 380}),
                         DragWith(kToolOval, Point{60, 320}, Point{120, 400}),
                         DragWith(kToolRndRect, Point{80, 340}, Point{140, 420})};
    for (CDrawObj* o : made) ASSERT_NE(o, nullptr);
    auto order = [&] {
        std::vector<CDrawObj*> now;
        for (int32_t i = 1; i <= List()->GetNumItems(); ++i) now.push_back(List()->ObjectAt(i));
        return now;
    };
    const std::vector<CDrawObj*> drawn(std::begin(made), std::end(made));
    for (int cut = 0; cut < 3; ++cut) {
        SCOPED_TRACE(cut);
        ws_->UnselectAll();
        made[cut]->SelectDrwObj(false, false);
        pane_->DoCommand(18);
        EXPECT_EQ(List()->GetNumItems(), 2);
        Undo();
        EXPECT_EQ(order(), drawn) << "undo puts it back at its place";
        Undo();
        EXPECT_EQ(List()->GetNumItems(), 2) << "redo cuts it again";
        Undo();
        EXPECT_EQ(order(), drawn);
    }
}

// Selecting an object draws its area again at once, clipped to that area: an object
// behind that reaches beyond it is not painted over the objects in front of it elsewhere,
// so the screen keeps showing the order of the list.
TEST_F(Drawing, ASelectionRedrawKeepsTheObjectsInFrontOnTop) {
    auto add = [&](Rect bounds, RGBColor color) {
        CDrawObj* o = List()->MakeObject(kDrawRect);
        o->bounds = o->refRect = bounds;
        o->color = color;
        o->patternNum = 1;   // solid
        List()->Append(o);
        o->RefreshBounds(6);
        return o;
    };
    add(Rect{40, 300, 200, 460}, RGBColor{0, 0, 0});                 // behind, large
    add(Rect{60, 320, 100, 360}, RGBColor{0xFFFF, 0, 0});             // in front of it
    CDrawObj* small = add(Rect{150, 400, 170, 420}, RGBColor{0, 0, 0xFFFF});
    Pump();
    const Point front = Global(Point{80, 340});
    auto red = [&] {
        const uint32_t p = ScreenPixels()[front.v * ScreenWidth() + front.h] & 0xFFFFFF;
        return p == 0xFF0000;
    };
    ASSERT_TRUE(red()) << "drawn in list order";
    pane_->Prepare();
    small->SelectDrwObj(true, false);
    EXPECT_TRUE(red()) << "still in front after the selection's redraw";
    Pump();
    EXPECT_TRUE(red());
}

// The text tool makes one text per click: the tool goes back to the arrow the user had, so
// the next click ends the typing instead of opening another empty box.
TEST_F(Drawing, TheTextToolMakesOneTextAndGivesBackTheArrow) {
    ChooseTool(kToolText);
    gLastViewHit = nullptr;
    Clicks(Point{60, 320}, 1);
    ASSERT_NE(ws_->textEditor, nullptr) << "a text is being typed";
    EXPECT_NE(gDrawTool, kToolText);
    for (uint8_t c : {uint8_t('H'), uint8_t('i')}) host::Headless().PostKey(0, c);
    Pump();
    gLastViewHit = nullptr;
    Clicks(Point{200, 450}, 1);
    EXPECT_EQ(ws_->textEditor, nullptr) << "the next click ends the typing and opens no other box";
}

// Paste names what the worksheet would paste: its own scrap (blocks, drawings or both) is
// "Paste", a picture alone "Paste Picture".
TEST_F(Drawing, PasteIsNamedForWhatTheClipboardHolds) {
    CDrawObj* rect = DragWith(kToolRect, Point{40, 300}, Point{80, 370});
    ASSERT_NE(rect, nullptr);
    ws_->UnselectAll();
    rect->SelectDrwObj(false, false);
    pane_->DoCommand(kCmdCopy);
    auto pasteText = [&] {
        gBartender->UpdateAllMenus();
        Str255 text;
        gBartender->GetCmdText(kCmdPaste, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    };
    EXPECT_EQ(pasteText(), "Paste") << "a drawing is no block";
    PicHandle picture = List()->MakePict();
    ASSERT_NE(picture, nullptr);
    ZeroScrap();
    HLock(reinterpret_cast<Handle>(picture));
    PutScrap(GetHandleSize(reinterpret_cast<Handle>(picture)), 'PICT', *reinterpret_cast<Handle>(picture));
    KillPicture(picture);
    EXPECT_EQ(pasteText(), "Paste Picture");
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(kCmdPaste, &menuID, &menu, &item);
    EXPECT_TRUE(menu != nullptr && menus::ItemEnabled(menu, item));
}

TEST_F(Drawing, TwoDrawObjectsAndABlockPastedIntoAnotherModel) {
    CDrawObj* a = DragWith(kToolRect, Point{40, 300}, Point{80, 370});
    CDrawObj* b = DragWith(kToolOval, Point{100, 320}, Point{140, 410});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->patternNum = 5;
    CWorkShtObj* block = nullptr;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && block == nullptr; ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock)
            block = o;
    ASSERT_NE(block, nullptr);
    ws_->UnselectAll();
    gDrawTool = kToolBothArrow;
    block->SelectWkObj(false, false);
    a->SelectDrwObj(false, false);
    b->SelectDrwObj(false, false);
    pane_->DoCommand(kCmdCopy);

    CWorkShtDoc* other = new CWorkShtDoc;
    other->IWorkShtDoc(app_);
    other->NewFile();
    Use(other);
    Pump();
    ASSERT_EQ(List()->GetNumItems(), 0);
    pane_->DoCommand(kCmdPaste);
    ASSERT_EQ(List()->GetNumItems(), 2);
    int32_t blocks = 0;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock)
            ++blocks;
    EXPECT_EQ(blocks, 1);
    CDrawObj* pa = List()->ObjectAt(1);
    CDrawObj* pb = List()->ObjectAt(2);
    EXPECT_TRUE(member(pa, CDrawRect));
    EXPECT_TRUE(member(pb, CDrawOval));
    EXPECT_EQ(pa->patternNum, 5);
    EXPECT_TRUE(pa->selected && pb->selected) << "what was pasted is selected";
    // They keep their sizes and their places relative to each other.
    EXPECT_EQ(pa->bounds.right - pa->bounds.left, a->bounds.right - a->bounds.left);
    EXPECT_EQ(pb->bounds.top - pa->bounds.top, b->bounds.top - a->bounds.top);
    EXPECT_EQ(pb->bounds.left - pa->bounds.left, b->bounds.left - a->bounds.left);
    // The paste is undone and redone with the block.
    other->DoCommand(cmdUndo);
    EXPECT_EQ(List()->GetNumItems(), 0);
    other->DoCommand(cmdUndo);
    EXPECT_EQ(List()->GetNumItems(), 2);
    other->dirty = false;
}

TEST_F(Drawing, ATextObjectIsEditedInPlaceRestyledAndFitted) {
    auto* text = static_cast<CDrawText*>(List()->MakeObject(kDrawText));
    text->bounds = Rect{40, 300, 60, 460};
    text->data1 = NewHandle(2);
    std::memcpy(*text->data1, "Hi", 2);
    List()->Append(text);
    CDrawObj* after = List()->MakeObject(kDrawRect);
    after->bounds = Rect{200, 300, 220, 320};
    List()->Append(after);
    ChooseTool(kToolDrawArrow);
    gLastViewHit = nullptr;
    Clicks(Point{46, 320}, 2);
    ASSERT_NE(List()->textEditor, nullptr) << "a double click opens the text";
    EXPECT_EQ(List()->FindIndex(text), 0) << "out of its list while edited";
    CDrawTextEdBox* box = List()->textEditor;
    LongRect interior;
    box->textBorder->GetInterior(&interior);
    const int32_t oneLine = interior.bottom - interior.top;
    // Typed at the end: a line break and a word grow the box by a line.
    box->SetSelection(2, 2, false);
    for (uint8_t c : {kReturn, uint8_t('w'), uint8_t('i'), uint8_t('d'), uint8_t('e'), uint8_t(' '), uint8_t('l'),
                      uint8_t('i'), uint8_t('n'), uint8_t('e')})
        host::Headless().PostKey(0, c);
    Pump();
    box->textBorder->GetInterior(&interior);
    EXPECT_GT(interior.bottom - interior.top, oneLine) << "grown by a line";
    // Centred, and with a border while it is edited.
    gGopher->DoCommand(42);
    gGopher->DoCommand(5000);
    EXPECT_TRUE(box->hasBorder);
    host::Headless().PostKey(0, kEnter);
    Pump();
    EXPECT_EQ(List()->textEditor, nullptr) << "Enter ends the editing";
    ASSERT_EQ(List()->FindIndex(text), 1) << "back at its place in the drawing order";
    text->CloseTextResources();
    ASSERT_NE(text->data1, nullptr);
    EXPECT_EQ(std::string(*text->data1, static_cast<size_t>(GetHandleSize(text->data1))), "Hi\rwide line");
    EXPECT_EQ(text->just, 1);
    // A worksheet keeps its texts unstyled, and unstyled texts draw no border.
    EXPECT_EQ(text->data2, nullptr);
    EXPECT_EQ(text->penSize, 0);
    // Fitted to the longest line: narrower than the box it was given.
    EXPECT_LT(text->bounds.right - text->bounds.left, 160);
    EXPECT_GT(text->bounds.bottom - text->bounds.top, 20);
}

}  // namespace
