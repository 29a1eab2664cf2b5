// model/blocktypes/CLibrary.cpp
#include "model/blocktypes/CLibrary.h"

#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "shell/ErrorAlert.h"
#include "toolbox/resources/Resources.h"

// Keeps the block types of one open library file in `blockList`. ILibrary must run first, as it
// creates the list; ReadLibrary then builds a CVocab for each 'PARM' resource it can fetch and
// appends those that initialize. The list's entries belong to the library, and Dispose releases
// them along with the list.
DEFINE_CLASS_INFO(CLibrary, CObject)

namespace {
constexpr int16_t kNeedsRecompile = 192;
}

void CLibrary::ILibrary(ConstStr255Param name, int16_t fileRef) {
    CopyPString(name, fileName);
    if (fileName[0] > 63)
        fileName[0] = 63;
    refNum = fileRef;
    blockList = new CList;
    blockList->IList();
}

void CLibrary::Dispose() {
    if (blockList != nullptr) {
        for (int32_t i = 1; i <= blockList->GetNumItems(); ++i)
            if (CObject* v = blockList->NthItem(i))
                v->Dispose();
        __ForgetObject(blockList);
    }
    CObject::Dispose();
}

void CLibrary::ReadLibrary() {
    // The current resource file is shared by the whole program, so it is put back both at the end
    // and when a block type fails.
    int16_t saved = CurResFile();
    UseResFile(refNum);
    bool anyRecompile = false;
    int16_t count = Count1Resources('PARM');
    for (int16_t i = 1; i <= count; ++i) {
        // With loading off only the handle is needed here, to learn the resource's name. Loading
        // goes back on at once because IVocab reads the 'PARM' data itself.
        SetResLoad(false);
        Handle h = Get1IndResource('PARM', i);
        SetResLoad(true);
        if (h == nullptr)
            continue;
        int16_t id;
        ResType type;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        if (name[0] > 31)
            name[0] = 31;
        // Fresh flags for each block let every damaged block raise its own alert, while
        // recompiling is reported once for the whole library.
        int16_t bad = 0, recompile = 0;
        CVocab* vocab = new CVocab;
        Boolean made = false;
        // A block with other damaged parts still counts as made and is listed under a marked name;
        // only a 'PARM' that cannot be fetched gives false.
        TRY {
            made = vocab->IVocab(name, this, &bad, &recompile);
        } CATCH {
            vocab->Dispose();
            UseResFile(saved);
        } ENDTRY
        if (made)
            blockList->Append(vocab);
        else
            vocab->Dispose();
        anyRecompile = anyRecompile || recompile != 0;
    }
    if (anyRecompile)
        error(kNeedsRecompile, fileName, false);
    UseResFile(saved);
}

// RenameVocab calls this after changing the name, so the entry is appended under its new one.
void CLibrary::ReenterVocab(CVocab* vocab) {
    blockList->Remove(vocab);
    blockList->Append(vocab);
}

// Returns the first entry whose name and kind both fit; a kind of -1 accepts either. A name of the
// wrong kind does not end the search.
Boolean CLibrary::FindModName(ConstStr255Param name, CVocab** vocab, int16_t kind) {
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i) {
        CVocab* v = static_cast<CVocab*>(blockList->NthItem(i));
        if (v == nullptr || v->vocabName[0] != name[0])
            continue;
        bool equal = true;
        for (int c = 1; c <= name[0] && equal; ++c) {
            unsigned char a = v->vocabName[c], b = name[c];
            // Only a to z are folded, so accented letters must match exactly.
            if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
            equal = a == b;
        }
        if (equal && (kind == -1 || v->BlockKind() == kind)) {
            *vocab = v;
            return true;
        }
    }
    *vocab = nullptr;
    return false;
}
