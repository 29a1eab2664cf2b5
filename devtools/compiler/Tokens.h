// devtools/compiler/Tokens.h
#pragma once
// Token codes of the Vorl tokenizer (fixed: the parser's tables are built on them) and
// the table of keywords and operators entered into the symbol table at compile start.
#include <cstdint>

namespace vorl {

// Numbers the tokens that the scanner reports and lists the spellings that yield them. The codes
// come by three routes: words and operators are looked up as symbols made from kKeywords, single
// characters such as the brackets take theirs from a table in the tokenizer, and names, literals
// and the end of input are set by the scanning code itself. Most keyword codes have no enumerator
// and stand only as numbers in kKeywords.
enum Token : int16_t {
    tokNot = 1, tokNotEqual2 = 2, tokDollar = 3, tokPercent = 4, tokAndAnd = 5,
    tokLParen = 6, tokRParen = 7, tokStar = 8, tokStarAssign = 9, tokPlus = 10,
    tokPlusPlus = 11, tokPlusAssign = 12, tokComma = 13, tokMinus = 14, tokMinusMinus = 15,
    tokMinusAssign = 16, tokSlash = 17, tokSlashAssign = 18, tokColon = 19, tokSemicolon = 20,
    tokLess = 21, tokLessEqual = 22, tokNotEqual1 = 23,
    tokIdent = 26, tokInteger = 27, tokReal = 28, tokEnd = 29, tokString = 30,
    tokAssign = 31, tokEqual = 32, tokGreater = 33, tokGreaterEqual = 34, tokAt = 35,
    // tokREAL is the keyword with code 58, whereas tokReal, 28, is a real literal; only the case
    // tells them apart.
    tokABORT = 36, tokREAL = 58, tokLBracket = 70, tokRBracket = 71, tokCaret = 72,
    tokLBrace = 73, tokOrOr = 74, tokRBrace = 75,
};

// One spelling and its code. Spellings may share a code, as INTEGER and LONG do with 51, and the
// parser then cannot tell them apart by token.
struct KeywordEntry {
    const char* text;
    int16_t code;
};

// The 61 words and operators of `init_parser_tables`.
constexpr KeywordEntry kKeywords[] = {
    {"!", 1},         {"!=", 2},        {"&&", 5},       {"*", 8},          {"*=", 9},
    {"+", 10},        {"++", 11},       {"+=", 12},      {"-", 14},         {"--", 15},
    {"-=", 16},       {"/", 17},        {"/=", 18},      {"<", 21},         {"<=", 22},
    {"<>", 23},       {"=", 31},        {"==", 32},      {">", 33},         {">=", 34},
    {"||", 74},       {"ABORT", 36},    {"AND", 37},     {"AT", 38},        {"BREAK", 39},
    {"CASE", 40},     {"CONSTANT", 41}, {"CONTINUE", 42}, {"DEFAULT", 43},  {"DIV", 44},
    {"DO", 45},       {"ELSE", 46},     {"FALSE", 47},   {"FOR", 48},       {"GOTO", 49},
    {"IF", 50},       {"INTEGER", 51},  {"LONG", 51},    {"IS", 52},        {"MOD", 53},
    {"NOT", 54},      {"ON", 55},       {"OR", 56},      {"PROCEDURE", 57}, {"VOID", 57},
    {"REAL", 58},     {"DOUBLE", 58},   {"RETURN", 59},  {"START", 60},     {"STEP", 61},
    {"STR15", 62},    {"STRING15", 62}, {"STR31", 63},   {"STRING31", 63},  {"STRING", 64},
    {"STR255", 64},   {"SUBSCRIPTS", 65}, {"SWITCH", 66}, {"TO", 67},       {"TRUE", 68},
    {"WHILE", 69},
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 61);

}  // namespace vorl
