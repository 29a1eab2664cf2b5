// machine/tests/HostCodeTest.cpp
// The executable copies of host code: a placed copy runs as written, from pages that no
// address of the process can write, and code placed over pages that Clear gave back runs as
// it is now written, not as it was; copies in a memory file follow one another on cache
// lines of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/HostCode.h"

namespace {

using machine::HostCodeSpace;

// mov eax, value; ret, padded with int3 to `bytes`.
std::vector<uint8_t> Answer(uint32_t value, size_t bytes = 6) {
    std::vector<uint8_t> code{0xB8};
    for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(value >> (8 * k)));
    code.push_back(0xC3);
    code.resize(std::max(bytes, code.size()), 0xCC);
    return code;
}

uint32_t Call(const void* code) { return reinterpret_cast<uint32_t (*)()>(const_cast<void*>(code))(); }

// The protections ("r-xp" and the like) of the mapping of the process that holds `at` and of
// every other mapping of the same file, where it maps one.
std::vector<std::string> ProtectionsOf(const void* at) {
    struct Mapping {
        uintptr_t lo, hi;
        std::string perms, file;   // file: device and inode, empty for anonymous memory
    };
    std::vector<Mapping> maps;
    std::ifstream in("/proc/self/maps");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        fields >> range >> perms >> offset >> device >> inode;
        Mapping m{0, 0, perms, inode == "0" ? "" : device + " " + inode};
        std::sscanf(range.c_str(), "%" SCNxPTR "-%" SCNxPTR, &m.lo, &m.hi);
        maps.push_back(m);
    }
    const auto address = reinterpret_cast<uintptr_t>(at);
    std::vector<std::string> found;
    for (const Mapping& m : maps) {
        if (m.lo > address || address >= m.hi) continue;
        for (const Mapping& o : maps)
            if (&o == &m || (!m.file.empty() && o.file == m.file)) found.push_back(o.perms);
    }
    return found;
}

TEST(HostCode, APlacedCopyRunsFromPagesNoAddressCanWrite) {
    HostCodeSpace space;
    const void* first = space.Place(Answer(41));
    const void* second = space.Place(Answer(42, 3 * 4096 + 17));   // over several pages
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Call(first), 41u);
    EXPECT_EQ(Call(second), 42u);
    for (const void* at : {first, second}) {
        const std::vector<std::string> protections = ProtectionsOf(at);
        ASSERT_FALSE(protections.empty());
        for (const std::string& p : protections) {
            EXPECT_EQ(p.find('w'), std::string::npos) << p;
            EXPECT_NE(p.find('x'), std::string::npos) << p;
        }
    }
    // A copy larger than a chunk gets one of its own.
    const void* large = space.Place(Answer(43, (1u << 20) + 4096));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(Call(large), 43u);
    EXPECT_EQ(Call(first), 41u) << "the copies before stay";
}

// Whether the mapping that holds `at` maps a file (the memory file of the code's chunk).
bool InFile(const void* at) {
    std::ifstream in("/proc/self/maps");
    for (std::string line; std::getline(in, line);) {
        uintptr_t lo = 0, hi = 0;
        std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &lo, &hi);
        if (lo <= reinterpret_cast<uintptr_t>(at) && reinterpret_cast<uintptr_t>(at) < hi)
            return line.find("korvan host code") != std::string::npos;
    }
    return false;
}

TEST(HostCode, CopiesInAMemoryFileFollowOneAnotherOnLinesOfTheirOwn) {
    HostCodeSpace space;
    const auto* first = static_cast<const uint8_t*>(space.Place(Answer(1)));
    ASSERT_NE(first, nullptr);
    if (!InFile(first)) GTEST_SKIP() << "no memory file here: each copy takes pages of its own";
    const auto* second = static_cast<const uint8_t*>(space.Place(Answer(2, 100)));
    const auto* third = static_cast<const uint8_t*>(space.Place(Answer(3, 64)));
    const auto* fourth = static_cast<const uint8_t*>(space.Place(Answer(4)));
    EXPECT_EQ(second - first, 64) << "a copy of 6 bytes takes one line";
    EXPECT_EQ(third - second, 128) << "one of 100 bytes two";
    EXPECT_EQ(fourth - third, 64) << "one of a whole line no more";
    EXPECT_EQ(space.Next(10), fourth + 64);
    EXPECT_EQ(space.Used(), 320u);
    // Written into the page the first ones run from, the later ones leave them as they were.
    EXPECT_EQ(Call(first), 1u);
    EXPECT_EQ(Call(second), 2u);
    EXPECT_EQ(Call(third), 3u);
    EXPECT_EQ(Call(fourth), 4u);
}

TEST(HostCode, CodePlacedAfterClearRunsAsNowWritten) {
    HostCodeSpace space;
    const void* before = space.Place(Answer(1));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(Call(before), 1u);
    space.Clear();
    EXPECT_EQ(space.Used(), 0u);
    const void* after = space.Place(Answer(2));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before) << "the first chunk is used again";
    EXPECT_EQ(Call(after), 2u);
}

}  // namespace
