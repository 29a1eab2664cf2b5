// model/blocktypes/tests/DebugInfoTest.cpp
// Chunk positions and include-file names of 'DBUG' resources written in either byte
// order, and of damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/blocktypes/DebugInfo.h"
#include "toolbox/memory/Memory.h"

namespace {

// A 'DBUG' resource built chunk by chunk in either byte order.
struct Dbug {
    bool bigEndian = false;
    std::vector<uint8_t> bytes;

    void Word(uint32_t v) {
        if (bigEndian) v = __builtin_bswap32(v);
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(&bytes[at], &v, 4);
    }
    void Chunk(uint32_t tag, int32_t dataBytes) {
        Word(tag);
        Word(static_cast<uint32_t>(8 + dataBytes));
        bytes.resize(bytes.size() + static_cast<size_t>(dataBytes), 0xAB);
    }
    void Incl(const std::vector<std::string>& names, int32_t count = -1) {
        Word(kTagINCL);
        Word(static_cast<uint32_t>(12 + 64 * names.size()));
        Word(static_cast<uint32_t>(count < 0 ? static_cast<int32_t>(names.size()) : count));
        for (const std::string& n : names) {
            uint8_t field[64] = {};
            field[0] = static_cast<uint8_t>(n.size());
            std::memcpy(field + 1, n.data(), n.size() < 63 ? n.size() : 63);
            bytes.insert(bytes.end(), field, field + 64);
        }
    }
    // Overwrites the size word of the chunk at `at`.
    void SetSize(size_t at, uint32_t size) {
        if (bigEndian) size = __builtin_bswap32(size);
        std::memcpy(&bytes[at + 4], &size, 4);
    }
    Handle Make() const {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
};

// 'LINE' of 20 bytes, 'STAT' of 12, one function chunk of 16 and 'INCL' with two names:
// statics at 28, the function at 32, 'INCL' at 48.
Dbug Typical(bool bigEndian) {
    Dbug d;
    d.bigEndian = bigEndian;
    d.Chunk(kTagLINE, 12);
    d.Chunk('STAT', 4);
    d.Chunk('FUNC', 8);
    d.Incl({"Header.h", "Tables.h"});
    return d;
}

struct Positions {
    int32_t statics, first, include;
    uint8_t swapped;
};

Positions Offsets(Handle h) {
    Positions p{};
    p.swapped = CalcDBUGOffsets(h, &p.statics, &p.first, &p.include);
    return p;
}

std::string Name(Handle h, int32_t n, int32_t* count) {
    Str255 name;
    std::memset(name, 'x', sizeof name);
    *count = GetIncludeFileName(h, n, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

TEST(DebugInfo, PositionsAndNamesInEitherByteOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian writer" : "this machine");
        Handle h = Typical(big).Make();
        const Positions p = Offsets(h);
        EXPECT_EQ(p.statics, 28);
        EXPECT_EQ(p.first, 32);
        EXPECT_EQ(p.include, 48);
        EXPECT_EQ(p.swapped, big ? 1 : 0);
        int32_t count = -1;
        EXPECT_EQ(Name(h, 1, &count), "Header.h");
        EXPECT_EQ(count, 2);
        EXPECT_EQ(Name(h, 2, &count), "Tables.h");
        EXPECT_EQ(Name(h, 0, &count), "");   // no such include: empty, still the count
        EXPECT_EQ(count, 2);
        EXPECT_EQ(Name(h, 3, &count), "");
        EXPECT_EQ(count, 2);
        DisposeHandle(h);
    }
}

TEST(DebugInfo, WithoutFunctionsTheFirstFunctionIsTheIncludeChunk) {
    // What a type compiled without debugging but with include files carries: 32 + 64 n bytes.
    Dbug d;
    d.Chunk(kTagLINE, 4);
    d.Chunk('STAT', 0);
    d.Incl({"Only.h"});
    Handle h = d.Make();
    ASSERT_EQ(GetHandleSize(h), 32 + 64);
    const Positions p = Offsets(h);
    EXPECT_EQ(p.first, 20);
    EXPECT_EQ(p.include, 20);
    EXPECT_EQ(p.statics, 20);
    int32_t count;
    EXPECT_EQ(Name(h, 1, &count), "Only.h");
    DisposeHandle(h);
}

TEST(DebugInfo, NoDebugInformation) {
    Dbug stat;
    stat.Chunk('STAT', 40);
    Dbug shortOne = Typical(false);
    shortOne.bytes.resize(31);
    struct Case {
        const char* what;
        Handle h;
    };
    const Case cases[] = {{"null handle", nullptr}, {"31 bytes", shortOne.Make()}, {"begins with STAT", stat.Make()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Positions p = Offsets(c.h);
        EXPECT_EQ(p.statics, 0);
        EXPECT_EQ(p.first, 0);
        EXPECT_EQ(p.include, 0);
        EXPECT_EQ(p.swapped, 0);
        int32_t count = -1;
        EXPECT_EQ(Name(c.h, 1, &count), "");
        EXPECT_EQ(count, 0);
        if (c.h) DisposeHandle(c.h);
    }
}

// Damaged sizes never make the walks loop or read past the end: a damaged 'LINE' or
// 'STAT' reads as no debug information, a damaged function chunk as no 'INCL' chunk.
TEST(DebugInfo, DamagedResourcesStopTheWalk) {
    struct Case {
        const char* what;
        size_t chunk;      // the chunk whose size is overwritten
        uint32_t size;
        bool noDebugInfo;  // all positions 0
    };
    const Case cases[] = {
        {"function chunk of size 0", 32, 0, false},
        {"function chunk of size 4", 32, 4, false},
        {"function chunk of negative size", 32, 0xFFFFFFF0u, false},
        {"function chunk past the end", 32, 100000, false},
        {"LINE past the end", 0, 100000, true},
        {"LINE of size 0", 0, 0, true},
        {"STAT of size 2", 20, 2, true},
        {"STAT of negative size", 20, 0x80000000u, true},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (big ? " (big-endian)" : ""));
            Dbug d = Typical(big);
            d.SetSize(c.chunk, c.size);
            Handle h = d.Make();
            const Positions p = Offsets(h);
            int32_t count = -1;
            EXPECT_EQ(Name(h, 1, &count), "");
            EXPECT_EQ(count, 0);
            if (c.noDebugInfo) {
                EXPECT_EQ(p.include, 0);
                EXPECT_EQ(p.first, 0);
            } else {
                EXPECT_EQ(p.first, 32);
                EXPECT_EQ(p.include, GetHandleSize(h));   // no 'INCL' chunk
            }
            DisposeHandle(h);
        }
    }
}

TEST(DebugInfo, DamagedIncludeChunks) {
    int32_t count = -1;
    {
        // A count beyond the names the chunk holds is cut to them.
        Dbug d = Typical(false);
        d.bytes.resize(d.bytes.size() - 64);   // the second name is gone
        d.SetSize(48, 12 + 64);
        std::memset(&d.bytes[56], 0, 4);
        d.bytes[56] = 200;
        Handle h = d.Make();
        EXPECT_EQ(Name(h, 1, &count), "Header.h");
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Name(h, 2, &count), "");
        DisposeHandle(h);
    }
    {
        // An 'INCL' chunk that claims more than the resource holds gives no names.
        Dbug d = Typical(true);
        d.SetSize(48, 12 + 64 * 40);
        Handle h = d.Make();
        EXPECT_EQ(Name(h, 1, &count), "");
        EXPECT_EQ(count, 0);
        DisposeHandle(h);
    }
    {
        // A name's length byte beyond its 64-byte field is cut to the field.
        Dbug d = Typical(false);
        d.bytes[60] = 255;
        Handle h = d.Make();
        EXPECT_EQ(Name(h, 1, &count).size(), 63u);
        DisposeHandle(h);
    }
}

}  // namespace
