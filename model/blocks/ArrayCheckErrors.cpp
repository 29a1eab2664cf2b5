// model/blocks/ArrayCheckErrors.cpp
#include "model/blocks/ArrayCheckErrors.h"

#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrors.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ErrorState.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// Turns a failed array check into a runtime error whose text names the array, the source line and,
// where there is one, the include file. The four entry points differ only in the error number and
// in whether the include file is shown by number or by name. Each has ArrayCheckSuffix build the
// text, with the name from ArrayNameFromCode, and hands it to Raise. The text must be complete
// before Raise, since the names come from the type of the block whose call Raise ends.
constexpr int16_t kFragmentArray = 100;     // before the array's name
constexpr int16_t kFragmentLine = 101;      // before the source line
constexpr int16_t kFragmentInclude = 102;   // before the include file

// Through the machine, so that the call of block code in progress ends once the function
// returns; the machine hands the error to the program's reporter.
void Raise(int16_t number, const std::string& text) { machine::Machine::Get().Abandon(number, text); }

std::string ArrayCheckErrorsItem(int16_t list, int16_t index) {
    Str255 s;
    GetIndString(s, list, index);
    return FromPascal(s);
}

// Null when no block call is under way, so callers test it before they read itsVocab.
CBlock* BlockForNames() { return BlockAtFault(); }

}  // namespace

// Packed names are tested first because they need no block; the other codes give an empty name
// when no block or block type is at hand.
std::string ArrayNameFromCode(int32_t nameCode) {
    if (nameCode >= 0x8000) {
        std::string name;
        // Zero bytes are skipped, so short names need no padding: 0x61620000 gives 'a', 'b' and
        // two skipped bytes, hence "ab".
        for (int shift = 24; shift >= 0; shift -= 8)
            if (const char c = static_cast<char>(nameCode >> shift & 0xFF)) name += c;
        return name;
    }
    if (nameCode == 0) return "";
    CBlock* block = BlockForNames();
    if (block == nullptr || block->itsVocab == nullptr) return "";
    const unsigned char* record = nullptr;
    if (nameCode < 0) {
        int32_t length = 0;
        if (GetMstaItem(block->itsVocab->Res(kVocabMSTA), static_cast<int16_t>(nameCode), &record, &length, nullptr) == 0)
            return "";
        return FromPascal(record + kMstaNameOffset);
    }
    // The result is not looked at here; a miss shows as `record` still being null.
    GetMsttItem(block->itsVocab->Res(kVocabMSTT), static_cast<int16_t>(nameCode), &record);
    return record != nullptr ? FromPascal(record + kMsttNameOffset) : "";
}

std::string ArrayCheckSuffix(int32_t nameCode, int32_t line, int32_t include, bool includeByName) {
    std::string text = ArrayCheckErrorsItem(kRuntimeFragmentList, kFragmentArray) +
                       ArrayNameFromCode(nameCode) + ArrayCheckErrorsItem(kRuntimeFragmentList, kFragmentLine) +
                       std::to_string(line);
    // Include number 0 means that the statement is in no include file, and the text ends with the
    // line number.
    if (include != 0) {
        text += ArrayCheckErrorsItem(kRuntimeFragmentList, kFragmentInclude);
        if (!includeByName) {
            text += std::to_string(include);
        } else {
            CBlock* block = BlockForNames();
            if (block != nullptr && block->itsVocab != nullptr) {
                Str255 name;
                // An empty name to start with, so that nothing is appended if the lookup leaves it
                // untouched.
                name[0] = 0;
                GetIncludeFileName(block->itsVocab->Res(kVocabDBUG), include, name);
                text.append(reinterpret_cast<const char*>(name + 1), name[0]);
            }
        }
    }
    return text;
}

void dimError2(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrIndex, ArrayCheckSuffix(nameCode, line, include, false));
}
void nilArray2(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrNilArray, ArrayCheckSuffix(nameCode, line, include, false));
}
void dimErrorV5(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrIndex, ArrayCheckSuffix(nameCode, line, include, true));
}
void nilArrayV5(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrNilArray, ArrayCheckSuffix(nameCode, line, include, true));
}
