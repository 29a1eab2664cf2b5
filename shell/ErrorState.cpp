// shell/ErrorState.cpp
#include "shell/ErrorState.h"

Boolean gErrorDebugMsg = false;
int16_t gErrorOpenDebugger = 0;
CBlock* gAbortedBlock = nullptr;
Boolean gInBlock = false;
Boolean gPrinting = false;
Boolean useSpeech = false;
Boolean gSpeechAvailable = false;

namespace {

ErrorAlertContext sNoBlocks;
// Never null, so callers use the context without a test. Only the address of an installed context
// is kept: it must live until another is set or the default is restored.
ErrorAlertContext* sContext = &sNoBlocks;

}  // namespace

ErrorAlertContext& TheErrorAlertContext() { return *sContext; }
void SetErrorAlertContext(ErrorAlertContext& context) { sContext = &context; }
void ResetErrorAlertContext() { sContext = &sNoBlocks; }
