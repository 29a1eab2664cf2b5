// toolbox/scrap/Scrap.cpp
#include "toolbox/scrap/Scrap.h"

#include <cstring>
#include <string>

#include "host/display/DisplayBackend.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/MacRoman.h"

namespace {

// Keeps the scrap as one handle of entries packed end to end, and mirrors it through a bridge to
// the host clipboard. Putting, getting and asking for info first take in outside changes, which
// may rebuild the whole handle; only then do they append or search. Without an installed bridge, a
// text-only one is used, which recognizes outside changes by comparing the clipboard with the text
// it last saw.
struct ScrapState {
    ScrapStuff info{0, nullptr, 0, 1, nullptr};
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
        // Drops the CR of a CR LF pair, whose LF then becomes the one CR: "a\r\nb" gives "a\rb". A
        // lone CR stays.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        s.push_back(utf8[i] == '\n' ? '\r' : utf8[i]);
    }
    return Utf8ToMacRoman(s);
}

// The headless bridge: text to and from the display's clipboard.
class TextBridge : public ScrapBridge {
public:
    void Zeroed() override {
        hostText.clear();
        // The emptied clipboard now matches hostText, so the program's own clearing is not
        // reported as an outside change.
        synced = true;
        host::Display().SetClipboardText(std::string());
    }
    bool Put(ResType theType, const void* data, int32_t length) override {
        if (theType != 'TEXT') return false;
        hostText = ToHost(static_cast<const char*>(data), length);
        host::Display().SetClipboardText(hostText);
        return true;
    }
    bool ChangedOutside() override {
        const std::string now = host::Display().ClipboardText();
        // Before the first sync hostText is empty, so text already on the clipboard counts as a
        // change, while an empty clipboard does not.
        if (synced && now == hostText) return false;
        synced = true;
        if (now == hostText) return false;
        hostText = now;
        return true;
    }
    int32_t Get(ResType theType, Handle hDest) override {
        if (theType != 'TEXT' || hostText.empty()) return noTypeErr;
        const std::string text = FromHost(hostText);
        if (hDest != nullptr) {
            SetHandleSize(hDest, static_cast<Size>(text.size()));
            if (MemError() != noErr) return MemError();
            if (!text.empty()) std::memcpy(*hDest, text.data(), text.size());
        }
        return static_cast<int32_t>(text.size());
    }

private:
    std::string hostText;          // the display's clipboard as last put or taken
    bool synced = false;
};

ScrapBridge* sBridge = nullptr;

ScrapBridge& Bridge() {
    static TextBridge byDefault;
    return sBridge != nullptr ? *sBridge : byDefault;
}

void Append(ResType type, const void* data, int32_t length) {
    Handle h = Storage();
    const Size at = GetHandleSize(h);
    // Odd lengths round up to even: 5 bytes of text take 6, and 14 with the header. The header
    // keeps the unpadded 5.
    const Size padded = length + (length & 1);
    SetHandleSize(h, at + 8 + padded);
    if (MemError() != noErr) return;
    // The handle is dereferenced only after resizing, which may move its block.
    std::memcpy(*h + at, &type, 4);
    std::memcpy(*h + at + 4, &length, 4);
    if (length > 0) std::memcpy(*h + at + 8, data, static_cast<size_t>(length));
    if (length & 1) (*h)[at + 8 + length] = 0;
    S().info.scrapSize = static_cast<int32_t>(GetHandleSize(h));
}

// When another program changed the host clipboard, its entries become the scrap.
void TakeHostChanges() {
    ScrapState& s = S();
    ScrapBridge& bridge = Bridge();
    if (!bridge.ChangedOutside()) return;
    // The old entries go even if the bridge offers none of the known types; the scrap is then
    // empty.
    SetHandleSize(Storage(), 0);
    s.info.scrapSize = 0;
    ++s.info.scrapCount;
    Handle item = NewHandle(0);
    if (item == nullptr) return;
    for (ResType type : kBridgedScrapTypes) {
        const int32_t length = bridge.Get(type, item);
        if (length < 0) continue;
        // Append resizes the scrap's handle, which can move other unlocked blocks; the lock keeps
        // the data pointer valid meanwhile.
        HLock(item);
        Append(type, *item, length);
        HUnlock(item);
    }
    DisposeHandle(item);
}

}  // namespace

OSErr ZeroScrap() {
    ScrapState& s = S();
    SetHandleSize(Storage(), 0);
    s.info.scrapSize = 0;
    ++s.info.scrapCount;
    // Outside changes are not taken in first, as the old contents are discarded anyway.
    Bridge().Zeroed();
    return noErr;
}

OSErr PutScrap(int32_t length, ResType theType, const void* source) {
    if (length < 0 || (length > 0 && source == nullptr)) return paramErr;
    // Must come before appending: taken in later, an outside change would wipe the new entry.
    TakeHostChanges();
    Append(theType, source, length);
    if (MemError() != noErr) return MemError();
    // The answer is ignored: an entry the bridge declines still stays in the scrap.
    Bridge().Put(theType, source, length);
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
        // Stops at an entry that would run past the end, so the copy below stays inside the
        // handle.
        if (length < 0 || at + 8 + length > size) break;
        // The first entry of a type wins if there are several.
        if (type == theType) {
            if (offset) *offset = static_cast<int32_t>(at + 8);
            if (hDest != nullptr) {
                SetHandleSize(hDest, length);
                if (MemError() != noErr) return MemError();
                if (length > 0) std::memcpy(*hDest, *h + at + 8, static_cast<size_t>(length));
            }
            return length;
        }
        // Skips the pad byte too: a 3-byte entry at 0 puts the next header at 8 + 3 + 1 = 12.
        at += 8 + length + (length & 1);
    }
    return noTypeErr;
}

PScrapStuff InfoScrap() {
    TakeHostChanges();
    // Points at the live record, so later scrap calls change what the caller sees.
    return &S().info;
}

const ResType kBridgedScrapTypes[5] = {'TEXT', 'PICT', 'KV3B', 'MOBJ', 'styl'};

ScrapBridge* SetScrapBridge(ScrapBridge* bridge) {
    ScrapBridge* previous = sBridge;
    // Only the pointer is kept, so the bridge must outlive its use here.
    sBridge = bridge;
    return previous;
}

OSErr LoadScrap() { return noErr; }
OSErr UnloadScrap() { return noErr; }
