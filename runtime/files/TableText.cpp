// runtime/files/TableText.cpp
#include "runtime/files/TableText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blockcall/OpenFiles.h"
#include "runtime/files/FileFunctions.h"
#include "shell/PreferenceGlobals.h"
#include "shell/TextToNumber.h"
#include "shell/UserMessages.h"
#include "toolbox/files/FileErrors.h"

namespace runtime {

namespace {

// Bytes of a string element and the characters it holds, by type code.
int32_t StringElementSize(int16_t type) { return type == kTypeString15 ? 16 : type == kTypeString31 ? 32 : 256; }

// Reads the fields of the open file into cells through `store` (row, column, field) until
// the end of the file, or with `stopAtLastRow` after the row `rows` - 1; answers the rows
// reached.
template <typename Store>
int32_t ReadTable(OpenFileEntry& e, unsigned char delimiter, int32_t rows, bool stopAtLastRow, Store store) {
    e.position = -1;
    e.count = 0;
    e.blocksRead = 0;
    struct stat st{};
    // When fstat fails the length counts as 0, so the end test below then rests on the buffer
    // alone.
    const off_t length = fstat(e.fd, &st) == 0 ? st.st_size : 0;
    int32_t row = 0, column = 0;
    Str255 field, piece;
    for (;;) {
        FieldEnd end = ReadField(e, delimiter, field);
        if (end == FieldEnd::kEndOfFile || end == FieldEnd::kPastEnd) break;
        // A field of more than 255 characters keeps its first 255: the pieces that follow
        // it up to its delimiter are dropped.
        while (end == FieldEnd::kLength) {
            end = ReadField(e, delimiter, piece);
            // The file ended right after a full piece of 255 characters. Turning this into
            // kEndOfData leaves the loop and still stores the characters already in `field`.
            if (end == FieldEnd::kEndOfFile || end == FieldEnd::kPastEnd) end = FieldEnd::kEndOfData;
        }
        store(row, column, field);
        if (end == FieldEnd::kDelimiter && gLastDelimiter != '\r') {
            ++column;
            continue;
        }
        // A line end that was the last data of the file begins no new row: two lines, each with
        // its line end, count as 2 rows, not 3.
        const bool consumed = end == FieldEnd::kEndOfData || ((e.position >= e.count) && e.mark >= length);
        if (consumed || (stopAtLastRow && row >= rows - 1)) break;
        ++row;
        column = 0;
    }
    // `row` is the index of the last row begun, so a file without data answers 1.
    return row + 1;
}

// Writes the rows through a 256-byte buffer, put into the file whenever the next piece
// would bring it past 253 bytes; `cell` gives the text of (row, column). Answers the rows
// written, 0 after a write error (reported with the I/O error alert).
template <typename Cell>
int32_t WriteTable(int32_t file, unsigned char delimiter, int32_t rows, int32_t columns, Cell cell) {
    OpenFileEntry* e = OpenFileByRef(file);
    if (e == nullptr) return 0;
    char buffer[256];
    size_t used = 0;
    int err = 0;
    auto flush = [&]() {
        // Only the first error is kept; after it nothing more is written. EIO stands in when errno
        // was left at 0, as err must not stay 0 after a failure.
        if (err == 0 && used > 0 && !AppendToFile(*e, buffer, used)) err = errno != 0 ? errno : EIO;
        // Emptied after an error too: with a full buffer `room` in put would be 0 and its loop
        // would never end.
        used = 0;
    };
    auto put = [&](const char* bytes, size_t n) {
        while (n > 0) {
            // With 250 bytes held, a piece of 3 still fits (253) but one of 4 flushes first. A
            // text of 255 characters goes whole into the emptied buffer, which has 256 bytes.
            if (used + n > 253) flush();
            const size_t room = std::min(n, sizeof buffer - used);
            std::memcpy(buffer + used, bytes, room);
            used += room;
            bytes += room;
            n -= room;
        }
    };
    const char separator = static_cast<char>(delimiter);
    for (int32_t r = 0; r < rows && err == 0; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const std::string text = cell(r, c);
            put(text.data(), text.size());
            if (c + 1 < columns) put(&separator, 1);
        }
        put("\r\n", 2);
    }
    flush();
    // Cuts the file where the last write left its position, so the final flush has to come before
    // this.
    if (err == 0 && ftruncate(e->fd, lseek(e->fd, 0, SEEK_CUR)) != 0) err = errno;
    // Closes the file after a write error as well. The error is already in `err`, so closing can't
    // change what is reported, and `e` is not used again.
    fileClose(file);
    if (err != 0) {
        IOError(MacErrorFromErrno(err, ioErr));
        return 0;
    }
    return rows;
}

// Keeps a count asked for within the array: -1 gives 0, and 500 with a limit of 20 gives 20.
int32_t Clamp(int32_t wanted, int32_t limit) { return std::max(0, std::min(wanted, limit)); }

}  // namespace

