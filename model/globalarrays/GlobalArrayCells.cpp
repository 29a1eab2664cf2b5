// model/globalarrays/GlobalArrayCells.cpp
#include "model/globalarrays/GlobalArrayCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/globalarrays/GAError.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

// A cell found for a function, or the code of why not.
struct Cell {
    // Null exactly when the lookup failed; callers test this and not the code. It points straight
    // into the storage block, so it must not be kept past a resize or disposal.
    unsigned char* at = nullptr;
    // 0 on success, else the negative result that setters and GAGetLongDoc hand back unchanged.
    int32_t code = 0;
};

// The bytes of cell (row, column) when it lies inside the storage; null otherwise.
unsigned char* CellBytes(const KvDBArray& a, int32_t row, int32_t column) {
    // Row and column are tested against the descriptor before any arithmetic, so a negative index
    // never reaches the offset.
    if (a.storage == nullptr || row < 0 || column < 0 || row >= a.rows || column >= a.columns) return nullptr;
    const int64_t size = mySizeOfType(a.type);
    // Row-major and computed in 64 bits, since row times columns can pass 32 bits. In a real array
    // of 3 columns, cell (2, 1) starts at (2 * 3 + 1) * 8 = 56.
    const int64_t offset = (static_cast<int64_t>(row) * a.columns + column) * size;
    // The descriptor alone is not believed: the whole cell must fit the handle's real size. The
    // cell at 56 above needs a handle of at least 64 bytes. Size 0 marks an unknown element type.
    if (size == 0 || offset + size > GetHandleSize(a.storage)) return nullptr;
    return reinterpret_cast<unsigned char*>(*a.storage) + offset;
}

// The checks of every cell function, in order: database, index, slot in use, row and
// column, (the string cut of GASetString15/31), element type.
Cell FindCell(KvDB* database, int32_t index, int32_t row, int32_t column, int32_t type, const char* function,
              unsigned char* cutString = nullptr, int cutTo = 0) {
    // The one failure without an error report.
    if (database == nullptr) return {nullptr, -1};
    // The order of the checks decides which error a call with several mistakes reports, so keep
    // it.
    KvDBArray* a = GAArrayInUse(database, index, function, true);
    if (a == nullptr) return {nullptr, -2};
    unsigned char* at = CellBytes(*a, row, column);
    if (at == nullptr) {
        // Also reached when the array has no storage yet, because CellBytes answers null for that
        // too.
        GAError(kErrGABadCell, function, a->name, -1);
        return {nullptr, -3};
    }
    // The cut comes before the type check, so the caller's string is shortened even when the call
    // then fails with -4. It changes only the length byte; the characters behind it stay.
    if (cutString != nullptr && cutString[0] > cutTo) cutString[0] = static_cast<unsigned char>(cutTo);
    if (a->type != type) {
        GAError(kErrGAWrongType, function, a->name, -1);
        return {nullptr, -4};
    }
    return {at, 0};
}

// The buffer must have room for the longest string of the type: 16, 32 or 256 bytes with the
// length byte. The same pointer is returned on success and failure.
unsigned char* GetString(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column,
                         int32_t type, const char* function) {
    if (buffer == nullptr) return buffer;
    // Emptied before the lookup, so that each failure below leaves an empty string and not the
    // buffer's old content.
    buffer[0] = 0;
    const Cell c = FindCell(database, index, row, column, type, function);
    if (c.at == nullptr) return buffer;
    // A stored length past the cell (damaged data) is held to the cell.
    const int n = std::min<int>(c.at[0], mySizeOfType(type) - 1);
    // Only the length byte and n characters are written; the rest of the buffer keeps what it
    // held.
    buffer[0] = static_cast<unsigned char>(n);
    std::memmove(buffer + 1, c.at + 1, static_cast<size_t>(n));
    return buffer;
}

