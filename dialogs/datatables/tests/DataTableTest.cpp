// Data tables over a placed block's dynamic arrays on the headless desktop: scrolling and
// editing a large table, the drawn cell codes, delimited text round trips, undo of paste
// and clear, and a table that follows its array.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/datatables/CDTDragTask.h"
#include "dialogs/datatables/CDataTableTask.h"
#include "framework/text/CEditBox.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/datatables/DelimitedText.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "dialogs/datatables/TableDialogView.h"
#include "framework/app/CApplication.h"
#include "framework/text/CClipboard.h"
#include "toolbox/scrap/Scrap.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "model/globalarrays/GlobalArrayCells.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "plot/utilities/PlotUtilities.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

// Records the tasks a table posts, as a document would.
class TaskSink : public CBureaucrat {
public:
    void Notify(CTask* task) override {
        if (last != nullptr) last->Dispose();
        last = task;
    }
    void NotifyClean(CTask* task) override {
        if (last != nullptr) last->Dispose();
        last = task;
    }
    CTask* last = nullptr;
};

class FixedFiles : public DataTableQuestions {
public:
    std::string ChooseImportFile() override { return path; }
    std::string ChooseExportFile() override { return path; }
    // The dialogs answer OK with the table's choices as they stand.
    Boolean AskDelimiter(CDataTable*) override { return true; }
    Boolean AskTitles(CDataTable*) override { return true; }
    std::string path;
};

class DataTable : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Table";
        type.variables = 3;
        AddType(type);
        Read();
        block_ = Place("Table");
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{40, 10, 440, 610};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Table"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window_);
        EraseRect(&window_->portRect);
        root_ = new viewtest::WindowView;
        root_->IWindowView(window_);
        CView::ForceNextPrepare();
        sink_.IBureaucrat(nullptr);
        InstallTableDialogView();
        InstallDynamicDataTables();
        SetDataTableQuestions(files_);
        clipboard_ = new CClipboard;
        clipboard_->IClipboard(nullptr, false);
        gClipboard = clipboard_;
        ZeroScrap();
    }
    void TearDown() override {
        if (sink_.last != nullptr) sink_.last->Dispose();
        clipboard_->Dispose();
        gClipboard = nullptr;
        gClipboardDirector = nullptr;
        root_->Dispose();
        gGopher = nullptr;   // the gopher fell back to the sink, which goes with the test
        CView::ForceNextPrepare();
        testsupport::StopHeadlessDesktop();
        ResetDataTableQuestions();
        RemoveDynamicDataTables();
        ResetBlockDialogView();
        BlockFixture::TearDown();
    }
    // Dynamic array `n` of `bytes` bytes, zero-filled.
    void GiveArray(int n, int32_t bytes) {
        Handle h = NewHandleClear(bytes);
        reinterpret_cast<uint32_t*>(*block_->dataHandles)[n] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    }
    double* Reals(int n) { return reinterpret_cast<double*>(*block_->DataHandle(n)); }
    template <class T = CKorvanDataTable>
    T* Make(int32_t rows, int32_t cols, int array, int32_t cellSize = 8) {
        T* t = new T;
        const unsigned char labels[] = "\x05" "A;;C\0";
        if constexpr (std::is_same_v<T, CStringDataTable>)
            t->IStringDataTable(root_, &sink_, block_, labels, cols, rows, false, testsupport::P("Data"));
        else
            t->IKorvanDataTable(root_, &sink_, block_, labels, cols, rows, false, testsupport::P("Data"));
        const Rect delta{0, 0, static_cast<int16_t>(360 - t->height), static_cast<int16_t>(560 - t->width)};
        t->ChangeSize(&delta, false);
        t->SetArray(array, rows + 1, cols + 1, cellSize, false);
        return t;
    }
    void DrawAll(CDataTable* t) {
        CView::ForceNextPrepare();
        t->Prepare();
        Rect r{};
        t->FrameToQDR(&t->aperture, &r);
        t->Draw(&r);
    }
    uint32_t Pixel(int h, int v) const {
        const Rect content = (**reinterpret_cast<WindowPeek>(window_)->contRgn).rgnBBox;
        const int screenWidth = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        return ScreenPixels()[(content.top + v) * screenWidth + content.left + h] & 0xFFFFFF;
    }
    // Dark pixels inside a cell's box (window coordinates).
    int InkIn(CDataTable* t, int32_t visRow, int32_t col) {
        Rect box{};
        CView::ForceNextPrepare();
        t->Prepare();
        t->FindItemBox(visRow, col, visRow + t->vpos(), &box);
        LongRect fr{};
        t->QDToFrameR(&box, &fr);
        Rect w{};
        t->FrameToWindR(&fr, &w);
        int n = 0;
        for (int y = w.top + 1; y < w.bottom - 1; ++y)
            for (int x = w.left + 1; x < w.right - 1; ++x) n += Pixel(x, y) != 0xFFFFFF;
        return n;
    }

    CBlock* block_ = nullptr;
    WindowPtr window_ = nullptr;
    viewtest::WindowView* root_ = nullptr;
    TaskSink sink_;
    FixedFiles files_;
    CClipboard* clipboard_ = nullptr;
};

