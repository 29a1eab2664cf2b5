// shell/embed/CompoundFile.h
#pragma once
// A compound file (structured storage) held in memory: its streams by path and its class
// identifier, read from the bytes of an embedded object's storage and written back as a
// new image. The bytes come from model files, so the reader trusts none of them.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using StreamBytes = std::vector<uint8_t>;

struct CompoundFile {
    // Paths with '/' between storages; names keep their leading control characters
    // ("\1Ole10Native", "\2OlePres000").
    std::map<std::string, StreamBytes> streams;
    // Every storage below the root by its path, with its class identifier (zeros for
    // none): documents keep class identifiers on their storages and empty storages too.
    std::map<std::string, std::array<uint8_t, 16>> storages;
    uint8_t classID[16] = {};
};

// Whole streams larger than this are refused: no object a worksheet shows holds more.
constexpr uint64_t kLargestStream = 256u << 20;

// The streams of the image; false with the reason in words when the bytes are not a
// compound file or are damaged.
bool ReadCompoundFile(const uint8_t* bytes, size_t count, CompoundFile* file, std::string* error);
// A new image of `file`; false with the reason when it cannot be made.
bool WriteCompoundFile(const CompoundFile& file, StreamBytes* image, std::string* error);
