// shell/embed/EmbedPictures.cpp
#include "shell/embed/EmbedPictures.h"

#include "shell/pictures/Metafiles.h"
#include "shell/pictures/PictureConversion.h"

namespace {

// A DIB is a bitmap file without its 14-byte file header; the header is put back so the
// bitmap reader can take it. The pixels follow the colour table.
std::string DibAsBitmapFile(const StreamBytes& dib) {
    // Fields past the end of a short DIB read as zero, so a truncated one still gets a file header
    // and the bitmap reader decides what to make of it.
    auto u32 = [&](size_t at) {
        return at + 4 <= dib.size() ? dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | uint32_t(dib[at + 3]) << 24 : 0u;
    };
    const uint32_t headerSize = u32(0);
    const uint32_t bitCount = dib.size() >= 16 ? uint32_t(dib[14] | dib[15] << 8) : 0u;
    uint32_t colours = u32(32);
    if (colours == 0 && bitCount > 0 && bitCount <= 8) colours = 1u << bitCount;
    // With a 40-byte header, 8 bits a pixel and a stored count of 0, the table has 1 << 8 = 256
    // entries of 4 bytes, so the pixels start at 14 + 40 + 1024 = 1078.
    const uint64_t offset = 14ull + headerSize + 4ull * (colours > 256 ? 256 : colours);
    const uint64_t total = 14ull + dib.size();
    std::string file;
    file += "BM";
    // Three 32-bit values, low byte first, follow the two letters: 2 + 12 gives the 14 bytes.
    for (uint64_t v : {total, uint64_t{0}, offset})
        for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((v >> shift) & 0xFF);
    file.resize(14);
    file.append(reinterpret_cast<const char*>(dib.data()), dib.size());
    return file;
}

}  // namespace

PicHandle PresentationPicture(const Presentation& p, std::string* error) {
    PicHandle picture = nullptr;
    int32_t size = 0;
    if (p.data.empty()) {
        *error = "it has no picture of itself";
        return nullptr;
    }
    if (p.format == kFormatDib) {
        if (ConvertBMPBytesToPict(DibAsBitmapFile(p.data), &picture, &size) != 0) {
            *error = "its bitmap picture cannot be read";
            return nullptr;
        }
        return picture;
    }
    const std::string bytes(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    MetafileKind kind;
    // Only a DIB is chosen by the format number. Anything else is judged by its bytes, so a
    // metafile under another or absent format number can still be drawn.
    if (!MetafileKindOf(bytes, &kind)) {
        *error = "its picture is of a kind this program does not draw";
        return nullptr;
    }
    size = static_cast<int32_t>(bytes.size());
    if (ConvertWMFToPict(nullptr, &picture, bytes.data(), true, &size, true) != kFilterDone || picture == nullptr) {
        *error = "its metafile picture cannot be played";
        return nullptr;
    }
    return picture;
}