std::string ExportNumber(double value) {
    if (!std::isfinite(value)) return {};   // NoValue: an empty field
    char text[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
    std::snprintf(text, sizeof text, "%.*g", 15, value);
    if (gEuropean)
        for (char* p = text; *p != 0; ++p)
            if (*p == '.') *p = static_cast<char>(gDecimalPt);
    return text;
}

// Checks the array before opening, so an unsuitable one brings up no dialog. Reading stops after
// the array's last row; cells for which the file has no field keep their values.
int32_t Import(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
               KORVAN_ARRAY_PARAMS(a)) {
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (!CheckArray(array, "Import")) return 0;
    const int32_t file = fileOpen(fileName, prompt);
    OpenFileEntry* e = file != 0 ? OpenFileByRef(file) : nullptr;
    if (e == nullptr) return 0;
    const int32_t rows = array.Rows(), columns = array.rowBytes / 8;
    const int32_t reached = ReadTable(*e, DelimiterOf(delimiters), rows, true, [&](int32_t r, int32_t c, unsigned char* field) {
        if (r >= rows || c >= columns) return;
        const double value = str2numKor(field);
        std::memcpy(static_cast<char*>(array.data) + r * array.rowBytes + c * 8, &value, 8);
    });
    fileClose(file);
    return reached;
}

// Unlike Import, reads on to the end of the file: 25 lines into an array of 10 rows fill those 10
// and answer 25.
int32_t ImportText(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
                   KORVAN_ARRAY_PARAMS(a)) {
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (!CheckArray(array, "ImportText")) return 0;
    const int32_t file = fileOpen(fileName, prompt);
    OpenFileEntry* e = file != 0 ? OpenFileByRef(file) : nullptr;
    if (e == nullptr) return 0;
    const int32_t size = StringElementSize(array.type);
    const int32_t rows = array.Rows(), columns = array.rowBytes / size;
    const int32_t reached = ReadTable(*e, DelimiterOf(delimiters), rows, false, [&](int32_t r, int32_t c, unsigned char* field) {
        if (r >= rows || c >= columns) return;
        unsigned char* cell = static_cast<unsigned char*>(array.data) + r * array.rowBytes + c * size;
        // The first byte of a cell holds the length, so a 16-byte cell takes 15 characters and a
        // field of 20 is cut to 15.
        const int n = std::min<int>(field[0], size - 1);
        cell[0] = static_cast<unsigned char>(n);
        std::memcpy(cell + 1, field + 1, static_cast<size_t>(n));
    });
    fileClose(file);
    return reached;
}

// Counts beyond the array are cut to its size. Asking for 0 rows still goes through fileNew and
// answers 0, the same answer as a cancelled dialog or a write error.
int32_t Export(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
               KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t columns) {
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (!CheckArray(array, "Export")) return 0;
    const int32_t file = fileNew(fileName, prompt);
    if (file == 0) return 0;
    rows = Clamp(rows, array.Rows());
    columns = Clamp(columns, array.rowBytes / 8);
    return WriteTable(file, DelimiterOf(delimiters), rows, columns, [&](int32_t r, int32_t c) {
        double value;
        std::memcpy(&value, static_cast<const char*>(array.data) + r * array.rowBytes + c * 8, 8);
        return ExportNumber(value);
    });
}

// Works as Export does, except that the column limit depends on the string type: rows of 96 bytes
// hold 3 columns of 32-byte strings.
int32_t ExportText(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
                   KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t columns) {
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (!CheckArray(array, "ExportText")) return 0;
    const int32_t file = fileNew(fileName, prompt);
    if (file == 0) return 0;
    const int32_t size = StringElementSize(array.type);
    rows = Clamp(rows, array.Rows());
    columns = Clamp(columns, array.rowBytes / size);
    return WriteTable(file, DelimiterOf(delimiters), rows, columns, [&](int32_t r, int32_t c) {
        const unsigned char* cell = static_cast<const unsigned char*>(array.data) + r * array.rowBytes + c * size;
        // The limit keeps a length byte larger than the cell from reading into the next one: a
        // length of 200 in a 32-byte cell gives 31 characters.
        return std::string(reinterpret_cast<const char*>(cell + 1), std::min<int>(cell[0], size - 1));
    });
}

}  // namespace runtime
