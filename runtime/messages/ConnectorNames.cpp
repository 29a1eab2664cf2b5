// runtime/messages/ConnectorNames.cpp
#include "runtime/messages/ConnectorNames.h"

#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "runtime/messages/BlockNumbers.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// Names compared as far as this.
constexpr int16_t kConNameCompareLength = 31;

// Walks the connector-name list of object n (entries: length byte, characters, one more
// byte), calling `visit` with each name and its number until it answers true or the list
// ends (at its end or at an empty entry). False when n has no such list.
template <typename Visit>
bool WalkConNames(int32_t n, Visit visit) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return false;
    CVocab* vocab = static_cast<CBlock*>(obj)->itsVocab;
    Handle list = vocab != nullptr ? vocab->Res(kVocabCLST) : nullptr;
    if (list != nullptr && *list == nullptr) LoadResource(list);   // fetched purgeable
    if (list == nullptr || *list == nullptr) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(*list);
    const int32_t size = GetHandleSize(list);
    int32_t at = 0;
    for (int32_t i = 0; at < size; ++i) {
        const int32_t length = p[at];
        if (length == 0 || at + 1 + length > size) break;
        Str255 name;
        name[0] = static_cast<unsigned char>(length);
        std::memcpy(name + 1, p + at + 1, static_cast<size_t>(length));
        if (visit(name, i)) break;
        at += length + 2;
    }
    return true;
}

}  // namespace

unsigned char* GetConName(unsigned char* dest, int32_t n, int32_t c) {
    if (dest == nullptr) return dest;
    dest[0] = 0;
    if (c < 0) return dest;
    WalkConNames(n, [&](const unsigned char* name, int32_t i) {
        if (i != c) return false;
        std::memcpy(dest, name, static_cast<size_t>(name[0]) + 1);
        return true;
    });
    return dest;
}

int32_t GetConNumber(int32_t n, unsigned char* name) {
    if (name == nullptr) return -1;
    int32_t found = -1;
    WalkConNames(n, [&](const unsigned char* entry, int32_t i) {
        if (!myCompare(entry, name, kConNameCompareLength, false)) return false;
        found = i;
        return true;
    });
    return found;
}
