// model/globalarrays/GAError.cpp
#include "model/globalarrays/GAError.h"

#include <string>

#include "blockcall/RuntimeErrorHook.h"
#include "model/globalarrays/KvDB.h"
#include "toolbox/text/PascalStrings.h"

// Turns a failed global-array call into one message for the run-time error hook; GAArrayInUse is
// the lookup that reports through it, so "181, GAPtr, index 40" becomes "  Function: GAPtr
// GAIndex: 40".
void GAError(int32_t number, const char* function, ConstStr255Param name, int32_t index) {
    std::string text;
    if (function != nullptr && *function != 0) text += std::string("  Function: ") + function;
    if (name != nullptr && name[0] > 0)
        text += "  GAName: " + FromPascal(name);
    if (index >= 0) text += "  GAIndex: " + std::to_string(index);
    // The reporter puts item `number` before the text and cuts the whole to 255 characters.
    runtime::RaiseRuntimeError(number, text.empty() ? nullptr : text.c_str());
}

// Callers only test for null, since the report is already made here. The pointer goes into the
// table block and is stale once KvDBFreeSlot grows the table.
KvDBArray* GAArrayInUse(KvDB* database, int32_t index, const char* function, bool indexInMessage) {
    KvDBArray* a = KvDBSlot(database, index);
    if (a == nullptr) {
        GAError(kErrGABadIndex, function, nullptr, indexInMessage ? index : -1);
        return nullptr;
    }
    if (!a->inUse) {
        GAError(kErrGABadIndex, function, a->name, -1);
        return nullptr;
    }
    return a;
}
