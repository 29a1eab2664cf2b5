// dialogs/datatables/CDataTable.h
#pragma once
// The grid pane of numeric and text tables: frozen title rows at the top and a frozen
// row-number column at the left, a rectangular selection, one cell edited in place,
// scrolling by whole rows and columns, and printing in page bands. Where the values live
// is the subclasses' business: every cell goes through getValue, setValue, getTitle and
// setString.
#include <cstdint>
#include <string>

#include "dialogs/datatables/CPanoramaPlus.h"
#include "modelwindow/CSelectTask.h"
#include "modelwindow/CValueTask.h"

class CEditBox;
class CBlock;

// Cell codes: NaNs with a code in the low 16 bits of the mantissa.
constexpr int32_t kCellBlank = 101;     // NAN1: drawn empty
constexpr int32_t kCellText = 102;      // NAN2: drawn with getTitle's text
constexpr int32_t kCellCleared = 103;   // NAN3: stored by clearCell
double CellCode(int32_t code);          // the NaN that carries `code`

// Kinds of table.
enum : int16_t { kPlainGrid = 0, kNumericGrid = 1, kPlotGrid = 2, kTextGrid = 3 };

// Commands the table answers.
enum : int32_t {
    kCmdCut = 18, kCmdCopy = 19, kCmdPaste = 20, kCmdClear = 21, kCmdSelectAll = 23,
    kCmdImport = 2005, kCmdExport = 2006,
    kCmdPublisher = 9000, kCmdSubscriber = 9001, kCmdOptions = 9002,
    kCmdPasteLink = 9005, kCmdRemoveLink = 9006,
};

// Task indexes (Undo item names).
enum : int16_t {
    kTaskColumnDrag = 27, kTaskSelect = 30, kTaskValue = 32, kTaskString = 33,
    kTaskCut = 40, kTaskPaste = 41, kTaskClear = 42, kTaskImport = 43,
};

// Arrow keys as the cell editor reports them after an accept.
enum : int16_t { kKeyLeft = 1000, kKeyRight = 1001, kKeyDown = 1002, kKeyUp = 1003 };