// Shared by the three string setters. FindCell does the cutting of `s` to `cutTo`, which is why
// the string is passed in writable.
int32_t SetString(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column, int32_t type,
                  const char* function, int cutTo) {
    const Cell c = FindCell(database, index, row, column, type, function, s, cutTo);
    if (c.at == nullptr) return c.code;
    // A null string is a valid value and empties the cell; it is tested after the lookup, so a bad
    // cell is still reported.
    if (s == nullptr) {
        c.at[0] = 0;
        return 0;
    }
    // The last byte the characters may use is the cell's own: a 16-byte cell takes 15 after its
    // length byte. This bound holds whatever `cutTo` was.
    const int n = std::min<int>(s[0], mySizeOfType(type) - 1);
    std::memmove(c.at + 1, s + 1, static_cast<size_t>(n));
    c.at[0] = static_cast<unsigned char>(n);
    return 0;
}

// Row copies: the checks shared by GASetArray and GAGetArray; null with `code` set on failure.
unsigned char* RowFor(int32_t index, int32_t row, const runtime::ArrayArg& block, bool getting, const char* function,
                      int32_t* code) {
    // Unlike the cell functions, the row functions have no Doc form and work on the active model
    // only.
    KvDB* database = ActiveKvDB();
    *code = 0;
    // The code is still 0 here, so without a database GASetArray and GAGetArray answer 0 and copy
    // nothing.
    if (database == nullptr) return nullptr;
    KvDBArray* a = GAArrayInUse(database, index, function, true);
    if (a == nullptr) return *code = -2, nullptr;
    const bool rowOutside = row < 0 || row >= a->rows;
    // A read reports a bad row before it looks at the block array; a write reports type, size and
    // storage errors first and the row last.
    if (getting && rowOutside) {
        GAError(kErrGABadCell, function, a->name, -1);
        return *code = -3, nullptr;
    }
    // The two sides number their types differently, so the array's type goes through getMathType:
    // a kGALong array (2) needs a block array of type 3.
    if (block.type != getMathType(a->type)) {
        GAError(kErrGAArrayType, function, a->name, -1);
        return *code = -7, nullptr;
    }
    const int64_t rowBytes = static_cast<int64_t>(mySizeOfType(a->type)) * a->columns;
    // The size must match exactly, neither shorter nor longer. Four columns of kGAString15 need 4
    // * 16 = 64 bytes.
    if (block.byteSize != rowBytes || block.data == nullptr) {
        GAError(kErrGAArraySize, function, a->name, -1);
        return *code = -8, nullptr;
    }
    if (a->storage == nullptr) {
        GAError(kErrGANoStorage, function, a->name, -1);
        return *code = -12, nullptr;
    }
    // `rowOutside` is tested first, so row + 1 is computed only for a row within the array. With
    // 64-byte rows, row 2 must end by byte 192 of the handle.
    if (rowOutside || (row + 1) * rowBytes > GetHandleSize(a->storage)) {
        GAError(kErrGABadCell, function, a->name, -1);
        return *code = -3, nullptr;
    }
    return reinterpret_cast<unsigned char*>(*a->storage) + row * rowBytes;
}

}  // namespace

// The function name passed on is the one block code knows, without "Doc", because it appears in
// the error message.
double GAGetRealDoc(KvDB* database, int32_t index, int32_t row, int32_t column) {
    const Cell c = FindCell(database, index, row, column, kGAReal, "GAGetReal");
    if (c.at == nullptr) return NAN1();
    double v;
    // Copied as bytes, so the cell's address needs no particular alignment.
    std::memcpy(&v, c.at, 8);
    return v;
}

int32_t GASetRealDoc(KvDB* database, double value, int32_t index, int32_t row, int32_t column) {
    const Cell c = FindCell(database, index, row, column, kGAReal, "GASetReal");
    if (c.at == nullptr) return c.code;
    // The value is stored with its bits as given, so a NaN code such as NAN3 can be kept in a
    // cell.
    std::memcpy(c.at, &value, 8);
    return 0;
}

int32_t GAGetLongDoc(KvDB* database, int32_t index, int32_t row, int32_t column) {
    const Cell c = FindCell(database, index, row, column, kGALong, "GAGetLong");
    // A failure code comes back in the place of the value; the report made by FindCell is what
    // marks it as an error.
    if (c.at == nullptr) return c.code;
    int32_t v;
    std::memcpy(&v, c.at, 4);
    return v;
}

int32_t GASetLongDoc(KvDB* database, int32_t value, int32_t index, int32_t row, int32_t column) {
    const Cell c = FindCell(database, index, row, column, kGALong, "GASetLong");
    if (c.at == nullptr) return c.code;
    std::memcpy(c.at, &value, 4);
    return 0;
}

