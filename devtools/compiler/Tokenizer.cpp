// devtools/compiler/Tokenizer.cpp
#include "devtools/compiler/Tokenizer.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokens.h"
#include "framework/core/CSpinner.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"
#include "blockcall/math/RealValues.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace vorl {

// Turns source text into tokens. get_token skips blanks and comments, then lets the class of ch
// choose a scanner, which leaves the code in token and, where there is one, the value in lsemp.
// The scanners advance with nextch, which gets its lines through grabline and ReadLine from the
// top of the input stack; a used-up include drops away and reading resumes in the text below it.
// All state is global, so one scan runs at a time: SetSourceText first, then ResetTokenizer, which
// already reads a line, then get_token until tokEnd.
int16_t inclFileNestedStackIndex = 0;
const unsigned char* inputText[kInputLevels];
int32_t inputTextSize[kInputLevels];
int32_t inputTextPos[kInputLevels];
int32_t oldTextPos[kInputLevels];
// While an include level is in use, its slot keeps the errorLinesCompiled of the text that
// included it, for PopInputLevel to put back.
int32_t oldLinesCompiled[kInputLevels];
int16_t inclFileNumber[kInputLevels];

unsigned char curLine[kLineLimit + 3];
unsigned char ch = 0;
// Index of the character after ch in curLine, and so also the position of ch counted from 1.
int16_t lx = 0;
int16_t errpos = 0;
int32_t linesCompiled = 0;
int32_t errorLinesCompiled = 0;
uint32_t calcCodeCRC = 0;

int16_t token = 0;
SemRec* lsemp = nullptr;

unsigned char strtab[kStrTabSize];
int32_t strtabx = 0;

unsigned char numberBuffer[kNumberLimit + 2];
int16_t numberCharIndex = 0;

CompileProgressProc gCompileProgress = nullptr;
IncludeOpenerProc gOpenIncludeFile = nullptr;

namespace {

// Error numbers of the tokenizer.
constexpr int16_t kErrBadChar = 47;
constexpr int16_t kErrBadOperator = 48;
constexpr int16_t kErrExponentRange = 82;
constexpr int16_t kErrExponentDigits = 83;
constexpr int16_t kErrStringTableFull = 86;
constexpr int16_t kErrOpenString = 87;
constexpr int16_t kErrNumberTooLong = 88;
constexpr int16_t kErrIncludeDepth = 102;

std::string includeTexts[kInputLevels];   // the copied texts of include levels
int16_t curLen = 0;                       // bytes in curLine
bool atEnd = false;                       // curLine is the end-of-input marker

// Character classes.
enum : uint8_t { cOther, cLetter, cDigit, cSingle, cOperator, cQuote, cSpace, cReturn, cHash };
// The period is classed as a digit so that .5 starts a number. Bytes not listed stay cOther, which
// get_token rejects with error 47 unless it is the end marker.
constexpr auto kClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = cLetter;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = cLetter;
    t['_'] = cLetter;
    for (int c = '0'; c <= '9'; ++c) t[c] = cDigit;
    t['.'] = cDigit;
    for (unsigned char c : std::string_view("$%(),:;@[]^{}")) t[c] = cSingle;
    for (unsigned char c : std::string_view("!&*+-/<=>|")) t[c] = cOperator;
    t['"'] = cQuote;
    t[' '] = cSpace;
    t[13] = cReturn;
    t['#'] = cHash;
    return t;
}();

// Covers the same 13 characters that kClass marks cSingle. The two lists must agree: a character
// marked there but absent here would give token 0.
constexpr auto kSingleToken = [] {
    std::array<int16_t, 256> t{};
    t['$'] = 3; t['%'] = 4; t['('] = 6; t[')'] = 7; t[','] = 13; t[':'] = 19; t[';'] = 20;
    t['@'] = 35; t['['] = 70; t[']'] = 71; t['^'] = 72; t['{'] = 73; t['}'] = 75;
    return t;
}();

// Digits are tested by range, not by class, because the class also takes in the period and a name
// must stop there.
inline bool IsIdentChar(unsigned char c) { return kClass[c] == cLetter || (c >= '0' && c <= '9'); }
inline bool IsOperatorTail(unsigned char c) {
    return c == '&' || c == '+' || c == '-' || c == '=' || c == '>' || c == '|';
}

void PopInputLevel() {
    int16_t level = inclFileNestedStackIndex;
    includeTexts[level].clear();
    includeTexts[level].shrink_to_fit();
    inputText[level] = nullptr;
    inputTextSize[level] = 0;
    inputTextPos[level] = 0;
    oldTextPos[level] = 0;
    errorLinesCompiled = oldLinesCompiled[level];
    oldLinesCompiled[level] = 0;
    inclFileNumber[level] = 0;
    --inclFileNestedStackIndex;
}