TEST_F(DataTable, ALargeTableScrollsAndEdits) {
    GiveArray(1, 8 * 1000 * 20);
    for (int i = 0; i < 1000 * 20; ++i) Reals(1)[i] = i;
    auto* t = Make(1000, 20, 1);
    DrawAll(t);
    const LongPt to{500, 3};
    t->ScrollTo(&to, true);
    EXPECT_EQ(t->vpos(), 500);
    EXPECT_EQ(t->hpos(), 3);
    // The title row stays; the first data row shown is data row 500.
    int16_t format;
    EXPECT_EQ(t->getValue(2, t->hpos() + 1, 2 + t->vpos(), true, &format), 500.0);
    // Horizontal scrolling moved the origin by the widths of data columns 0 to 2.
    EXPECT_EQ(t->frame.left, 3 * 76);
    // Edit data row 501, data column 4: type 42 and press Return.
    t->setSelection(6, 6, 503, 503, false, false, true);
    ASSERT_TRUE(t->isEditing);
    t->itsEditBox->SetTextString(testsupport::P("42"));
    t->itsEditBox->typed = true;
    t->itsEditBox->DoKeyDown(13, 0, nullptr);
    EXPECT_EQ(Reals(1)[501 * 20 + 4], 42.0);
    EXPECT_EQ(t->editRow, 503);
    EXPECT_EQ(t->editCol, 7);   // moved on to the next column
    ASSERT_NE(sink_.last, nullptr);
    sink_.last->Undo();
    EXPECT_EQ(Reals(1)[501 * 20 + 4], 501.0 * 20 + 4);
    t->Dispose();
}

TEST_F(DataTable, CellCodesDrawAsTheyMean) {
    GiveArray(1, 8 * 4);
    Reals(1)[0] = CellCode(kCellBlank);
    Reals(1)[1] = CellCode(kCellCleared);
    Reals(1)[2] = 12345.0;
    Reals(1)[3] = CellCode(kCellText);
    auto* t = Make(2, 2, 1);
    DrawAll(t);
    EXPECT_EQ(InkIn(t, 2, 2), 0) << "101 is an empty box";
    EXPECT_EQ(InkIn(t, 2, 3), 0) << "103 formats as empty text";
    EXPECT_GT(InkIn(t, 3, 2), 0) << "a number is drawn";
    EXPECT_GT(InkIn(t, 1, 2), 0) << "the title row shows the labels";
    int16_t format;
    EXPECT_EQ(isItNanD(t->getValue(3, 3, 3, false, &format)), kCellText);
    t->Dispose();
}

