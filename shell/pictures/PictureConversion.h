// shell/pictures/PictureConversion.h
#pragma once
// Bitmap files to toolbox pictures, for picture draw objects and the dialog pictures of
// block code. A name without a suffix gets ".bmp"; a name that is not a full path is
// looked up in the "Extensions" folder.
#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// The bitmap kinds read: the 40-byte header, uncompressed, 1, 4, 8 or 24 bits a pixel.
constexpr uint16_t kBitmapSignature = 0x4D42;   // "BM"
constexpr uint32_t kBitmapInfoSize = 40;
constexpr int32_t kLargestBitmapSide = 32767;   // QuickDraw's coordinates are 16-bit

// 0 and the picture with its size on success; 1 on any failure (a missing file, not a
// bitmap file, the older header layout, a header that does not fit its file, no pixels),
// with no picture.
int16_t ConvertBMPToPict(ConstStr255Param name, PicHandle* picture, int32_t* size);
// The same for a file named by its path.
int16_t ConvertBMPFileToPict(const std::string& path, PicHandle* picture, int32_t* size);
// The same for the bytes of a bitmap file held in memory.
int16_t ConvertBMPBytesToPict(const std::string& bytes, PicHandle* picture, int32_t* size);
