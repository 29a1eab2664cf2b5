// runtime/launch/OpenURL.h
#pragma once
#include <cstdint>
#include <string>

namespace runtime {

// Opens a web address or a document path (at most 255 characters) with the desktop's
// opener: 0 when the opener started, -1 when the system had no resources for it, else a
// code from 1 to 32 that says why it did not (2: a local document that does not exist;
// 31: no program opened it, the opener having failed).
int32_t OpenURL(const unsigned char* target);
// The same for a target of any length, as a host (UTF-8) text.
int32_t OpenURLText(const std::string& target);

}  // namespace runtime
