// toolbox/resources/tests/ResourceFileTest.cpp
#include <algorithm>
#include <set>

#include "toolbox/resources/tests/ResourceTestFiles.h"

namespace {

// These tests drive the Resource Manager through its public calls on real files: they create a
// file, add resources, close it and open it again to see what was kept. Closing is what puts
// changes on disk, so most checks of stored content come after a close, either through a reopened
// file or on the raw bytes. A shared table of resources feeds both the round trip and the rewrite
// test. The others cover the chain, the life of a handle, error numbers, string lists and
// read-only maps.
struct Stored {
    ResType type;
    int16_t id;
    const char* name;
    int16_t attrs;
    std::vector<uint8_t> data;
};

// Covers the edges of the layout: the lowest and highest id, zero and negative ids, empty data,
// missing names and a type code with spaces. The order matters, since tests look up types and
// resources by index. There are four types, with three 'TEXT' entries.
const std::vector<Stored>& ManyResources() {
    static const std::vector<Stored> kResources = {
        {'TEXT', 128, "Read Me", 0, {'h', 'e', 'l', 'l', 'o'}},
        {'TEXT', -5, "", resPurgeable, {}},
        {'TEXT', 32767, "Last", resPreload, {1, 2, 3}},
        {'DATA', 1, "", resLocked, std::vector<uint8_t>(1000, 0xA5)},
        {'DATA', 2, "Second data", resProtected, {0, 0, 0, 0}},
        {'ICON', 0, "", 0, std::vector<uint8_t>(128, 0x0F)},
        {'x y ', -32768, "spaces", resPurgeable | resLocked, {9}},
    };
    return kResources;
}

}  // namespace

// The file the Resource Manager writes is the standard layout: an empty map is 286 bytes.
TEST_F(ResourceFilesTest, EmptyFileHasTheStandardEmptyMap) {
    const int16_t refNum = Create("empty.rsrc");
    ASSERT_GT(refNum, 0);
    CloseResFile(refNum);
    const std::vector<uint8_t> bytes = ReadBytes(PathOf("empty.rsrc"));
    ASSERT_EQ(bytes.size(), 286u);
    // Data offset 256, map offset 256, data length 0 and map length 30, each as four big-endian
    // bytes; 256 + 30 gives the 286 bytes.
    const std::vector<uint8_t> header = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin() + 256));   // map's copy
    EXPECT_EQ(bytes[256 + 24], 0);
    EXPECT_EQ(bytes[256 + 25], 28);      // type list offset
    EXPECT_EQ(bytes[256 + 27], 30);      // name list offset
    // The type count is stored less one, so none is -1, or 0xFFFF.
    EXPECT_EQ(bytes[256 + 28], 0xFF);    // no types
    EXPECT_EQ(bytes[256 + 29], 0xFF);
}

