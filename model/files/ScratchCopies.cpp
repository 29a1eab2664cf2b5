// model/files/ScratchCopies.cpp
#include "model/files/ScratchCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kSavingFor = "user.korvan.saving-for";

// The model's real file (a symbolic link is saved through to the file it names).
std::filesystem::path RealModel(const std::string& modelPath) {
    std::error_code ec;
    // Resolving both here and in the search makes a save through a link and an open of the real
    // file agree on name and folder. On an error the path is used as given.
    const std::filesystem::path real = std::filesystem::weakly_canonical(modelPath, ec);
    return ec ? std::filesystem::path(modelPath) : real;
}

// The length is tested first: 2 + 6 + 4 = 12, so the extension must start at index 8.
bool IsScratchName(const std::string& name) {
    // "es", six characters of mkstemps, ".mok".
    return name.size() == 12 && name.compare(0, 2, "es") == 0 && name.compare(8, 4, ".mok") == 0;
}

// A model file ends with its end record's tag, in either byte order.
bool EndsWithEndRecord(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    char tail[4] = {};
    // A file under four bytes is refused before the offset could go negative.
    const bool read4 = fstat(fd, &st) == 0 && st.st_size >= 4 && pread(fd, tail, 4, st.st_size - 4) == 4;
    close(fd);
    return read4 && (std::memcmp(tail, "ENDF", 4) == 0 || std::memcmp(tail, "FDNE", 4) == 0);
}

int64_t ModifiedNanos(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void MarkScratchFor(const std::string& scratch, const std::string& modelPath) {
    // Only the leaf name is stored; the search compares it with the leaf of the resolved model
    // path.
    const std::string name = RealModel(modelPath).filename().string();
    setxattr(scratch.c_str(), kSavingFor, name.data(), name.size(), 0);
}

void UnmarkScratch(const std::string& path) { removexattr(path.c_str(), kSavingFor); }

std::vector<std::string> NewerScratchCopies(const std::string& modelPath) {
    const std::filesystem::path real = RealModel(modelPath);
    const std::string name = real.filename().string();
    struct stat model{};
    // Without the model's file there is no time to compare with, so nothing is listed or removed.
    if (stat(real.c_str(), &model) != 0) return {};
    std::vector<std::pair<int64_t, std::string>> newer;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(real.parent_path(), ec)) {
        const std::string leaf = entry.path().filename().string();
        if (!IsScratchName(leaf)) continue;
        const std::string path = entry.path().string();
        char marked[1024];
        // A missing mark, or one longer than the buffer, gives -1 and the entry is passed over,
        // neither listed nor removed.
        const ssize_t n = getxattr(path.c_str(), kSavingFor, marked, sizeof marked);
        if (n < 0 || std::string(marked, static_cast<size_t>(n)) != name) continue;
        struct stat st{};
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Equal times count as old and the copy is removed. A newer copy without the end record
        // stays on disk but is not reported.
        if (ModifiedNanos(st) <= ModifiedNanos(model)) unlink(path.c_str());
        else if (EndsWithEndRecord(path)) newer.emplace_back(ModifiedNanos(st), path);
    }
    // Pairs order by time first, then by path when times are equal.
    std::sort(newer.begin(), newer.end());
    std::vector<std::string> paths;
    for (auto& [when, path] : newer) paths.push_back(std::move(path));
    return paths;
}
