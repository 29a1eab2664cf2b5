// shell/embed/tests/EmbedStorageTest.cpp
// The stored form of embedded objects: compound files written and read back, damaged
// bytes refused in words, packaged files and presentations taken apart and made again,
// and the names of exported files kept inside their folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstring>

#include "shell/embed/CompoundFile.h"
#include "shell/embed/EmbedPictures.h"
#include "shell/embed/OleStreams.h"
#include "testsupport/EmbedFixtures.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Checks the storage code from the outside: values are built in memory, passed through a writer
// and then the matching reader, and compared field by field, so no sample files are needed.
// Damaged inputs are mostly good bytes with one spot changed, which ties a refusal to that one
// change. Readers answer false or null and put their reason in an error string, and the tests look
// at both. The name and extension checks run over small tables, with a trace of the row's text to
// tell which row failed.
TEST(CompoundFile, StreamsAndClassComeBackAsWritten) {
    CompoundFile file;
    for (int i = 0; i < 16; ++i) file.classID[i] = static_cast<uint8_t>(i * 7);
    file.streams["\x01" "CompObj"] = {1, 2, 3};
    file.streams["CONTENTS"] = StreamBytes(5000, 0xAB);   // past the small-stream limit
    file.streams["Inner/Deeper/Leaf"] = {9};
    file.streams["Empty"] = {};
    // Storages keep their class identifiers, and one without streams stays.
    const std::array<uint8_t, 16> inner = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::array<uint8_t, 16> vacant = {0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77};
    file.storages["Inner"] = inner;
    file.storages["Vacant"] = vacant;
    StreamBytes image;
    std::string error;
    ASSERT_TRUE(WriteCompoundFile(file, &image, &error)) << error;
    CompoundFile read;
    ASSERT_TRUE(ReadCompoundFile(image.data(), image.size(), &read, &error)) << error;
    EXPECT_EQ(read.streams, file.streams);
    EXPECT_EQ(0, std::memcmp(read.classID, file.classID, 16));
    const std::map<std::string, std::array<uint8_t, 16>> storages = {
        {"Inner", inner}, {"Inner/Deeper", {}}, {"Vacant", vacant}};
    EXPECT_EQ(read.storages, storages);
}

