// runtime/help/HelpFunctions.cpp
#include "runtime/help/HelpFunctions.h"

#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "runtime/messages/BlockNumbers.h"
#include "shell/help/CHelpBox.h"
#include "shell/help/HelpCalls.h"
#include "toolbox/resources/Resources.h"

// Brings up the help window for block code, taking the text from a block type, a block or the
// program's resources. ShowBlockHelp turns a block number into an object and chooses by its kind;
// ShowHelp feeds it the current block. Without an object, a text or a help window, these calls do
// nothing.
void ShowBlockHelp(int32_t block) {
    CWorkShtObj* obj = runtime::BlockObject(block);
    if (obj == nullptr || theHelpBox == nullptr) return;
    // The class is tested as well as the kind, because the casts below rely on it.
    if (obj->objKind == kObjHBlock && member(obj, CHBlock)) {
        CVocab* type = static_cast<CHBlock*>(obj)->itsVocab;
        Handle text = type != nullptr ? type->Res(kVocabHELP) : nullptr;
        if (text == nullptr) return;
        // A hierarchical block's help belongs to the block itself, not to a topic.
        Str255 name;
        static_cast<CHBlock*>(obj)->GetName(name);
        theHelpBox->PutText(text, type->Res(kVocabStyl));
        theHelpBox->Specific(name);
        theHelpBox->Activate();
        return;
    }
    if (obj->objKind != kObjLibraryBlock || !member(obj, CBlock)) return;
    CVocab* type = static_cast<CBlock*>(obj)->itsVocab;
    Handle text = type != nullptr ? type->Res(kVocabHELP) : nullptr;
    if (text == nullptr) return;
    theHelpBox->ShowTopicOf(text);
}

void ShowHelp() { ShowBlockHelp(myBlockNumber()); }

void ShowFunctionHelp(int32_t which) {
    Handle text = GetResource('HELP', which == 0 ? kFunctionHelpID : kMoreFunctionHelpID);
    if (text == nullptr || theHelpBox == nullptr) return;
    theHelpBox->ShowTopicOf(text);
}

void CallHelpFromBlock(const unsigned char* fileName, int32_t command, const unsigned char* data, int32_t html) {
    // The command is narrowed to 16 bits, and any non-zero html counts as true.
    CallHelp(fileName, static_cast<int16_t>(command), data, html != 0);
}
