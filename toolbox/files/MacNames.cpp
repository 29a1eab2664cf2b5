// toolbox/files/MacNames.cpp
#include "toolbox/files/MacNames.h"

#include <algorithm>
#include <cstring>

#include "toolbox/files/Files.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// The longest component most POSIX file systems accept, in bytes.
constexpr size_t kMaxHostComponent = 255;

char SwapSeparator(char c, char from, char to) { return c == from ? to : c; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Converts first and swaps afterwards: UTF-8 uses bytes below 0x80 only for ASCII, so replacing
// '/' cannot damage a longer character. "Notes 1/2" becomes "Notes 1:2". A ':' passes through
// unchanged, so ParseMacName splits at colons before it calls here.
std::string HostNameFromMacName(std::string_view macName) {
    std::string utf8 = MacRomanToUtf8(macName);
    std::transform(utf8.begin(), utf8.end(), utf8.begin(),
                   [](char c) { return SwapSeparator(c, '/', ':'); });
    return utf8;
}

bool MacNameFromHostName(std::string_view hostName, std::string* macName) {
    std::string swapped(hostName);
    std::transform(swapped.begin(), swapped.end(), swapped.begin(),
                   [](char c) { return SwapSeparator(c, ':', '/'); });
    std::string mac = Utf8ToMacRoman(swapped);
    // The way back is the test: "a/b" on the disk side would return as "a:b" and is refused.
    // macName is written only on success.
    if (mac.size() > 255 || HostNameFromMacName(mac) != hostName) return false;
    *macName = std::move(mac);
    return true;
}

OSErr ParseMacName(std::string_view macName, MacPath* path) {
    path->full = false;
    path->steps.clear();
    if (macName.empty()) return noErr;
    if (macName.find('\0') != std::string_view::npos) return bdNamErr;

    std::string_view rest = macName;
    const size_t firstColon = macName.find(':');
    if (firstColon == std::string_view::npos) {
        rest = macName;                                  // a plain name
    } else if (firstColon == 0) {
        rest = macName.substr(1);                        // partial: ":a:b", "::a"
    } else if (EqualIgnoringAsciiCase(macName.substr(0, firstColon), kHostVolumeName)) {
        path->full = true;                               // "/:home:file"
        rest = macName.substr(firstColon + 1);
    } else {
        // With one volume, "Folder:File" can only mean a folder in the folder given.
        rest = macName;
    }
    // Within the rest, each empty component (a doubled colon) goes up one folder; one
    // trailing colon only says that the last component is a folder.
    size_t i = 0;
    // ":a::b" arrives here as "a::b" and gives a, up, b; "::a" arrives as ":a" and gives up, a.
    // "a:" gives just a, because i then stands at the end. ":" gives no steps and so names the
    // starting folder.
    while (i < rest.size()) {
        size_t j = rest.find(':', i);
        if (j == std::string_view::npos) j = rest.size();
        const std::string_view component = rest.substr(i, j - i);
        if (component.empty()) {
            path->steps.push_back({true, {}});
        } else {
            // To the host these mean the folder itself and its parent; going up has its own step,
            // which ResolveMacName checks against the root.
            if (component == "." || component == "..") return bdNamErr;
            std::string host = HostNameFromMacName(component);
            // Measured after conversion, since a Mac Roman character beyond ASCII takes two or
            // three bytes in UTF-8: 130 letters é make 260 bytes and are refused.
            if (host.size() > kMaxHostComponent) return bdNamErr;
            path->steps.push_back({false, std::move(host)});
        }
        i = j + 1;
    }
    return noErr;
}

// The view points into the caller's string, so it must not outlive it. Null reads as an empty
// name.
std::string_view PStringView(ConstStr255Param s) {
    if (s == nullptr) return {};
    return std::string_view(reinterpret_cast<const char*>(s + 1), s[0]);
}

void SetPString(std::string_view text, StringPtr dest) {
    if (dest != nullptr) ToPascal(text, dest);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Compared as unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed.
    const bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y)); });
    if (less || !EqualIgnoringAsciiCase(a, b)) return less;
    return a < b;                                       // a fixed order between case variants
}
