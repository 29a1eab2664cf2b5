// framework/fastedit/BFastEditChore.cpp
#include "framework/fastedit/BFastEditChore.h"

#include "framework/core/Failure.h"
#include "framework/fastedit/BFastEdit.h"

// Collects typed bytes and passes them to the editor's InsertTextPtr once ten wait, or earlier
// from Perform or CatchUp.
DEFINE_CLASS_INFO(BFastEditChore, CChore)

void BFastEditChore::IFastEditChore(BFastEdit* anEditor) {
    editor = anEditor;
    typeBuffer[0] = 0;
}

void BFastEditChore::AddChar(unsigned char theChar) {
    typeBuffer[++typeBuffer[0]] = theChar;
    // A return then takes two bytes, so the count can go from 9 to 11 before the flush below.
    if (editor->addCRLF && theChar == '\r') typeBuffer[++typeBuffer[0]] = '\n';
    if (typeBuffer[0] >= kTypeBufferFlush) FlushBuffer();
}

void BFastEditChore::FlushBuffer() {
    if (typeBuffer[0] == 0) return;
    const int32_t count = typeBuffer[0];
    typeBuffer[0] = 0;   // emptied first: an insertion that fails must not repeat
    const int16_t err = editor->InsertTextPtr(reinterpret_cast<Ptr>(typeBuffer + 1), count, false);
    if (err != 0) Failure(err, 0);
}

void BFastEditChore::Perform(int32_t* maxSleep) {
    // With nothing waiting, the caller's maxSleep stays as it is.
    if (typeBuffer[0] == 0) return;
    FlushBuffer();
    *maxSleep = 2;
}

void BFastEditChore::CatchUp() { FlushBuffer(); }
