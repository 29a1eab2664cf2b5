// shell/scrap/ClipboardPictures.cpp
#include "shell/scrap/ClipboardPictures.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "shell/scrap/OffscreenWorld.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Pictures wider or higher than this are not carried as images: a row of direct pixels
// in a picture holds at most 4,095 of them.
constexpr int kMaxSide = 4095;

// libpng calls this repeatedly with pieces of the file; the io pointer is the string given to
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The read position in an image held by the caller, who must keep the string alive while libpng
// reads. `at` is the next byte to hand out and never passes the end.
struct PngSource {
    const std::string* data;
    size_t at;
};

void ReadPng(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return but jumps to the setjmp in PngToPicture, so the copy below never
    // reads past the end. With 100 bytes and `at` at 96, a request for 8 stops here.
    if (source->at + length > source->data->size()) png_error(png, "the image data ends early");
    std::memcpy(out, source->data->data() + source->at, length);
    source->at += length;
}

}  // namespace

bool PictureToPng(const void* picture, int32_t length, std::string& png) {
    if (picture == nullptr || length < kPictHeaderSize) return false;
    Picture header;
    // Copied out because the bytes passed in need not be aligned for a Picture.
    std::memcpy(&header, picture, sizeof header);
    Rect frame = header.picFrame;
    // The int result holds even the widest frame: from -32768 to 32767 gives 65535, which the
    // limit then refuses.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    Handle pic = NewHandle(length);
    if (pic == nullptr) return false;
    std::memcpy(*pic, picture, static_cast<size_t>(length));
    // The same size moved to the origin, so the picture is shifted and not scaled: a frame from 10
    // to 110 is drawn from 0 to 100.
    Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    {
        // The world lives in a block of its own and is gone before the setjmp below, as a jump
        // must not skip its destructor.
        OffscreenWorld offscreen(bounds);
        if (offscreen.World() == nullptr) {
            DisposeHandle(pic);
            return false;
        }
        // A picture need not paint its whole frame; without this the untouched pixels would be
        // undefined.
        EraseRect(&bounds);
        DrawPicture(reinterpret_cast<PicHandle>(pic), &bounds);
        for (int v = 0; v < height; ++v) {
            const uint32_t* row = offscreen.Row(v);
            for (int h = 0; h < width; ++h) {
                png_byte* p = &rgb[(static_cast<size_t>(v) * width + h) * 3];
                // A pixel is 0x00RRGGBB and the casts keep the low 8 bits: 0x00336699 gives 0x33,
                // 0x66, 0x99.
                p[0] = static_cast<png_byte>(row[h] >> 16);
                p[1] = static_cast<png_byte>(row[h] >> 8);
                p[2] = static_cast<png_byte>(row[h]);
            }
        }
    }
    DisposeHandle(pic);

    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    // Covers both failures, as info stays null without a writer; the destroy call accepts a null
    // writer.
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        return false;
    }
    // Collects the file apart from `png`, which is changed only after the whole image has been
    // written. It is declared before the setjmp so that it is still destroyed properly after an
    // error.
    std::string out;
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(writer, &out, AppendPng, nullptr);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (int v = 0; v < height; ++v) png_write_row(writer, &rgb[static_cast<size_t>(v) * width * 3]);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    png.swap(out);
    return true;
}

PicHandle PngToPicture(const std::string& png) {
    // The length is tested first because the signature check reads 8 bytes.
    if (png.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(png.data()), 0, 8) != 0) return nullptr;
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = reader != nullptr ? png_create_info_struct(reader) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        return nullptr;
    }
    PngSource source{&png, 0};
    std::vector<png_byte> rgba;
    png_uint_32 width = 0, height = 0;
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(reader, &source, ReadPng);
    png_read_info(reader, info);
    width = png_get_image_width(reader, info);
    height = png_get_image_height(reader, info);
    // Checked before any pixel memory is asked for, which limits it to 4095 * 4095 * 4 =
    // 67,076,100 bytes and keeps both sides within the int16_t of a Rect.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) png_error(reader, "the image is too large");
    // Every kind of PNG image read as 8-bit RGBA.
    png_set_expand(reader);
    png_set_strip_16(reader);
    png_set_gray_to_rgb(reader);
    // Adds an opaque alpha where the image has none, so such pixels pass the blending below
    // unchanged.
    png_set_add_alpha(reader, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(reader);
    // Must follow the settings above, since it makes them take effect; from here a row is width *
    // 4 bytes.
    png_read_update_info(reader, info);
    rgba.resize(static_cast<size_t>(width) * height * 4);
    std::vector<png_bytep> rows(height);
    // These point into rgba, which must not be resized until the image has been read.
    for (png_uint_32 v = 0; v < height; ++v) rows[v] = &rgba[static_cast<size_t>(v) * width * 4];
    png_read_image(reader, rows.data());
    png_destroy_read_struct(&reader, &info, nullptr);

    Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    OffscreenWorld offscreen(bounds);
    if (offscreen.World() == nullptr) return nullptr;
    for (png_uint_32 v = 0; v < height; ++v) {
        uint32_t* row = offscreen.Row(static_cast<int>(v));
        for (png_uint_32 h = 0; h < width; ++h) {
            const png_byte* p = &rgba[(static_cast<size_t>(v) * width + h) * 4];
            // Transparent parts of the image come out on white, as on a page.
            const unsigned a = p[3];
            // Blends over white, with 127 added to round to the nearest value. Alpha 255 gives c
            // back, alpha 0 gives 255, and black at alpha 128 gives (255 * 127 + 127) / 255 = 127.
            auto over = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            row[h] = over(p[0]) << 16 | over(p[1]) << 8 | over(p[2]);
        }
    }
    PicHandle picture = OpenPicture(&bounds);
    if (picture == nullptr) return nullptr;
    const BitMap* bits = GetPortBitMapForCopyBits(offscreen.World());
    // Copying the world onto itself changes no pixel; it is done so that the open picture records
    // the bits.
    CopyBits(bits, bits, &bounds, &bounds, srcCopy, nullptr);
    ClosePicture();
    // The caller owns the picture and releases it with KillPicture, as AppScrap::Get does.
    return picture;
}
