// fuzz/fuzz_tabletext.cpp
// Reads the input as a delimited text table, as block code's Import and ImportText do,
// into small arrays of reals and of short strings; the first byte picks the delimiter and
// the line-feed switch. Nothing may be written outside the arrays, and every file is
// closed afterwards.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "blockcall/OpenFiles.h"
#include "runtime/files/FileFunctions.h"
#include "runtime/files/TableText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("table", 0);
    if (fd < 0) return 0;
    const unsigned char delimiters[] = {'\t', ',', ' ', ';'};
    const unsigned char pick = size > 0 ? data[0] : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    unsigned char name[64];
    name[0] = static_cast<unsigned char>(std::snprintf(reinterpret_cast<char*>(name + 1), 62, "/proc/self/fd/%d", fd));
    const unsigned char none[1] = {0};
    const unsigned char delimiter[2] = {1, delimiters[pick & 3]};
    runtime::stripLFs((pick >> 2) & 1);

    double reals[4 * 3];
    runtime::Import(name, none, delimiter, 0, runtime::kTypeReal, 3 * 8, sizeof reals, reals);
    unsigned char texts[3 * 2][16] = {};
    runtime::ImportText(name, none, delimiter, 0, runtime::kTypeString15, 2 * 16, sizeof texts, texts);
    for (const auto& cell : texts)
        if (cell[0] > 15) std::abort();
    for (const OpenFileEntry& e : gOpenFiles)
        if (e.refNum != 0) std::abort();
    return 0;
}