unsigned char* GAGetStringDoc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GetString(database, buffer, index, row, column, kGAString, "GAGetString");
}
unsigned char* GAGetString15Doc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GetString(database, buffer, index, row, column, kGAString15, "GAGetString15");
}
unsigned char* GAGetString31Doc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GetString(database, buffer, index, row, column, kGAString31, "GAGetString31");
}
// A length byte cannot exceed 255, so this form never cuts the caller's string.
int32_t GASetStringDoc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return SetString(database, s, index, row, column, kGAString, "GASetString", 255);
}
int32_t GASetString15Doc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return SetString(database, s, index, row, column, kGAString15, "GASetString15", 15);
}
int32_t GASetString31Doc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return SetString(database, s, index, row, column, kGAString31, "GASetString31", 31);
}

double GAGetDTValue(KvDB* database, int32_t index, int32_t row, int32_t column) {
    // KvDBSlot does not look at inUse. A slot given up by KvDBDisposeArray has no storage and no
    // rows, so CellBytes answers null for it.
    const KvDBArray* a = KvDBSlot(database, index);
    const unsigned char* at = a != nullptr ? CellBytes(*a, row, column) : nullptr;
    if (at == nullptr) return NAN1();
    if (a->type == kGAReal) {
        double v;
        std::memcpy(&v, at, 8);
        return v;
    }
    if (a->type == kGALong) {
        int32_t v;
        std::memcpy(&v, at, 4);
        // Widening to double is exact for each 32-bit integer.
        return v;
    }
    return NAN1();
}

void GASetDTValue(KvDB* database, double value, int32_t index, int32_t row, int32_t column) {
    const KvDBArray* a = KvDBSlot(database, index);
    unsigned char* at = a != nullptr ? CellBytes(*a, row, column) : nullptr;
    if (at == nullptr) return;
    if (a->type == kGAReal) {
        std::memcpy(at, &value, 8);
    } else if (a->type == kGALong) {
        // NaNs are taken out first because TruncateToLong would turn them into -2147483648. A
        // value of -2.7 is stored as -2, and 3e9 as -2147483648.
        const int32_t v = std::isnan(value) ? 0 : TruncateToLong(value);
        std::memcpy(at, &v, 4);
    }
}

double GAGetReal(int32_t index, int32_t row, int32_t column) { return GAGetRealDoc(ActiveKvDB(), index, row, column); }
int32_t GASetReal(double value, int32_t index, int32_t row, int32_t column) {
    return GASetRealDoc(ActiveKvDB(), value, index, row, column);
}
int32_t GAGetLong(int32_t index, int32_t row, int32_t column) { return GAGetLongDoc(ActiveKvDB(), index, row, column); }
int32_t GASetLong(int32_t value, int32_t index, int32_t row, int32_t column) {
    return GASetLongDoc(ActiveKvDB(), value, index, row, column);
}
unsigned char* GAGetString(unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GAGetStringDoc(ActiveKvDB(), buffer, index, row, column);
}
unsigned char* GAGetString15(unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GAGetString15Doc(ActiveKvDB(), buffer, index, row, column);
}
unsigned char* GAGetString31(unsigned char* buffer, int32_t index, int32_t row, int32_t column) {
    return GAGetString31Doc(ActiveKvDB(), buffer, index, row, column);
}
int32_t GASetString(unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return GASetStringDoc(ActiveKvDB(), s, index, row, column);
}
int32_t GASetString15(unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return GASetString15Doc(ActiveKvDB(), s, index, row, column);
}
int32_t GASetString31(unsigned char* s, int32_t index, int32_t row, int32_t column) {
    return GASetString31Doc(ActiveKvDB(), s, index, row, column);
}

int32_t GASetArray(int32_t index, int32_t row, KORVAN_ARRAY_PARAMS(a)) {
    int32_t code;
    unsigned char* p = RowFor(index, row, KORVAN_ARRAY_ARG(a), false, "GASetArray", &code);
    if (p == nullptr) return code;
    // RowFor has accepted the block only at exactly one row's bytes, so this fills the row and
    // does not touch the next.
    std::memmove(p, aData, static_cast<size_t>(aBytes));
    return 0;
}

