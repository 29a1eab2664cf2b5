// tools/rescomp/RezSource.cpp
#include "tools/rescomp/RezSource.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "toolbox/resources/Resources.h"
#include "toolbox/text/MacRoman.h"

namespace {

// Turns the text of a resource source into CompiledResource records. LineTokens splits one line
// into typed tokens; Compiler then acts on the first word, keeping the resource begun by
// `resource` in current_ until `end` appends it to the caller's list. Numbers become big-endian
// bytes through PutBE, and quoted text has become Mac Roman before a statement sees it. Errors
// travel as a string that is empty while things go well; the first message stops the run and gets
// the path and line put before it.
enum class TokenKind { kWord, kNumber, kString, kOSType };

// For a number, text keeps the spelling from the source, so a message can quote 0x1FF as it was
// typed; number is filled in only for kNumber.
struct Token {
    TokenKind kind;
    std::string text;        // word, or the Mac Roman bytes of a string or code
    int64_t number = 0;
};

// Attribute words of a `resource` line.
struct AttrWord {
    const char* word;
    int16_t attr;
};
constexpr AttrWord kAttrWords[] = {
    {"purgeable", resPurgeable}, {"preload", resPreload}, {"locked", resLocked},
    {"protected", resProtected}, {"sysheap", resSysHeap},
};

// Dialog item kinds of `item` lines and their codes in the item list.
struct ItemKind {
    const char* word;
    uint8_t code;
    bool resid;              // takes `resid N` instead of text
};
constexpr ItemKind kItemKinds[] = {
    {"user", 0, false},     {"button", 4, false}, {"checkbox", 5, false}, {"radio", 6, false},
    {"control", 7, true},   {"static", 8, false}, {"edit", 16, false},    {"icon", 32, true},
    {"picture", 64, true},
};
// ORed into an item's code. The codes in kItemKinds stay below 0x80, so the bit never collides
// with one: a disabled static item is 8 | 0x80 = 0x88.
constexpr uint8_t kItemDisabled = 0x80;

// One source line split into tokens.
class LineTokens {
public:
    // The error string must be empty on entry, because Split works only while it is. After an
    // error tokens() may hold the first part of the line, so the caller has to look at the error
    // first.
    LineTokens(const std::string& line, std::string* error) { Split(line, error); }
    const std::vector<Token>& tokens() const { return tokens_; }

private:
    // Serves decimal numbers too: ParseNumber turns down a digit that is not below its base.
    // Answers -1 for a character that is no hex digit.
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Converts the UTF-8 text of a literal; characters without a Mac Roman form are errors.
    static bool FlushRun(std::string& run, std::string& out, std::string* error) {
        if (run.empty()) return true;
        // The run is converted as a whole because a UTF-8 character may span several bytes.
        // Converting back and comparing shows whether a character was lost on the way.
        const std::string mac = Utf8ToMacRoman(run);
        if (MacRomanToUtf8(mac) != run) {
            *error = "text without a Mac Roman form: \"" + run + "\"";
            return false;
        }
        out += mac;
        run.clear();
        return true;
    }

    // A quoted literal from line[i] (the opening quote); answers the index after it.
    static size_t Literal(const std::string& line, size_t i, char quote, std::string* out, std::string* error) {
        // Collects plain characters as UTF-8 until the closing quote or a \x escape, when FlushRun
        // appends them to *out as Mac Roman.
        std::string run;
        for (++i; i < line.size(); ++i) {
            const char c = line[i];
            if (c == quote) {
                if (!FlushRun(run, *out, error)) return std::string::npos;
                return i + 1;
            }
            if (c != '\\') {
                run += c;
                continue;
            }
            // A backslash at the very end of the line escapes nothing, so it leaves the loop and
            // is reported as an unterminated literal.
            if (++i >= line.size()) break;
            switch (line[i]) {
            // Both quote characters can be escaped in either sort of literal, though only the one
            // that opened it needs it.
            case '"': run += '"'; break;
            case '\'': run += '\''; break;
            case '\\': run += '\\'; break;
            case 'n': run += '\n'; break;
            case 'r': run += '\r'; break;
            case 't': run += '\t'; break;
            case 'x': {
                // Each digit is looked up only if the line still has it; a missing digit counts as
                // a bad one.
                const int hi = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
                const int lo = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    *error = "\\x needs two hex digits";
                    return std::string::npos;
                }
                // The text gathered so far goes out first, or the raw byte would land before it.
                // The byte itself skips the UTF-8 conversion: "a\x8E" gives 61 8E.
                if (!FlushRun(run, *out, error)) return std::string::npos;
                *out += static_cast<char>(hi * 16 + lo);     // a Mac Roman byte as it stands
                // Leaves i on the second digit; the loop's own increment then moves past it.
                i += 2;
                break;
            }
            default:
                *error = std::string("unknown escape \\") + line[i];
                return std::string::npos;
            }
        }
        *error = "unterminated literal";
        return std::string::npos;
    }

