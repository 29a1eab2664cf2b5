// host/profile/ProfileFile.h
#pragma once
// INI files as the Windows profile functions kept them: "[SECTION]" lines, then "key=value"
// lines; section and key names match in any letter case. Writing a key keeps every other
// line of the file as it was and replaces the file whole (a new file beside it, renamed
// into place), so a failed write leaves the old one.
#include <cstdint>
#include <string>

namespace host {

// The value of `key` in `section`, or `fallback` when the file, the section or the key is
// missing; a value that is not a decimal number reads as its leading digits (0 when none),
// as GetPrivateProfileInt does.
int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t fallback,
                      const std::string& path);
std::string GetProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                             const std::string& path);
// Sets `key` in `section` (both made when missing); false when the file cannot be written.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path);
bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value, const std::string& path);

}  // namespace host
