// draw/tools/CPictGrid.cpp
#include "draw/tools/CPictGrid.h"

#include <cstring>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Sets up grids of equal cells from a layout resource and draws a picture or an icon in each cell.
// Both grid classes read their layout through the same helper and work out a cell's resource id
// from the item number and the command base. While a cell is drawn, a scoped object makes the
// program's own resource file current, so lookups don't start in another open file.
DEFINE_CLASS_INFO(CPictGrid, CGridSelector)
DEFINE_CLASS_INFO(CIconPictGrid, CGridSelector)

RGBColor gToolBarColor{0xA8F5, 0xA8F5, 0xA8F5};

namespace {

// 'ChGd' field offsets; the sizing options are the high bytes of their words.
enum : int {
    kPictGridRows = 0,
    kPictGridColumns = 2,
    kCellWidth = 4,
    kCellHeight = 6,
    kHSizing = 8,
    kVSizing = 10,
    kHEncl = 12,
    kVEncl = 14,
    kCommandBase = 16,
    kLayoutSize = 18,
};

constexpr int16_t kFirstRaised = 1122, kLastRaised = 1199;
constexpr int16_t kFirstPressed = 1222, kLastPressed = 1299;
constexpr int16_t kIconSide = 16;

// Copies two bytes in the machine's own order, which works at any address, aligned or not.
int16_t Word(const unsigned char* p, int offset) {
    int16_t w;
    std::memcpy(&w, p + offset, 2);
    return w;
}

}  // namespace

// Checks that all 18 bytes are there before reading them, then refuses a layout with no rows or
// columns or with cells under 2 pixels, so the grids can count on usable sizes.
GridLayout ReadGridLayout(int16_t resID) {
    Handle res = GetResource('ChGd', resID);
    FailNILRes(res);
    if (GetHandleSize(res) < kLayoutSize) Failure(resNotFound, 0);
    const auto* p = reinterpret_cast<const unsigned char*>(*res);
    GridLayout g;
    g.rows = Word(p, kPictGridRows);
    g.columns = Word(p, kPictGridColumns);
    g.cellWidth = Word(p, kCellWidth);
    g.cellHeight = Word(p, kCellHeight);
    // Read as the program's other grids read their sizing words.
    g.hSizing = static_cast<SizingOption>(Word(p, kHSizing) & 0xFF);
    g.vSizing = static_cast<SizingOption>(Word(p, kVSizing) & 0xFF);
    g.hEncl = Word(p, kHEncl);
    g.vEncl = Word(p, kVEncl);
    g.commandBase = Word(p, kCommandBase);
    if (g.rows < 1 || g.columns < 1 || g.cellWidth < 2 || g.cellHeight < 2) Failure(resNotFound, 0);
    return g;
}

// The current file is saved before the switch. If the program has no file number above 0, no
// switch is made and lookups stay where they were.
ProgramResFile::ProgramResFile() : saved_(CurResFile()) {
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);
}

ProgramResFile::~ProgramResFile() { UseResFile(saved_); }

// The picture keeps its own size: a 16 x 16 picture in a box 24 wide and 22 high goes 4 in from
// the left and (22 - 16) / 2 - 1 = 2 down. One larger than the box gets negative offsets and
// reaches over the edges.
Boolean DrawCentredPicture(int16_t id, const Rect* box) {
    PicHandle pic = GetPicture(id);
    if (pic == nullptr || *pic == nullptr) return false;
    Rect frame = (**pic).picFrame;
    const int16_t w = static_cast<int16_t>(frame.right - frame.left), h = static_cast<int16_t>(frame.bottom - frame.top);
    const int16_t dh = static_cast<int16_t>((box->right - box->left - w) / 2);
    const int16_t dv = static_cast<int16_t>((box->bottom - box->top - h) / 2 - 1);
    Rect at{static_cast<int16_t>(box->top + dv), static_cast<int16_t>(box->left + dh), 0, 0};
    at.bottom = static_cast<int16_t>(at.top + h);
    at.right = static_cast<int16_t>(at.left + w);
    DrawPicture(pic, &at);
    return true;
}

namespace {
void InitFromLayout(CGridSelector* grid, int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    // The layout is read before the grid is touched, so a bad resource fails with the grid not yet
    // initialised.
    const GridLayout g = ReadGridLayout(resID);
    grid->IGridSelector(anEnclosure, aSupervisor, g.hEncl, g.vEncl, g.hSizing, g.vSizing, 1, g.commandBase, g.rows,
                        g.columns, g.cellWidth, g.cellHeight);
}
}  // namespace

void CPictGrid::IPictGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    InitFromLayout(this, resID, anEnclosure, aSupervisor);
}

void CPictGrid::DrawItem(int16_t item, Rect* box) {
    const ProgramResFile file;
    // The result is ignored on purpose of the drawing rule: a cell without a picture simply stays
    // as it is.
    DrawCentredPicture(GridPictureID(item, commandBase), box);
}

void CIconPictGrid::IIconPictGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    InitFromLayout(this, resID, anEnclosure, aSupervisor);
}

// Three ranges of ids share one set of icons: 1130 draws icon 1130 on the raised face, 1230 draws
// icon 1130 on the pressed face, and 1330 draws icon 1130 with no face. The face goes first, as
// the icon lies on top of it.
void CIconPictGrid::DrawItem(int16_t item, Rect* box) {
    const ProgramResFile file;
    int16_t id = GridPictureID(item, commandBase);
    int16_t offset = 0;
    if (id >= kFirstRaised && id <= kLastRaised) {
        DrawCentredPicture(kFirstRaised, box);
    } else if (id >= kFirstPressed && id <= kLastPressed) {
        DrawCentredPicture(kFirstPressed, box);
        id = static_cast<int16_t>(id - 100);
        offset = -1;
    } else {
        id = static_cast<int16_t>(id - 200);
    }
    const int16_t midH = static_cast<int16_t>((box->left + box->right) / 2);
    const int16_t midV = static_cast<int16_t>((box->top + box->bottom) / 2);
    // Half the icon's side is 8, and the extra 1 in the vertical lifts it a pixel like the
    // pictures. In a box 24 x 24 at the origin the icon starts at 3 down and 4 across; pressed, at
    // 2 and 3.
    Rect icon{static_cast<int16_t>(midV - 9 + offset), static_cast<int16_t>(midH - 8 + offset), 0, 0};
    icon.bottom = static_cast<int16_t>(icon.top + kIconSide);
    icon.right = static_cast<int16_t>(icon.left + kIconSide);
    PlotIconID(&icon, kAlignNone, kTransformNone, id);
}
