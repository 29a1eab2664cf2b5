// dialogs/datatables/DelimitedText.h
#pragma once
// The delimited text of data tables, on the clipboard and in import and export files:
// fields split by one delimiter, rows ended by CR (LF is ignored). A field that holds the
// delimiter, CR, LF or a double quote, or that starts with a double quote, is written in
// double quotes with its quotes doubled, so that every text reads back as it was.
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

// The delimiter character of a delimiter code: 5 comma, 6 space, any other tab.
char DelimiterOf(int16_t code);

// Appends one field, quoted when it must be.
void AppendField(std::string& out, const unsigned char* bytes, int32_t length, char delimiter);

// Reads fields from text: `field` gets each one (at most 255 bytes, longer ones cut) and
// `end` is called with whether a row end followed it. A trailing field without a row end
// is delivered only when not empty.
class DelimitedReader {
public:
    DelimitedReader(const unsigned char* text, int32_t size, char delimiter)
        : text_(text), size_(size), delimiter_(delimiter) {}
    // The next field; false at the end. `rowEnds` tells whether CR ended it.
    bool Next(Str255 field, bool* rowEnds);

private:
    const unsigned char* text_;
    int32_t size_;
    int32_t at_ = 0;
    char delimiter_;
};
