// runtime/launch/OpenURL.cpp
#include "runtime/launch/OpenURL.h"

#include <sys/stat.h>

#include <cctype>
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

// How long the opener has to fail before it counts as started.
constexpr int kOpenerWatchMs = 2000;
// The exit status with which the desktop's opener says that a file it was given is missing.
constexpr int kOpenerNoFile = 2;

// The local file a target names: a path, or a file URL (its escapes decoded); empty for
// any other address.
std::string LocalPath(const std::string& target) {
    size_t i = 0;
    while (i < target.size() && (std::isalnum(static_cast<unsigned char>(target[i])) || target[i] == '+' ||
                                 target[i] == '-' || target[i] == '.'))
        ++i;
    const bool hasScheme = i > 0 && i < target.size() && target[i] == ':' && std::isalpha(static_cast<unsigned char>(target[0]));
    if (!hasScheme) return target;
    if (target.compare(0, 7, "file://") != 0 && target.compare(0, 7, "FILE://") != 0) return {};
    const size_t slash = target.find('/', 7);   // past the host, usually empty
    if (slash == std::string::npos) return {};
    std::string path;
    for (size_t k = slash; k < target.size(); ++k) {
        if (target[k] == '%' && k + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(target[k + 2]))) {
            path += static_cast<char>(std::stoi(target.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            path += target[k];
        }
    }
    return path;
}

}  // namespace

namespace runtime {

int32_t OpenURL(const unsigned char* target) {
    if (target == nullptr) return kFileNotFound;
    return OpenURLText(std::string(reinterpret_cast<const char*>(target + 1), target[0]));
}

int32_t OpenURLText(const std::string& text) {
    if (text.empty()) return kFileNotFound;
    // A document that is not there is said so, as the system's own opener would.
    const std::string local = LocalPath(text);
    struct stat st{};
    if (!local.empty() && stat(local.c_str(), &st) != 0)
        return errno == ENOTDIR ? kPathNotFound : errno == EACCES ? kAccessDenied : kFileNotFound;
    bool exited = false;
    int status = 0;
    const int failure = OpenWithDesktopWatched(text, kOpenerWatchMs, &exited, &status);
    if (failure == 0 && exited && status != 0) return status == kOpenerNoFile ? kFileNotFound : kNoAssociation;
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