// hgets with the length of the line; -1 at the end of the level-0 text.
int ReadLine(unsigned char* buf, int limit) {
    int n = 0;
    for (;;) {
        int16_t level = inclFileNestedStackIndex;
        const unsigned char* text = inputText[level];
        int32_t size = inputTextSize[level];
        int32_t pos = inputTextPos[level];
        if ((linesCompiled & 0xFF) == 1 || pos >= size) {
            // A long compile counts as a pause of block code: the next poll comes a
            // full period later.
            globals.abortCountdown = static_cast<int16_t>(gResetCmdAbortPeriod);
            if (gCompileProgress) gCompileProgress();
        }
        if (gSpinCursor) gSpinCursor->Spin();
        oldTextPos[level] = pos;
        uint32_t crc = calcCodeCRC;
        while (pos < size && n < limit) {
            unsigned char c = text[pos++];
            // Tabs and line feeds become blanks, and blanks stay out of the checksum, so a change
            // of indentation leaves calcCodeCRC as it was. The line feed of a CR LF pair turns
            // into a leading blank of the next line.
            if (c == 9 || c == 10) c = ' ';
            else if (c == 0xD2 || c == 0xD3) c = '"';
            buf[n++] = c;
            if (c != ' ') {
                crc ^= c;
                crc = (crc << 1) | (crc >> 31);
            }
            if (c == 13) break;
        }
        calcCodeCRC = crc;
        inputTextPos[level] = pos;
        if (n > 0 && buf[n - 1] == 13) {
            ++linesCompiled;
            ++errorLinesCompiled;
            buf[n] = 0;
            return n;
        }
        // The counts stay unchanged here, since only a finished line raises them: a line of 300
        // characters arrives as 255 bytes and then the rest, but counts once.
        if (pos < size) {   // cut at the limit: the rest comes as the next line
            buf[n] = 0;
            return n;
        }
        // The end of this level's text.
        if (n > 0) {
            // A last line without a return gets one, after the checksum was stored, so it does not
            // enter it. With n already at the limit, buf needs limit + 2 bytes for this and the 0.
            buf[n++] = 13;
            ++linesCompiled;
            ++errorLinesCompiled;
        }
        if (level == 0) {
            buf[n] = 0;
            return n > 0 ? n : -1;
        }
        PopInputLevel();
        if (n > 0) {
            buf[n] = 0;
            return n;
        }
    }
}

void skipblanks() {
    for (;;) {
        while (ch == ' ') nextch();
        // Both // and ** open a comment. Each line in curLine ends with a 0, so looking one
        // character ahead is defined at its end too.
        bool comment = (ch == '/' && curLine[lx] == '/') || (ch == '*' && curLine[lx] == '*');
        if (!comment) return;
        while (ch != 13 && !(ch == kEndOfInput && atEnd)) nextch();
    }
}

void get_symbol() {
    char name[kNameSize];
    int n = 0;
    while (IsIdentChar(ch)) {
        // Characters beyond the significant length are read but dropped, so long names that agree
        // up to there mean the same symbol.
        if (n < kSignificantChars) name[n++] = static_cast<char>(ch);
        nextch();
    }
    name[n] = 0;
    Symbol* s = makesym(name, symUser, pLevel);
    switch (s->kind) {
    case symReserved:
        token = s->token;
        return;
    // A named constant becomes a literal token with its value, as if written in place. A string
    // constant passes on the offset kept in its symbol, so no text is added to strtab.
    case symConstant:
        if (s->mathType == mtReal) {
            lsemp = new_sem(FLOAT);
            lsemp->flt = s->constReal;
            token = tokReal;
        } else if (s->mathType == mtInteger) {
            lsemp = new_sem(FIXED);
            lsemp->fixed = s->constFixed;
            token = tokInteger;
        } else {
            lsemp = new_sem(STRNG);
            lsemp->str.offset = s->constString;
            token = tokString;
        }
        return;
    default:
        lsemp = new_sem(IDENT);
        lsemp->sym = s;
        token = tokIdent;
        return;
    }
}

void get_special() {
    char text[kSignificantChars + 1];
    int n = 0;
    text[n++] = static_cast<char>(ch);
    nextch();
    while (n < kSignificantChars && IsOperatorTail(ch)) {
        text[n++] = static_cast<char>(ch);
        nextch();
    }
    // The longest prefix that is an operator wins; the rest is handed back.
    for (;;) {
        text[n] = 0;
        Symbol* s = findsym(text);
        if (s && s->kind == symReserved) {
            token = s->token;
            return;
        }
        // For x=-1 the collected text is =- which is no operator, so the minus goes back to ch and
        // = gives token 31. kKeywords has no lone & or |, so these end here with error 48. The
        // loop depends on errorStr not returning, or n would reach 0.
        if (n == 1) errorStr(kErrBadOperator, nullptr, nullptr);
        --n;
        backch();
    }
}