// The texts the table draws, through its port's text procedure.
std::vector<std::string>& DrawnTexts() {
    static std::vector<std::string> texts;
    return texts;
}
void RecordText(int16_t n, const void* text, Point a, Point b) {
    DrawnTexts().emplace_back(static_cast<const char*>(text), static_cast<size_t>(n));
    StdText(n, text, a, b);
}

// Whether `text` shows `v` rounded to the significant digits it has (1e+06 for 1234567.25;
// 9999 does not show 99990).
bool ShowsRounded(const std::string& text, double v) {
    char* end = nullptr;
    const double shown = std::strtod(text.c_str(), &end);
    if (*end != 0) return false;
    const std::string mantissa = text.substr(0, text.find_first_of("eE"));
    const size_t firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit == std::string::npos) return shown == v;
    int digits = 0;
    for (size_t i = firstDigit; i < mantissa.size(); ++i) digits += std::isdigit(static_cast<unsigned char>(mantissa[i])) ? 1 : 0;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - digits + 1);
    return std::fabs(shown - v) <= 0.5 * unit * (1 + 1e-9);
}

// A number too wide for its cell shows in fewer digits, in the exponent form or as
// overflow marks, never as its first digits (which read as another value); the row-number
// column widens to show every digit of its numbers.
TEST_F(DataTable, ANumberIsNeverCutToItsFirstDigits) {
    GiveArray(1, 8 * 6);
    const double values[] = {20.0, 15.0, 1234567.25, -0.000123456, -98765.4321, 3.0};
    for (int i = 0; i < 6; ++i) Reals(1)[i] = values[i];
    auto* t = Make(3, 2, 1);
    t->rowStart = 99990;
    const std::string rowNumbers[] = {"99990", "99991", "99992"};
    const int16_t widths[] = {76, 40, 24, 14};
    QDProcs procs{};
    SetStdProcs(&procs);
    procs.textProc = RecordText;
    for (int16_t width : widths) {
        SCOPED_TRACE(testing::Message() << "data columns " << width << " pixels wide");
        t->SetColumnWidth(2, width);
        t->SetColumnWidth(3, width);
        DrawnTexts().clear();
        window_->grafProcs = &procs;
        DrawAll(t);
        window_->grafProcs = nullptr;
        const std::vector<std::string>& drawn = DrawnTexts();
        for (const std::string& row : rowNumbers)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), row), drawn.end()) << "row number " << row;
        for (const std::string& text : drawn) {
            if (text.find_first_not_of('#') == std::string::npos || text == "A" || text == "1" ||
                std::find(std::begin(rowNumbers), std::end(rowNumbers), text) != std::end(rowNumbers))
                continue;   // overflow marks, the column titles and the row numbers
            bool shows = false;
            for (double v : values) shows |= ShowsRounded(text, v);
            EXPECT_TRUE(shows) << "drawn " << text << ", not a value of the table";
        }
    }
    t->Dispose();
}

TEST(DelimitedText, FieldsWithDelimitersAndReturnsReadBack) {
    const char* fields[] = {"plain", "tab\there", "line\rend", "cr\r\nlf", "\"quoted\"", "", "a,b"};
    std::string out;
    for (const char* f : fields) {
        AppendField(out, reinterpret_cast<const unsigned char*>(f), static_cast<int32_t>(std::strlen(f)), '\t');
        out.push_back('\t');
    }
    out.back() = '\r';
    DelimitedReader reader(reinterpret_cast<const unsigned char*>(out.data()), static_cast<int32_t>(out.size()), '\t');
    Str255 field;
    bool rowEnds = false;
    for (const char* f : fields) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(reader.Next(field, &rowEnds));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), field[0]), f);
    }
    EXPECT_TRUE(rowEnds);
    EXPECT_FALSE(reader.Next(field, &rowEnds));
}

