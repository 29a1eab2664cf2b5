// devtools/compiler/PredefinedSymbols.cpp
#include "devtools/compiler/PredefinedSymbols.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalDefs.h"
#include "blockcall/math/RealValues.h"

#include <numbers>
#include <string>

namespace vorl {

namespace {

// Fills the symbol table with the names a script can use without declaring them, and handles a
// script's own constant declarations. Named constants, system message numbers, function prototypes
// and globals are entered at level 0 before parsing starts. A declared constant ends up in the
// same form, a symConstant symbol with a math type and a value, and is refused if its name already
// has a meaning.
constexpr int16_t kErrNotALiteral = 41;
constexpr int16_t kErrMaxAttribs = 118;
// Indexed by a symbol's kind, so the order must follow the numbering of the kinds; entry 0 also
// serves kinds of 8 and above.
constexpr const char* kPredefinedSymbolsKindText[] = {"symerr", "user", "compiler reserved word", "variable",
                                     "function", "constant", "label", "system message name"};

}  // namespace

// The order matters: myTokens splits this table after its twelfth entry, PI. For entries marked
// true the number is unused, and EnterPredefinedSymbols supplies the real value.
const NamedConstant kNamedConstants[] = {
    {"BLACKPATTERN", false, 0},       {"DKGRAYPATTERN", false, 1},    {"GRAYPATTERN", false, 2},
    {"LTGRAYPATTERN", false, 3},      {"BLACKCOLOR", false, 33},      {"REDCOLOR", false, 205},
    {"GREENCOLOR", false, 341},       {"BLUECOLOR", false, 409},      {"CYANCOLOR", false, 273},
    {"MAGENTACOLOR", false, 137},     {"BLANK", true, 0},             {"PI", true, 0},
    {"VALUECONNECTOR", false, 13},    {"ITEMCONNECTOR", false, 14},   {"UNIVERSALCONNECTOR", false, 15},
    {"DIAMONDCONNECTOR", false, 16},  {"PLATFORMMACINTOSH", false, 0}, {"PLATFORMWINDOWS", false, 1},
    {"PLATFORMPOWERPC", false, 0},    {"GAREAL", false, 1},           {"GAINTEGER", false, 2},
    {"GASTRING", false, 3},           {"GASTRING15", false, 4},       {"GASTRING31", false, 5},
};
const int kNamedConstantCount = sizeof(kNamedConstants) / sizeof(kNamedConstants[0]);

// Builds the list once, on the first call, and returns the same vector afterwards. Positions are
// fixed by the order of the pushes: 12 constants, 39 reserved words, the other 12 constants, then
// the messages. VALUECONNECTOR is therefore at index 51 and message m at 63 + m.
const std::vector<std::string>& myTokens() {
    static const std::vector<std::string> names = [] {
        static constexpr const char* kReserved[] = {
            "ABORT", "AND", "AT", "BREAK", "CASE", "CONSTANT", "CONTINUE", "DEFAULT", "DIV", "DO",
            "DOUBLE", "ELSE", "FALSE", "FOR", "GOTO", "IF", "INTEGER", "IS", "LONG", "MOD", "NOT",
            "ON", "OR", "PROCEDURE", "REAL", "RETURN", "START", "STEP", "STRING", "STR15", "STR31",
            "STR255", "SUBSCRIPTS", "SWITCH", "TO", "TRUE", "WHILE", "STRING15", "STRING31"};
        std::vector<std::string> v;
        for (int i = 0; i < 12; ++i) v.push_back(kNamedConstants[i].name);
        for (const char* r : kReserved) v.push_back(r);
        for (int i = 12; i < kNamedConstantCount; ++i) v.push_back(kNamedConstants[i].name);
        // Unlike the loop in EnterPredefinedSymbols, this one doesn't stop at an empty name, so
        // each message number keeps its position.
        for (int16_t m = 0; m < kSysMsgCount; ++m) v.push_back(std::string(sysStrs[m]) + "MSG");
        return v;
    }();
    return names;
}

void EnterPredefinedSymbols() {
    for (const NamedConstant& c : kNamedConstants) {
        Symbol* s = makesym(c.name, symConstant, 0);
        s->kind = symConstant;
        s->level = 0;
        if (c.real) {
            s->mathType = mtReal;
            // BLANK is copied as bits: its NaN payload carries the meaning.
            s->constReal = std::string(c.name) == "BLANK" ? runtime::NoValue() : std::numbers::pi;
        } else {
            s->mathType = mtInteger;
            s->constFixed = c.value;
        }
    }
    // One constant per system message: its name followed by "MSG", its number as value.
    for (int16_t m = 0; m < kSysMsgCount && sysStrs[m][0]; ++m) {
        std::string name = std::string(sysStrs[m]) + "MSG";
        Symbol* s = makesym(name.c_str(), symConstant, 0);
        s->kind = symConstant;
        s->level = 0;
        s->mathType = mtInteger;
        // The value is the index in sysStrs, so reordering that table changes what the constants
        // mean.
        s->constFixed = m;
    }
    EnterPrototypes(gPrototypeTable);
    const PredefinedGlobal* globals = PredefinedGlobals();
    for (int i = 0; i < kPredefinedGlobalCount; ++i) {
        Symbol* s = makesym(globals[i].name, symVariable, 0);
        s->kind = symVariable;
        s->level = 0;
        s->mathType = static_cast<uint8_t>(globals[i].type);
        s->storage = stGlobals;
        // The address is the field's offset, to be read together with stGlobals.
        s->address = static_cast<int32_t>(globals[i].offset);
        s->varClass = 0;
    }
}

SemRec* constant(SemRec* node) {
    Symbol* sym = node->child[0]->sym;
    const SemRec* value = node->child[1];
    // Tested before the kind, so this name gets its own error whether or not it is already
    // defined.
    if (SameName(sym->name, "MAXATTRIBS")) errorStr(kErrMaxAttribs, nullptr, sym);
    // Only a symbol still of kind symUser may become a constant; a second declaration of the same
    // name fails here, since the first changed the kind.
    if (sym->kind != symUser) {
        std::string text = "This identifier is already defined as a ";
        text += sym->kind < 8 ? kPredefinedSymbolsKindText[sym->kind] : kPredefinedSymbolsKindText[0];
        errorStr(0, text.c_str(), sym);
    }
    // Covers a missing value as well; the code below dereferences value and relies on errorStr not
    // returning.
    if (!value || (value->kind != FIXED && value->kind != FLOAT && value->kind != STRNG))
        errorStr(kErrNotALiteral, nullptr, sym);
    sym->kind = symConstant;
    sym->level = 0;
    if (value->kind == FIXED) {
        sym->mathType = mtInteger;
        sym->constFixed = value->fixed;
    } else if (value->kind == FLOAT) {
        sym->mathType = mtReal;
        sym->constReal = value->flt;
    } else {
        sym->mathType = mtString;
        // Only the string's offset is kept, not its characters.
        sym->constString = value->str.offset;
    }
    // Comes last because value belongs to this node and is read above.
    disp_semp(node);
    return nullptr;
}

}  // namespace vorl
