// runtime/dialogs/TableFunctions.cpp
#include "runtime/dialogs/TableFunctions.h"

#include <algorithm>
#include <cstring>

#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/globalarrays/GAError.h"
#include "model/globalarrays/KvDB.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "runtime/arrays/TableLinks.h"

namespace {

constexpr int16_t kDataTableItem = 7, kTextTableItem = 13;
constexpr int32_t kErrTableKind = 187;        // the table does not suit the array's element type
constexpr int32_t kErrNoArrayHandle = 210;    // the array has no storage handle in the block
constexpr int32_t kErrGATableKind = 214;      // the table does not suit the global array's type
constexpr int32_t kErrNotATable = 220;        // the item is neither a data table nor a text table

// Bytes per element, the length byte of a string included: a 15-character string takes 16. An
// unlisted type gives 0, so a caller that divides by the result must refuse such types first.
int32_t ElementSizeOf(int16_t type) {
    switch (type) {
    case runtime::kTypeReal: return 8;
    case runtime::kTypeInteger: return 4;
    case runtime::kTypeString: return 256;
    case runtime::kTypeString15: return 16;
    case runtime::kTypeString31: return 32;
    default: return 0;
    }
}

// A missing item has a negative kind and fails here too, so the selection functions need no
// separate test for it.
bool IsTable(int16_t kind) { return kind == kDataTableItem || kind == kTextTableItem; }

// The entry of `name` in the block's links, appended when there is none; `isNew` tells
// which.
runtime::TableLink& LinkOf(std::vector<runtime::TableLink>& links, ConstStr255Param name, bool* isNew) {
    const int32_t at = runtime::FindTableLink(links, name);
    *isNew = at < 0;
    if (at >= 0) return links[static_cast<size_t>(at)];
    // Growing the vector can move its entries, so the reference returned here holds only until
    // `links` grows again.
    links.emplace_back();
    runtime::TableLink& link = links.back();
    // The entry keeps at most 31 characters of the name after its length byte: a name of 40 is cut
    // to 31, and the copy below uses the shortened length.
    link.name[0] = std::min<unsigned char>(name[0], 31);
    std::memcpy(link.name + 1, name + 1, link.name[0]);
    return link;
}

}  // namespace

// Checks the block, the item, the array's storage and its type in that order, then records the
// binding in the block's table links, blanks cells where needed and hands the array to the view.
// Each refusal comes before the links are written, so a failed call leaves the old binding as it
// was.
int32_t dynamicDataTable(int32_t block, unsigned char* name, KORVAN_ARRAY_PARAMS(a)) {
    const runtime::ArrayArg array = KORVAN_ARRAY_ARG(a);
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 1;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind < 0) return 1;
    // Only a dynamic array of that block can stay bound: its storage is found by number.
    if (!runtime::IsDynArray(b, array.number) || (array.byteSize > 0 && b->DataHandle(array.number) == nullptr)) {
        // An array of byte size 0 gets past this test without a data handle; one that has bytes
        // needs the handle.
        runtime::RaiseRuntimeError(kErrNoArrayHandle);
        return 1;
    }
    // Data tables take only reals and text tables only the three string types, so an integer array
    // is refused for both. This also guarantees that the element size used as a divisor below is
    // not 0.
    const bool fits = (item.kind == kDataTableItem && array.type == runtime::kTypeReal) ||
                      (item.kind == kTextTableItem && (array.type == runtime::kTypeString ||
                                                   array.type == runtime::kTypeString15 ||
                                                   array.type == runtime::kTypeString31));
    if (!fits) {
        runtime::RaiseRuntimeError(kErrTableKind);
        return 1;
    }
    const int32_t elementSize = ElementSizeOf(array.type);
    // Rows and columns are each recorded as one more than the array has. Reals in 5 rows of 3
    // columns have rowBytes 24 and byteSize 120, giving 120 / 24 + 1 = 6 rows and 24 / 8 + 1 = 4
    // columns. The tests of rowBytes keep an empty array from dividing by zero.
    const int32_t rows = (array.rowBytes > 0 ? array.byteSize / array.rowBytes : 0) + 1;
    const int32_t columns = (array.rowBytes > 0 ? array.rowBytes / elementSize : 0) + 1;

    // The changes below are made to this local list and reach the block only through
    // WriteTableLinks.
    std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    bool isNew = false;
    runtime::TableLink& link = LinkOf(links, name, &isNew);
    int32_t first = 0;
    // Only a data table still bound to the same array of the block, and now longer, gets a first
    // row to blank. With 6 recorded and 9 now, `first` is 5, the first row the array did not have
    // before. The comparison must come before the entry is overwritten below.
    if (!isNew && item.kind == kDataTableItem && link.linked == 1 && link.global == 0 && link.array == array.number &&
        link.rows < rows)
        first = link.rows - 1;
    link.array = array.number;
    link.elementSize = elementSize;
    link.rows = rows;
    link.columns = columns;
    link.linked = 1;
    // `array` holds either a number in the block or a global array's index; this flag tells the
    // two apart when the table is bound again.
    link.global = 0;
    runtime::WriteTableLinks(b, links);

    // A new entry blanks from row 0, a grown array from its first added row. Binding the same or a
    // smaller size again clears nothing, and text tables are not cleared here.
    if (item.kind == kDataTableItem && (isNew || first > 0)) b->ClearDynamicDTCells(first, rows, columns, array.number);
    TheBlockDialogView().SetItemTableArray(b, name, array.number, rows, columns, elementSize, false);
    return 0;
}

