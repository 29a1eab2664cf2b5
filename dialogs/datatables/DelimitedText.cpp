// dialogs/datatables/DelimitedText.cpp
#include "dialogs/datatables/DelimitedText.h"

namespace {
constexpr unsigned char kCR = 13, kLF = 10, kQuote = '"';
}

char DelimiterOf(int16_t code) {
    if (code == 5) return ',';
    if (code == 6) return ' ';
    return '\t';
}

void AppendField(std::string& out, const unsigned char* bytes, int32_t length, char delimiter) {
    // Only a leading quote forces quoting. A quote further in, as in 5"x, is written plain,
    // because Next opens a quoted field only at a quote in first place.
    bool quote = length > 0 && bytes[0] == kQuote;
    for (int32_t i = 0; i < length && !quote; ++i)
        quote = bytes[i] == static_cast<unsigned char>(delimiter) || bytes[i] == kCR || bytes[i] == kLF;
    if (!quote) {
        out.append(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    out.push_back('"');
    for (int32_t i = 0; i < length; ++i) {
        // With a comma as delimiter, the field a,"b goes out as "a,""b".
        if (bytes[i] == kQuote) out.push_back('"');
        out.push_back(static_cast<char>(bytes[i]));
    }
    out.push_back('"');
}

bool DelimitedReader::Next(Str255 field, bool* rowEnds) {
    field[0] = 0;
    *rowEnds = false;
    while (at_ < size_ && text_[at_] == kLF) ++at_;   // LF is ignored wherever it stands
    if (at_ >= size_) return false;
    auto put = [&](unsigned char c) {
        // field[0] is the running length. Bytes past 255 are still consumed, so the next call
        // starts at the right field.
        if (field[0] < 255) field[++field[0]] = c;
    };
    const unsigned char delim = static_cast<unsigned char>(delimiter_);
    if (text_[at_] == kQuote) {
        ++at_;
        // Inside the quotes the delimiter, CR and LF are plain data; a doubled quote gives one
        // quote and a single one ends this loop.
        while (at_ < size_) {
            const unsigned char c = text_[at_++];
            if (c == kQuote) {
                if (at_ < size_ && text_[at_] == kQuote) {
                    put(kQuote);
                    ++at_;
                    continue;
                }
                break;
            }
            put(c);
        }
        // Whatever stands between the closing quote and the field's end is kept as typed.
    }
    while (at_ < size_) {
        const unsigned char c = text_[at_++];
        if (c == kLF) continue;
        if (c == delim) return true;
        if (c == kCR) {
            *rowEnds = true;
            return true;
        }
        put(c);
    }
    // The text ran out without a delimiter or CR. The check for a final quote lets a last field
    // written as "" be delivered although it is empty.
    return field[0] != 0 || text_[size_ - 1] == kQuote;
}
