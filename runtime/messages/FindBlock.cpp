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
#include "toolbox/sound/Sound.h"

int32_t gFindBlockNumber = 0;
Str255 gFindBlockName = {0};
// Shared by all users of OpenBlocksBy. A new search has to set it to 0 first, as FindBlock does,
// or its earliest matches are skipped as already shown.
int32_t gFindCount = 0;

namespace {

// Block code's search, which FindNext repeats.
Str255 mFindString = {0};
int32_t mWhich = 0;
// Passed on as leaveClosed, so true keeps the match's dialog shut.
Boolean mOpen = false;
Boolean mWhole = false;
Boolean mJust = false;

bool IsBlock(CWorkShtObj* obj) {
    return obj->objKind == kObjLibraryBlock || obj->objKind == kObjHBlock || obj->objKind == kObjControl;
}

// The string of `obj` that a search of kind `which` compares.
void ComparedString(CWorkShtObj* obj, int32_t which, Str255 out) {
    // Starting empty means that an object without the requested string, such as a hierarchical
    // block searched by type, is compared as an empty one.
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
            // A Pascal string holds at most 255 characters, so a text of 400 bytes is compared by
            // its first 255.
            const auto n = static_cast<size_t>(std::clamp<int32_t>(GetHandleSize(h), 0, 255));
            out[0] = static_cast<unsigned char>(n);
            std::memcpy(out + 1, *h, n);
        }
        break;
    default: break;
    }
}

// Whole: the two as NUL-terminated strings are the same, case included.
bool SameWhole(ConstStr255Param a, ConstStr255Param b) {
    // Room for 255 characters and the closing NUL. The comparison stops at the first zero byte, so
    // characters after one inside a string do not count.
    char ca[256], cb[256];
    std::memcpy(ca, a + 1, a[0]);
    ca[a[0]] = 0;
    std::memcpy(cb, b + 1, b[0]);
    cb[b[0]] = 0;
    return std::strcmp(ca, cb) == 0;
}

}  // namespace

// Walks the list from its start on each call and keeps no position, only the count of matches
// shown. Adding or deleting matching blocks between calls therefore shifts which match comes next.
int32_t OpenBlocksBy(ConstStr255Param text, int32_t mode, Boolean leaveClosed, Boolean whole, Boolean select,
                     Boolean quiet) {
    if (text == nullptr || text[0] == 0) return -1;
    Str255 search;
    std::memcpy(search, text, static_cast<size_t>(text[0]) + 1);
    CKorvanArray* list = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->globalBlocks : nullptr;
    const bool comparable = mode >= kFindLabel && mode <= kFindText;
    int32_t count = 0;
    for (int32_t i = 1; comparable && list != nullptr && i <= list->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(list->NthItem(i));
        if (obj == nullptr) continue;
        if (mode == kFindText ? !member(obj, CTextBlock) : !IsBlock(obj)) continue;
        Str255 candidate;
        ComparedString(obj, mode, candidate);
        const bool match = whole ? SameWhole(candidate, search) : runtime::strFind(candidate, search, 0, 0) >= 0;
        if (!match) continue;
        // With gFindCount at 2, the matches counted 0 and 1 are passed over and the third is
        // taken, after which gFindCount becomes 3. When no match is left the count stays as it is.
        if (count++ != gFindCount) continue;
        if (select) {
            obj->SelectAndScrollTo(true, true);
            if (!leaveClosed && mode != kFindText) obj->DoubleClick(Point{0, 0}, 0, 0, false);
        }
        ++gFindCount;
        // List positions start at 1 and block numbers at 0, so item 6 answers 5.
        return i - 1;
    }
    if (!quiet) SysBeep(1);
    return -1;
}

int32_t FindBlock(unsigned char* text, int32_t which, int32_t open, int32_t whole, int32_t just) {
    gFindCount = 0;
    // A null text is stored as an empty search, for which this call and later FindNext calls
    // answer -1.
    if (text != nullptr)
        std::memcpy(mFindString, text, static_cast<size_t>(text[0]) + 1);
    else
        mFindString[0] = 0;
    mWhich = which;
    mOpen = open != 0;
    mWhole = whole != 0;
    mJust = just != 0;
    // The first match goes through the same call as the repeats, so both use the stored arguments.
    return FindNext();
}

// Quiet is set, so running out of matches does not beep and shows only in the -1. The stored mJust
// is inverted because OpenBlocksBy asks whether to select.
int32_t FindNext() { return OpenBlocksBy(mFindString, mWhich, mOpen, mWhole, !mJust, true); }
