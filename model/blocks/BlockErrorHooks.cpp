// model/blocks/BlockErrorHooks.cpp
#include "model/blocks/BlockErrorHooks.h"

#include <cstring>

#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "runtime/ErrorContext.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Memory.h"

namespace {

void DescribeBlock(CBlock* block, Str255 description) {
    block->GetIndexString(description);
    const int room = 255 - description[0];
    const int n = block->blockTypeName[0] < room ? block->blockTypeName[0] : room;
    std::memcpy(description + 1 + description[0], block->blockTypeName + 1, n);
    description[0] = static_cast<unsigned char>(description[0] + n);
}

int16_t HandlingMessage(CBlock* block) { return block->currentMessage; }

Boolean MessageTables(CBlock* block, int32_t* msgBase, int32_t* conMsgBase, Handle* msta, Handle* clst) {
    if (block->itsVocab == nullptr)
        return false;
    *msgBase = block->msgLimit;
    *conMsgBase = block->conMsgBase;
    *msta = block->itsVocab->Res(kVocabMSTA);
    *clst = block->itsVocab->Res(kVocabCLST);
    return true;
}

Boolean SimulateMsgsPhase() { return gSimulateMsgsPhase; }

Boolean CompiledForDebugging(CBlock* block) {
    Handle header = block->itsVocab != nullptr ? block->itsVocab->blockHeader : nullptr;
    return header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0;
}

}  // namespace

void InstallBlockErrorHooks() {
    ErrorContextHooks context = GetErrorContextHooks();
    context.DescribeBlock = DescribeBlock;
    context.HandlingMessage = HandlingMessage;
    context.MessageTables = MessageTables;
    context.SimulateMsgsPhase = SimulateMsgsPhase;
    SetErrorContextHooks(context);
    ErrorAlertHooks alert = GetErrorAlertHooks();
    alert.RunningBlock = CurrentBlock;
    alert.CompiledForDebugging = CompiledForDebugging;
    SetErrorAlertHooks(alert);
}
