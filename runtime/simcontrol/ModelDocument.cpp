// runtime/simcontrol/ModelDocument.cpp
#include "runtime/simcontrol/ModelDocument.h"

namespace {

ModelDocumentHooks gHooks;

}  // namespace

void SetModelDocumentHooks(const ModelDocumentHooks& hooks) { gHooks = hooks; }
const ModelDocumentHooks& GetModelDocumentHooks() { return gHooks; }

ModelDocRecord* ActiveModelRecord() { return gHooks.ActiveRecord != nullptr ? gHooks.ActiveRecord() : nullptr; }
