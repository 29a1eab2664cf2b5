// modelwindow/tests/UndoTasksTest.cpp
// The value, string and text undo tasks through the document's Undo command: undo gives
// the old state back exactly and redo the new one.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/StandardCommands.h"
#include "framework/fastedit/CFastTask.h"
#include "modelwindow/CStringTask.h"
#include "modelwindow/CTextTask.h"
#include "modelwindow/CValueTask.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/TextSettings.h"

namespace {

// A table of cells that records how it was asked to show them.
class UndoTasksTable : public ValueTaskTable {
public:
    double getValue(int32_t row, int32_t column) override { return cells.at(row).at(column); }
    void setValue(double value, int32_t row, int32_t column) override { cells.at(row).at(column) = value; }
    void UpdateDT() override { ++updates; }
    void RefreshTable() override { ++refreshes; }
    std::vector<std::vector<double>> cells = {{1.0, 2.0}, {3.0, 4.0}};
    int updates = 0, refreshes = 0;
};

// A label whose change makes a string task for the document, as a table's does.
class Label : public StringTaskOwner {
public:
    explicit Label(CWorkShtDoc* d) : doc(d) {}
    void Change(const std::string& fresh) {
        Str255 now, next;
        P(text, now);
        P(fresh, next);
        text = fresh;
        CStringTask* task = new CStringTask;
        task->IStringTask(kUndoLabel, this, 2, next, now);
        doc->Notify(task);
    }
    void RestoreLabel(ConstStr255Param t, int16_t) override {
        Change(std::string(reinterpret_cast<const char*>(t + 1), t[0]));
    }
    static void P(const std::string& s, Str255 out) {
        out[0] = static_cast<unsigned char>(s.size());
        std::memcpy(out + 1, s.data(), s.size());
    }
    CWorkShtDoc* doc;
    std::string text = "Time";
};

class UndoTasks : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
    }
    void Undo() { doc_->DoCommand(cmdUndo); }
    CWorkShtDoc* doc_ = nullptr;
};

TEST_F(UndoTasks, AValueTaskSwapsTheCellBackAndForth) {
    UndoTasksTable table;
    table.cells[1][0] = 9.5;   // the table's change of 3.0
    CValueTask* task = new CValueTask;
    task->IValueTask(kUndoCellValue, &table, 3.0, 9.5, 1, 0);
    EXPECT_EQ(table.updates, 1);
    doc_->Notify(task);
    Undo();
    EXPECT_EQ(table.cells[1][0], 3.0);
    EXPECT_TRUE(doc_->undone);
    Undo();
    EXPECT_EQ(table.cells[1][0], 9.5) << "redo";
    Undo();
    EXPECT_EQ(table.cells[1][0], 3.0);
    EXPECT_EQ(table.cells[0][0], 1.0) << "no other cell changes";
    EXPECT_EQ(table.updates, 4);

    // An unchanged value only redraws; a missing value stays missing across undo.
    CValueTask* same = new CValueTask;
    same->IValueTask(kUndoCellValue, &table, 2.0, 2.0, 0, 1);
    EXPECT_EQ(table.refreshes, 1);
    same->Dispose();
    table.cells[0][1] = 7.0;
    CValueTask* fromMissing = new CValueTask;
    fromMissing->IValueTask(kUndoCellValue, &table, std::nan(""), 7.0, 0, 1);
    doc_->Notify(fromMissing);
    Undo();
    EXPECT_TRUE(std::isnan(table.cells[0][1]));
    Undo();
    EXPECT_EQ(table.cells[0][1], 7.0);
}

TEST_F(UndoTasks, AStringTaskHandsTheOldLabelBackAndRedoesThroughTheNewTask) {
    Label label(doc_);
    label.Change("Level");
    EXPECT_EQ(label.text, "Level");
    Undo();
    EXPECT_EQ(label.text, "Time");
    ASSERT_NE(doc_->lastTask, nullptr);
    EXPECT_EQ(doc_->lastTask->GetNameIndex(), kUndoLabel);
    Undo();
    EXPECT_EQ(label.text, "Level") << "redo";
    Undo();
    EXPECT_EQ(label.text, "Time");
}

TEST_F(UndoTasks, TextTasksSwapOnlyTheirSettingAndFollowWithTheProgramsSettings) {
    ModelDocRecord& d = doc_->document.doc;
    d.textFont = 3;
    d.fontMenuPosition = 2;
    d.textBorder = 0;
    d.textSize = 12;
    gFontNum = 3;
    gFontItem = 2;
    gFontBorder = 5;

    // Font: document and program go back and forth together.
    CTextTask* font = new CTextTask;
    font->ITextTask(kTextFontTask, doc_);
    d.textFont = 20;
    d.fontMenuPosition = 6;
    d.textSize = 18;   // not the task's setting
    gFontNum = 20;
    gFontItem = 6;
    gFontChanged = kTextFontTask;
    doc_->Notify(font);
    Undo();
    EXPECT_EQ(d.textFont, 3);
    EXPECT_EQ(d.fontMenuPosition, 2);
    EXPECT_EQ(gFontNum, 3);
    EXPECT_EQ(gFontItem, 2);
    EXPECT_EQ(d.textSize, 18) << "only the font was the task's";
    EXPECT_EQ(gFontChanged, 0);
    Undo();
    EXPECT_EQ(d.textFont, 20);
    EXPECT_EQ(d.fontMenuPosition, 6);
    EXPECT_EQ(gFontNum, 20);
    EXPECT_EQ(gFontItem, 6);

    // Border: the document's alone.
    CTextTask* border = new CTextTask;
    border->ITextTask(kTextBorderTask, doc_);
    d.textBorder = 2;
    doc_->Notify(border);
    Undo();
    EXPECT_EQ(d.textBorder, 0);
    EXPECT_EQ(gFontBorder, 5);
    Undo();
    EXPECT_EQ(d.textBorder, 2);

    // Without a document the program's settings are the ones swapped.
    gFontJust = 0;
    CTextTask* just = new CTextTask;
    just->ITextTask(kTextJustTask, nullptr);
    gFontJust = -1;
    doc_->Notify(just);
    Undo();
    EXPECT_EQ(gFontJust, 0);
    Undo();
    EXPECT_EQ(gFontJust, -1);
    gFontJust = 0;
    gFontBorder = 0;
}

}  // namespace
