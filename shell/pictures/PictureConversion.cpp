// shell/pictures/PictureConversion.cpp
#include "shell/pictures/PictureConversion.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/dll/DLLs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The bytes are put together low byte first, so a field reads the same whatever the machine's own
// byte order: the bytes 0x42 0x4D give 0x4D42.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift, since a value of 0x80 or more moved up 24
// places would not fit a signed int.
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

struct BitmapHeader {
    uint32_t pixelOffset = 0;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t colours = 0;
    uint32_t imageSize = 0;
    bool topDown = false;
};

// Every field is checked against the file before anything is allocated from it.
bool ReadHeader(std::istream& in, uint64_t fileSize, BitmapHeader* h) {
    unsigned char file[14], info[40];
    if (!in.read(reinterpret_cast<char*>(file), sizeof file) || U16(file) != kBitmapSignature) return false;
    // The header's own size is read alone first, so that another layout is refused before the 36
    // bytes that follow are taken for fields of this one.
    if (!in.read(reinterpret_cast<char*>(info), 4) || U32(info) != kBitmapInfoSize) return false;
    if (!in.read(reinterpret_cast<char*>(info + 4), sizeof info - 4)) return false;
    h->pixelOffset = U32(file + 10);
    h->width = static_cast<int32_t>(U32(info + 4));
    int32_t height = static_cast<int32_t>(U32(info + 8));
    h->topDown = height < 0;
    // INT32_MIN has no positive counterpart, so it has to be turned away before the negation on
    // the next line.
    if (height == INT32_MIN) return false;
    h->height = height < 0 ? -height : height;
    const uint16_t planes = U16(info + 12);
    h->bitCount = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    h->imageSize = U32(info + 20);
    h->colours = U32(info + 32);
    if (planes != 1 || compression != 0) return false;
    if (h->width < 1 || h->height < 1 || h->width > kLargestBitmapSide || h->height > kLargestBitmapSide) return false;
    if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 24) return false;
    // Pixels of 24 bits carry their colours themselves. A count given with them is dropped, so no
    // table is read for such a file.
    if (h->bitCount == 24) h->colours = 0;
    else if (h->colours == 0 || h->colours > (1u << h->bitCount)) {
        if (h->colours > (1u << h->bitCount)) return false;
        // A count of zero stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
        h->colours = 1u << h->bitCount;
    }
    // Rows are padded to whole groups of 4 bytes. A row of 13 pixels at 8 bits is 104 bits,
    // rounded up to 128, or 16 bytes. With both sides at most 32767 the product stays below 2^32,
    // so the cast two lines down loses nothing.
    const uint64_t rowBytes = ((static_cast<uint64_t>(h->bitCount) * h->width + 31) & ~uint64_t{31}) / 8;
    const uint64_t needed = rowBytes * h->height;
    // A missing or too large image size becomes the computed one and a smaller one fails, so after
    // this check imageSize equals rows times row bytes. The pixel loop relies on that to stay
    // inside its buffer.
    if (h->imageSize == 0 || h->imageSize > needed) h->imageSize = static_cast<uint32_t>(needed);
    if (h->imageSize < needed) return false;
    const uint64_t tableEnd = 14 + kBitmapInfoSize + 4ull * h->colours;
    // An offset of zero means that the pixels follow the colour table directly. The sums are
    // 64-bit, so an offset near 2^32 cannot wrap round and pass.
    const uint64_t pixels = h->pixelOffset != 0 ? h->pixelOffset : tableEnd;
    return tableEnd <= fileSize && pixels >= tableEnd && pixels + needed <= fileSize;
}

