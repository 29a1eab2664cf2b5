// shell/embed/OleStreams.cpp
#include "shell/embed/OleStreams.h"

#include <cstring>
#include <utility>

// Reads and builds the byte layouts of an embedded object's streams, and works out what kind of
// file such bytes hold. The readers run a StreamCursor through short-circuit tests in stored field
// order, so the first field that does not fit stops them. MakePresentation, MakeNativeData and
// MakePackage append the same fields in the same order, so a layout changed on one side must
// change on the other. A package takes two steps: ReadNativeData strips the length, then
// ReadPackage parses what it held.
const char kPresentationStream[] = "\x02OlePres000";
const char kNativeStream[] = "\x01Ole10Native";
// The literal is split because 'C' is a hex digit: in one piece, "\x01C" would be read as a single
// escape.
const char kCompObjStream[] = "\x01" "CompObj";
const char kOleStream[] = "\x01Ole";
const char kContentsStream[] = "CONTENTS";

const uint8_t kPackageClassID[16] = {0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

namespace {

// A reader that answers false instead of reading past the end.
class StreamCursor {
public:
    explicit StreamCursor(const StreamBytes& b) : bytes(b) {}
    bool U16(uint16_t* v) {
        if (Left() < 2) return false;
        *v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }
    bool U32(uint32_t* v) {
        if (Left() < 4) return false;
        *v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool Take(size_t n, StreamBytes* out) {
        if (Left() < n) return false;
        out->assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        at += n;
        return true;
    }
    bool Skip(size_t n) {
        if (Left() < n) return false;
        at += n;
        return true;
    }
    // A zero-terminated string; false when no terminator is left.
    bool CString(std::string* s) {
        const auto* begin = bytes.data() + at;
        const void* nul = std::memchr(begin, 0, Left());
        if (nul == nullptr) return false;
        const size_t n = static_cast<const uint8_t*>(nul) - begin;
        s->assign(reinterpret_cast<const char*>(begin), n);
        at += n + 1;
        return true;
    }
    // A 32-bit count including the terminator, then the characters.
    bool CountedString(std::string* s) {
        // The count 4 with "abc" and a zero gives "abc"; a count of 0 gives an empty string. When
        // the characters are missing, the cursor has already moved past the count.
        uint32_t n;
        if (!U32(&n) || Left() < n) return false;
        s->assign(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        while (!s->empty() && s->back() == '\0') s->pop_back();
        return true;
    }
    // The position never exceeds the size, so this subtraction cannot wrap. A new method must test
    // Left() before it moves the position.
    size_t Left() const { return bytes.size() - at; }
    size_t Position() const { return at; }

private:
    // Held by reference: the stream must outlive the cursor and keep its contents meanwhile.
    const StreamBytes& bytes;
    size_t at = 0;
};

void Put16(StreamBytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(StreamBytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutCString(StreamBytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
void PutCountedString(StreamBytes& out, const std::string& s) {
    Put32(out, static_cast<uint32_t>(s.size() + 1));
    PutCString(out, s);
}

// Clipboard format markers of a presentation and of CompObj.
constexpr uint32_t kNoFormat = 0;
constexpr uint32_t kStandardFormat = 0xFFFFFFFF;
constexpr uint32_t kMacFormat = 0xFFFFFFFE;

// The marker decides what follows it: nothing for 0, a four-byte value for the two highest
// markers, otherwise a name of that many bytes, so a marker of 8 skips 8 bytes. Only a standard
// format's number is reported; the other cases leave 0.
bool ReadFormat(StreamCursor& c, uint32_t* format) {
    uint32_t marker;
    if (!c.U32(&marker)) return false;
    *format = 0;
    if (marker == kNoFormat) return true;
    if (marker == kStandardFormat || marker == kMacFormat) {
        uint32_t value;
        if (!c.U32(&value)) return false;
        if (marker == kStandardFormat) *format = value;
        return true;
    }
    return c.Skip(marker);   // a registered format's name
}

constexpr uint16_t kPackageSignature = 2;
constexpr uint32_t kPackageEmbedded = 0x00030000;   // the packaged file's bytes follow

}  // namespace

bool ReadPresentation(const StreamBytes& stream, Presentation* out, std::string* error) {
    StreamCursor c(stream);
    uint32_t deviceSize, lindex, advf, reserved, size;
    *out = Presentation{};
    // deviceSize counts its own four bytes, so 4 means that no device data follows. Smaller values
    // are refused because deviceSize - 4 would wrap to nearly 4 GB. The fields must be read in
    // this order, and after a failure `out` may hold those already read.
    if (!ReadFormat(c, &out->format) || !c.U32(&deviceSize) || deviceSize < 4 || !c.Skip(deviceSize - 4) ||
        !c.U32(&out->aspect) || !c.U32(&lindex) || !c.U32(&advf) || !c.U32(&reserved) || !c.U32(&out->width) ||
        !c.U32(&out->height) || !c.U32(&size) || !c.Take(size, &out->data)) {
        *error = "its picture is damaged";
        return false;
    }
    return true;
}

// Ten 32-bit fields come first, so the picture's bytes start at offset 40. A format of 0 is also
// written behind the standard marker and reads back as 0.
StreamBytes MakePresentation(const Presentation& p) {
    StreamBytes out;
    Put32(out, kStandardFormat);
    Put32(out, p.format);
    Put32(out, 4);              // no target device
    Put32(out, p.aspect);
    Put32(out, 0xFFFFFFFF);     // every index
    Put32(out, 2);              // advise: prime first
    Put32(out, 0);
    Put32(out, p.width);
    Put32(out, p.height);
    Put32(out, static_cast<uint32_t>(p.data.size()));
    out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

bool ReadNativeData(const StreamBytes& stream, StreamBytes* data, std::string* error) {
    StreamCursor c(stream);
    uint32_t size;
    // Bytes beyond the counted ones are ignored, so a longer stream is accepted.
    if (!c.U32(&size) || !c.Take(size, data)) {
        *error = "its native data is damaged";
        return false;
    }
    return true;
}

StreamBytes MakeNativeData(const StreamBytes& data) {
    StreamBytes out;
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool ReadPackage(const StreamBytes& native, PackagedFile* out, std::string* error) {
    StreamCursor c(native);
    uint16_t signature;
    uint32_t kind, tempLength, size;
    *out = PackagedFile{};
    // `native` is what ReadNativeData returns, with the leading count already gone. These two
    // strings have no length and end at their zero.
    if (!c.U16(&signature) || signature != kPackageSignature || !c.CString(&out->label) ||
        !c.CString(&out->sourcePath) || !c.U32(&kind)) {
        *error = "its packaged file is damaged";
        return false;
    }
    if (kind != kPackageEmbedded) {
        *error = "it holds a link to a file, not the file";
        return false;
    }
    StreamBytes temp;
    // Unlike the two names before it, the temporary path carries a length, which includes its
    // terminator. The last Take asks for exactly what is left, perhaps nothing, so it cannot fail.
    if (!c.U32(&tempLength) || !c.Take(tempLength, &temp) || !c.U32(&size) || !c.Take(size, &out->contents) ||
        !c.Take(c.Left(), &out->trailer)) {
        *error = "its packaged file is damaged";
        return false;
    }
    out->tempPath.assign(temp.begin(), temp.end());
    while (!out->tempPath.empty() && out->tempPath.back() == '\0') out->tempPath.pop_back();
    return true;
}

// The label and source path must hold no zero byte, since ReadPackage would end them there and
// misread the fields after it. The trailer goes back unchanged, whatever the other fields now say.
StreamBytes MakePackage(const PackagedFile& p) {
    StreamBytes out;
    Put16(out, kPackageSignature);
    PutCString(out, p.label);
    PutCString(out, p.sourcePath);
    Put32(out, kPackageEmbedded);
    Put32(out, static_cast<uint32_t>(p.tempPath.size() + 1));
    PutCString(out, p.tempPath);
    Put32(out, static_cast<uint32_t>(p.contents.size()));
    out.insert(out.end(), p.contents.begin(), p.contents.end());
    out.insert(out.end(), p.trailer.begin(), p.trailer.end());
    return out;
}

ObjectTypeNames ReadTypeNames(const StreamBytes& stream) {
    StreamCursor c(stream);
    ObjectTypeNames names;
    uint32_t format;
    // The 28 bytes are the three 32-bit words and sixteen identifier bytes that MakeCompObj writes
    // first. If the user type cannot be read, both names come back empty; if only the program name
    // fails, the user type is kept.
    if (!c.Skip(28) || !c.CountedString(&names.userType)) return {};
    if (!ReadFormat(c, &format) || !c.CountedString(&names.progID)) names.progID.clear();
    return names;
}

StreamBytes MakeCompObj(const std::string& userType, const std::string& progID) {
    StreamBytes out;
    Put32(out, 0xFFFE0001);     // reserved, version
    Put32(out, 0x00000A03);
    Put32(out, 0xFFFFFFFF);
    out.insert(out.end(), 16, 0);
    PutCountedString(out, userType);
    // A zero marker has nothing after it, so ReadFormat takes just these four bytes and the
    // program name follows directly.
    Put32(out, kNoFormat);
    PutCountedString(out, progID);
    Put32(out, 0x71B239F4);     // marks the wide-character part, left empty
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

StreamBytes MakeOleHeader() {
    StreamBytes out;
    Put32(out, 0x02000001);
    out.insert(out.end(), 16, 0);
    return out;
}

std::string KindExtension(const StreamBytes& b) {
    auto starts = [&](const char* sig, size_t n) { return b.size() >= n && std::memcmp(b.data(), sig, n) == 0; };
    if (starts("BM", 2)) return "bmp";
    if (starts("\x89PNG", 4)) return "png";
    if (starts("%PDF", 4)) return "pdf";
    if (starts("\xD7\xCD\xC6\x9A", 4)) return "wmf";
    if (starts("\xFF\xD8\xFF", 3)) return "jpg";
    // An enhanced metafile opens with a record of type 1 and has its signature at offset 40, so 44
    // bytes are needed before either is looked at.
    if (b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && std::memcmp(b.data() + 40, " EMF", 4) == 0)
        return "emf";
    if (starts("{\\rtf", 5)) return "rtf";
    if (starts("PK\x03\x04", 4)) return "zip";
    return "";
}

std::string DocumentExtension(const CompoundFile& file) {
    // Class identifiers as stored: the first three fields little-endian.
    struct Kind {
        uint8_t classID[16];
        const char* extension;
    };
    static const Kind kClasses[] = {
        {{0x20, 0x08, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "xls"},   // workbook, 8
        {{0x21, 0x08, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "xls"},   // chart, 8
        {{0x10, 0x08, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "xls"},   // workbook, 5
        {{0x11, 0x08, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "xls"},   // chart, 5
        {{0x06, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "doc"},   // document, 8
        {{0x00, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}, "doc"},   // document, 6
        {{0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11, 0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}, "ppt"},
        {{0x11, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11, 0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}, "ppt"},
    };
    for (const Kind& k : kClasses)
        if (std::memcmp(file.classID, k.classID, 16) == 0) return k.extension;
    // A class this list does not know: the body stream tells the kind.
    static const std::pair<const char*, const char*> kBodies[] = {
        {"Workbook", "xls"}, {"Book", "xls"}, {"WordDocument", "doc"}, {"PowerPoint Document", "ppt"}};
    // The map's keys are full paths, so only a stream directly under the root matches: "Workbook"
    // does, "Sub/Workbook" does not.
    for (const auto& [stream, extension] : kBodies)
        if (file.streams.count(stream) != 0) return extension;
    return "";
}

// "C:\tmp\a.bmp" gives "a.bmp". Control characters go before the leading dots and spaces are
// stripped, so a dot hidden behind one is removed too. A name such as "..", or one that ends in a
// slash, leaves nothing and gives the fallback, which is returned without this filtering.
std::string SafeFileName(const std::string& name, const std::string& fallback) {
    const size_t slash = name.find_last_of("/\\:");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string out;
    for (char ch : base)
        if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) out += ch;
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    return out.empty() ? fallback : out;
}
