// toolbox/resources/tests/ResourceByteSwapTest.cpp
#include <cstring>

#include "toolbox/resources/tests/ResourceTestFiles.h"

namespace {

// Resources are put into a file as raw bytes with swapping off, then loaded with swapping on and
// compared field by field with the values this machine should read. Writing them back must give
// the original file again, which checks both directions of the conversion. The first test does
// this for the built-in types from a table of cases. The second installs a callback that logs its
// arguments in a shared list, which is cleared before each phase so that the calls of that phase
// can be counted.
struct Field {
    size_t offset;
    int width;           // 2 or 4
    uint32_t value;      // as this machine reads it
};

// Copies the bytes out because a field may be unaligned for its width, such as the four-byte one
// at offset 14 of 'WIND'. A width other than 2 is read as four bytes.
uint32_t NativeAt(Handle h, const Field& f) {
    if (f.width == 2) {
        uint16_t v;
        std::memcpy(&v, *h + f.offset, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, *h + f.offset, 4);
    return v;
}

// Joins parts so that a 'DITL' can be written as its count followed by one list per item.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes as they lie in the file, and what some of their fields must read as once loaded.
struct SwapCase {
    ResType type;
    std::vector<uint8_t> stored;
    std::vector<Field> fields;
};

// Fields that are converted are given by their big-endian value: 1, 164 reads as 1 * 256 + 164 =
// 420. Bytes that must stay put are given as a little-endian machine reads them: the 'ICON' bytes
// 0x80, 0x01 give 0x0180. In the first 'DITL' both happen: the two data bytes at 32 become 258,
// while the text at 48 keeps its order.
const std::vector<SwapCase>& StandardCases() {
    static const std::vector<SwapCase> kCases = {
        {'ALRT', {0, 60, 0, 80, 0, 180, 1, 164, 0, 251, 0x55, 0x55},
         {{0, 2, 60}, {2, 2, 80}, {4, 2, 180}, {6, 2, 420}, {8, 2, 251}, {10, 2, 0x5555}}},
        {'WIND', {0, 40, 0, 10, 1, 44, 1, 244, 0, 0, 0, 1, 0, 1, 1, 2, 3, 4, 3, 'D', 'o', 'c', 0x30, 0x0A},
         {{0, 2, 40}, {6, 2, 500}, {10, 2, 1}, {14, 4, 0x01020304}, {22, 2, 0x300A}}},
        {'DLOG', {0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 44, 2, 'H', 'i', 0, 0x28, 0x0A},
         {{0, 2, 1}, {8, 2, 1}, {18, 2, 300}, {24, 2, 0x280A}}},
        {'CNTL', {0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 1, 0, 10, 0, 0, 0, 0x10, 0x11, 0x22, 0x33, 0x44, 1, 'A'},
         {{8, 2, 1}, {12, 2, 10}, {16, 2, 0x10}, {18, 4, 0x11223344}}},
        {'DITL', Concat({{0, 2},
                         {0, 0, 0, 0, 0, 90, 1, 74, 0, 110, 1, 144, 4, 2, 'O', 'K'},
                         {0, 0, 0, 0, 0, 10, 0, 20, 0, 42, 0, 52, 0xA0, 2, 1, 2},
                         {0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 8, 3, 'a', 'b', 'c', 0}}),
         {{0, 2, 2}, {6, 2, 90}, {8, 2, 330}, {32, 2, 258}, {48, 2, 'b' << 8 | 'a'}}},
        {'DITL', {0, 5, 0, 0, 0, 0}, {{0, 2, 5}}},                   // claims six items
        {'MENU', {0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFB, 4, 'F', 'i', 'l', 'e', 0},
         {{0, 2, 128}, {10, 4, 0xFFFFFFFB}, {14, 2, 'F' << 8 | 4}}},
        {'MBAR', {0, 2, 0, 128, 0, 129}, {{0, 2, 2}, {2, 2, 128}, {4, 2, 129}}},
        {'STR#', {0, 2, 1, 'a', 1, 'b'}, {{0, 2, 2}, {2, 2, 'a' << 8 | 1}}},
        {'PAT#', {0, 1, 1, 2, 3, 4, 5, 6, 7, 8}, {{0, 2, 1}, {2, 2, 0x0201}}},
        {'CURS', Concat({std::vector<uint8_t>(64, 0xF0), {0, 8, 0, 7}}), {{0, 2, 0xF0F0}, {64, 2, 8}, {66, 2, 7}}},
        {'acur', {0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}, {{0, 2, 2}, {4, 2, 1}, {8, 2, 2}}},
        {'vers', {1, 0x20, 0x80, 0, 0, 0x12, 3, '1', '.', '2', 0}, {{0, 2, 0x2001}, {4, 2, 0x12}}},
        {'clut', {0, 0, 0, 16, 0x80, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0x12, 0x34},
         {{0, 4, 16}, {4, 2, 0x8000}, {6, 2, 1}, {10, 2, 0xFFFF}, {16, 2, 1}, {22, 2, 0x1234}}},
        {'PICT', {0, 10, 0, 0, 0, 0, 0, 20, 0, 20, 0x11, 0x01}, {{0, 2, 10}, {8, 2, 20}, {10, 2, 0x0111}}},   // header only
        {'ICON', {0x80, 0x01, 0, 0}, {{0, 2, 0x0180}}},
    };
    return kCases;
}

}  // namespace

// Loaded, the standard types read natively; written back, they are the stored bytes.
TEST_F(ResourceFilesTest, StandardTypesReadNativelyAndWriteBackTheStoredBytes) {
    // With swapping off the table's bytes reach the file unconverted, so the file can serve as the
    // reference.
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("standard.rsrc");
    // Ids count up over the whole table, which keeps the two 'DITL' cases apart and gives 'ALRT'
    // id 1.
    int16_t id = 1;
    for (const SwapCase& c : StandardCases()) Add(c.type, id++, c.stored);
    CloseResFile(refNum);
    const std::vector<uint8_t> original = ReadBytes(PathOf("standard.rsrc"));
    SetResByteSwapping(kTrue);

    refNum = Open("standard.rsrc");
    // Must restart at the same value, since the second loop finds each case by the id the first
    // gave it.
    id = 1;
    for (const SwapCase& c : StandardCases()) {
        // Spells the type code as text for the failure message, high byte first.
        const std::string typeName{char(c.type >> 24), char(c.type >> 16), char(c.type >> 8), char(c.type)};
        SCOPED_TRACE(typeName);
        Handle h = Get1Resource(c.type, id++);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), static_cast<Size>(c.stored.size()));
        for (const Field& f : c.fields) EXPECT_EQ(NativeAt(h, f), f.value) << "offset " << f.offset;
        // Taken before writing, to show that the loaded handle keeps its memory order.
        const std::vector<uint8_t> native = BytesOf(h);
        ChangedResource(h);
        WriteResource(h);
        EXPECT_EQ(BytesOf(h), native);     // writing converts a copy
    }
    // A whole Toolbox structure can be laid over the loaded data: the four converted words are
    // top, left, bottom and right.
    Rect bounds;
    std::memcpy(&bounds, *Get1Resource('ALRT', 1), sizeof bounds);
    EXPECT_EQ(bounds.right, 420);
    CloseResFile(refNum);
    EXPECT_EQ(ReadBytes(PathOf("standard.rsrc")), original);

    // With swapping off, the stored bytes come as they are.
    SetResByteSwapping(kFalse);
    refNum = Open("standard.rsrc");
    EXPECT_EQ(BytesOf(Get1Resource('ALRT', 1)), StandardCases()[0].stored);
}

