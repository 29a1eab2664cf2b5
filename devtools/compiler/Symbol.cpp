// devtools/compiler/Symbol.cpp
#include "devtools/compiler/Symbol.h"

#include "devtools/compiler/CompileError.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vorl {

// Keeps symbols in hash chains and recycles their records. makesym creates a name only when
// findsym does not find it, while forcesym adds one at the head of its chain regardless, so a
// newer symbol hides an older one of the same name until clearsym removes it.
Symbol* symtab[256];
int32_t gSymCtr = 0;
bool gAssignedFromStart = true;

namespace {

// Only a to z change, so accented letters in either case stay distinct.
inline unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Records of freed symbols, taken again by the next ones: every compile enters the same
// thousands of predefined names and frees them at its end. The list is never destroyed, so
// the records stay reachable until the process ends.
std::vector<Symbol*>& SpareSymbols() {
    static auto* spare = new std::vector<Symbol*>;
    return *spare;
}

// The spare record keeps stale fields, including the deleted parms pointer; new_sym wipes them on
// reuse.
void FreeSymbol(Symbol* s) {
    delete s->parms;
    SpareSymbols().push_back(s);
    --gSymCtr;
}

}  // namespace

// Letter order does not count: "AB" and "ba" both give 65 + 66 = 131, and SameName tells them
// apart.
uint8_t hashit(const char* name) {
    unsigned sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += Upper(*p);
    return static_cast<uint8_t>(sum & 0xFF);
}

bool SameName(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (; *x && *y; ++x, ++y)
        if (Upper(*x) != Upper(*y)) return false;
    return *x == *y;
}

Symbol* findsym(const char* name) {
    for (Symbol* s = symtab[hashit(name)]; s; s = s->next)
        if (SameName(s->name, name)) return s;
    return nullptr;
}

Symbol* new_sym(uint8_t kind, int16_t level) {
    std::vector<Symbol*>& spare = SpareSymbols();
    Symbol* s = nullptr;
    if (!spare.empty()) {
        s = spare.back();
        spare.pop_back();
        std::memset(s, 0, sizeof(Symbol));
    } else {
        s = static_cast<Symbol*>(std::calloc(1, sizeof(Symbol)));
        if (!s) errorStr(40, nullptr, nullptr);
    }
    ++gSymCtr;
    s->kind = kind;
    s->level = level;
    s->assigned = gAssignedFromStart ? 1 : 0;
    return s;
}

Symbol* forcesym(const char* name, uint8_t kind, int16_t level) {
    Symbol* s = new_sym(kind, level);
    // The record is zeroed, so a name cut at 62 bytes still ends in a zero. The hash comes from
    // the stored name, so lookups must use the cut name too.
    std::strncpy(s->name, name, kSignificantChars);
    uint8_t h = hashit(s->name);
    s->next = symtab[h];
    symtab[h] = s;
    return s;
}

Symbol* makesym(const char* name, uint8_t kind, int16_t level) {
    if (Symbol* s = findsym(name)) return s;
    return forcesym(name, kind, level);
}

void clearsym(int16_t level) {
    for (Symbol*& head : symtab) {
        Symbol** link = &head;
        while (Symbol* s = *link) {
            // Keywords, at level -1, survive even clearsym(0), while symUser symbols go at any
            // level.
            if (s->level >= level || s->kind == symUser) {
                // Both checks come before the unlinking, so if errorStr does not return, the
                // symbol is still in its chain for freeAllSymbols.
                if (s->kind == symLabel && !s->labelDefined && level > 0) errorStr(84, nullptr, s);
                if (s->kind == symFunction && s->bodyOffset == 0 && level == 0) errorStr(85, nullptr, s);
                *link = s->next;
                FreeSymbol(s);
            } else {
                link = &s->next;
            }
        }
    }
}

void freeAllSymbols() {
    for (Symbol*& head : symtab) {
        while (Symbol* s = head) {
            head = s->next;
            FreeSymbol(s);
        }
    }
}

}  // namespace vorl
