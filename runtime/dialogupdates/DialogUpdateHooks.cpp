// runtime/dialogupdates/DialogUpdateHooks.cpp
#include "runtime/dialogupdates/DialogUpdateHooks.h"

namespace {
// Keeps one program-wide set of hooks; setting it replaces every pointer, including those left
// null.
DialogUpdateHooks sHooks;
}

void* gActiveClonePane = nullptr;

void SetDialogUpdateHooks(const DialogUpdateHooks& hooks) { sHooks = hooks; }
const DialogUpdateHooks& GetDialogUpdateHooks() { return sHooks; }