namespace {

// The arguments of one callback call, kept for checking afterwards.
struct Call {
    int16_t direction;
    int16_t typeIndex;
    int32_t size;
};
std::vector<Call> gCalls;

// Converts ten 16-bit values, as the program does for its grid layouts.
int32_t RecordingSwap(int16_t direction, int16_t typeIndex, int32_t size, void* data) {
    gCalls.push_back({direction, typeIndex, size});
    auto* p = static_cast<uint8_t*>(data);
    // Swapping a pair twice restores it, so the same loop serves both directions. The i + 1 bound
    // keeps an odd size from touching a byte past the end.
    for (int32_t i = 0; i + 1 < size && i < 20; i += 2) std::swap(p[i], p[i + 1]);
    return 1;
}

// The position in this table is the typeIndex the callback gets, so 'ChGd' is 1 and 'PtGd' is 2.
// The zero ends the table.
constexpr ResType kAppTypes[] = {'FOND', 'ChGd', 'PtGd', 0};

}  // namespace

TEST_F(ResourceFilesTest, AppCallbackGetsTheTypeIndexAndDirection) {
    std::vector<uint8_t> grid;
    // Ten big-endian words 1 to 10, twenty bytes in all: 0, 1, 0, 2 up to 0, 10.
    for (uint8_t i = 0; i < 10; ++i) grid.insert(grid.end(), {0, static_cast<uint8_t>(i + 1)});
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("app.rsrc");
    Add('ChGd', 128, grid);
    Add('PtGd', 73, grid);
    Add('WKST', 1, {0, 1});                         // not in the table
    CloseResFile(refNum);
    const std::vector<uint8_t> original = ReadBytes(PathOf("app.rsrc"));

    SetResByteSwapping(kTrue);
    // Installed after the file is stored, so the reference bytes have not been through the
    // callback.
    SetAppByteSwap(kAppTypes, RecordingSwap);
    gCalls.clear();
    refNum = Open("app.rsrc");
    Handle chgd = Get1Resource('ChGd', 128);
    Handle ptgd = Get1Resource('PtGd', 73);
    Handle wkst = Get1Resource('WKST', 1);
    // Three resources were loaded but 'WKST' is not in the table, so it makes no call.
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].direction, 1);
    EXPECT_EQ(gCalls[0].typeIndex, 1);
    EXPECT_EQ(gCalls[0].size, 20);
    EXPECT_EQ(gCalls[1].typeIndex, 2);
    EXPECT_EQ(reinterpret_cast<int16_t*>(*chgd)[9], 10);
    EXPECT_EQ(BytesOf(wkst), (std::vector<uint8_t>{0, 1}));

    gCalls.clear();
    ChangedResource(chgd);
    UpdateResFile(refNum);
    ASSERT_EQ(ResError(), noErr);
    // Only the changed 'ChGd' is converted for writing; the loaded but unchanged 'PtGd' makes no
    // call.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].direction, 0);
    EXPECT_EQ(gCalls[0].typeIndex, 1);
    EXPECT_EQ(reinterpret_cast<int16_t*>(*chgd)[9], 10);   // still in memory order
    EXPECT_EQ(reinterpret_cast<int16_t*>(*ptgd)[0], 1);
    CloseResFile(refNum);
    EXPECT_EQ(ReadBytes(PathOf("app.rsrc")), original);

    // A resource added in memory order is converted when written.
    gCalls.clear();
    refNum = Open("app.rsrc");
    Handle added = NewHandle(20);
    // Written as native words, the form a program would build them in.
    for (int16_t i = 0; i < 10; ++i) reinterpret_cast<int16_t*>(*added)[i] = static_cast<int16_t>(i + 1);
    AddResource(added, 'ChGd', 129, nullptr);
    CloseResFile(refNum);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].direction, 0);
    SetResByteSwapping(kFalse);
    refNum = Open("app.rsrc");
    // Read raw, the native words 1 to 10 must have become the same bytes as the hand-written grid.
    EXPECT_EQ(BytesOf(Get1Resource('ChGd', 129)), grid);
}