void addNumberChar(unsigned char c) {
    if (numberCharIndex >= kNumberLimit) errorStr(kErrNumberTooLong, nullptr, nullptr);
    numberBuffer[++numberCharIndex] = c;   // numberBuffer[0] becomes the length
}

void finish_real() {
    numberBuffer[0] = static_cast<unsigned char>(numberCharIndex);
    // The collected text converts to the value, by the run-time library's rule for
    // numbers in text: with no digit before the exponent (a lone ".") it is NoValue.
    char text[kNumberLimit + 1];
    std::memcpy(text, numberBuffer + 1, numberCharIndex);
    text[numberCharIndex] = 0;
    bool digit = false;
    for (const char* p = text; *p && *p != 'e'; ++p) digit = digit || (*p >= '0' && *p <= '9');
    lsemp = new_sem(FLOAT);
    lsemp->flt = digit ? std::strtod(text, nullptr) : runtime::NoValue();
    token = tokReal;
}

void get_exp(double& value) {
    // Stored in lower case for either spelling, because finish_real stops looking for digits at a
    // small e.
    addNumberChar('e');
    nextch();
    if (ch == '+') {
        nextch();
    } else if (ch == '-') {
        addNumberChar('-');
        nextch();
    }
    bool negative = numberBuffer[numberCharIndex] == '-';
    if (ch < '0' || ch > '9') errorStr(kErrExponentDigits, nullptr, nullptr);
    int32_t n = 0;
    while (ch >= '0' && ch <= '9') {
        addNumberChar(ch);
        // Further digits are ignored once n has six, which prevents an overflow; n is then far
        // above 308, so pwr10 still reports error 82.
        if (n < 100000) n = n * 10 + (ch - '0');
        nextch();
    }
    // finish_real converts the collected text afresh and does not use this product, but the call
    // is what rejects 1e309 with error 82.
    value *= pwr10(negative ? -n : n);
}

void get_number() {
    numberCharIndex = 0;
    double value = 0;
    bool isReal = false;
    while (ch >= '0' && ch <= '9') {
        addNumberChar(ch);
        value = 10 * value + (ch - '0');
        nextch();
    }
    if (ch == '.') {
        isReal = true;
        addNumberChar('.');
        nextch();
        double weight = 0.1;
        while (ch >= '0' && ch <= '9') {
            addNumberChar(ch);
            value += weight * (ch - '0');
            weight *= 0.1;
            nextch();
        }
    }
    if (ch == 'e' || ch == 'E') {
        isReal = true;
        get_exp(value);
    }
    // 2147483647 still fits an integer token, while 2147483648 goes on to finish_real and becomes
    // a real. A minus sign is a token of its own, so value is not negative here.
    if (!isReal && value <= 2147483647.0) {
        lsemp = new_sem(FIXED);
        lsemp->fixed = static_cast<int32_t>(value);
        token = tokInteger;
        return;
    }
    finish_real();
}

void get_string() {
    nextch();   // the opening quote
    lsemp = new_sem(STRNG);
    int32_t start = strtabx;
    for (;;) {
        if (ch == '"') {
            nextch();
            if (ch != '"') break;   // a single quote ends the string
            putstrch('"');
            nextch();
            continue;
        }
        // The comparison with start keeps the last byte of an earlier literal from being taken for
        // a backslash while this one is still empty.
        if (ch == 13 && strtabx > start && strtab[strtabx - 1] == '\\') {
            --strtabx;   // a backslash at the line end joins the next line
            nextch();
            continue;
        }
        if (ch == 13 || (ch == kEndOfInput && atEnd)) errorStr(kErrOpenString, nullptr, nullptr);
        putstrch(ch);
        nextch();
    }
    // The 0 reserves the byte that the length needs: a, b, 0 becomes 2, a, b and strtabx ends at
    // start + 3. Longer text is cut to 255 characters and strtabx moves back to match.
    putstrch(0);
    // In place to a length-prefixed string of at most 255 characters.
    int32_t length = strtabx - start - 1;
    if (length > 255) length = 255;
    std::memmove(strtab + start + 1, strtab + start, length);
    strtab[start] = static_cast<unsigned char>(length);
    strtabx = start + 1 + length;
    token = tokString;
}

}  // namespace

void SetSourceText(const unsigned char* text, int32_t size) {
    ClearInputLevels();
    inputText[0] = text;
    inputTextSize[0] = size;
}