TEST_F(ResourceFilesTest, ManyTypesIdsAndNamesRoundTrip) {
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("many.rsrc");
    for (const Stored& r : ManyResources()) {
        Add(r.type, r.id, r.data, r.name);
        Handle h = Get1Resource(r.type, r.id);
        // Add takes no attributes, so they are set afterwards. resChanged stays in the value
        // because AddResource has just set it and the data has yet to be written.
        SetResAttrs(h, static_cast<int16_t>(r.attrs | resChanged));
    }
    CloseResFile(refNum);
    ASSERT_EQ(ResError(), noErr);

    refNum = Open("many.rsrc");
    ASSERT_GT(refNum, 0);
    EXPECT_EQ(Count1Types(), 4);
    ResType type = 0;
    Get1IndType(&type, 2);
    EXPECT_EQ(type, 'DATA');                                // types keep their order
    // There are four types, so index 5 is one past the last.
    Get1IndType(&type, 5);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Count1Resources('TEXT'), 3);
    for (const Stored& r : ManyResources()) {
        SCOPED_TRACE(testing::Message() << "id " << r.id);
        Handle h = Get1Resource(r.type, r.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(BytesOf(h), r.data);
        int16_t id = 0;
        ResType t = 0;
        Str255 name;
        GetResInfo(h, &id, &t, name);
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(t, r.type);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), r.name);
        // Compared without resChanged: a freshly opened resource must not carry the mark it had
        // when it was written.
        EXPECT_EQ(GetResAttrs(h), r.attrs);
        EXPECT_EQ(GetResourceSizeOnDisk(h), static_cast<int32_t>(r.data.size()));
        EXPECT_EQ(HomeResFile(h), refNum);
        EXPECT_NE(HGetState(h) & kHandleResourceBit, 0);
        // The stored attributes must also reach the handle: locked and purgeable show up as Memory
        // Manager state bits.
        EXPECT_EQ((HGetState(h) & kHandleLockedBit) != 0, (r.attrs & resLocked) != 0);
        EXPECT_EQ((HGetState(h) & kHandlePurgeableBit) != 0, (r.attrs & resPurgeable) != 0);
    }
    // Names compare ignoring ASCII case; indexes run in map order.
    const auto name = P("read ME");
    // Compares handles, not bytes: by name and by id the same resource must give the same handle.
    EXPECT_EQ(Get1NamedResource('TEXT', name.data()), Get1Resource('TEXT', 128));
    EXPECT_EQ(Get1IndResource('TEXT', 3), Get1Resource('TEXT', 32767));
    EXPECT_EQ(Get1IndResource('TEXT', 4), nullptr);
    EXPECT_EQ(ResError(), resNotFound);

    // Unique ids are positive and unused; drawing again yields others.
    std::set<int16_t> drawn;
    for (int i = 0; i < 50; ++i) {
        const int16_t id = Unique1ID('TEXT');
        EXPECT_GT(id, 0);
        EXPECT_NE(id, 128);
        EXPECT_NE(id, 32767);
        drawn.insert(id);
    }
    // The draws may repeat, as nothing is added to the file in between, so a few duplicates in 50
    // are allowed.
    EXPECT_GT(drawn.size(), 40u);
}

