// dialogs/datatables/DataTableExchange.cpp
// Cut, copy, paste, clear, import and export as delimited text, and the undo task that
// goes before the commands that change cells.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "blockcall/NumberFormat.h"
#include "dialogs/datatables/CDataTable.h"
#include "dialogs/datatables/CDataTableTask.h"
#include "dialogs/datatables/DelimitedText.h"
#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "plot/utilities/PlotUtilities.h"
#include "model/hblocks/CHBlock.h"
#include "runtime/dialogs/LinkSlots.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"
#include "shell/ErrorAlert.h"
#include "shell/PStringOps.h"
#include "shell/Preferences.h"
#include "shell/TaskProgress.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {
constexpr int16_t kCellAccept = 27;
constexpr int16_t kMsgReading = 63, kMsgWriting = 64;
constexpr int16_t kErrImportFile = 73, kErrWriting = 84, kErrReading = 120;
// The row count compared with this is last row minus first, so a selection of rows 2 to 101 gives
// 99 and shows no progress, while rows 2 to 102 give 100 and do.
constexpr int32_t kProgressThreshold = 100;
constexpr uint8_t kAskTitlesBit = 0x80;   // of the preferences' first byte

// The tasks posted by the last command, so that an import can hand its bytes over.
CDataTableTask* sLastTableTask = nullptr;
}  // namespace

// Runs before a command changes cells, so that the task can take its undo data first. The static
// pointer is cleared at once: if the task fails or reports nothing to do, importData finds null
// rather than the task of an earlier command.
void CDataTable::NotifyTableTask(int16_t index) {
    sLastTableTask = nullptr;
    auto* task = new CDataTableTask;
    Boolean made = false;
    TRY {
        made = task->IDataTableTask(index, this);
    } CATCH {
        task->Dispose();   // the failure goes on and the command ends
    } ENDTRY
    if (made) {
        if (supervisor != nullptr) supervisor->Notify(task);
        sLastTableTask = task;
    } else {
        // With no task made there is nothing to undo, so the supervisor gets a null task and the
        // unused object is disposed here.
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        task->Dispose();
    }
}

// Scans upward from the bottom and stops at the first row holding text or a real number. With data
// in row 6 of rows 3 to 10 the result is 6; with none it is 2, one less than top, so a caller's
// loop from top to the result does not run.
int32_t CDataTable::lastRowWithData(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    if (bottom <= titleRows) return bottom;
    // Row numbers would make each row look filled, so column 1 is left out except in a plot grid,
    // where it holds data.
    if (left == 1 && tableKind != kPlotGrid) left = 2;
    for (int32_t r = bottom; r >= top; --r) {
        if (r <= titleRows) continue;
        for (int32_t c = left; c <= right; ++c) {
            if (tableKind == kTextGrid) {
                Str255 text{};
                getTitle(r, c, text, false);
                if (text[0] != 0) return r;
            } else {
                int16_t format;
                // A result of 0 means an ordinary number; blank and cleared cells give another
                // code and count as empty.
                if (isItNanD(getValue(r, c, r, false, &format)) == 0) return r;
            }
        }
    }
    return top - 1;
}

