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
ErrorAlertHooks gHooks;
}

void SetErrorAlertHooks(const ErrorAlertHooks& hooks) { gHooks = hooks; }
const ErrorAlertHooks& GetErrorAlertHooks() { return gHooks; }
