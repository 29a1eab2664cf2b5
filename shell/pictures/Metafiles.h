// shell/pictures/Metafiles.h
#pragma once
// Windows metafiles (the plain kind, WMF, and the enhanced kind, EMF) and toolbox pictures,
// through libuemf. The picture filter plays a metafile's drawing into a recorded picture
// (lines, rectangles, ellipses, polygons and bitmaps, in their pens and brushes) and gives
// it in its stored, big-endian form; ConvertWMFToPict makes it a picture of this machine.
// The other way, a picture becomes a metafile holding its image, for the clipboard.
#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

enum class MetafileKind { kPlain, kEnhanced };

// Results of the filter; the callers take any other value than 0 as a failed conversion.
constexpr int16_t kFilterDone = 0;
constexpr int16_t kFilterNotAMetafile = 1;   // neither kind, or damaged
constexpr int16_t kFilterNoFile = 2;         // the named file could not be read
constexpr int16_t kFilterNoPicture = 3;      // the drawing could not be recorded
constexpr int16_t kFilterNoMemory = 0x40;    // memory for the input could not be had

// The filter's entry points, found at start-up.
using MetafileFilter = int16_t (*)(const std::string& metafile, std::string& storedPicture);
extern MetafileFilter exportFunc;

// The metafile filter is part of the program: always true.
Boolean ReadWMFProcs();

// A metafile to a picture. File mode (`inMemory` false): `fileName` in the Extensions
// folder (a full path as it is), ".wmf" appended unless `noSuffix`. Memory mode: the
// `*size` bytes at `bits`. On 0 the picture and its size are given back; otherwise
// neither is touched.
int16_t ConvertWMFToPict(ConstStr255Param fileName, PicHandle* picture, const void* bits, Boolean inMemory,
                         int32_t* size, Boolean noSuffix);

// The filter itself: the metafile's bytes played into a picture, in stored form.
int16_t MetafileToStoredPicture(const std::string& metafile, std::string& storedPicture);
// The picture (its bytes as in memory: header in this machine's order) drawn and kept as
// a metafile of the given kind with one bitmap; false when the picture's frame is empty
// or too large, or memory cannot be had.
bool PictureToMetafile(const void* picture, int32_t length, MetafileKind kind, std::string& metafile);
// The kind of metafile the bytes hold, false when neither.
bool MetafileKindOf(const std::string& bytes, MetafileKind* kind);
