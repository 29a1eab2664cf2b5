// toolbox/files/MacNames.h
#pragma once
// Mac names and partial paths: their parts, and each part's form on disk.
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/MacTypes.h"

// One component between its Mac form (Mac Roman, may hold '/') and its disk form (UTF-8,
// where the Mac's '/' is ':' and the disk's ':' is the Mac's '/').
std::string HostNameFromMacName(std::string_view macName);
// False when the disk name has no Mac form that converts back to it exactly, or when its
// Mac form passes 255 characters.
bool MacNameFromHostName(std::string_view hostName, std::string* macName);

// A Mac name taken apart. A full path names the volume first; a partial one starts at the
// folder the call names. Each step goes down into a component or up one folder ("::").
struct MacPathStep {
    bool up;
    std::string hostName;     // the component's disk form when !up
};
struct MacPath {
    bool full = false;
    std::vector<MacPathStep> steps;
};
// bdNamErr for the components "." and "..", a NUL, or a component too long for the disk.
OSErr ParseMacName(std::string_view macName, MacPath* path);

std::string_view PStringView(ConstStr255Param s);
// Stores at most 255 characters.
void SetPString(std::string_view text, StringPtr dest);
// ASCII letters compared without case, everything else byte for byte.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);
