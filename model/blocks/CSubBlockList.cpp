// model/blocks/CSubBlockList.cpp
#include "model/blocks/CSubBlockList.h"

#include <cstring>

#include "model/blocks/CBlock.h"
#include "toolbox/utilities/IntlUtilities.h"

// Keeps name substitutions as fixed-size array entries: AddNewName appends one, and
// FindSubstituteVocab scans from the front, renames the block and hands back the stored type.
DEFINE_CLASS_INFO(CSubBlockList, CArray)

CSubBlockList* gSubBlockList = nullptr;

namespace {
void CopySubBlockName(ConstStr255Param from, Str63 to) {
    // Cutting the length to 63 keeps the copy within the 64 bytes of a Str63.
    uint8_t n = from[0] > 63 ? 63 : from[0];
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}
}  // namespace

void CSubBlockList::ISubBlockList() { IArray(sizeof(SubBlockEntry)); }

Boolean CSubBlockList::FindSubstituteVocab(CBlock* block, CVocab** vocab, int16_t kind) {
    *vocab = nullptr;
    for (int32_t i = 1; i <= numItems; ++i) {
        SubBlockEntry e;
        GetArrayItem(&e, i);
        // IUEqualString answers 0 for equal names. The first match wins, so a later entry for the
        // same name and kind is not reached.
        if (e.kind == kind && IUEqualString(e.missingName, block->blockTypeName) == 0) {
            // Entries hold up to 63 characters but the block gets at most 31: a 40-character
            // substitute loses its last 9.
            uint8_t n = e.substituteName[0] > 31 ? 31 : e.substituteName[0];
            block->blockTypeName[0] = n;
            std::memcpy(block->blockTypeName + 1, e.substituteName + 1, n);
            *vocab = e.vocab;
            return true;
        }
    }
    return false;
}

void CSubBlockList::AddNewName(ConstStr255Param missing, ConstStr255Param substitute, CVocab* vocab,
                               int16_t kind) {
    SubBlockEntry e = {};
    CopySubBlockName(missing, e.missingName);
    CopySubBlockName(substitute, e.substituteName);
    e.vocab = vocab;
    e.kind = kind;
    InsertAtIndex(&e, numItems + 1);
}