// Builds the text of the selection in a string, then copies it to a new handle that the caller
// must dispose. The result is null when no selected row holds data; a failure shows the alert here
// and then goes on to the caller.
Handle CDataTable::createData(int16_t delimiterCode, int32_t count, Boolean progress) {
    const char delim = DelimiterOf(delimiterCode);
    int32_t top = selTop, left = selLeft;
    // Column 1 holds row numbers, copied only when asked for; a plot's table shows its
    // time there, data like the signals beside it.
    if (left == 1 && !copyRowNumbers && tableKind != kPlotGrid) left = 2;
    // Titles join only when the selection starts right below them. Moving top up by one needs one
    // more in count, or the last row would be lost: rows 2 to 5 have count 3, and with the title
    // row top is 1, count 4, and 1 + 4 is still 5.
    if (copyTitles && selTop == titleRows + 1) {
        top = titleRows;
        ++count;
    }
    int32_t last = lastRowWithData(top, selBottom, left, selRight);
    if (last < top) return nullptr;
    last = std::min(last, top + count);
    const Boolean showProgress = progress && count >= kProgressThreshold;
    if (showProgress) OpenTaskProgress(kMsgWriting, nullptr, count, false);
    Handle result = nullptr;
    TRY {
        std::string out;
        const Boolean single = top == last && left == selRight;
        for (int32_t r = top; r <= last; ++r) {
            for (int32_t c = left; c <= selRight; ++c) {
                Str255 field{};
                if (r <= titleRows || tableKind == kTextGrid) {
                    getTitle(r, c, field, false);
                } else {
                    int16_t format = 0;
                    const double v = getValue(r, c, r, false, &format);
                    const int32_t code = isItNanD(v);
                    // A blank cell is written as one space. Cells with other special codes leave
                    // the field empty, since it was zeroed above.
                    if (code == kCellBlank) {
                        field[0] = 1;
                        field[1] = ' ';
                    } else if (code == 0) {
                        // The box is 200 wider than the cell, so the formatted number is not held
                        // to the width seen on screen.
                        const Rect box{0, textInset, 16, static_cast<int16_t>(cellWidth + 200)};
                        myFormatter(v, format, field, &box, 16, 0);
                    }
                }
                AppendField(out, field + 1, field[0], delim);
                // The delimiter goes between fields, not after the last one, so a row of three
                // columns has two.
                if (c < selRight) out.push_back(delim);
            }
            // A single cell is written without a line end, so that it can be pasted as a bare
            // value into running text.
            if (!single) out.append("\r\n");
            if (showProgress) UpdateTaskProgress(kMsgWriting, nullptr, r - top + 1);
        }
        result = NewHandle(static_cast<Size>(out.size()));
        if (result == nullptr) Failure(1, 0);
        std::memcpy(*result, out.data(), out.size());
    } CATCH {
        if (showProgress) CloseTaskProgress();
        error(kErrWriting, nullptr, false);
    } ENDTRY
    if (showProgress) CloseTaskProgress();
    SetCursor(&qd.arrow);
    return result;
}

// Writes fields from the selection's top left corner onward. The selection gives only the starting
// point: the text may run past its end and is bounded by the table instead. The count serves the
// progress display and does not limit the rows read.
void CDataTable::addData(Handle text, int16_t delimiterCode, int32_t count, Boolean progress) {
    rowsRead = 0;
    const int32_t startCol = selLeft <= 1 ? 2 : selLeft;
    int32_t row = selTop, col = startCol;
    // A null or empty handle gives size 0 and the reader gets a null pointer with no bytes.
    const int32_t size = text != nullptr && *text != nullptr ? GetHandleSize(text) : 0;
    const Boolean showProgress = progress && count >= kProgressThreshold;
    // The number of rows is unknown before reading, so the total is an estimate at seven bytes a
    // row: 7000 bytes with a count of 10 give 1000. The handle is locked during the loop because
    // the reader keeps a pointer into its block.
    if (showProgress) OpenTaskProgress(kMsgReading, nullptr, std::max(count, size / 7), false);
    TRY {
        HLock(text);
        DelimitedReader reader(reinterpret_cast<const unsigned char*>(size > 0 ? *text : nullptr), size,
                               DelimiterOf(delimiterCode));
        Str255 field;
        bool rowEnds = false;
        while (reader.Next(field, &rowEnds)) {
            if (tableKind == kTextGrid) {
                if (row <= numRows && col <= numCols) setString(row, col, field);
            } else {
                double v = str2numKor(field);
                // The bits are compared because a NaN is unequal even to itself, so == on the
                // doubles would never match. Such a field is stored as a cleared cell.
                if (std::bit_cast<uint64_t>(v) == kDoubleNanUBits) v = CellCode(kCellCleared);
                // Fields beyond the last column are dropped, and so are rows beyond the last one,
                // except in a plot grid. The position still advances, so later fields keep their
                // places.
                if (col <= numCols && (row <= numRows || tableKind == kPlotGrid)) setValue(v, row, col);
            }
            // The flag belongs to the field just stored, so the row moves on only after that. Each
            // row restarts at the first column, and a short row does not shift the next.
            if (rowEnds) {
                ++rowsRead;
                ++row;
                col = startCol;
                if (showProgress) UpdateTaskProgress(kMsgReading, nullptr, rowsRead + 1);
            } else {
                ++col;
            }
        }
        HUnlock(text);
    } CATCH {
        HUnlock(text);
        if (showProgress) CloseTaskProgress();
        error(kErrReading, nullptr, false);
    } ENDTRY
    if (showProgress) CloseTaskProgress();
    UpdateDT();
    SetCursor(&qd.arrow);
}