// Written, reread and written again: the same bytes, whatever was loaded, renamed back,
// or changed without a change of content.
TEST_F(ResourceFilesTest, RewrittenFileIsByteIdentical) {
    const ResType kTypes[] = {'FOND', 0};
    // Exchanges the first two bytes, which undoes itself when applied again: 1, 2, 3, 4 becomes 2,
    // 1, 3, 4 on loading and returns to the first form on writing.
    SetAppByteSwap(kTypes, [](int16_t, int16_t, int32_t size, void* data) -> int32_t {
        auto* p = static_cast<uint8_t*>(data);
        if (size >= 2) std::swap(p[0], p[1]);
        return 1;
    });
    int16_t refNum = Create("same.rsrc");
    for (const Stored& r : ManyResources()) Add(r.type, r.id, r.data, r.name);
    Add('ALRT', 251, {0, 60, 0, 80, 0, 180, 1, 164, 0, 251, 0x55, 0x55});
    Add('FOND', 3, {1, 2, 3, 4});
    CloseResFile(refNum);
    // The reference for all cases below; each one must bring the file back to these bytes.
    const std::vector<uint8_t> first = ReadBytes(PathOf("same.rsrc"));

    // One way of touching the open file that leaves its content the same in the end.
    struct Case {
        const char* what;
        void (*touch)(int16_t refNum);
    };
    const Case cases[] = {
        {"map marked changed", [](int16_t r) { SetResFileAttrs(r, static_cast<int16_t>(GetResFileAttrs(r) | mapChanged)); }},
        {"converted resources changed and written",
         [](int16_t) {
             // One type converted by the Resource Manager itself and one by the callback, each
             // with a single resource, so index 1 finds it.
             for (ResType t : {'ALRT', 'FOND'}) {
                 Handle h = Get1IndResource(t, 1);
                 ChangedResource(h);
                 WriteResource(h);
             }
         }},
        {"renamed and named back",
         [](int16_t) {
             // The handle stays good while id and name change, so the second call can use it to
             // restore 128 and the old name. The leading bytes 5 and 7 are the name lengths.
             Handle h = Get1Resource('TEXT', 128);
             const unsigned char other[] = "\x05Other";
             const unsigned char back[] = "\x07Read Me";
             SetResInfo(h, 7, other);
             SetResInfo(h, 128, back);
         }},
        {"changed after loading with loading off",
         [](int16_t) {
             // Gives an empty handle first and fills it by LoadResource. Marking it changed then
             // makes the loaded data the source for writing, which must equal the stored 1000
             // bytes.
             SetResLoad(kFalse);
             Handle h = Get1Resource('DATA', 1);
             SetResLoad(kTrue);
             LoadResource(h);
             ChangedResource(h);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one file, so a difference left by one would also show in those after it.
        refNum = Open("same.rsrc");
        ASSERT_GT(refNum, 0);
        c.touch(refNum);
        // Writes explicitly first; the close that follows must leave the same bytes too.
        UpdateResFile(refNum);
        EXPECT_EQ(ResError(), noErr);
        CloseResFile(refNum);
        EXPECT_EQ(ReadBytes(PathOf("same.rsrc")), first);
    }
}

TEST_F(ResourceFilesTest, ChangesPersist) {
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("edit.rsrc");
    Add('TEXT', 1, {1});
    Add('TEXT', 2, {2}, "two");
    Add('MISC', 9, {9, 9});
    CloseResFile(refNum);

    refNum = Open("edit.rsrc");
    Handle one = Get1Resource('TEXT', 1);
    // Growing the handle from 1 to 3 bytes keeps the first, so the data ends as 1, 10, 11.
    SetHandleSize(one, 3);
    (*one)[1] = 10;
    (*one)[2] = 11;
    ChangedResource(one);
    const auto newName = P("renamed");
    // Gives 'TEXT' 2 both a new id, 20, and a new name; its data is not touched.
    SetResInfo(Get1Resource('TEXT', 2), 20, newName.data());
    // Takes away the sole 'MISC' resource, to see that the type goes with it.
    RemoveResource(Get1Resource('MISC', 9));
    EXPECT_EQ(ResError(), noErr);
    Handle extra = HandleOf({7, 7, 7});
    AddResource(extra, 'NEW ', 5, nullptr);
    CloseResFile(refNum);

    refNum = Open("edit.rsrc");
    EXPECT_EQ(BytesOf(Get1Resource('TEXT', 1)), (std::vector<uint8_t>{1, 10, 11}));
    // The old id must be gone, not kept beside the new one.
    EXPECT_EQ(Get1Resource('TEXT', 2), nullptr);
    const auto lookup = P("Renamed");
    Handle renamed = Get1NamedResource('TEXT', lookup.data());
    ASSERT_NE(renamed, nullptr);
    int16_t id = 0;
    // Null may be passed for the parts of the information that are not wanted.
    GetResInfo(renamed, &id, nullptr, nullptr);
    EXPECT_EQ(id, 20);
    EXPECT_EQ(Count1Resources('MISC'), 0);
    // 'TEXT' and 'NEW ' remain; a type without resources is left out when the file is written.
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(BytesOf(Get1Resource('NEW ', 5)), (std::vector<uint8_t>{7, 7, 7}));
}

// The chain: Get searches the current file and those opened before it; Get1 the current one.
TEST_F(ResourceFilesTest, ChainOfOpenFiles) {
    SetResByteSwapping(kFalse);
    // Opened first, so it is the bottom of the chain. Add puts resources into the current file, so
    // the order of Create and Add calls decides where each one lands.
    const int16_t program = Create("program.rsrc");
    Add('TEST', 128, {1});
    Add('ONLY', 1, {11});
    const int16_t library = Create("library.rsrc");
    Add('TEST', 128, {2});
    Add('LIBR', 7, {22});
    EXPECT_EQ(CurResFile(), library);

    // Both files hold 'TEST' 128; the search starts at the current file, so the library's copy
    // wins.
    EXPECT_EQ(BytesOf(GetResource('TEST', 128)), std::vector<uint8_t>{2});
    EXPECT_EQ(Get1Resource('ONLY', 1), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    Handle only = GetResource('ONLY', 1);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(HomeResFile(only), program);
    // Resources are counted per file, so the same type and id in both files counts twice.
    EXPECT_EQ(CountResources('TEST'), 2);
    EXPECT_EQ(Count1Resources('TEST'), 1);
    // Types are counted once over the chain: 'TEST', 'ONLY' and 'LIBR'.
    EXPECT_EQ(CountTypes(), 3);
    // The index runs on from the current file into the next one down: 1 is the library's 'TEST', 2
    // the program's.
    EXPECT_EQ(HomeResFile(GetIndResource('TEST', 2)), program);

    UseResFile(program);
    EXPECT_EQ(CurResFile(), program);
    EXPECT_EQ(BytesOf(GetResource('TEST', 128)), std::vector<uint8_t>{1});
    EXPECT_EQ(GetResource('LIBR', 7), nullptr);            // files above are not searched
    EXPECT_EQ(CountResources('TEST'), 1);

    // Opening an open file again answers its number and leaves the current file alone.
    EXPECT_EQ(Open("library.rsrc", 1), library);
    EXPECT_EQ(CurResFile(), program);

    // Makes the library current first, so that selecting 0 has something to change.
    UseResFile(library);
    UseResFile(0);                                         // the bottom of the chain
    EXPECT_EQ(CurResFile(), program);
    UseResFile(library);
    // The closed file was the current one, so the top of what is left takes over.
    CloseResFile(library);
    EXPECT_EQ(CurResFile(), program);
    // An unknown number sets the error and must leave the current file as it was.
    UseResFile(library);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), program);
}

TEST_F(ResourceFilesTest, LoadingReleasingAndDetaching) {
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("load.rsrc");
    Add('DATA', 1, {1, 2, 3});
    CloseResFile(refNum);
    refNum = Open("load.rsrc");

    SetResLoad(kFalse);
    Handle h = Get1Resource('DATA', 1);
    // Loading goes back on at once; otherwise later Get calls would answer empty handles too.
    SetResLoad(kTrue);
    ASSERT_NE(h, nullptr);
    // The handle itself exists, but its master pointer is null until the data is loaded.
    EXPECT_EQ(*h, nullptr);
    // The size is known from the file even though no data is in memory.
    EXPECT_EQ(GetMaxResourceSize(h), 3);
    LoadResource(h);
    EXPECT_EQ(BytesOf(h), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Get1Resource('DATA', 1), h);                 // one handle per resource

    EmptyHandle(h);                                        // as when purged
    // Asking again refills the emptied handle in place, so pointers to it that a program kept stay
    // good.
    EXPECT_EQ(Get1Resource('DATA', 1), h);
    EXPECT_EQ(BytesOf(h), (std::vector<uint8_t>{1, 2, 3}));

    DetachResource(h);
    EXPECT_EQ(HomeResFile(h), -1);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(HGetState(h) & kHandleResourceBit, 0);
    // Detaching cuts the tie to the handle but leaves the resource in the file, so the next Get
    // loads a second, separate copy.
    Handle again = Get1Resource('DATA', 1);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, h);
    EXPECT_EQ(BytesOf(h), BytesOf(again));
    // After detaching, the handle belongs to the caller, who must dispose of it.
    DisposeHandle(h);

    ChangedResource(again);
    // Refused while the change is unwritten, and the handle stays a resource of its file.
    ReleaseResource(again);                                // changes would be lost
    EXPECT_EQ(ResError(), resAttrErr);
    EXPECT_EQ(HomeResFile(again), refNum);
}