    void Split(const std::string& line, std::string* error) {
        size_t i = 0;
        while (i < line.size() && error->empty()) {
            const char c = line[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                // The rest of the line is a comment. A # inside quotes never gets here, because
                // Literal has consumed it together with its literal.
                break;
            } else if (c == '"' || c == '\'') {
                Token t{c == '"' ? TokenKind::kString : TokenKind::kOSType, {}, 0};
                i = Literal(line, i, c, &t.text, error);
                if (i == std::string::npos) return;
                // The length is checked after conversion, so it counts Mac Roman bytes: an
                // accented letter counts once although it takes two bytes in the source. Trailing
                // spaces must be written, as in 'STR '.
                if (t.kind == TokenKind::kOSType && t.text.size() != 4) {
                    *error = "a four-character code needs four characters";
                    return;
                }
                tokens_.push_back(std::move(t));
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
                // A number runs to the next space or #, whatever lies between, so 12ab is reported
                // whole instead of being split into a number and a word.
                size_t end = i;
                while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#')
                    ++end;
                Token t{TokenKind::kNumber, line.substr(i, end - i), 0};
                if (!ParseNumber(t.text, &t.number)) {
                    *error = "not a number: " + t.text;
                    return;
                }
                tokens_.push_back(std::move(t));
                i = end;
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                // Digits and dots belong to a word after its first letter, which makes int16 and
                // pstring.even single tokens.
                size_t end = i;
                while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) ||
                                             line[end] == '.' || line[end] == '_'))
                    ++end;
                tokens_.push_back({TokenKind::kWord, line.substr(i, end - i), 0});
                i = end;
            } else {
                *error = std::string("unexpected character '") + c + "'";
            }
        }
    }

    // Accepts an optional sign, then decimal digits or 0x and hex digits, with a magnitude of at
    // most 0xFFFFFFFF. -0x10 gives -16; a lone sign or a bare 0x fails because no digit follows.
    static bool ParseNumber(const std::string& s, int64_t* value) {
        size_t i = 0;
        bool negative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
        int base = 10;
        if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
        if (i >= s.size()) return false;
        uint64_t v = 0;
        for (; i < s.size(); ++i) {
            const int d = HexValue(s[i]);
            if (d < 0 || d >= base) return false;
            v = v * base + d;
            // Checked after each digit, so v is at most 32 bits wide before the next
            // multiplication and the 64-bit value cannot wrap, however long the number is.
            if (v > 0xFFFFFFFFull) return false;
        }
        *value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        return true;
    }

    std::vector<Token> tokens_;
};

// Appends the low `bytes` bytes of v, highest first. The cast to unsigned makes a negative value
// its two's complement pattern: -2 in two bytes gives FF FE. Higher bits are dropped, so callers
// check the range beforehand.
void PutBE(std::vector<uint8_t>& out, int64_t v, int bytes) {
    for (int b = bytes - 1; b >= 0; --b) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b)));
}

// Compiles one source, line by line.
class Compiler {
public:
    // Finished resources are appended to *out, which is not cleared, so several sources can be
    // collected in one list.
    Compiler(const std::string& path, std::vector<CompiledResource>* out) : path_(path), out_(out) {}