int32_t GAGetArray(int32_t index, int32_t row, KORVAN_ARRAY_PARAMS(a)) {
    int32_t code;
    unsigned char* p = RowFor(index, row, KORVAN_ARRAY_ARG(a), true, "GAGetArray", &code);
    if (p == nullptr) return code;
    std::memmove(aData, p, static_cast<size_t>(aBytes));
    return 0;
}

int32_t GAFindStringAny(int32_t index, unsigned char* s, int32_t column, int32_t rows, int32_t characters,
                        int32_t exact) {
    constexpr const char* kFunction = "GAFindStringAny";
    // Asking for no rows counts as "not found" and is answered before the index is checked, so
    // even a bad index gives no report.
    if (rows < 1) return -1;
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return -1;
    KvDBArray* a = GAArrayInUse(database, index, kFunction, true);
    if (a == nullptr) return -2;
    // Any of the three string types is searched; the cell size is taken from the array's type
    // below.
    if (a->type == kGAReal || a->type == kGALong) {
        GAError(kErrGAWrongType, kFunction, a->name, -1);
        return -7;
    }
    if ((a->type == kGAString15 && characters > 15) || (a->type == kGAString31 && characters > 31)) {
        GAError(kErrGACompareLength, kFunction, a->name, -1);
        return -11;
    }
    if (a->storage == nullptr) {
        GAError(kErrGANoStorage, kFunction, a->name, -1);
        return -12;
    }
    // Asking for more rows than the array has is allowed and searches them all: 500 asked of 20
    // searches 20. An array without rows gives n = 0 and is reported as a bad cell.
    const int32_t n = std::min(rows, a->rows);
    // A column outside the array is refused as a cell outside it is.
    if (n < 1 || column < 0 || column >= a->columns) {
        GAError(kErrGABadCell, kFunction, a->name, -1);
        return -3;
    }
    // Tested last, so errors of the array itself are reported even when there is no string to look
    // for.
    if (s == nullptr) return -1;
    // Held to 0 to 255 before narrowing, so a huge or negative count cannot wrap in 16 bits.
    const int16_t limit = static_cast<int16_t>(std::clamp(characters, 0, 255));
    for (int32_t r = 0; r < n; ++r) {
        const unsigned char* cell = CellBytes(*a, r, column);
        // The handle is shorter than the descriptor's rows claim; later rows lie further on, so
        // the search ends.
        if (cell == nullptr) break;
        // A cell's length byte past its 16 or 32 bytes (damaged data) never matches.
        if (cell[0] >= mySizeOfType(a->type)) continue;
        if (myCompare(cell, s, limit, exact != 0)) return r;
    }
    return -1;
}

uint32_t GAPtr(int32_t index) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return 0;
    KvDBArray* a = GAArrayInUse(database, index, "GAPtr", true);
    // An array not yet sized answers 0 without an error report, unlike a bad index.
    if (a == nullptr || a->storage == nullptr) return 0;
    return arena::AddressOf(*a->storage);
}

// Goes through the ordinary cell functions, so errors are reported, unlike in GAGetDTValue. The
// cell size picks the expected type: 16 on a kGAString31 array is error 183 and leaves an empty
// text.
void GAGetDTString(KvDB* database, int32_t cellSize, Str255 text, int32_t index, int32_t row, int32_t column) {
    if (cellSize == 16) GAGetString15Doc(database, text, index, row, column);
    else if (cellSize == 32) GAGetString31Doc(database, text, index, row, column);
    else GAGetStringDoc(database, text, index, row, column);
}

void GASetDTString(KvDB* database, int32_t cellSize, ConstStr255Param text, int32_t index, int32_t row,
                   int32_t column) {
    // A copy: the short forms cut the string they are given.
    Str255 s;
    // Copies the length byte and the characters in use only; the rest of `s` stays unset and is
    // not read. `text` must not be null.
    std::memcpy(s, text, static_cast<size_t>(text[0]) + 1);
    if (cellSize == 16) GASetString15Doc(database, s, index, row, column);
    else if (cellSize == 32) GASetString31Doc(database, s, index, row, column);
    else GASetStringDoc(database, s, index, row, column);
}
