// toolbox/resources/ResourceMap.h
#pragma once
// One open resource file as the Resource Manager holds it: the file's bytes, its map
// parsed into types and references, and the reader and writer of the stored layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

namespace resmap {

// One reference of the map.
struct ResEntry {
    ResType type = 0;
    int16_t id = 0;
    uint8_t attrs = 0;
    bool hasName = false;
    std::string name;                    // Mac Roman bytes, at most 255
    // The data as stored in the file when opened: the offset of its bytes (after the
    // length word) in the image, and their length; hasDiskData false for new resources.
    // A reference whose data lies outside the data area is damaged: loading it fails.
    bool hasDiskData = false;
    bool diskDamaged = false;
    uint64_t diskOffset = 0;
    uint32_t diskSize = 0;
    // Data taken by WriteResource, in file order; replaces the disk data when written.
    bool hasWritten = false;
    std::vector<uint8_t> written;
    Handle handle = nullptr;             // the loaded (or empty) resource handle
    bool nativeInMemory = false;         // the handle's data was converted to memory order
};

struct ResTypeList {
    ResType type = 0;
    std::vector<std::unique_ptr<ResEntry>> entries;
};

struct ResFile {
    int16_t refNum = 0;
    std::string path;
    uint64_t device = 0;                 // the open file's identity, to find it again
    uint64_t inode = 0;
    bool writable = false;
    uint16_t attrs = 0;
    std::vector<uint8_t> image;          // the whole file as read at open (or last write)
    std::vector<uint8_t> headerPad;      // the 240 bytes between the header and the data
    std::vector<std::unique_ptr<ResTypeList>> types;

    ResTypeList* FindType(ResType type) const;
    ResEntry* Find(ResType type, int16_t id) const;
};

// Parses a whole file image into file (types, attrs, headerPad; image is moved in).
// Answers noErr, eofErr for an empty image, or mapReadErr when any part of the header
// or map lies outside the image or the map. A reference whose data lies outside the
// data area only marks its entry damaged (diskDamaged).
OSErr ParseResourceFile(std::vector<uint8_t> image, ResFile& file);

// Builds the file's new image: header, the preserved 240 bytes, the data of every
// resource in map order (data holds them in that order, in file byte order), then the
// map. Types without resources are left out. Answers noErr, or addResFailed when the
// file would exceed the layout's 16-bit and 24-bit offsets.
OSErr BuildResourceFile(const ResFile& file, const std::vector<std::vector<uint8_t>>& data,
                        std::vector<uint8_t>* out);

// The 286 bytes of a file holding an empty map.
std::vector<uint8_t> EmptyResourceFile();

}  // namespace resmap
