// runtime/RuntimeErrors.cpp
#include "runtime/RuntimeErrors.h"

#include <string>

#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "runtime/ErrorContext.h"
#include "runtime/ErrorReporter.h"
#include "shell/ErrorState.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int16_t kFragmentArray = 100;     // before the array's name
constexpr int16_t kFragmentLine = 101;      // before the source line
constexpr int16_t kFragmentInclude = 102;   // before the include file

// Through the machine, so that the call of block code in progress ends once the function
// returns; the machine hands the error to the program's reporter.
void Raise(int16_t number, const std::string& text = "") { machine::Machine::Get().Abandon(number, text); }

// GetIndString fills a Pascal string: byte 0 is the length, so the text starts at byte 1 and needs
// no terminator.
std::string Item(int16_t list, int16_t index) {
    Str255 s;
    GetIndString(s, list, index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Outside block code there is no running block to ask, so null comes back and the callers leave
// the name out.
CBlock* BlockForNames() { return gInBlock ? CurrentBlock() : nullptr; }

}  // namespace

std::string ArrayNameFromCode(int32_t nameCode) {
    // The code is signed, so a negative one fails this test and goes on to the hook.
    if (nameCode >= 0x8000) {
        std::string name;
        // Zero bytes are skipped, so short names need no padding rule: 0x41420000 and 0x4142 both
        // give "AB".
        for (int shift = 24; shift >= 0; shift -= 8)
            if (const char c = static_cast<char>(nameCode >> shift & 0xFF)) name += c;
        return name;
    }
    if (nameCode == 0) return "";
    CBlock* block = BlockForNames();
    const auto arrayName = GetErrorContextHooks().ArrayName;
    if (block == nullptr || arrayName == nullptr) return "";
    Str255 name;
    // The length is cleared first, so a hook that writes nothing yields an empty name instead of
    // stack bytes.
    name[0] = 0;
    arrayName(block, nameCode, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

std::string ArrayCheckSuffix(int32_t nameCode, int32_t line, int32_t include, bool includeByName) {
    std::string text = Item(kRuntimeFragmentList, kFragmentArray) +
                       ArrayNameFromCode(nameCode) + Item(kRuntimeFragmentList, kFragmentLine) +
                       std::to_string(line);
    if (include != 0) {
        text += Item(kRuntimeFragmentList, kFragmentInclude);
        if (!includeByName) {
            text += std::to_string(include);
        } else {
            CBlock* block = BlockForNames();
            const auto fileName = GetErrorContextHooks().IncludeFileName;
            // Without a running block or a hook, the text ends after the include fragment; the
            // error is still raised.
            if (block != nullptr && fileName != nullptr) {
                Str255 name;
                name[0] = 0;
                fileName(block, include, name);
                text.append(reinterpret_cast<const char*>(name + 1), name[0]);
            }
        }
    }
    return text;
}

void undefined() { Raise(kErrUndefined); }
uint32_t UndefinedAddress() { return machine::RegisterHostCall(machine::Native<&undefined>, "undefined"); }
void dimError() { Raise(kErrIndex); }
void nilArray() { Raise(kErrNilArray); }

// The call ends even outside block code: the stack is spent either way.
void stackOver() {
    // Raise has to come before Failure, which leaves the function, or the error would not be
    // handed over.
    Raise(kErrStack);
    Failure(kSilentCancel, 1);
}

void dimError2(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrIndex, ArrayCheckSuffix(nameCode, line, include, false));
}
void nilArray2(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrNilArray, ArrayCheckSuffix(nameCode, line, include, false));
}
// Takes the same arguments as dimError2, but the suffix names the include file instead of giving
// its number.
void dimErrorV5(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrIndex, ArrayCheckSuffix(nameCode, line, include, true));
}
void nilArrayV5(int32_t nameCode, int32_t line, int32_t include) {
    Raise(kErrNilArray, ArrayCheckSuffix(nameCode, line, include, true));
}
