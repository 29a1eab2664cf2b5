// shell/ErrorWords.cpp
#include "shell/ErrorWords.h"

#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/text/PascalStrings.h"

namespace {

std::string Pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

}  // namespace

std::string ErrorInWords(OSErr err) {
    Str255 text;
    text[0] = 0;
    // The 'Estr' resource is looked up by the error number itself; when no string can be copied
    // from it, the general text is tried, and "Error" stands in if that is empty too.
    if (!CopyStringResource(GetResource('Estr', err), text))
        CopyStringResource(reinterpret_cast<Handle>(GetString(kErrorTextFallback)), text);
    std::string words = Pascal(text);
    if (words.empty()) words = "Error";
    return words + " (" + std::to_string(err) + ")";
}

std::string FailureInWords(int16_t error, int32_t message) {
    // Splits the message into its halves: 300 × 65536 + 12 = 19660812 gives list 300 and item 12.
    // Both must be positive, so a plain small message, whose list is 0, falls through to the cases
    // below.
    const int16_t list = static_cast<int16_t>(static_cast<uint32_t>(message) >> 16);
    const int16_t item = static_cast<int16_t>(message & 0xFFFF);
    if (list > 0 && item > 0) {
        Str255 text;
        GetIndString(text, list, item);
        if (text[0] != 0) return Pascal(text) + " (" + std::to_string(item) + ")";
    }
    // A silent cancel that found no text shows just its item, such as "(12)", rather than the
    // words for the cancel's own error number.
    if (error == kSilentCancel && item > 0) return "(" + std::to_string(item) + ")";
    return ErrorInWords(error);
}

std::string MacRomanForTerminal(const std::string& text) {
    std::string out = MacRomanToUtf8(text);
    // Control characters from a file could steer the terminal: they show as '?'.
    for (char& c : out) {
        // Compared as unsigned, so that the bytes of multi-byte UTF-8 characters, all 0x80 or
        // above, are not taken for control characters where char is signed. The carriage return is
        // tested first, or it would become '?'.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') c = ' ';
        else if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}
