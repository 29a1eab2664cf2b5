// model/blocks/BlockErrorHooks.cpp
#include "model/blocks/BlockErrorHooks.h"

#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "blockcall/ErrorContext.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Memory.h"

namespace {

// A block without a type, or with a header too short for the flag, counts as not compiled for
// debugging.
Boolean CompiledForDebugging(CBlock* block) {
    Handle header = block->itsVocab != nullptr ? block->itsVocab->blockHeader : nullptr;
    return header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0;
}

}  // namespace

// Starts from the hooks already installed and replaces two, so the others keep their values.
void InstallBlockErrorHooks() {
    ErrorAlertHooks alert = GetErrorAlertHooks();
    alert.RunningBlock = CurrentBlock;
    alert.CompiledForDebugging = CompiledForDebugging;
    SetErrorAlertHooks(alert);
}
