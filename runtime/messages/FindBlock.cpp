// runtime/messages/FindBlock.cpp
#include "runtime/messages/FindBlock.h"

#include <algorithm>
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/strings/StringFunctions.h"
#include "toolbox/memory/Memory.h"

namespace {

// The kept search.
Str255 mFindString = {0};
int32_t mWhich = 0;
Boolean mOpen = false;
Boolean mWhole = false;
Boolean mJust = false;
int32_t gFindCount = 0;

bool IsBlock(CWorkShtObj* obj) {
    return obj->objKind == kObjLibraryBlock || obj->objKind == kObjHBlock || obj->objKind == kObjControl;
}

// The string of `obj` that a search of kind `which` compares.
void ComparedString(CWorkShtObj* obj, int32_t which, Str255 out) {
    out[0] = 0;
    switch (which) {
    case kFindLabel: obj->GetLabel(out); break;
    case kFindName: obj->GetName(out); break;
    case kFindType:
        if (obj->objKind == kObjLibraryBlock) {
            if (CVocab* vocab = static_cast<CBlock*>(obj)->itsVocab) {
                Boolean star = false;
                vocab->GetBlockTypeString(out, &star);
            }
        }
        break;
    case kFindText:
        if (Handle h = obj->GetText(); h != nullptr && *h != nullptr) {
            const auto n = static_cast<size_t>(std::clamp<int32_t>(GetHandleSize(h), 0, 255));
            out[0] = static_cast<unsigned char>(n);
            std::memcpy(out + 1, *h, n);
        }
        break;
    default: break;
    }
}

bool Matches(Str255 candidate) {
    if (mWhole) return candidate[0] == mFindString[0] && std::memcmp(candidate + 1, mFindString + 1, candidate[0]) == 0;
    return runtime::strFind(candidate, mFindString, 0, 1) >= 0;
}

// The block search from block code: the match numbered gFindCount, or -1.
int32_t OpenBlocksBy(Boolean select) {
    if (mFindString[0] == 0 || gActiveModelWorkSht == nullptr || gActiveModelWorkSht->globalBlocks == nullptr)
        return -1;
    CKorvanArray* list = gActiveModelWorkSht->globalBlocks;
    int32_t count = 0;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(list->NthItem(i));
        if (obj == nullptr) continue;
        if (mWhich == kFindText ? !member(obj, CTextBlock) : !IsBlock(obj)) continue;
        Str255 candidate;
        ComparedString(obj, mWhich, candidate);
        if (!Matches(candidate)) continue;
        if (count++ != gFindCount) continue;
        if (select) obj->SelectAndScrollTo(true, true);
        if (!mOpen && mWhich != kFindText) obj->DoubleClick(Point{0, 0}, 0, 0, false);
        ++gFindCount;
        return i - 1;
    }
    return -1;
}

}  // namespace

int32_t FindBlock(unsigned char* text, int32_t which, int32_t open, int32_t whole, int32_t just) {
    gFindCount = 0;
    if (text != nullptr)
        std::memcpy(mFindString, text, static_cast<size_t>(text[0]) + 1);
    else
        mFindString[0] = 0;
    mWhich = which;
    mOpen = open != 0;
    mWhole = whole != 0;
    mJust = just != 0;
    return OpenBlocksBy(!mJust);
}

int32_t FindNext() { return OpenBlocksBy(!mJust); }
