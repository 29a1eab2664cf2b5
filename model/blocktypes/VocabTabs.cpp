// model/blocktypes/VocabTabs.cpp
#include "model/blocktypes/VocabTabs.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"

// Adapts 'MSTA' and 'PARM' resources to the framework's tabbed dialogs. The record built here
// holds both handles and a private copy of the 'PARM' bytes, and the tab count is later read by
// casting that record back. The item queries need no record: they search the 'MSTA' handle passed
// to them.
CObject* VocabTabs::MakeTabRecord(Handle msta, Handle parm) {
    CVocab* vocab = new CVocab;
    Str255 noName = {0};
    vocab->IVocab(noName, nullptr, nullptr, nullptr);
    vocab->res[kVocabMSTA] = msta;
    vocab->res[kVocabPARM] = parm;
    // The record's working header is its own copy; the resources stay the file's.
    const Size size = GetHandleSize(parm);
    Handle header = NewHandleClear(size);
    if (header == nullptr) {
        // Clearing both fields first means Dispose finds neither of the file's handles in the
        // half-built record.
        vocab->res[kVocabMSTA] = vocab->res[kVocabPARM] = nullptr;
        vocab->Dispose();
        FailMemError();
    }
    // An empty 'PARM' leaves an empty header. Both handles are dereferenced after the allocation,
    // which may move memory.
    if (size > 0) BlockMove(*parm, *header, size);
    vocab->blockHeader = header;
    return vocab;
}

int16_t VocabTabs::NumTabs(CObject* record) {
    return member(record, CVocab) ? static_cast<CVocab*>(record)->GetNumTabs() : 0;
}

int16_t VocabTabs::MstaItemCount(Handle msta) { return GetMstaNumItems(msta); }

bool VocabTabs::MstaItemFlags(Handle msta, int16_t item, uint8_t* flags) {
    const unsigned char* record = nullptr;
    int32_t length = 0;
    // Position 0 means no such item, and *flags then stays unwritten.
    if (GetMstaItem(msta, item, &record, &length, nullptr) == 0 || record == nullptr) return false;
    *flags = record[kMstaFlagsOffset];
    return true;
}

int16_t VocabTabs::MstaItemNamed(Handle msta, ConstStr255Param name) {
    const unsigned char* record = nullptr;
    int16_t item = 0, position = 0;
    if (GetMstaNameOffset(msta, name, &record, nullptr, &item, &position) < 0) return 0;
    return item;
}

void VocabTabs::Error(int16_t message, ConstStr255Param text) { error(message, text, false); }