class CDataTable : public CPanoramaPlus, public ValueTaskTable, public CellTable {
    DECLARE_CLASS_INFO(CDataTable)
public:
    virtual void IDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block, int16_t hLoc, int16_t vLoc,
                            int32_t rows, int32_t columns, int16_t aCellWidth, int16_t aCellHeight, int16_t nTitleRows,
                            int16_t nTitleCols, Boolean printFlag);
    void Dispose() override;

    // Geometry (CDataTable.cpp).
    virtual void FindItemBox(int32_t visRow, int32_t col, int32_t absRow, Rect* box);
    virtual void refreshBounds();
    virtual int32_t calcCSpan(int32_t first, int32_t last);
    virtual int32_t calcColumn(int32_t x);
    virtual void SetColumnWidth(int32_t col, int32_t w);
    virtual int16_t GetColumnWidth(int32_t col);
    // The width the row-number column needs to show its largest number whole.
    int16_t RowNumbersWidth();
    virtual void GetDataExtent(int32_t* w, int32_t* h);
    virtual void ResizeToGrid(LongRect* r, int16_t modifiers);
    virtual void SetCornerLabel(ConstStr255Param text);
    void GetPixelExtent(int32_t* hExtent, int32_t* vExtent) override;
    void GetFrameSpan(int16_t* hSpan, int16_t* vSpan) override;
    int32_t vpos() const { return position.v; }
    int32_t hpos() const { return position.h; }

    // Scrolling (CDataTable.cpp).
    void Scroll(int32_t dh, int32_t dv, Boolean redraw) override;
    void ScrollTo(const LongPt* aPosition, Boolean redraw) override;
    void ScrollToSelection() override;
    virtual void ScrollAnd(int32_t dh, int32_t dv);
    virtual void ScrollToEditBox();

    // Drawing and printing (DataTableDrawing.cpp).
    void Draw(Rect* area) override;
    virtual void DrawCells();
    virtual void DrawGrid(int32_t first, int32_t last, int32_t n);
    virtual void DrawItem(int32_t visRow, int32_t col, int32_t absRow, Rect* box, int16_t just);
    virtual void Hilite();
    virtual void refreshCell(int32_t absRow, int32_t col);
    virtual void forceCell(int32_t visRow, int32_t col, double value, int16_t format);
    virtual void sectionBorder();
    virtual void UpdateDT();
    virtual void RefreshClones();
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    virtual int32_t RowsPerPage(int16_t pageHeight);
    // A printed band of cells starts this far below the table's place on the page: the
    // window's title is printed in the strip above it.
    static constexpr int32_t kPrintTitleStrip = 25;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    // The window's title over the band of cells printed on a page (`band` in the pane's
    // drawing coordinates).
    void PrintWindowTitle(const Rect& band);

    // The cells; the grid itself holds none.
    virtual double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format);
    virtual void getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing);
    virtual void setValue(double value, int32_t absRow, int32_t col);
    virtual void setString(int32_t absRow, int32_t col, ConstStr255Param text);
    // A cell's value by its absolute row, as the undo of an accepted cell reads it.
    double getValue(int32_t absRow, int32_t col) override;
    void RefreshTable() override { Refresh(); }

    // What a range selection dragged with the mouse asks of the table, in the table's frame
    // coordinates (DataTableSelection.cpp).
    void PrepareTable() override { Prepare(); }
    int32_t FirstVisibleRow() override { return vpos(); }
    int32_t FirstVisibleColumn() override { return hpos(); }
    int32_t CalcCSpan(int32_t from, int32_t to) override { return calcCSpan(from, to); }
    int32_t RowTitleWidth() override { return GetColumnWidth(1); }
    int32_t CalcColumn(int32_t h) override { return calcColumn(h); }
    int32_t VisibleHeight() override { return height; }
    int32_t TableWidth() override { return width; }
    void FindItemBox(int32_t visRow, int32_t col, Rect* box) override;
    void InvertCells(const Rect* r) override;
    CellSelection Selection() override;
    void PutSelection(const CellSelection& s) override;
    void SetSelection(int32_t c1, int32_t c2, int32_t r1, int32_t r2, Boolean whole, int16_t scroll,
                      int16_t open) override {
        setSelection(c1, c2, r1, r2, whole, scroll != 0, open != 0);
    }
    void ScrollAnd(int16_t h, int16_t v) override { ScrollAnd(int32_t{h}, int32_t{v}); }

    // Selection, clicks and the cell editor (DataTableSelection.cpp).
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Deactivate() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Dawdle(int32_t* maxSleep) override;
    void Adapt(double value, Boolean how, int16_t key) override;
    // A second accept of the same edit only ends it.
    void StopEditing() override;
    virtual void FinishAdapting(uint8_t how, int16_t key);
    virtual void setSelection(int32_t c1, int32_t c2, int32_t r1, int32_t r2, Boolean whole, Boolean scroll,
                              Boolean open);
    virtual void Deselect();
    virtual void shiftSelect(Point pt);
    virtual void editFirst(Boolean scroll);
    virtual void editCell(int32_t visRow, int32_t col, Boolean scroll);
    virtual void AcceptEdit();             // a pending edit is taken in (how 0)
    virtual void GetRowCol(Point pt, int32_t* row, int32_t* col);
    virtual void DoRightClick();
    // The column (1 for the frozen one) and absolute row under a pane point.
    void CellAt(Point pt, int32_t* row, int32_t* col);

    // Exchange (DataTableExchange.cpp).
    virtual void CutCmd();
    virtual void CopyCmd();
    virtual void PasteCmd();
    virtual void ClearCmd();
    virtual void clearCell(int32_t absRow, int32_t col);
    virtual void addData(Handle text, int16_t delimiterCode, int32_t count, Boolean progress);
    virtual Handle createData(int16_t delimiterCode, int32_t count, Boolean progress);
    virtual void importData();
    virtual void exportData();
    virtual Boolean getDelimiter();
    virtual Boolean firstRowColumn(Boolean flag);
    virtual int32_t lastRowWithData(int32_t top, int32_t bottom, int32_t left, int32_t right);
    virtual void DTPostAdvise();
    // Copy offers the selection as a link beside the copied text; Paste Link makes the
    // selection a client of the link on the clipboard.
    void OfferLink();
    void PasteHotLink();
    // Command 9006: the hot link that feeds the table is removed from the block's slots.
    void RemoveHotLink();
    virtual void SetArray(int32_t number, int32_t rows, int32_t cols, int32_t size, Boolean global);
    // An undo task of `index` for the command about to run, or the undo cleared.
    void NotifyTableTask(int16_t index);

    // Fields, in the order the table keeps them.
    CEditBox* itsEditBox;
    Str31 cornerLabel;
    int16_t printDone;
    int16_t tableKind;
    int16_t titleJust;
    int16_t numberJust;
    Boolean nothingDrawn;
    int16_t cellWidth;
    int16_t cellHeight;
    int16_t numberColWidth;
    int16_t textInset;
    int16_t delimiter;
    int16_t rowsRead;
    int16_t titleRows;
    int16_t titleCols;
    int32_t dataOffset;
    int32_t arrayNumber;
    int32_t elementSize;
    int32_t selTop, selBottom, selLeft, selRight;
    int32_t numRows, numCols;
    int32_t prevSelection[4];
    int32_t rowStart;
    int32_t editRow, editCol;
    LongPt printOrigin;
    int32_t printShift;
    int32_t hPage;
    int32_t hShift;
    uint32_t deselectTime;
    int32_t widthEntry;
    int16_t linkBorderKind;
    int32_t linkRange[4];
    Boolean wholeColumns;
    Boolean printInPlace;
    Boolean copyTitles;
    Boolean copyRowNumbers;
    Boolean editorHidden;
    Boolean linkBlockBase;
    Boolean globalArray;
    Boolean linkGlobal;    // `globalArray` as it was when the link was made
    Str31 itemName;
    Boolean tabMoves;
    Boolean isEditing;     // a cell is in edit
    uint8_t linkKind;      // 0 none, 1 served, 2 fed by another program
    CBlock* itsBlock;

