// runtime/simcontrol/ModelDocument.cpp
#include "runtime/simcontrol/ModelDocument.h"

namespace {

// Holds the one active document pointer. It starts at a do-nothing default, and an installed
// document is not owned, so reset it before that document goes away.
ActiveModelDocument sNoDocument;
ActiveModelDocument* sDocument = &sNoDocument;

}  // namespace

ActiveModelDocument& TheActiveModelDocument() { return *sDocument; }
void SetActiveModelDocument(ActiveModelDocument& document) { sDocument = &document; }
void ResetActiveModelDocument() { sDocument = &sNoDocument; }

ModelDocRecord* ActiveModelRecord() { return sDocument->ActiveRecord(); }