TEST_F(DataTable, TextCellsRoundTripThroughAFile) {
    GiveArray(1, 32 * 6);
    auto* t = Make<CStringDataTable>(3, 2, 1, 32);
    const char* texts[] = {"one", "two\tcells", "three\rlines", "", "\"q\"", "six"};
    for (int i = 0; i < 6; ++i) t->setString(2 + i / 2, 2 + i % 2, testsupport::P(texts[i]));
    files_.path = testsupport::TempPath("table-export.txt");
    t->setSelection(2, 3, 2, 4, false, false, false);
    t->DoCommand(kCmdExport);
    t->setSelection(2, 3, 2, 4, false, false, false);
    t->ClearCmd();
    Str255 text;
    t->getTitle(2, 2, text, false);
    EXPECT_EQ(text[0], 0);
    t->setSelection(2, 2, 2, 2, false, false, false);
    t->DoCommand(kCmdImport);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(texts[i]);
        t->getTitle(2 + i / 2, 2 + i % 2, text, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), texts[i]);
    }
    t->Dispose();
}

TEST_F(DataTable, NumbersRoundTripAndRedoOfImportKeepsTheBytesRead) {
    GiveArray(1, 8 * 4);
    auto* t = Make(2, 2, 1);
    files_.path = testsupport::TempPath("numbers.txt");
    { std::ofstream(files_.path, std::ios::binary) << "1.5\t\t3\r\n4\t5\r\n"; }
    t->setSelection(2, 2, 2, 2, false, false, false);
    t->DoCommand(kCmdImport);
    EXPECT_EQ(Reals(1)[0], 1.5);
    EXPECT_EQ(isItNanD(Reals(1)[1]), kCellCleared);
    EXPECT_EQ(Reals(1)[3], 5.0);
    auto* task = dynamic_cast<CDataTableTask*>(sink_.last);
    ASSERT_NE(task, nullptr);
    { std::ofstream(files_.path, std::ios::binary) << "9\t9\r9\t9\r"; }
    Reals(1)[0] = 0.0;
    task->Undo();   // array cells are outside the dialog data: left as they are
    task->Undo();   // redo: the bytes read at first, not the file as it is now
    EXPECT_EQ(Reals(1)[0], 1.5);
    EXPECT_EQ(Reals(1)[2], 4.0);
    t->Dispose();
}

TEST_F(DataTable, UndoOfPasteAndOfClearRestoresTheDialogData) {
    // The table's cells in the block's dialog data, after what the block had.
    Handle data0 = block_->DataHandle(0);
    const int32_t offset = GetHandleSize(data0);
    SetHandleSize(data0, offset + 8 * 4);
    auto* t = Make(2, 2, 0);
    t->dataOffset = offset;
    for (int i = 0; i < 4; ++i) t->setValue(i + 1.0, 2 + i / 2, 2 + i % 2);
    auto cell = [&](int i) {
        double v;
        std::memcpy(&v, *block_->DataHandle(0) + offset + 8 * i, 8);
        return v;
    };
    Handle clip = NewHandle(0);
    PtrAndHand("7\t8\r", clip, 4);
    ASSERT_NE(gClipboard, nullptr);
    gClipboard->PutData('TEXT', clip);
    DisposeHandle(clip);
    t->setSelection(2, 3, 2, 2, false, false, false);
    t->DoCommand(kCmdPaste);
    EXPECT_EQ(cell(0), 7.0);
    EXPECT_EQ(cell(1), 8.0);
    sink_.last->Undo();
    EXPECT_EQ(cell(0), 1.0);
    EXPECT_EQ(cell(1), 2.0);
    sink_.last->Undo();   // redo
    EXPECT_EQ(cell(0), 7.0);

    t->setSelection(2, 3, 2, 3, false, false, false);
    t->DoCommand(kCmdClear);
    EXPECT_EQ(isItNanD(cell(3)), kCellCleared);
    sink_.last->Undo();
    EXPECT_EQ(cell(3), 4.0);
    EXPECT_EQ(cell(0), 7.0);
    t->Dispose();
}