TEST_F(ResourceFilesTest, ErrorsAnswerTheToolboxNumbers) {
    SetResByteSwapping(kFalse);
    EXPECT_EQ(Open("missing.rsrc"), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);
    // An empty file exists but has no header to read, so it gives eofErr where a missing one gives
    // fnfErr.
    WriteBytes(PathOf("empty"), {});
    EXPECT_EQ(Open("empty"), kResFileNotOpened);
    EXPECT_EQ(ResError(), eofErr);
    WriteBytes(PathOf("text"), {'a', 'b'});
    // A file with content is never turned into a resource file; the next check shows its bytes are
    // untouched.
    EXPECT_EQ(CreateResFileAtPath(PathOf("text")), dupFNErr);
    EXPECT_EQ(ReadBytes(PathOf("text")), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(CreateResFileAtPath(PathOf("empty")), noErr);   // an empty file gets a map

    const int16_t refNum = Create("errors.rsrc");
    Add('DATA', 1, {1});
    Handle h = Get1Resource('DATA', 1);
    // The handle is already a resource, and one handle cannot stand for two.
    AddResource(h, 'DATA', 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    EXPECT_EQ(Get1Resource('DATA', 99), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    // Protection takes effect at once and blocks both removing the resource and marking it
    // changed.
    SetResAttrs(h, resProtected);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    // A plain handle that was never added, so calls expecting a resource must refuse it.
    Handle loose = NewHandle(4);
    RemoveResource(loose);
    EXPECT_EQ(ResError(), rmvResFailed);
    GetResInfo(loose, nullptr, nullptr, nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(loose);
    CloseResFile(refNum);
    // Closed a second time on purpose: the number is no longer on the chain.
    CloseResFile(refNum);
    EXPECT_EQ(ResError(), resFNotFound);

    // A file opened for reading refuses changes.
    const int16_t readOnly = Open("errors.rsrc", 1);
    AddResource(NewHandle(1), 'DATA', 3, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    CloseResFile(readOnly);
}

TEST_F(ResourceFilesTest, StringsFromStringLists) {
    int16_t refNum = Create("strings.rsrc");
    SetResByteSwapping(kFalse);
    // Three strings, "One", an empty one and "Three". The empty one in the middle checks that a
    // length of 0 still moves on by its length byte.
    Add('STR#', 300, {0, 3, 3, 'O', 'n', 'e', 0, 5, 'T', 'h', 'r', 'e', 'e'});
    Add('STR#', 301, {0, 9, 1, 'x'});                        // claims more than it holds
    Add('STR ', 301, {4, 'N', 'o', ' ', '^'});
    CloseResFile(refNum);
    // The list is stored raw but read with swapping on, so the count is in machine order when
    // GetIndString sees it.
    SetResByteSwapping(kTrue);
    refNum = Open("strings.rsrc");

    struct Case {
        int16_t list, index;
        std::string text;
    };
    // For list 300, index 4 is past the count and 0 is below the first. List 301 claims 9 strings
    // in 4 bytes: index 2 starts at 2 + 1 + 1 = 4, already the end, so it reads as empty. List 999
    // does not exist.
    const Case cases[] = {
        {300, 1, "One"}, {300, 2, ""}, {300, 3, "Three"}, {300, 4, ""}, {300, 0, ""},
        {301, 1, "x"},   {301, 2, ""}, {301, 9, ""},      {999, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << "/" << c.index);
        Str255 s;
        // A false length beforehand shows that the call sets it even when there is no string.
        s[0] = 99;
        GetIndString(s, c.list, c.index);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), c.text);
    }
    StringHandle str = GetString(301);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*str + 1), (*str)[0]), "No ^");
    EXPECT_EQ(GetString(302), nullptr);
}

