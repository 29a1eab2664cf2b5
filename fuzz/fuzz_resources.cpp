// fuzz/fuzz_resources.cpp
// Opens the input as a resource file, walks every type and resource (count, get, info,
// name, strings), marks everything changed and writes the file anew. A file the Resource
// Manager wrote must open again, and writing it once more must give the same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/resources/Resources.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        struct stat st{};
        std::string folder = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
                                 ? "/dev/shm"
                                 : "/tmp";
        return folder + "/fuzz_resources." + std::to_string(::getpid()) + ".rsrc";
    }();
    return path;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Visits every resource of the current file; marks those it could load as changed.
void Walk() {
    const int16_t types = Count1Types();
    for (int16_t t = 1; t <= types; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        const int16_t count = Count1Resources(type);
        for (int16_t i = 1; i <= count; ++i) {
            Handle h = Get1IndResource(type, i);
            if (h == nullptr) continue;
            int16_t id = 0;
            ResType same = 0;
            Str255 name;
            GetResInfo(h, &id, &same, name);
            if (same != type) std::abort();
            GetResAttrs(h);
            GetResourceSizeOnDisk(h);
            GetMaxResourceSize(h);
            // Ids and names may repeat, and the first of them may be the damaged one.
            Get1Resource(type, id);
            if (name[0] > 0) Get1NamedResource(type, name);
            if (type == 'STR#') {
                Str255 s;
                for (int16_t k = 0; k < 4; ++k) GetIndString(s, id, k);
            }
            ChangedResource(h);
        }
    }
}

// Writes the open file anew (every loaded resource marked changed) and closes it.
void Rewrite(int16_t refNum) {
    Walk();
    SetResFileAttrs(refNum, static_cast<int16_t>((GetResFileAttrs(refNum) | mapChanged) & ~mapReadOnly));
    CloseResFile(refNum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchPath();
    WriteFile(path, data, size);
    SetResByteSwapping(kTrue);
    const int16_t refNum = OpenResFileAtPath(path, 3);
    if (refNum <= 0) return 0;
    Rewrite(refNum);
    if (ResError() != noErr) return 0;      // e.g. a map past the layout's offsets
    const std::vector<uint8_t> first = ReadFile(path);

    const int16_t again = OpenResFileAtPath(path, 3);
    if (again <= 0) std::abort();           // what we wrote must read
    Rewrite(again);
    if (ResError() != noErr || ReadFile(path) != first) std::abort();
    return 0;
}
