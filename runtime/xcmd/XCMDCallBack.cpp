// runtime/xcmd/XCMDCallBack.cpp
// The services an XCMD export may ask of the host while it runs. The export puts a
// request number and its arguments in the parameter block and calls the block's entry
// point; texts are passed by address, length-prefixed or zero-terminated as each request
// says. A request runs inside the export's call, so nothing here leaves by a failure.
#include <algorithm>
#include <cstring>
#include <string>

#include "blockcall/NumberFormat.h"
#include "model/blocks/ErrorReporter.h"
#include "runtime/xcmd/XCMDHost.h"
#include "shell/Preferences.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/utilities/SANE.h"

namespace runtime {

namespace {

constexpr int32_t kXCMDCallbacksPreference = 16;

template <typename T>
T* At(uint32_t word) { return reinterpret_cast<T*>(static_cast<uintptr_t>(word)); }
uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// A length-prefixed text from its address (empty for address 0).
const unsigned char* PText(uint32_t word) {
    static const unsigned char kEmpty[1] = {0};
    return word != 0 ? At<const unsigned char>(word) : kEmpty;
}
const char* CText(uint32_t word) { return word != 0 ? At<const char>(word) : ""; }

void PutPText(uint32_t destination, const char* text, size_t length) {
    if (destination == 0) return;
    unsigned char* d = At<unsigned char>(destination);
    const size_t n = std::min<size_t>(length, 255);
    std::memmove(d + 1, text, n);
    d[0] = static_cast<unsigned char>(n);
}

// The length-prefixed text zero-terminated, for the C conversions.
std::string AsString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Whether an unserved request is reported; on by default.
bool ReportUnservedRequests() { return prefs == nullptr || getPreference(kXCMDCallbacksPreference) != 0; }

}  // namespace

void XCMDCallBack() {
    XCmdBlock& b = gXCmdBlock;
    const uint32_t* in = b.inArgs;
    uint32_t* out = b.outArgs;
    b.result = kXCmdDone;
    switch (b.request) {
    case 3:   // length of a zero-terminated text
        out[0] = static_cast<uint32_t>(std::strlen(CText(in[0])));
        break;
    case 4: {   // first occurrence of a length-prefixed pattern in a zero-terminated text
        const std::string pattern = AsString(PText(in[0]));
        const char* found = in[1] != 0 ? std::strstr(CText(in[1]), pattern.c_str()) : nullptr;
        out[0] = found != nullptr ? Word(found) : 0;
        break;
    }
    case 6:   // zero bytes
        if (in[0] != 0) std::memset(At<void>(in[0]), 0, in[1]);
        break;
    case 7: {   // length-prefixed text into a new zero-terminated handle
        const unsigned char* text = PText(in[0]);
        Handle h = NewHandle(kXCmdTextHandleSize);
        if (h != nullptr) {
            std::memcpy(*h, text + 1, text[0]);
            (*h)[text[0]] = 0;
        }
        out[0] = Word(h);
        break;
    }
    case 8: {   // zero-terminated text into a length-prefixed one
        const char* text = CText(in[0]);
        PutPText(in[1], text, std::strlen(text));
        break;
    }
    case 9:    // text to long
    case 10: {  // text to number
        int32_t n = 0;
        StringToNum(PText(in[0]), &n);
        out[0] = static_cast<uint32_t>(n);
        break;
    }
    case 11: {   // text to boolean
        const std::string text = AsString(PText(in[0]));
        out[0] = text.find_first_of("Tt") != std::string::npos ? 1 : 0;
        break;
    }
    case 12: {   // text to real
        const std::string text = AsString(PText(in[0]));
        int16_t index = 0;
        int16_t valid = 0;
        decimal d{};
        str2dec(text.c_str(), &index, &d, &valid);
        if (in[1] != 0) {
            const double value = dec2num(&d);
            std::memcpy(At<void>(in[1]), &value, sizeof value);
        }
        break;
    }
    case 13:    // long to text
    case 14: {  // number to text
        Str255 text;
        NumToString(static_cast<int32_t>(in[0]), text);
        PutPText(in[1], reinterpret_cast<const char*>(text + 1), text[0]);
        break;
    }
    case 16: {   // boolean to text
        const char* text = in[0] != 0 ? "TRUE" : "FALSE";
        PutPText(in[1], text, std::strlen(text));
        break;
    }
    case 17: {   // real to text
        double value = 0;
        if (in[0] != 0) std::memcpy(&value, At<void>(in[0]), sizeof value);
        char text[kFtoaBufferSize];
        const int16_t n = ftoa(value, text, 15, kFtoaGeneral);
        PutPText(in[1], text, static_cast<size_t>(std::max<int16_t>(n, 0)));
        break;
    }
    default:
        b.result = kXCmdNotImplemented;
        if (ReportUnservedRequests()) {
            SysBeep(1);
            postError(kErrXCmdCallback, nullptr);
        }
        break;
    }
}

}  // namespace runtime