// Each case stores exactly one stream of one byte, so the answer can come only from the class or
// from the stream's name, not from what the stream holds.
TEST(OleStreams, AStorageThatIsADocumentIsKnownByItsClassOrItsBody) {
    const uint8_t workbook[16] = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const uint8_t text[16] = {0x06, 0x09, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const uint8_t slides[16] = {0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11, 0x86, 0xEA, 0, 0xAA, 0, 0xB9, 0x29, 0xE8};
    const uint8_t none[16] = {};
    struct Case {
        const uint8_t* classID;
        const char* stream;
        const char* extension;
    };
    // The first three rows pair a known class with a stream name that says nothing; the next four
    // have zeros for a class and rely on the name. The last two expect an empty extension:
    // CONTENTS is no document's body, and a package is not itself a document.
    const Case cases[] = {
        {workbook, "Anything", "xls"},
        {text, "Anything", "doc"},
        {slides, "Anything", "ppt"},
        {none, "Workbook", "xls"},
        {none, "Book", "xls"},
        {none, "WordDocument", "doc"},
        {none, "PowerPoint Document", "ppt"},
        {none, "CONTENTS", ""},
        {kPackageClassID, "\x01" "Ole10Native", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        CompoundFile file;
        std::memcpy(file.classID, c.classID, 16);
        file.streams[c.stream] = {1};
        EXPECT_EQ(DocumentExtension(file), c.extension);
    }
}

TEST(CompoundFile, DamagedBytesAreRefusedInWords) {
    const StreamBytes good = testsupport::PackagedTextStorage("a.txt", "text");
    ASSERT_FALSE(good.empty());
    struct Case { const char* what; StreamBytes bytes; };
    StreamBytes badSignature = good;
    // XOR with 0xFF changes the byte whatever its value was, so the signature cannot match by
    // chance.
    badSignature[0] ^= 0xFF;
    // 700 bytes keep the 512-byte header whole and 188 bytes after it, so the header reads well
    // and the sectors it points to are missing. The good file must be at least 700 bytes long for
    // this range to be valid.
    StreamBytes cut(good.begin(), good.begin() + 700);
    StreamBytes badSector = good;
    // Offset 0x4C is where the header's list of FAT sectors begins, four bytes an entry, so eight
    // bytes spoil two entries. Each becomes sector 0xEEEEEEEE, far beyond this small file.
    for (size_t i = 0x4C; i < 0x4C + 8; ++i) badSector[i] = 0xEE;   // the first FAT sectors
    // The native stream's directory entry claims 2^47 bytes.
    StreamBytes huge = good;
    const char16_t native[] = u"\x01Ole10Native";
    const auto* name = reinterpret_cast<const uint8_t*>(native);
    // Directory names are stored as two-byte characters with a closing null: 12 characters and the
    // null make 13, or 26 bytes. The name opens its 128-byte entry, so the match is also the
    // entry's start.
    const auto entry = std::search(huge.begin(), huge.end(), name, name + 2 * 13);
    ASSERT_NE(entry, huge.end());
    // The low 32 bits of 2^47 are all zero, so a reader that looked only at the lower half of the
    // size would take the stream for an empty one.
    const uint64_t claimed = uint64_t{1} << 47;
    // The size is the last eight bytes of the entry, at 0x78 (120). The check above must come
    // first, since without a match this would write past the end of the buffer.
    std::memcpy(&*(entry + 0x78), &claimed, 8);
    const Case cases[] = {{"empty", {}}, {"not a compound file", badSignature}, {"cut short", cut},
                          {"a FAT sector past the end", badSector}, {"a stream claiming 2^47 bytes", huge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompoundFile read;
        std::string error;
        EXPECT_FALSE(ReadCompoundFile(c.bytes.data(), c.bytes.size(), &read, &error));
        EXPECT_FALSE(error.empty());
        // A refused file leaves no streams behind, so a caller never sees half of one.
        EXPECT_TRUE(read.streams.empty());
    }
}

TEST(OleStreams, PackageAndPresentationTakenApartAndMadeAgain) {
    PackagedFile p;
    p.label = "report.txt";
    p.sourcePath = "C:\\report.txt";
    p.tempPath = "C:\\Temp\\report.txt";
    p.contents = {'h', 'i'};
    p.trailer = {7, 7, 7};
    std::string error;
    PackagedFile back;
    ASSERT_TRUE(ReadPackage(MakePackage(p), &back, &error)) << error;
    EXPECT_EQ(back.label, p.label);
    EXPECT_EQ(back.sourcePath, p.sourcePath);
    EXPECT_EQ(back.tempPath, p.tempPath);
    EXPECT_EQ(back.contents, p.contents);
    EXPECT_EQ(back.trailer, p.trailer) << "what follows the file is kept";

    // A count reaching past the end, and a link instead of a file, are refused.
    StreamBytes cut = MakePackage(p);
    // Eight bytes go: the three of the trailer, the two of the contents and three more that stand
    // before them.
    cut.resize(cut.size() - 5 - p.trailer.size());
    EXPECT_FALSE(ReadPackage(cut, &back, &error));
    StreamBytes link = MakePackage(p);
    // The index passes a two-byte head, both strings with their nulls, and the low half of the
    // little-endian kind: 2 + 10 + 1 + 13 + 1 + 2 = 29. Only that byte changes, so the rest is
    // still a well-formed package.
    link[2 + p.label.size() + 1 + p.sourcePath.size() + 1 + 2] = 1;   // kind 0x00010000
    EXPECT_FALSE(ReadPackage(link, &back, &error));
    EXPECT_NE(error.find("link"), std::string::npos);

    Presentation pres;
    pres.format = kFormatMetafilePict;
    pres.aspect = kAspectContent;
    pres.width = 3528;
    pres.height = 1764;
    pres.data = testsupport::RedBlueMetafile();
    Presentation read;
    ASSERT_TRUE(ReadPresentation(MakePresentation(pres), &read, &error));
    EXPECT_EQ(read.format, pres.format);
    EXPECT_EQ(read.width, 3528u);
    EXPECT_EQ(read.height, 1764u);
    EXPECT_EQ(read.data, pres.data);
    StreamBytes shortData = MakePresentation(pres);
    // One missing byte is enough for a refusal; the data is not handed back short.
    shortData.pop_back();
    EXPECT_FALSE(ReadPresentation(shortData, &read, &error));

    EXPECT_EQ(ReadTypeNames(MakeCompObj("Package", "Package")).progID, "Package");
    // Two bytes are too few to hold any names. This reader has no error to report, so it answers
    // with empty ones.
    EXPECT_EQ(ReadTypeNames(StreamBytes{1, 2}).userType, "");
}

TEST(OleStreams, TheMetafilePresentationBecomesAPicture) {
    Presentation pres;
    pres.format = kFormatMetafilePict;
    pres.data = testsupport::RedBlueMetafile();
    std::string error;
    PicHandle pic = PresentationPicture(pres, &error);
    ASSERT_NE(pic, nullptr) << error;
    const Rect frame = (**pic).picFrame;
    // Only the proportions are compared, so the scale the converter picks may change without
    // breaking this.
    EXPECT_EQ(frame.right - frame.left, frame.bottom - frame.top) << "a square drawing";
    KillPicture(pic);

    // Ten bytes end inside the metafile's own header, which takes 18.
    pres.data.resize(10);
    EXPECT_EQ(PresentationPicture(pres, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(OleStreams, ExportedFileNamesStayInTheirFolder) {
    struct Case { const char* stored; const char* name; };
    // Both kinds of slash end a folder part, leading dots and control characters are dropped, and
    // a name with nothing left ("..", an empty one, "dir/") becomes the fallback given as second
    // argument.
    const Case cases[] = {
        {"notes.txt", "notes.txt"},
        {"C:\\Users\\x\\data.csv", "data.csv"},
        {"../../etc/passwd", "passwd"},
        {"..", "object"},
        {".hidden", "hidden"},
        {"a\x01\x1F" "b", "ab"},
        {"", "object"},
        {"dir/", "object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(SafeFileName(c.stored, "object"), c.name);
    }
}

}  // namespace