void PushInputLevel(const unsigned char* text, int32_t size, int16_t includeNumber) {
    if (inclFileNestedStackIndex >= kInputLevels - 1) errorStr(kErrIncludeDepth, nullptr, nullptr);
    int16_t level = inclFileNestedStackIndex + 1;
    // inputText points into this copy, so the string must stay unchanged until its level is
    // popped.
    includeTexts[level].assign(reinterpret_cast<const char*>(text), size);
    inputText[level] = reinterpret_cast<const unsigned char*>(includeTexts[level].data());
    inputTextSize[level] = size;
    inputTextPos[level] = 0;
    oldTextPos[level] = 0;
    oldLinesCompiled[level] = errorLinesCompiled;
    inclFileNumber[level] = includeNumber;
    inclFileNestedStackIndex = level;
    // Error lines count from 1 within each include, while linesCompiled runs on across all texts.
    errorLinesCompiled = 0;
}

void ClearInputLevels() {
    while (inclFileNestedStackIndex > 0) PopInputLevel();
    inputText[0] = nullptr;
    inputTextSize[0] = inputTextPos[0] = oldTextPos[0] = 0;
    oldLinesCompiled[0] = 0;
    inclFileNumber[0] = 0;
}

unsigned char* hgets(unsigned char* buf, int limit) { return ReadLine(buf, limit) < 0 ? nullptr : buf; }

void grabline() {
    int n = ReadLine(curLine, kLineLimit);
    // The end marker is served as a line of one character, so nextch delivers it like text. atEnd
    // tells it apart from a 0xFF byte in the source.
    atEnd = n < 0;
    if (atEnd) {
        curLine[0] = kEndOfInput;
        curLine[1] = 0;
        n = 1;
    }
    curLen = static_cast<int16_t>(n);
    lx = 0;
}

void nextch() {
    if (lx >= curLen) {
        if (atEnd) {
            ch = kEndOfInput;
            return;
        }
        grabline();
    }
    ch = curLine[lx++];
}

void backch() {
    // At the first character there is nothing to step back to, as the line before it is no longer
    // in curLine.
    if (lx > 1) {
        --lx;
        ch = curLine[lx - 1];
    }
}

void putstrch(unsigned char c) {
    if (strtabx > kStrTabSize - 1) errorStr(kErrStringTableFull, nullptr, nullptr);
    strtab[strtabx++] = c;
}

void putstr(const char* text) {
    // The closing 0 is stored as well and no length byte goes in front, unlike the literals that
    // get_string leaves.
    do putstrch(static_cast<unsigned char>(*text));
    while (*text++);
}

double pwr10(int32_t n) {
    static constexpr double pwr10_2[] = {10, 100, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
    int32_t m = n < 0 ? -n : n;
    if (m > 308) {
        errorStr(kErrExponentRange, nullptr, nullptr);
        return 1e308;
    }
    double r = 1.0;
    // Each set bit of m multiplies in one table entry: 5 is binary 101, which gives 10 x 1e4. As m
    // is at most 308, nine bits and so nine entries are enough.
    for (int bit = 0; m; ++bit, m >>= 1)
        if (m & 1) r *= pwr10_2[bit];
    return n < 0 ? 1.0 / r : r;
}

void init_parser_tables() {
    for (const KeywordEntry& k : kKeywords) {
        Symbol* s = makesym(k.text, symReserved, -1);
        s->kind = symReserved;
        s->level = -1;
        s->token = k.code;
    }
}

void ResetTokenizer() {
    curLine[0] = 0;
    curLen = 0;
    atEnd = false;
    linesCompiled = errorLinesCompiled = 0;
    calcCodeCRC = 0;
    // With curLen at 0, nextch fetches the first line at once, so the source must be set
    // beforehand. atEnd has to be false by then, or nextch would only repeat the end marker.
    lx = errpos = 1;
    lsemp = nullptr;
    numberCharIndex = 0;
    ch = 0;
    nextch();
}

void get_token() {
    lsemp = nullptr;
    for (;;) {
        skipblanks();
        errpos = lx;
        switch (kClass[ch]) {
        case cLetter:
            get_symbol();
            return;
        case cDigit:
            get_number();
            return;
        case cQuote:
            get_string();
            return;
        case cSingle:
            token = kSingleToken[ch];
            nextch();
            return;
        case cOperator:
            get_special();
            return;
        case cReturn:
            nextch();
            continue;
        case cHash:
            if (gOpenIncludeFile) {
                // Scanning resumes with whatever ch holds on return, so the handler must move it
                // past the # or it would be called again.
                gOpenIncludeFile();
                continue;
            }
            break;
        default:
            if (ch == kEndOfInput && atEnd) {
                token = tokEnd;
                return;
            }
            break;
        }
        errorStr(kErrBadChar, nullptr, nullptr);
    }
}

}  // namespace vorl
