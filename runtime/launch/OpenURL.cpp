// runtime/launch/OpenURL.cpp
#include "runtime/launch/OpenURL.h"

#include <cerrno>
#include <string>

#include "shell/host/Launching.h"

namespace {

// The codes block code knows from the shell's answers.
constexpr int32_t kNoResources = -1;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kNoAssociation = 31;

}  // namespace

namespace runtime {

int32_t OpenURL(const unsigned char* target) {
    if (target == nullptr || target[0] == 0) return kFileNotFound;
    const int failure = OpenWithDesktop(std::string(reinterpret_cast<const char*>(target + 1), target[0]));
    switch (failure) {
        case 0: return 0;
        case ENOMEM:
        case EAGAIN: return kNoResources;
        case ENOENT: return kNoAssociation;   // no opener is installed
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM: return kAccessDenied;
        default: return kNoAssociation;
    }
}

}  // namespace runtime