void CDataTable::CopyCmd() {
    // Both flags start off; createData reads them once firstRowColumn has had the chance to ask
    // about titles and row numbers.
    copyTitles = copyRowNumbers = false;
    if (!HasSelection()) return;
    if (!firstRowColumn(false)) return;
    Handle text = createData(4, selBottom - selTop, true);
    if (text != nullptr && GetHandleSize(text) > 0 && gClipboard != nullptr) {
        // The clipboard is emptied only when there is text to replace it, so copying empty cells
        // leaves the earlier contents in place.
        gClipboard->EmptyScrap();
        gClipboard->PutData('TEXT', text);
    }
    if (text != nullptr) DisposeHandle(text);
}

void CDataTable::CutCmd() {
    // The copy has to come first, because ClearCmd empties the cells that createData reads.
    CopyCmd();
    ClearCmd();
}

void CDataTable::PasteCmd() {
    if (gClipboard == nullptr || gClipboard->DataSize('TEXT') <= 0 || !HasSelection()) return;
    Handle text = nullptr;
    // The delimiter code 4 used below is the one CopyCmd writes with, so text copied from a table
    // splits into the same fields.
    if (!gClipboard->GetData('TEXT', &text) || text == nullptr) return;
    TRY {
        addData(text, 4, selBottom - selTop, true);
    } CATCH {
        DisposeHandle(text);
    } ENDTRY
    DisposeHandle(text);
    // The block is told once, after the whole text is in, and linked programs are advised after
    // that.
    if (itsBlock != nullptr) itsBlock->CallMod(kCellAccept, false, true);
    DTPostAdvise();
}

void CDataTable::ClearCmd() {
    if (!HasSelection()) return;
    // Title columns are kept out, and the rows stop at the last one with data. In an empty
    // selection last is selTop - 1 and nothing is cleared.
    const int32_t left = std::max<int32_t>(selLeft, titleCols + 1);
    const int32_t last = lastRowWithData(selTop, selBottom, left, selRight);
    for (int32_t r = selTop; r <= last; ++r)
        for (int32_t c = left; c <= selRight; ++c) clearCell(r, c);
    Refresh();
}

void CDataTable::clearCell(int32_t absRow, int32_t col) { setValue(CellCode(kCellCleared), absRow, col); }

Boolean CDataTable::getDelimiter() { return TheDataTableQuestions().AskDelimiter(this); }

Boolean CDataTable::firstRowColumn(Boolean) {
    // Asked only when the preference is on and the selection reaches the titles or the
    // row numbers.
    const Boolean ask = prefs != nullptr && *prefs != nullptr &&
                        (static_cast<uint8_t>((*prefs)[prefsfield::kFlags0]) & kAskTitlesBit) != 0;
    // True means go on, whether or not a question was needed. False means the user declined, and
    // the callers then skip createData.
    if (!ask || !(wholeColumns || selTop < 2 || selLeft < 2)) return true;
    SetCursor(&qd.arrow);
    if (TheDataTableQuestions().AskTitles(this)) return true;
    copyTitles = copyRowNumbers = false;
    return false;
}

void CDataTable::exportData() {
    const std::string path = TheDataTableQuestions().ChooseExportFile();
    if (path.empty()) return;
    // Binary mode keeps the line ends exactly as createData wrote them.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error(kErrWriting, nullptr, false);
        return;
    }
    Handle text = nullptr;
    TRY {
        if (getDelimiter() && firstRowColumn(false)) {
            text = createData(delimiter, selBottom - selTop, true);
            if (text != nullptr) {
                const size_t n = static_cast<size_t>(GetHandleSize(text));
                // A short write is raised as a failure so that the file is closed and the handle
                // released on one path.
                if (std::fwrite(*text, 1, n, f) != n) Failure(ioErr, 0);
            }
        }
    } CATCH {
        std::fclose(f);
        __ForgetHandle(text);
    } ENDTRY
    if (std::fclose(f) != 0) {
        // Closing writes out what the stream still buffers, so a full disk may show only here,
        // after fwrite has reported success.
        __ForgetHandle(text);
        error(kErrWriting, nullptr, false);
        return;
    }
    __ForgetHandle(text);
}

