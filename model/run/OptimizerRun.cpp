// model/run/OptimizerRun.cpp
#include "model/run/OptimizerRun.h"

#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"

namespace {
// The search stops at ten, which also bounds how many dialogs open when a model holds several
// optimisers.
constexpr int32_t kMostOptimizers = 10;
}

Boolean RunOptimizerBlock(CWorkSht* ws) {
    std::vector<CBlock*> found;
    if (ws->globalBlocks != nullptr) {
        for (int32_t i = 0; i < ws->globalBlocks->GetNumItems() && found.size() < kMostOptimizers; ++i) {
            CObject* o = ws->globalBlocks->Slot(i);
            if (member(o, CBlock) && static_cast<CBlock*>(o)->optimizer) found.push_back(static_cast<CBlock*>(o));
        }
    }
    if (found.empty()) {
        error(kRunErrNoOptimizer, nullptr, false);
        return true;
    }
    // Several optimisers are no reason to stop: each one found opens its dialog and the alert is
    // shown, then the first in global block order still runs.
    if (found.size() > 1) {
        for (CBlock* b : found) b->OpenDialogBox(true);
        error(kRunErrManyOptimizers, nullptr, false);
    }
    CBlock* block = found.front();
    CVocab* vocab = block->itsVocab;
    // A block without a vocab leaves both handles null, so the check below returns before `vocab`
    // is used.
    Handle msta = vocab != nullptr ? vocab->Res(kVocabMSTA) : nullptr;
    Handle parm = vocab != nullptr ? vocab->Res(kVocabPARM) : nullptr;
    static const unsigned char kRun[] = {3, 'R', 'U', 'N'};
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t item = 0, position = 0;
    if (parm == nullptr || msta == nullptr || GetMstaNameOffset(msta, kRun, &record, &offset, &item, &position) < 0) {
        block->OpenDialogBox(true);
        error(kRunErrNoRunItem, nullptr, false);
        return true;
    }
    // Items count from 1 and messages from MessageBase(), so item 3 sends base + 2.
    return block->CallMod(static_cast<int16_t>(vocab->MessageBase() + item - 1), true, false);
}
