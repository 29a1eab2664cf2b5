// shell/scrap/ClipboardPictures.h
#pragma once
// Pictures between the scrap and the host clipboard, which carries them as PNG images:
// a picture is drawn on white into an off-screen world and its pixels encoded; an image
// from another program becomes a picture of one direct-pixel copy.
#include <cstdint>
#include <string>

#include "toolbox/quickdraw/QDTypes.h"

// The picture (its bytes as stored: size, frame, opcodes) drawn into a PNG image; false
// when the picture's frame is empty or too large, or memory cannot be had.
bool PictureToPng(const void* picture, int32_t length, std::string& png);
// A new picture of the PNG image, framed at (0, 0); null when the data is no PNG image
// this can read or memory cannot be had.
PicHandle PngToPicture(const std::string& png);