    // Answers false at the first bad line. Resources already closed by then stay in *out; the one
    // still open is not added.
    bool Run(const std::string& text, std::string* error) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            std::string message;
            LineTokens lt(line, &message);
            // Only a line that split without error is acted on. A carriage return before the line
            // end does no harm, since Split skips it as white space.
            if (message.empty()) Line(lt.tokens(), &message);
            if (!message.empty()) {
                *error = path_ + ":" + std::to_string(lineNumber_) + ": " + message;
                return false;
            }
        }
        // The text ended inside a resource. The message carries the number of the last line read
        // and also names the line where the resource began.
        if (open_) {
            *error = path_ + ":" + std::to_string(lineNumber_) + ": missing `end` of the resource begun at " +
                     current_.where;
            return false;
        }
        return true;
    }

private:
    void Line(const std::vector<Token>& t, std::string* error) {
        // Blank lines and lines holding only a comment have no tokens. They still count towards
        // the line number.
        if (t.empty()) return;
        if (t[0].kind != TokenKind::kWord) {
            *error = "a line starts with a keyword";
            return;
        }
        const std::string& word = t[0].text;
        if (!open_) {
            if (word != "resource") {
                *error = "expected `resource`, found `" + word + "`";
                return;
            }
            BeginResource(t, error);
            return;
        }
        if (word == "resource") {
            *error = "`resource` inside the resource begun at " + current_.where + " (missing `end`)";
        } else if (word == "end") {
            Expect(t, 1, error);
            if (error->empty()) EndResource(error);
        } else if (word == "string") {
            StringItem(t, error);
        } else if (word == "item") {
            DialogItem(t, error);
        } else {
            // Items are collected in items_ and put behind a count at `end`, while fields go
            // straight into current_.data, so one resource cannot mix them. Testing items_ is
            // enough because each item adds at least a length byte.
            if (!items_.empty()) {
                *error = "field statements cannot follow `string` or `item` lines";
                return;
            }
            Field(t, &current_.data, error);
            // Set for every field statement, even one that adds no bytes, such as an align that is
            // already met. From here on ItemAllowed refuses items, and `end` leaves out the
            // automatic count.
            plainFields_ = true;
        }
    }

    // The count includes the keyword itself, which is why the message subtracts one from both
    // figures.
    static void Expect(const std::vector<Token>& t, size_t count, std::string* error) {
        if (t.size() != count)
            *error = "`" + t[0].text + "` takes " + std::to_string(count - 1) + " argument(s), found " +
                     std::to_string(t.size() - 1);
    }

    // Both limits are inclusive. *v is written only on success.
    static bool Number(const Token& t, int64_t lo, int64_t hi, int64_t* v, std::string* error) {
        if (t.kind != TokenKind::kNumber) {
            *error = "expected a number";
            return false;
        }
        if (t.number < lo || t.number > hi) {
            *error = "number out of range: " + t.text;
            return false;
        }
        *v = t.number;
        return true;
    }

    static bool String(const Token& t, std::string* s, std::string* error) {
        if (t.kind != TokenKind::kString) {
            *error = "expected a \"string\"";
            return false;
        }
        *s = t.text;
        return true;
    }

    void BeginResource(const std::vector<Token>& t, std::string* error) {
        // EndResource moved the previous contents out of current_, so it starts again from the
        // defaults.
        current_ = CompiledResource{};
        current_.where = path_ + ":" + std::to_string(lineNumber_);
        if (t.size() < 3 || t[1].kind != TokenKind::kOSType) {
            *error = "expected: resource 'TYPE' id [\"name\"] [attributes]";
            return;
        }
        const std::string& code = t[1].text;
        // Packs the code with its first character in the highest byte: 'STR#' becomes 0x53545223.
        // The unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // characters before it.
        for (unsigned char c : code) current_.type = current_.type << 8 | c;
        int64_t id;
        if (!Number(t[2], INT16_MIN, INT16_MAX, &id, error)) return;
        current_.id = static_cast<int16_t>(id);
        size_t i = 3;
        if (i < t.size() && t[i].kind == TokenKind::kString) {
            // The name is later written behind a one-byte length, which cannot hold more than 255.
            if (t[i].text.size() > 255) {
                *error = "a resource name has at most 255 characters";
                return;
            }
            current_.hasName = !t[i].text.empty();
            current_.name = t[i].text;
            ++i;
        }
        // Attributes may come in any order, and repeating one changes nothing because they are
        // ORed together. A quoted name is recognised only directly after the id; later it is an
        // unknown attribute.
        for (; i < t.size(); ++i) {
            const AttrWord* found = nullptr;
            for (const AttrWord& a : kAttrWords)
                if (t[i].kind == TokenKind::kWord && t[i].text == a.word) found = &a;
            if (!found) {
                *error = "unknown attribute `" + t[i].text + "`";
                return;
            }
            current_.attrs = static_cast<int16_t>(current_.attrs | found->attr);
        }
        // Reached only when the whole line was valid. The item state is cleared here because it
        // may still hold what the resource before left behind.
        open_ = true;
        items_.clear();
        itemCount_ = 0;
        plainFields_ = false;
    }

    void EndResource(std::string* /*error*/) {
        const bool counted = current_.type == 'STR#' || current_.type == 'DITL';
        // A list without items or fields still gets a count: 00 00 for 'STR#', FF FF for 'DITL'.
        // If fields were used, the source wrote the count itself and the data stays as it is.
        if (itemCount_ > 0 || (counted && !plainFields_)) {
            // 'STR#' counts its strings; 'DITL' stores its item count minus one.
            const int64_t count = current_.type == 'DITL' ? itemCount_ - 1 : itemCount_;
            // current_.data is still empty here, since Line and ItemAllowed keep fields and items
            // apart. The count therefore becomes the first two bytes.
            PutBE(current_.data, count, 2);
            current_.data.insert(current_.data.end(), items_.begin(), items_.end());
        }
        out_->push_back(std::move(current_));
        open_ = false;
    }

    // Common checks for `string` and `item` lines, made before anything is added to items_.
    bool ItemAllowed(ResType type, const char* word, std::string* error) {
        if (current_.type != type) {
            *error = std::string("`") + word + "` lines belong to '" + (type == 'DITL' ? "DITL" : "STR#") +
                     "' resources";
            return false;
        }
        if (plainFields_) {
            *error = std::string("`") + word + "` lines cannot follow field statements";
            return false;
        }
        // Keeps the count within a positive signed 16-bit number, the width EndResource stores.
        if (itemCount_ >= 0x7FFF) {
            *error = "too many items";
            return false;
        }
        return true;
    }

    // string "text", or string N "text" for item N of a list indexed by number (the
    // items skipped are empty).
    void StringItem(const std::vector<Token>& t, std::string* error) {
        if (!ItemAllowed('STR#', "string", error)) return;
        // Three tokens mean the numbered form. Otherwise the line must be the keyword and its
        // text.
        if (t.size() == 3) {
            int64_t index;
            if (!Number(t[1], 1, 0x7FFF, &index, error)) return;
            // Items can only be appended, so the number must lie beyond those already present,
            // skipped ones included. With two items, 2 is refused and 3 is the next.
            if (index <= itemCount_) {
                *error = "string " + t[1].text + " comes after item " + std::to_string(itemCount_);
                return;
            }
            // Each skipped item is a single zero length byte. `string 3` in an empty list adds two
            // of them, and its own text then becomes item 3.
            for (; itemCount_ < index - 1; ++itemCount_) items_.push_back(0);
        } else {
            Expect(t, 2, error);
            if (!error->empty()) return;
        }
        std::string s;
        // The text is the last token in both forms.
        if (!String(t.back(), &s, error)) return;
        if (s.size() > 255) {
            *error = "a string has at most 255 characters";
            return;
        }
        items_.push_back(static_cast<uint8_t>(s.size()));
        items_.insert(items_.end(), s.begin(), s.end());
        ++itemCount_;
    }

    // item kind enabled top left bottom right ("text" | resid N)
    void DialogItem(const std::vector<Token>& t, std::string* error) {
        if (!ItemAllowed('DITL', "item", error)) return;
        // Seven tokens cover the keyword, kind, enabled flag and four coordinates, so the fixed
        // indexes below exist. What may follow depends on the kind.
        if (t.size() < 7 || t[1].kind != TokenKind::kWord) {
            *error = "expected: item kind enabled top left bottom right (\"text\" | resid N)";
            return;
        }
        const ItemKind* kind = nullptr;
        for (const ItemKind& k : kItemKinds)
            if (t[1].text == k.word) kind = &k;
        if (!kind) {
            *error = "unknown item kind `" + t[1].text + "`";
            return;
        }
        int64_t enabled, coords[4];
        if (!Number(t[2], 0, 1, &enabled, error)) return;
        for (int i = 0; i < 4; ++i)
            if (!Number(t[3 + i], INT16_MIN, INT16_MAX, &coords[i], error)) return;
        // The item is built apart from items_ so that its own size decides the padding and a bad
        // line adds nothing to the list.
        std::vector<uint8_t> item;
        PutBE(item, 0, 4);                                   // placeholder
        for (int64_t c : coords) PutBE(item, c, 2);          // rect
        item.push_back(static_cast<uint8_t>(kind->code | (enabled ? 0 : kItemDisabled)));
        if (kind->resid) {
            int64_t id;
            if (t.size() != 9 || t[7].kind != TokenKind::kWord || t[7].text != "resid") {
                *error = std::string("`") + kind->word + "` items take resid N";
                return;
            }
            if (!Number(t[8], INT16_MIN, INT16_MAX, &id, error)) return;
            // The data length: a resource id takes two bytes. With 4 + 8 + 1 + 1 + 2 = 16 bytes
            // such an item is even and needs no padding.
            item.push_back(2);
            PutBE(item, id, 2);
        } else {
            std::string text;
            // The text may be left out, which stores a length of zero.
            if (t.size() == 8) {
                if (!String(t[7], &text, error)) return;
            } else if (t.size() != 7) {
                *error = std::string("`") + kind->word + "` items take one \"text\"";
                return;
            }
            if (text.size() > 255) {
                *error = "item text has at most 255 characters";
                return;
            }
            item.push_back(static_cast<uint8_t>(text.size()));
            item.insert(item.end(), text.begin(), text.end());
            // Pads to an even size so that the next item starts on an even offset: "OK" gives 16
            // bytes and no padding, "Yes" gives 17 and one zero. The length byte does not count
            // the padding.
            if (item.size() & 1) item.push_back(0);
        }
        items_.insert(items_.end(), item.begin(), item.end());
        ++itemCount_;
    }

    // Appends the bytes of one field statement to *out. Bytes written before an error is found may
    // remain there, which does no harm because the run ends and the open resource is dropped.
    void Field(const std::vector<Token>& t, std::vector<uint8_t>* out, std::string* error) {
        const std::string& w = t[0].text;
        int64_t v;
        std::string s;
        if (w == "int8" || w == "int16" || w == "int32") {
            const int bytes = w == "int8" ? 1 : w == "int16" ? 2 : 4;
            // The range joins the signed and unsigned ones, so int8 takes -128 to 255; -1 and 255
            // both store FF.
            const int64_t lo = -(int64_t{1} << (8 * bytes - 1));
            const int64_t hi = (int64_t{1} << (8 * bytes)) - 1;
            if (t.size() < 2) {
                *error = "`" + w + "` takes one or more numbers";
                return;
            }
            for (size_t i = 1; i < t.size(); ++i) {
                if (!Number(t[i], lo, hi, &v, error)) return;
                PutBE(*out, v, bytes);
            }
        } else if (w == "ostype") {
            Expect(t, 2, error);
            if (!error->empty()) return;
            if (t[1].kind != TokenKind::kOSType) {
                *error = "expected a 'code'";
                return;
            }
            out->insert(out->end(), t[1].text.begin(), t[1].text.end());
        } else if (w == "pstring" || w == "pstring.even" || w == "cstring" || w == "chars" || w == "hex" ||
                   w == "file") {
            Expect(t, 2, error);
            if (!error->empty() || !String(t[1], &s, error)) return;
            if (w == "pstring" || w == "pstring.even") {
                if (s.size() > 255) {
                    *error = "a pstring has at most 255 characters";
                    return;
                }
                out->push_back(static_cast<uint8_t>(s.size()));
                out->insert(out->end(), s.begin(), s.end());
                // The length byte counts towards the even size: "ab" makes three bytes and gets a
                // zero, "abc" makes four and gets none.
                if (w == "pstring.even" && (s.size() + 1) % 2) out->push_back(0);
            } else if (w == "cstring") {
                // A zero inside the text would end the string early for whoever reads it.
                if (s.find('\0') != std::string::npos) {
                    *error = "a cstring cannot hold \\x00";
                    return;
                }
                out->insert(out->end(), s.begin(), s.end());
                out->push_back(0);
            } else if (w == "chars") {
                out->insert(out->end(), s.begin(), s.end());
            } else if (w == "hex") {
                Hex(s, out, error);
            } else {
                IncludeFile(s, out, error);
            }
        } else if (w == "rect" || w == "point") {
            const size_t n = w == "rect" ? 4 : 2;
            Expect(t, n + 1, error);
            if (!error->empty()) return;
            for (size_t i = 1; i <= n; ++i) {
                if (!Number(t[i], INT16_MIN, INT16_MAX, &v, error)) return;
                PutBE(*out, v, 2);
            }
        } else if (w == "align") {
            Expect(t, 2, error);
            // The lower limit of 1 keeps the remainder below from dividing by zero. Alignment
            // counts from the start of this resource's data: after one byte, align 4 adds three
            // zeros.
            if (!error->empty() || !Number(t[1], 1, 65536, &v, error)) return;
            while (out->size() % static_cast<size_t>(v)) out->push_back(0);
        } else {
            *error = "unknown statement `" + w + "`";
        }
    }

    static void Hex(const std::string& s, std::vector<uint8_t>* out, std::string* error) {
        // Holds the first digit of a pair until the second comes, or -1 when none is waiting.
        // White space is skipped even within a pair, so "0A 0B" and "0 A0B" give the same bytes.
        int high = -1;
        for (char c : s) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            const int d = std::isxdigit(static_cast<unsigned char>(c))
                              ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10))
                              : -1;
            if (d < 0) {
                *error = std::string("not a hex digit: '") + c + "'";
                return;
            }
            if (high < 0) {
                high = d;
            } else {
                out->push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0) *error = "hex needs an even number of digits";
    }

    void IncludeFile(const std::string& macName, std::vector<uint8_t>* out, std::string* error) {
        // Relative names start from the folder of the source, not from the current directory.
        const std::filesystem::path base = std::filesystem::path(path_).parent_path();
        // The tokenizer turned the name into Mac Roman like any other string, so it is turned back
        // to UTF-8 for the file system.
        const std::filesystem::path file = base / MacRomanToUtf8(macName);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            *error = "cannot read " + file.string();
            return;
        }
        out->insert(out->end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string path_;
    std::vector<CompiledResource>* out_;
    int lineNumber_ = 0;
    // True from a valid `resource` line to its `end`; it decides which keywords Line accepts.
    bool open_ = false;
    CompiledResource current_;
    // Encoded items of the open resource without their count, which is known only at `end`.
    std::vector<uint8_t> items_;
    // Includes the empty items that a numbered `string` skipped over.
    int64_t itemCount_ = 0;
    bool plainFields_ = false;
};

}  // namespace

// Every source gets a new Compiler, so line numbers start from one and a resource cannot run on
// into the next source.
bool CompileRezSource(const std::string& text, const std::string& path, std::vector<CompiledResource>* out,
                      std::string* error) {
    Compiler compiler(path, out);
    return compiler.Run(text, error);
}

bool CompileRezFile(const std::string& path, std::vector<CompiledResource>* out, std::string* error) {
    // Binary mode leaves line ends as they are in the file; Split copes with a leftover carriage
    // return.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CompileRezSource(text, path, out, error);
}