int32_t GADataTable(int32_t block, unsigned char* name, int32_t index) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return 1;
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    // The index is checked before the item name, so a bad index answers -2 even when the name is
    // wrong too.
    KvDBArray* array = GAArrayInUse(database, index, "GADynamicDataTable", true);
    if (array == nullptr) return -2;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind < 0) return 1;
    if (!IsTable(item.kind)) {
        runtime::RaiseRuntimeError(kErrNotATable);
        return 1;
    }
    const bool numeric = array->type == kGAReal || array->type == kGALong;
    // One comparison refuses both mismatches: a numeric array with a text table and a non-numeric
    // array with a data table. Unlike dynamicDataTable, this also accepts integer arrays in a data
    // table.
    if ((item.kind == kDataTableItem) != numeric) {
        runtime::RaiseRuntimeError(kErrGATableKind);
        return 1;
    }
    const int32_t rows = array->rows + 1, columns = array->columns + 1;
    std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    bool isNew = false;
    runtime::TableLink& link = LinkOf(links, name, &isNew);
    // Rows the array gained since the table was last bound are blanked; the rows it had
    // keep their values. The entry records rows + 1.
    int32_t first = 0;
    // With 11 recorded for 10 rows and an array that now has 12, 10 < 12 holds and `first` becomes
    // 10, so rows 10 and 11 are blanked. A link to another index, or to an array of the block,
    // leaves `first` at 0.
    if (!isNew && item.kind == kDataTableItem && link.linked == 1 && link.global == 1 && link.array == index &&
        link.rows - 1 < array->rows)
        first = link.rows - 1;
    link.array = index;
    link.elementSize = mySizeOfType(array->type);
    link.rows = rows;
    link.columns = columns;
    link.linked = 1;
    link.global = 1;
    const int32_t elementSize = link.elementSize;
    runtime::WriteTableLinks(b, links);

    if (item.kind == kDataTableItem && (isNew || first > 0)) b->ClearGADTCells(first, rows, columns, index);
    TheBlockDialogView().SetItemTableArray(b, name, index, rows, columns, elementSize, true);
    return 0;
}

int32_t GetDataTableSelection(unsigned char* name, KORVAN_ARRAY_PARAMS(a)) {
    const runtime::ArrayArg array = KORVAN_ARRAY_ARG(a);
    // The four results take exactly 16 bytes, so an integer array of any other size is refused
    // before anything is written.
    if (array.type != runtime::kTypeInteger || array.byteSize != 16 || array.data == nullptr) return -1;
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (!IsTable(item.kind)) return -1;
    int32_t selection[4] = {0, 0, 0, 0};
    const int32_t found = TheBlockDialogView().GetItemTableSelection(b, item.number, selection);
    // The view's zero or negative answer is passed on as it is, and the caller's array keeps its
    // contents.
    if (found <= 0) return found;
    std::memcpy(array.data, selection, 16);
    return selection[0];
}

int32_t SetDataTableSelection(unsigned char* name, int32_t top, int32_t left, int32_t bottom, int32_t right,
                              int32_t edit) {
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (!IsTable(item.kind)) return -1;
    // Only the low byte of `edit` counts: 256 does not open the editor, 257 does.
    const int32_t done = TheBlockDialogView().SetItemTableSelection(b, item.number, top, left, bottom, right,
                                                                    (edit & 0xFF) != 0);
    // Any negative answer of the view becomes -1 and any other becomes 0, so its exact value does
    // not reach block code.
    return done < 0 ? -1 : 0;
}