protected:
    Boolean HasSelection() const { return selTop > 0 && selLeft > 0 && selBottom > 0 && selRight > 0; }
    Boolean InSelection(int32_t row, int32_t col) const {
        return HasSelection() && row >= selTop && row <= selBottom && col >= selLeft && col <= selRight;
    }
    // Frame rectangle of a QuickDraw area, and the visible rows it covers.
    void RowsOf(const Rect* area, int32_t* first, int32_t* last);
    virtual void SetCellFont(Boolean inBold);
    // The width a cell of column `col` shows its text in.
    int16_t TextRoom(int32_t col);
    // The text of the number `v` in `format` that fits `room` pixels of a cell `box` in the
    // current font: all its digits, fewer digits or the exponent form, else overflow marks.
    static void FitNumber(double v, int16_t format, const Rect& box, int16_t room, Str255 text);
};

// The file choices and questions of import and export: the files asked for, the
// delimiter (dialog 168, whose choice goes into the table's `delimiter`) and whether to
// include titles and row numbers (dialog 169: `copyTitles`, `copyRowNumbers`). False is
// Cancel. The default asks the standard file dialogs and keeps the table's choices.
class DataTableQuestions {
public:
    virtual ~DataTableQuestions() = default;
    // A path, or empty when none was chosen. The default is the program's: the standard
    // file dialogs.
    virtual std::string ChooseImportFile();
    // The default is the program's: the standard file dialogs.
    virtual std::string ChooseExportFile();
    // The default is the program's: dialog 168.
    virtual Boolean AskDelimiter(CDataTable* table);
    // The default is the program's: dialog 169.
    virtual Boolean AskTitles(CDataTable* table);
};

DataTableQuestions& TheDataTableQuestions();
void SetDataTableQuestions(DataTableQuestions& questions);
void ResetDataTableQuestions();
