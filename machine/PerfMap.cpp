// machine/PerfMap.cpp
#include "machine/PerfMap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace machine {

namespace {

UnitNamer sNamer = nullptr;

// Asked at each unit: a translation costs far more than the look.
bool Wanted() {
    const char* value = std::getenv(kPerfMapVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The map, opened once; null when it cannot be made (said once on stderr).
FILE* Map() {
    static FILE* map = [] () -> FILE* {
        const std::string path = PerfMapPath();
        // Made afresh, never through a link someone else left under that name.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (file == nullptr) {
            std::fprintf(stderr, "korvan: cannot write the profiler's map %s: %s\n", path.c_str(), std::strerror(errno));
            if (fd >= 0) close(fd);
        }
        return file;
    }();
    return map;
}

}  // namespace

void SetUnitNamer(UnitNamer namer) { sNamer = namer; }

std::string PerfMapPath() { return "/tmp/perf-" + std::to_string(getpid()) + ".map"; }

void NoteTranslatedUnit(const void* code, size_t bytes, uint32_t entry, const char* what) {
    if (code == nullptr || !Wanted()) return;
    FILE* map = Map();
    if (map == nullptr) return;
    std::string name = sNamer != nullptr ? sNamer(entry) : std::string();
    char at[32];
    std::snprintf(at, sizeof at, "@%08" PRIx32, entry);
    name = (name.empty() ? std::string("block code") : name) + (what != nullptr ? std::string(" ") + what : "") + " " + at;
    std::fprintf(map, "%" PRIxPTR " %zx %s\n", reinterpret_cast<uintptr_t>(code), bytes, name.c_str());
    // perf reads the map when the profile is reported, which may be while the program runs.
    std::fflush(map);
}

void NoteHostCode(const void* code, size_t bytes, const char* name) {
    if (code == nullptr || !Wanted()) return;
    FILE* map = Map();
    if (map == nullptr) return;
    std::fprintf(map, "%" PRIxPTR " %zx %s\n", reinterpret_cast<uintptr_t>(code), bytes, name);
    std::fflush(map);
}

}  // namespace machine
