// model/run/RunWindowHooks.cpp
#include "model/run/RunWindowHooks.h"

namespace {
// Keeps one copied hook table; setting replaces it whole, so members left unset become null again.
RunWindowHooks sHooks;
}  // namespace

void SetRunWindowHooks(const RunWindowHooks& hooks) { sHooks = hooks; }
const RunWindowHooks& GetRunWindowHooks() { return sHooks; }
