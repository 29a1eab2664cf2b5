// toolbox/scrap/Scrap.cpp
#include "toolbox/scrap/Scrap.h"

#include <cstring>
#include <string>

#include "host/display/DisplayBackend.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/MacRoman.h"

namespace {

struct ScrapState {
    ScrapStuff info{0, nullptr, 0, 1, nullptr};
    std::string hostText;          // the host clipboard as last put or taken
    bool synced = false;
};

ScrapState& S() {
    static ScrapState s;
    return s;
}

Handle Storage() {
    ScrapState& s = S();
    if (s.info.scrapHandle == nullptr) s.info.scrapHandle = NewHandle(0);
    return s.info.scrapHandle;
}

// Mac text ends its lines with CR, the host's with LF.
std::string ToHost(const char* data, int32_t length) {
    std::string s = MacRomanToUtf8(std::string_view(data, static_cast<size_t>(length)));
    for (char& ch : s)
        if (ch == '\r') ch = '\n';
    return s;
}

std::string FromHost(const std::string& utf8) {
    std::string s;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        s.push_back(utf8[i] == '\n' ? '\r' : utf8[i]);
    }
    return Utf8ToMacRoman(s);
}

void Append(ResType type, const void* data, int32_t length) {
    Handle h = Storage();
    const Size at = GetHandleSize(h);
    const Size padded = length + (length & 1);
    SetHandleSize(h, at + 8 + padded);
    if (MemError() != noErr) return;
    std::memcpy(*h + at, &type, 4);
    std::memcpy(*h + at + 4, &length, 4);
    if (length > 0) std::memcpy(*h + at + 8, data, static_cast<size_t>(length));
    if (length & 1) (*h)[at + 8 + length] = 0;
    S().info.scrapSize = static_cast<int32_t>(GetHandleSize(h));
}

// When the host clipboard holds other text than the scrap last saw, another program
// changed it: its text becomes the scrap.
void TakeHostChanges() {
    ScrapState& s = S();
    const std::string now = host::Display().ClipboardText();
    if (s.synced && now == s.hostText) return;
    s.synced = true;
    if (now == s.hostText) return;
    s.hostText = now;
    SetHandleSize(Storage(), 0);
    s.info.scrapSize = 0;
    ++s.info.scrapCount;
    if (!now.empty()) {
        const std::string text = FromHost(now);
        Append('TEXT', text.data(), static_cast<int32_t>(text.size()));
    }
}

}  // namespace

OSErr ZeroScrap() {
    ScrapState& s = S();
    SetHandleSize(Storage(), 0);
    s.info.scrapSize = 0;
    ++s.info.scrapCount;
    s.hostText.clear();
    s.synced = true;
    host::Display().SetClipboardText(std::string());
    return noErr;
}

OSErr PutScrap(int32_t length, ResType theType, const void* source) {
    if (length < 0 || (length > 0 && source == nullptr)) return paramErr;
    TakeHostChanges();
    Append(theType, source, length);
    if (MemError() != noErr) return MemError();
    if (theType == 'TEXT') {
        ScrapState& s = S();
        s.hostText = ToHost(static_cast<const char*>(source), length);
        host::Display().SetClipboardText(s.hostText);
    }
    return noErr;
}

int32_t GetScrap(Handle hDest, ResType theType, int32_t* offset) {
    TakeHostChanges();
    Handle h = Storage();
    const Size size = GetHandleSize(h);
    Size at = 0;
    while (at + 8 <= size) {
        ResType type;
        int32_t length;
        std::memcpy(&type, *h + at, 4);
        std::memcpy(&length, *h + at + 4, 4);
        if (length < 0 || at + 8 + length > size) break;
        if (type == theType) {
            if (offset) *offset = static_cast<int32_t>(at + 8);
            if (hDest != nullptr) {
                SetHandleSize(hDest, length);
                if (MemError() != noErr) return MemError();
                if (length > 0) std::memcpy(*hDest, *h + at + 8, static_cast<size_t>(length));
            }
            return length;
        }
        at += 8 + length + (length & 1);
    }
    return noTypeErr;
}

PScrapStuff InfoScrap() {
    TakeHostChanges();
    return &S().info;
}

OSErr LoadScrap() { return noErr; }
OSErr UnloadScrap() { return noErr; }