TEST_F(DataTable, FollowsItsDynamicArray) {
    GiveArray(1, 8 * 2 * 2);   // two of the table's four rows
    Reals(1)[0] = 10.0;
    auto* t = Make(4, 2, 1);
    int16_t format;
    EXPECT_EQ(isItNanD(t->getValue(5, 2, 5, false, &format)), kCellBlank);
    t->setValue(3.0, 5, 2);   // beyond the array: dropped
    // The array grows: the table shows the new cells.
    Handle h = block_->DataHandle(1);
    SetHandleSize(h, 8 * 4 * 2);
    Reals(1)[6] = 6.0;
    EXPECT_EQ(t->getValue(5, 2, 5, false, &format), 6.0);
    // Disposed: the table lets go of it.
    TheDynamicTables().DisposeDynamicDataTables(block_, 1);
    EXPECT_EQ(t->arrayNumber, 0);
    EXPECT_EQ(t->numRows, 1);
    t->Dispose();
}

}  // namespace

namespace {

// The model's global arrays, found through the table's block.
class OneDatabase : public ModelDocuments {
public:
    KvDB* DatabaseOf(CObject*) override { return database; }
    KvDB* database = nullptr;
};

TEST_F(DataTable, ABoundGlobalArrayIsEdited) {
    OneDatabase docs;
    SetModelDocuments(docs);
    ws_->modelDoc = reinterpret_cast<decltype(ws_->modelDoc)>(&sink_);
    const int32_t index = GACreateX(&docs.database, testsupport::P("Levels"), kGAReal, 3, false);
    ASSERT_GE(index, 0);
    ASSERT_EQ(GAResizeDoc(docs.database, index, 4, "test"), 0);
    GASetDTValue(docs.database, 2.5, index, 1, 2);
    auto* t = Make(4, 3, 0);
    t->SetArray(index, 5, 4, 8, true);
    int16_t format;
    EXPECT_EQ(t->getValue(3, 4, 3, false, &format), 2.5);
    // Typed into data row 2, data column 0.
    t->setSelection(2, 2, 4, 4, false, false, true);
    ASSERT_TRUE(t->isEditing);
    t->itsEditBox->SetTextString(testsupport::P("17"));
    t->itsEditBox->typed = true;
    t->itsEditBox->DoKeyDown(9, 0, nullptr);
    EXPECT_EQ(GAGetDTValue(docs.database, index, 2, 0), 17.0);
    // Pasted over two cells of data row 0.
    Handle clip = NewHandle(0);
    PtrAndHand("8\t9", clip, 3);
    gClipboard->PutData('TEXT', clip);
    DisposeHandle(clip);
    t->setSelection(2, 3, 2, 2, false, false, false);
    t->PasteCmd();
    EXPECT_EQ(GAGetDTValue(docs.database, index, 0, 0), 8.0);
    EXPECT_EQ(GAGetDTValue(docs.database, index, 0, 1), 9.0);
    t->Dispose();
    ws_->modelDoc = nullptr;
    DisposeKvDB(docs.database);
    ResetModelDocuments();
}

}  // namespace

