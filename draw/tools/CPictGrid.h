// draw/tools/CPictGrid.h
#pragma once
// Grids of equal cells laid out by a 'ChGd' resource: CPictGrid shows a picture per cell,
// CIconPictGrid a 16 x 16 icon on a button face. Item n shows resource n + base + 999,
// the command base doubling as the picture base.
#include "framework/controls/CGridSelector.h"

// The grey of the Tools window and of its grids between drawings.
extern RGBColor gToolBarColor;

// A 'ChGd' resource: nine words, which the resource loader turns into this machine's order.
struct GridLayout {
    int16_t rows = 0;
    int16_t columns = 0;
    int16_t cellWidth = 0;
    int16_t cellHeight = 0;
    SizingOption hSizing = sizFIXEDLEFT;
    SizingOption vSizing = sizFIXEDTOP;
    int16_t hEncl = 0;
    int16_t vEncl = 0;
    int16_t commandBase = 0;
};
// A missing or short resource, or one without cells, raises the resource failure.
GridLayout ReadGridLayout(int16_t resID);

// The picture or icon id of an item: item + base + 999.
inline int16_t GridPictureID(int16_t item, int16_t base) { return static_cast<int16_t>(item + base + 999); }

// Resources are looked up in the program's own file (and the system below it) while the
// grid draws; the current file comes back afterwards.
class ProgramResFile {
public:
    ProgramResFile();
    ~ProgramResFile();
    ProgramResFile(const ProgramResFile&) = delete;
    ProgramResFile& operator=(const ProgramResFile&) = delete;

private:
    int16_t saved_;
};

class CPictGrid : public CGridSelector {
    DECLARE_CLASS_INFO(CPictGrid)
public:
    void IPictGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor);
    // Picture item + base + 999 at its own size, centred in the cell one pixel high;
    // nothing when there is no such picture.
    void DrawItem(int16_t item, Rect* box) override;
};

class CIconPictGrid : public CGridSelector {
    DECLARE_CLASS_INFO(CIconPictGrid)
public:
    void IIconPictGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor);
    // Ids 1122 to 1199: the raised face (picture 1122) and the icon; 1222 to 1299: the
    // pressed face (picture 1222) and icon id - 100 a pixel up and left; others: icon id -
    // 200 without a face.
    void DrawItem(int16_t item, Rect* box) override;
};

// Draws picture `id` centred in `box`, one pixel above the middle; false without it.
Boolean DrawCentredPicture(int16_t id, const Rect* box);