void CDataTable::importData() {
    // Takes the task that NotifyTableTask left for this import and clears the pointer at once, so
    // a later command cannot reach it.
    CDataTableTask* task = sLastTableTask;
    sLastTableTask = nullptr;
    const std::string path = TheDataTableQuestions().ChooseImportFile();
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error(kErrImportFile, nullptr, false);
        return;
    }
    Handle text = nullptr;
    TRY {
        if (getDelimiter()) {
            std::fseek(f, 0, SEEK_END);
            const long length = std::ftell(f);
            std::fseek(f, 0, SEEK_SET);
            // ftell reports failure as -1, which must not reach NewHandle as a size.
            if (length < 0) Failure(1, 0);
            text = NewHandle(static_cast<Size>(length));
            if (text == nullptr) Failure(1, 0);
            if (length > 0 && std::fread(*text, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length))
                Failure(1, 0);
        }
    } CATCH {
        std::fclose(f);
        __ForgetHandle(text);
        error(kErrImportFile, nullptr, false);
    } ENDTRY
    std::fclose(f);
    // No handle means the delimiter question was declined. Below, the task gets the bytes and the
    // starting cell before addData changes anything. That block shows no alert, because addData
    // shows its own.
    if (text == nullptr) return;
    TRY {
        if (task != nullptr) task->KeepImport(text, delimiter, selTop, selLeft);
        addData(text, delimiter, selBottom - selTop, true);
    } CATCH {
        __ForgetHandle(text);
    } ENDTRY
    __ForgetHandle(text);
}

void CDataTable::RemoveHotLink() {
    // Kind 2 is a link that feeds this table. It is stopped first, then the fields return to the
    // unlinked state that PasteHotLink requires.
    if (itsBlock != nullptr && linkKind == 2) {
        runtime::StopClientLink(itsBlock, itemName);
        linkKind = 0;
        linkBlockBase = false;
        linkBorderKind = 0;
    }
    Refresh();
}

void CDataTable::OfferLink() {
    // A table that another program feeds offers no link of its own.
    if (itsBlock == nullptr || linkKind == 2 || !HasSelection()) return;
    // A block may lie inside another block's worksheet, so the loop climbs to the outermost sheet,
    // whose name becomes the topic of the link.
    CWorkSht* ws = itsBlock->itsWorkSht;
    while (ws != nullptr && ws->parentBlock != nullptr) ws = ws->parentBlock->itsWorkSht;
    if (ws == nullptr) return;
    Str255 topic, link;
    ws->GetName(topic);
    runtime::growAdviseItem(link, itemName, runtime::BlockNumberOf(itsBlock), selTop, selBottom, selLeft, selRight,
                            linkBlockBase);
    runtime::DDECopyLink(topic, link);
}

void CDataTable::PasteHotLink() {
    if (itsBlock == nullptr || linkKind != 0 || !HasSelection()) {
        SysBeep(1);
        return;
    }
    // The row numbers are never linked: a range from the first column starts at the second.
    const int32_t left = selLeft == 1 ? 2 : selLeft;
    if (runtime::DDEPasteLink(itsBlock, itemName, selTop, left, selBottom, selRight) != 0) {
        Refresh();
        return;
    }
    // The link is recorded only after the call returned 0, so a refused one leaves the table
    // unlinked. The range is kept as top, bottom, left, right, while the call above takes top,
    // left, bottom, right.
    linkKind = 2;
    linkGlobal = globalArray;
    linkRange[0] = selTop;
    linkRange[1] = selBottom;
    linkRange[2] = left;
    linkRange[3] = selRight;
    Refresh();
}

void CDataTable::DTPostAdvise() {
    // Served DDE links (linkKind 1) are advised by the block's link slots; a table with no
    // block or no served link has nothing to tell.
    if (itsBlock == nullptr || linkKind != 1) return;
    itsBlock->checkLink(itemName);
}