namespace {

TEST_F(DataTable, ColumnDragIsLimitedAndUndone) {
    GiveArray(1, 8 * 9);
    auto* t = Make(3, 3, 1);
    struct Case { int32_t dx; int32_t width; };
    const Case cases[] = {{200, 150}, {-200, 3}, {10, 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        auto* task = new CDTDragTask;
        task->IDTDragTask(kTaskColumnDrag, t, 3, t->GetColumnWidth(3));
        const int32_t before = t->GetColumnWidth(3);
        LongPt start{5, t->calcCSpan(1, 3)}, end{5, start.h + c.dx};
        task->BeginTracking(&start);
        task->EndTracking(&end, &end, &start);
        EXPECT_EQ(t->GetColumnWidth(3), c.width);
        task->Undo();
        EXPECT_EQ(t->GetColumnWidth(3), before);
        task->Undo();   // redo
        EXPECT_EQ(t->GetColumnWidth(3), c.width);
        task->Undo();
        task->Dispose();
    }
    t->SetColumnWidth(3, 99);
    // Another pane of the item (a clone, or the dialog opened again) keeps the width.
    auto* other = Make(3, 3, 1);
    EXPECT_EQ(other->GetColumnWidth(3), 99);
    EXPECT_EQ(other->GetColumnWidth(2), 76);
    other->Dispose();
    t->Dispose();
}

TEST_F(DataTable, TheEditorMovesOnAfterEachAccept) {
    GiveArray(1, 8 * 6);
    auto* t = Make(3, 2, 1);   // rows 2-4, columns 2-3
    // Keys as the keyboard gives them: the character and the key code.
    struct Case { int32_t row, col; unsigned char key; Byte code; int32_t toRow, toCol; };
    const Case cases[] = {
        {2, 3, 13, 0x24, 3, 2},    // Return in the last column: first column of the next row
        {4, 3, 13, 0x24, 4, 2},    // ... of the last row: beep, first column of the same row
        {2, 2, 30, 0x7E, 2, 2},    // up arrow in the first data row: beep, stays
        {3, 2, 31, 0x7D, 4, 2},    // down arrow
        {3, 2, 28, 0x7B, 2, 3},    // left arrow before the first column: last column, row up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " key " << int(c.key));
        t->Deselect();
        t->setSelection(c.col, c.col, c.row, c.row, false, false, true);
        ASSERT_TRUE(t->isEditing);
        t->itsEditBox->DoKeyDown(c.key, c.code, nullptr);
        EXPECT_EQ(t->editRow, c.toRow);
        EXPECT_EQ(t->editCol, c.toCol);
        EXPECT_TRUE(t->isEditing);
    }
    // Tab inside a 2 x 2 selection visits its cells in row order and comes back.
    t->setSelection(2, 3, 2, 3, false, false, true);
    const int32_t expected[][2] = {{2, 3}, {3, 2}, {3, 3}, {2, 2}};
    for (const auto& e : expected) {
        t->itsEditBox->DoKeyDown(9, 0, nullptr);
        EXPECT_EQ(t->editRow, e[0]);
        EXPECT_EQ(t->editCol, e[1]);
    }
    t->AcceptEdit();
    t->Dispose();
}

TEST_F(DataTable, GetRowColAnswersAsBlockCodeCounts) {
    GiveArray(1, 8 * 40 * 3);
    auto* t = Make(40, 3, 1);
    const LongPt to{10, 0};
    t->ScrollTo(&to, false);
    CView::ForceNextPrepare();
    t->Prepare();
    struct Case { int32_t x, y, row, col; };
    const Case cases[] = {
        {20, 5, -1, -1},          // the corner: title row, row-number column
        {100, 5, -1, 0},          // a title
        {100, 15, 10, 0},         // the first data row shown is data row 10
        {20, 27, 11, -1},         // the row-number column
        {33 + 3 * 76 + 5, 15, 10, -2},   // right of every column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        LongPt p{t->frame.top + c.y, t->frame.left + c.x};
        Point q{};
        t->FrameToQD(&p, &q);
        int32_t row, col;
        t->GetRowCol(q, &row, &col);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
    t->Dispose();
}

TEST_F(DataTable, LabelsTitleTheColumns) {
    GiveArray(1, 8 * 3);
    auto* t = Make(1, 3, 1);   // labels "A;;C"
    Str255 title;
    const char* expected[] = {"A", "1", "C"};
    for (int c = 0; c < 3; ++c) {
        t->getTitle(1, c + 2, title, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), expected[c]);
    }
    t->SetLabels(testsupport::P("A very long label of thirty ch"));
    t->getTitle(1, 2, title, false);
    ASSERT_EQ(title[0], 15);
    EXPECT_EQ(title[15], 0xC9);
    // Row numbers count from the row start.
    t->rowStart = 1;
    t->getTitle(2, 1, title, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "1");
    t->Dispose();
}

}  // namespace

namespace {

std::string ClipboardText() {
    Handle h = nullptr;
    if (!gClipboard->GetData('TEXT', &h) || h == nullptr) return "<none>";
    std::string s(*h, GetHandleSize(h));
    DisposeHandle(h);
    return s;
}

TEST_F(DataTable, CopyWritesTheSelectionAsTabbedLines) {
    GiveArray(1, 8 * 4 * 3);
    for (int i = 0; i < 12; ++i) Reals(1)[i] = i;
    Reals(1)[1] = CellCode(kCellBlank);
    Reals(1)[2] = CellCode(kCellCleared);
    Reals(1)[9] = Reals(1)[10] = Reals(1)[11] = CellCode(kCellCleared);   // the last row holds no number
    auto* t = Make(4, 3, 1);
    struct Case { int32_t c1, c2, r1, r2; const char* text; };
    const Case cases[] = {
        {2, 4, 2, 3, "0\t \t\r\n3\t4\t5\r\n"},   // blank is a space, cleared is empty
        {3, 3, 3, 3, "4"},                       // one cell: no line end
        {2, 3, 4, 5, "6\t7\r\n"},                // rows below the last number are left out
        {1, 2, 2, 2, "0"},                       // the row numbers are not copied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t->setSelection(c.c1, c.c2, c.r1, c.r2, false, false, false);
        t->CopyCmd();
        EXPECT_EQ(ClipboardText(), c.text);
    }
    // A selection without a number copies nothing and leaves the clipboard as it was.
    t->setSelection(2, 4, 5, 5, false, false, false);
    t->CopyCmd();
    EXPECT_EQ(ClipboardText(), "0");
    t->Dispose();
}

TEST_F(DataTable, PasteReadsFieldsAsNumbers) {
    GiveArray(1, 8 * 2 * 3);
    auto* t = Make(2, 3, 1);
    auto paste = [&](const char* text, int32_t col, int32_t row) {
        Handle clip = NewHandle(0);
        PtrAndHand(text, clip, static_cast<int32_t>(std::strlen(text)));
        gClipboard->EmptyScrap();
        gClipboard->PutData('TEXT', clip);
        DisposeHandle(clip);
        for (int i = 0; i < 6; ++i) Reals(1)[i] = -1;
        t->setSelection(col, col, row, row, false, false, false);
        t->PasteCmd();
    };
    paste("1\t\t3", 2, 2);
    EXPECT_EQ(Reals(1)[0], 1.0);
    EXPECT_EQ(isItNanD(Reals(1)[1]), kCellCleared);
    EXPECT_EQ(Reals(1)[2], 3.0);
    paste("2,5\t12abc\n7", 1, 3);   // a decimal comma, a number before letters; LF ends no row
    EXPECT_EQ(Reals(1)[3], 2.5);
    EXPECT_EQ(Reals(1)[4], 12.0);
    EXPECT_EQ(Reals(1)[5], -1.0) << "the LF joined 12abc and 7 into one field";
    paste("5\r6\r7\r", 2, 3);   // rows beyond the table are dropped
    EXPECT_EQ(Reals(1)[3], 5.0);
    // The title row refuses writes; the labels stay.
    t->setValue(9.0, 1, 2);
    Str255 title;
    t->getTitle(1, 2, title, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "A");
    t->Dispose();
}

TEST_F(DataTable, ClearStopsAtTheLastRowWithData) {
    GiveArray(1, 8 * 4 * 2);
    for (int i = 0; i < 8; ++i) Reals(1)[i] = CellCode(kCellBlank);
    Reals(1)[0] = 1.0;
    Reals(1)[2] = 2.0;
    auto* t = Make(4, 2, 1);
    t->setSelection(2, 3, 2, 5, false, false, false);
    t->ClearCmd();
    EXPECT_EQ(isItNanD(Reals(1)[0]), kCellCleared);
    EXPECT_EQ(isItNanD(Reals(1)[3]), kCellCleared) << "row 3 held data";
    EXPECT_EQ(isItNanD(Reals(1)[4]), kCellBlank) << "rows below the last with data stay";
    t->Dispose();
}

}  // namespace

namespace {

TEST_F(DataTable, ClicksSelectAndEdit) {
    GiveArray(1, 8 * 20 * 6);
    auto* t = Make(20, 6, 1);
    auto click = [&](int32_t x, int32_t y, int16_t modifiers = 0) {
        CView::ForceNextPrepare();
        t->Prepare();
        LongPt p{t->frame.top + y, t->frame.left + x};
        Point q{};
        t->FrameToQD(&p, &q);
        t->DoClick(q, modifiers, 0);
    };
    // A data cell: selected through the selection task, the editor opened on it.
    click(33 + 76 + 10, 12 * 2 + 5);   // visible row 3, column 3
    EXPECT_EQ(t->selTop, 3);
    EXPECT_EQ(t->selLeft, 3);
    EXPECT_TRUE(t->isEditing);
    EXPECT_EQ(t->editRow, 3);
    EXPECT_EQ(t->editCol, 3);
    // Shift grows the selection to the cell clicked.
    click(33 + 3 * 76 + 10, 12 * 4 + 5, 0x0200);
    EXPECT_EQ(t->selBottom, 5);
    EXPECT_EQ(t->selRight, 5);
    // Scrolled to the right, a click in the row-number column selects whole rows.
    const LongPt to{0, 2};
    t->ScrollTo(&to, false);
    click(10, 12 * 3 + 5);
    EXPECT_EQ(t->selLeft, 1);
    EXPECT_EQ(t->selRight, t->numCols);
    EXPECT_EQ(t->selTop, 4);
    EXPECT_EQ(t->selBottom, 4);
    // A click below the last row removes the selection.
    const LongPt back{15, 0};
    t->ScrollTo(&back, false);
    click(100, 12 * 8 + 5);
    EXPECT_EQ(t->selTop, 0);
    // A disabled table ignores clicks.
    t->enabled = false;
    click(100, 12 * 2 + 5);
    EXPECT_EQ(t->selTop, 0);
    t->AcceptEdit();
    t->Dispose();
}

// A drag from one data cell to another selects the range between them, and undo gives the
// table the selection it had before the drag, redo the dragged one again.
TEST_F(DataTable, ADraggedRangeIsSelectedAndItsUndoGivesTheSelectionBack) {
    GiveArray(1, 8 * 20 * 6);
    auto* t = Make(20, 6, 1);
    CView::ForceNextPrepare();
    t->Prepare();
    t->setSelection(2, 2, 7, 7, false, false, false);
    auto at = [&](int32_t x, int32_t y) { return LongPt{t->frame.top + y, t->frame.left + x}; };
    auto* task = new CSelectTask;
    task->ISelectTask(kTaskSelect, t, t->cellWidth, t->cellHeight, t->numCols, t->numRows, t->titleCols,
                      t->titleRows);
    LongPt start = at(33 + 76 + 10, 12 * 2 + 5);   // visible row 3, column 3
    LongPt end = at(33 + 2 * 76 + 10, 12 * 4 + 5);  // visible row 5, column 4
    task->BeginTracking(&start);
    task->KeepTracking(&end, &start, &start);
    task->EndTracking(&end, &end, &start);
    EXPECT_EQ(t->selTop, 3);
    EXPECT_EQ(t->selBottom, 5);
    EXPECT_EQ(t->selLeft, 3);
    EXPECT_EQ(t->selRight, 4);
    task->Undo();
    EXPECT_EQ(t->selTop, 7);
    EXPECT_EQ(t->selLeft, 2);
    EXPECT_EQ(t->selRight, 2);
    task->Undo();
    EXPECT_EQ(t->selTop, 3);
    EXPECT_EQ(t->selBottom, 5);
    EXPECT_EQ(t->selRight, 4);
    task->Dispose();
    t->AcceptEdit();
    t->Dispose();
}

}  // namespace