// Expects the stream at its first byte. The result goes to the caller only at the very end; the
// earlier returns leave `picture` and `size` as the callers cleared them.
int16_t ConvertBMPStreamToPict(std::istream& in, uint64_t fileSize, PicHandle* picture, int32_t* size) {
    BitmapHeader h;
    if (!ReadHeader(in, fileSize, &h)) return 1;
    std::vector<unsigned char> table(4ull * h.colours);
    if (!table.empty() && !in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size())))
        return 1;
    // Without an offset the stream already stands at the pixels, just behind the table.
    if (h.pixelOffset != 0) in.seekg(h.pixelOffset);
    std::vector<unsigned char> pixels(h.imageSize);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) return 1;

    const Rect bounds{0, 0, static_cast<int16_t>(h.height), static_cast<int16_t>(h.width)};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || world == nullptr) return 1;
    // The caller's port and device are kept before the first switch, to be put back once the
    // recording is over.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    const uint32_t rowBytes = ((uint32_t{h.bitCount} * h.width + 31) & ~31u) / 8;
    for (int32_t row = 0; row < h.height; ++row) {
        const unsigned char* line = pixels.data() + static_cast<size_t>(row) * rowBytes;
        // Rows run from the bottom up unless the height was negative: in a picture 7 high, the
        // first row of the file goes to v = 6.
        const int16_t v = static_cast<int16_t>(h.topDown ? row : h.height - 1 - row);
        for (int32_t x = 0; x < h.width; ++x) {
            uint32_t b = 0, g = 0, r = 0;
            if (h.bitCount == 24) {
                b = line[3 * x], g = line[3 * x + 1], r = line[3 * x + 2];
            } else {
                const uint32_t bitPos = static_cast<uint32_t>(x) * h.bitCount;
                // The leftmost pixel sits in the high bits of its byte. At 4 bits, x = 3 starts at
                // bit 12, which is byte 1 with a shift of 0, the low half.
                const uint32_t shift = 8 - h.bitCount - bitPos % 8;
                uint32_t index = (line[bitPos / 8] >> shift) & ((1u << h.bitCount) - 1);
                // A table may hold fewer colours than the bits can name. An index beyond its end
                // takes entry 0 instead of reading past the vector.
                if (index >= h.colours) index = 0;
                b = table[4 * index], g = table[4 * index + 1], r = table[4 * index + 2];
            }
            // Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 0xFF
            // becomes 0xFFFF and 0x80 becomes 0x8080.
            const RGBColor c{static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
            SetCPixel(static_cast<int16_t>(x), v, &c);
        }
    }
    // The pixels are copied into a picture recorded in a port of the same size.
    PicHandle made = nullptr;
    GWorldPtr recorder = nullptr;
    if (NewGWorld(&recorder, 32, &bounds, nullptr, nullptr, 0) == noErr && recorder != nullptr) {
        SetGWorld(recorder, nullptr);
        // OpenPicture records what is drawn in the current port, which is why the recorder is made
        // current first. The CopyBits call is the one drawing recorded.
        made = OpenPicture(&bounds);
        if (made != nullptr) {
            CopyBits(&world->portBits, &recorder->portBits, &bounds, &bounds, srcCopy,
                     nullptr);
            ClosePicture();
        }
    }
    // The saved port comes back before the worlds go, so that the current port is not one that has
    // been disposed of.
    SetGWorld(savedPort, savedDevice);
    if (recorder != nullptr) DisposeGWorld(recorder);
    DisposeGWorld(world);
    // Still null when the second world or the picture could not be made. Both cases come here
    // after the clean-up above.
    if (made == nullptr) return 1;
    *picture = made;
    *size = GetHandleSize(reinterpret_cast<Handle>(made));
    return 0;
}

}  // namespace

int16_t ConvertBMPFileToPict(const std::string& path, PicHandle* picture, int32_t* size) {
    *picture = nullptr;
    *size = 0;
    // Opened at its end, so that the position gives the file's size; it is then wound back for the
    // reader.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 1;
    const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    return ConvertBMPStreamToPict(in, fileSize, picture, size);
}

int16_t ConvertBMPBytesToPict(const std::string& bytes, PicHandle* picture, int32_t* size) {
    *picture = nullptr;
    *size = 0;
    std::istringstream in(bytes, std::ios::binary);
    return ConvertBMPStreamToPict(in, bytes.size(), picture, size);
}

int16_t ConvertBMPToPict(ConstStr255Param name, PicHandle* picture, int32_t* size) {
    std::string file(reinterpret_cast<const char*>(name + 1), name[0]);
    // Only a dot in the fourth place from the end counts as a suffix: "chart.bmp" and "chart.gif"
    // stay as they are, while "chart" becomes "chart.bmp".
    if (file.size() < 4 || file[file.size() - 4] != '.') file += ".bmp";
    const std::string path = !file.empty() && file[0] == '/' ? file : ExtensionsFolder() + "/" + file;
    return ConvertBMPFileToPict(path, picture, size);
}
