// runtime/dialogs/DynamicDTCells.cpp
#include "runtime/dialogs/DynamicDTCells.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/TableBinding.h"
#include "runtime/arrays/TableLinks.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/TextUtils.h"

namespace runtime {

namespace {

// The entry, or false when the index or the cell lies outside its table. An entry
// counts the title row and the row-number column in its rows and columns.
bool CellOf(CBlock* block, int32_t index, int32_t row, int32_t column, TableLink* link) {
    if (block == nullptr || index < 0) return false;
    const std::vector<TableLink> links = ReadTableLinks(block);
    if (index >= static_cast<int32_t>(links.size())) return false;
    *link = links[static_cast<size_t>(index)];
    return row >= 0 && row < link->rows - 1 && column >= 0 && column < link->columns - 1;
}

// The one-cell request the block's table code takes: row and column 1 are the title row
// and the row-number column, so the cell stands at row + 2, column + 2.
TableBinding OneCell(const TableLink& link, int32_t row, int32_t column, int16_t kind) {
    TableBinding b{};
    b.kind = kind;
    b.top = b.bottom = row + 2;
    b.left = b.right = column + 2;
    b.rows = link.rows;
    b.columns = link.columns;
    b.arrayNumber = link.array;
    b.cellSize = link.elementSize;
    b.globalArray = link.global;
    return b;
}

}  // namespace

int32_t FindDynamicDT(CBlock* block, ConstStr255Param name) {
    if (block == nullptr || name == nullptr) return -1;
    const std::vector<TableLink> links = ReadTableLinks(block);
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].linked != 0 && EqualString(links[i].name, name, false, true)) return static_cast<int32_t>(i);
    return -1;
}

int32_t SetDynamicDT(CBlock* block, int32_t entry, ConstStr255Param text, int32_t row, int32_t column,
                     Boolean textTable) {
    TableLink link;
    if (!CellOf(block, entry, row, column, &link)) return 0;
    const size_t length = std::min<size_t>(text[0], static_cast<size_t>(std::max(link.elementSize - 1, 0)));
    Handle h = NewHandle(static_cast<int32_t>(length) + 1);
    FailNIL(h);
    std::memcpy(*h, text + 1, length);
    (*h)[length] = 0;
    block->addData(h, OneCell(link, row, column, textTable ? kTextTable : kNumericTable));
    DisposeHandle(h);
    if (TheBlockDialogView().DialogOpen(block)) block->UpdateAllTables();
    return 1;
}

int32_t GetDynamicDT(CBlock* block, int32_t entry, unsigned char* result, int32_t row, int32_t column,
                     int32_t unused, int16_t kind) {
    (void)unused;
    result[0] = 0;
    TableLink link;
    if (!CellOf(block, entry, row, column, &link)) return 0;
    Handle text = block->createData(OneCell(link, row, column, kind));
    if (text != nullptr) {
        const size_t size = std::min<size_t>(static_cast<size_t>(GetHandleSize(text)), 255);
        result[0] = static_cast<unsigned char>(size);
        std::memcpy(result + 1, *text, size);
        DisposeHandle(text);
    }
    return 1;
}

}  // namespace runtime
