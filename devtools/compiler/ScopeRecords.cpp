// devtools/compiler/ScopeRecords.cpp
#include "devtools/compiler/ScopeRecords.h"

#include "model/blocktypes/NameCompare.h"

#include <algorithm>
#include <cstring>

namespace vorl {

// Turns symbols into byte records appended to debugData, one chunk per scope. The two Append
// functions pick the variables, from the caller's list or from symtab; PutScope sorts them, writes
// the header and has PutVarLoc write a record for each. AppendLocalScope needs the body's level-1
// symbols still in symtab, so it must run before they are cleared.
bool debuggingVorl = false;
std::vector<uint8_t> debugData;

namespace {

constexpr uint32_t kStatTag = 'STAT';
constexpr uint32_t kLoclTag = 'LOCL';
constexpr int16_t kConnectorClass = 10;
constexpr int16_t kStaticTextItem = 9;

// VarLoc storage kinds.
enum : uint8_t { vlFrame = 1, vlStatic = 2, vlConnector = 3, vlGlobal = 4, vlItem = 5, vlStaticText = 6 };

// Integers in this machine's byte order (low byte first).
void ScopePut32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The order of the tests matters: level decides first, then the globals record, and varClass
// counts only for the block-level variables that remain.
uint8_t StorageKind(const Symbol* s) {
    if (s->level > 0) return vlFrame;
    if (s->storage == stGlobals) return vlGlobal;
    if (s->varClass == 0) return vlStatic;
    if (s->varClass == kConnectorClass) return vlConnector;
    return s->varClass == kStaticTextItem ? vlStaticText : vlItem;
}

void PutVarLoc(std::vector<uint8_t>& out, const Symbol* s, uint8_t kind) {
    const size_t n = std::strlen(s->name);
    // The length covers 33 fixed bytes, the name and padding to an even size: names of 4 and of 5
    // letters both give 38.
    ScopePut32(out, static_cast<uint32_t>((n & ~size_t{1}) + 34));       //  0 record length
    const size_t start = out.size() - 4;
    out.push_back(s->mathType);                                       //  4
    out.push_back(s->dynHandle);                                      //  5
    out.push_back(kind);                                              //  6
    out.push_back(kind == vlConnector ? static_cast<uint8_t>(s->itemNumber) : s->dimCount);   //  7
    // 8: extents of the dimensions, innermost first (from the strides and the total size).
    uint32_t words[kMaxDims] = {};
    // A static text item keeps its item number in the first word in place of extents.
    if (kind == vlStaticText) {
        words[0] = static_cast<uint32_t>(s->itemNumber);
    } else {
        // Each extent is the enclosing size divided by the stride. For 3 by 5 elements of 4 bytes,
        // totalSize 60 and strides 20 and 4 give 60 / 20 = 3 and 20 / 4 = 5, stored as 5, 3. A
        // dynamic array has totalSize 0, so its outermost extent is 0.
        for (int k = 0; k < s->dimCount; ++k) {
            int32_t extent = 0;
            if (k == 0) extent = s->dims[0] ? s->totalSize / s->dims[0] : 0;
            else extent = s->dims[k] ? s->dims[k - 1] / s->dims[k] : 0;
            words[s->dimCount - 1 - k] = static_cast<uint32_t>(extent);
        }
    }
    for (uint32_t w : words) ScopePut32(out, w);
    ScopePut32(out, static_cast<uint32_t>(s->address));                    // 28
    out.push_back(static_cast<uint8_t>(n));                           // 32 name
    out.insert(out.end(), s->name, s->name + n);
    out.resize(start + (n & ~size_t{1}) + 34, 0);
}

// A scope chunk: an 88-byte header (tag, length, lines, include, name, count), then the
// variables' records.
void PutScope(uint32_t tag, int32_t first, int32_t last, int32_t include, const char* name,
              std::vector<const Symbol*> vars, bool local) {
    // Stable, so names that compare as equal stay in the order they were collected.
    std::stable_sort(vars.begin(), vars.end(), compareVarNames);
    const size_t start = debugData.size();
    ScopePut32(debugData, tag);
    ScopePut32(debugData, 0);   // the chunk length, below
    ScopePut32(debugData, static_cast<uint32_t>(first));
    ScopePut32(debugData, static_cast<uint32_t>(last));
    ScopePut32(debugData, static_cast<uint32_t>(include));
    uint8_t pname[64] = {};
    const size_t n = std::min<size_t>(std::strlen(name), 63);
    pname[0] = static_cast<uint8_t>(n);
    std::memcpy(pname + 1, name, n);
    debugData.insert(debugData.end(), pname, pname + 64);
    ScopePut32(debugData, static_cast<uint32_t>(vars.size()));
    for (const Symbol* s : vars) PutVarLoc(debugData, s, local ? StorageKind(s) : uint8_t{vlStatic});
    // The length is known only now and includes the header. The place is kept as an index because
    // the vector may reallocate while it grows.
    Patch32(debugData, start + 4, static_cast<uint32_t>(debugData.size() - start));
}

}  // namespace

bool compareVarNames(const Symbol* a, const Symbol* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a->name);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b->name);
    for (; *x && *y; ++x, ++y) {
        const unsigned char p = BaseLetter(*x), q = BaseLetter(*y);
        if (p != q) return p < q;
    }
    // If one name is a prefix of the other, the shorter comes first. Equal names give false, as
    // std::stable_sort requires of its comparison.
    return *x == 0 && *y != 0;
}

void AppendStaticScope(const std::vector<Symbol*>& staticVars) {
    std::vector<const Symbol*> vars;
    for (const Symbol* s : staticVars)
        if (s->varClass == 0 && s->storage == stBlockData) vars.push_back(s);
    PutScope(kStatTag, -1, -1, 0, "", vars, false);
}

void AppendLocalScope(const Symbol* owner, int32_t firstLine, int32_t lastLine, int32_t include) {
    std::vector<const Symbol*> vars;
    for (Symbol* head : symtab) {
        for (Symbol* s = head; s; s = s->next) {
            if (s->kind != symVariable) continue;
            if (s->level == 1) {
                vars.push_back(s);
            } else if (s->level == 0 && s->used) {
                // With the mark cleared, a later body lists this variable only if it has been
                // marked again.
                s->used = 0;
                vars.push_back(s);
            }
        }
    }
    PutScope(kLoclTag, firstLine, lastLine, include, owner ? owner->name : "", vars, true);
}

}  // namespace vorl
