// shell/embed/OleStreams.h
#pragma once
// The streams of an embedded object's compound file that this program reads or makes:
// the cached presentation ("\2OlePres000"), the native data ("\1Ole10Native"), the
// packaged file inside a package's native data, the object's type names ("\1CompObj"),
// and the object header ("\1Ole"). All numbers are little-endian, as the format keeps them.
#include <string>

#include "shell/embed/CompoundFile.h"

extern const char kPresentationStream[];   // "\2OlePres000"
extern const char kNativeStream[];         // "\1Ole10Native"
extern const char kCompObjStream[];        // "\1CompObj"
extern const char kOleStream[];            // "\1Ole"
extern const char kContentsStream[];       // "CONTENTS"

// Clipboard formats a presentation may hold.
constexpr uint32_t kFormatMetafilePict = 3;
constexpr uint32_t kFormatDib = 8;
constexpr uint32_t kFormatEnhMetafile = 14;
constexpr uint32_t kAspectContent = 1;
constexpr uint32_t kAspectIcon = 4;

struct Presentation {
    uint32_t format = 0;        // a standard clipboard format; 0 for a named or absent one
    uint32_t aspect = 0;
    uint32_t width = 0, height = 0;   // HIMETRIC
    StreamBytes data;           // a metafile (no placeable header), a DIB or an EMF
};

// False with the reason when the stream is short or its sizes reach past its end.
bool ReadPresentation(const StreamBytes& stream, Presentation* out, std::string* error);
StreamBytes MakePresentation(const Presentation& p);

// "\1Ole10Native": a 32-bit count, then the native bytes.
bool ReadNativeData(const StreamBytes& stream, StreamBytes* data, std::string* error);
StreamBytes MakeNativeData(const StreamBytes& data);

// A packaged file: its label (the file's name), its source path, the temporary path the
// packager used, and its bytes. What follows the bytes (wide copies of the names) is kept.
struct PackagedFile {
    std::string label, sourcePath, tempPath;
    StreamBytes contents;
    StreamBytes trailer;
};
bool ReadPackage(const StreamBytes& native, PackagedFile* out, std::string* error);
StreamBytes MakePackage(const PackagedFile& p);

// The user type name ("Package", "Bitmap Image") and the class's program name from
// "\1CompObj"; empty when absent or unreadable.
struct ObjectTypeNames {
    std::string userType, progID;
};
ObjectTypeNames ReadTypeNames(const StreamBytes& stream);
StreamBytes MakeCompObj(const std::string& userType, const std::string& progID);
StreamBytes MakeOleHeader();

// The package class, {0003000C-0000-0000-C000-000000000046}, in its stored byte order.
extern const uint8_t kPackageClassID[16];

// The extension ("bmp", "wmf", "emf", "png", "pdf", "txt"...) that a file of these bytes
// would have when its kind shows in its first bytes; empty otherwise.
std::string KindExtension(const StreamBytes& bytes);
// The extension ("xls", "doc", "ppt") of the document that a storage is itself: a
// spreadsheet workbook, a word-processor file or a presentation, known by the storage's
// class or else by the stream its kind keeps its body in; empty for any other storage.
std::string DocumentExtension(const CompoundFile& file);
// A file name that is safe to create in a folder of ours: the last part of `name` (either
// slash), without control characters or a leading dot; `fallback` when nothing is left.
std::string SafeFileName(const std::string& name, const std::string& fallback);