// A resource handle disposed of by its user is forgotten; a new handle that takes its
// master pointer is not mistaken for the resource, nor disposed of when the file closes.
TEST_F(ResourceFilesTest, DisposedResourceHandleIsForgotten) {
    SetResByteSwapping(kFalse);
    const int16_t refNum = Create("disposed.rsrc");
    Add('DATA', 1, {4, 5});
    Handle h = Get1Resource('DATA', 1);
    ChangedResource(h);
    // Puts the data on disk before the handle goes, so the resource can be loaded again from the
    // file.
    UpdateResFile(refNum);
    DisposeHandle(h);
    // Allocated right after the disposal, so that it can receive the master pointer just freed.
    Handle other = NewHandle(8);
    EXPECT_EQ(HomeResFile(other), -1);
    Handle again = Get1Resource('DATA', 1);
    ASSERT_NE(again, nullptr);
    // The resource is still in the file and comes back from its stored bytes in a new handle.
    EXPECT_EQ(BytesOf(again), (std::vector<uint8_t>{4, 5}));
    CloseResFile(refNum);
    // Closing disposes of the file's own resource handles and must leave this one alone.
    EXPECT_TRUE(IsValidHandle(other));
    DisposeHandle(other);
}

TEST_F(ResourceFilesTest, ReadOnlyMapIsNeitherChangedNorWritten) {
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("locked.rsrc");
    Add('DATA', 1, {1});
    CloseResFile(refNum);
    const std::vector<uint8_t> before = ReadBytes(PathOf("locked.rsrc"));

    refNum = Open("locked.rsrc");
    // The file itself was opened for writing; the attribute on its map is what refuses the changes
    // below.
    SetResFileAttrs(refNum, mapReadOnly);
    Handle h = Get1Resource('DATA', 1);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    AddResource(NewHandle(1), 'DATA', 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);
    // Both bits together: the map asks to be written but is read-only, so closing skips the write
    // and reports no error.
    SetResFileAttrs(refNum, mapReadOnly | mapChanged);
    CloseResFile(refNum);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadBytes(PathOf("locked.rsrc")), before);
}
