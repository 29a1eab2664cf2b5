// toolbox/quickdraw/QDTypes.h
#pragma once
// QuickDraw's records and constants under their Toolbox names: bitmaps and pixel maps,
// patterns, colours, regions, polygons, pictures, the bottleneck record and the graphics
// port. Every port here is a colour port drawing in 32-bit pixels (0x00RRGGBB in a
// host-order word) or, given a one-bit bitmap (SetPortBits), in one bit per pixel, so
// GrafPort and CGrafPort are one record carrying both the classic and the colour fields.
#include "toolbox/MacTypes.h"

// --- Bitmaps and pixel maps ------------------------------------------------------------
// A BitMap whose rowBytes has the high bit set describes 32-bit pixels (a PixMap or a
// port's pixels); without it, one bit per pixel, most significant bit first, 1 black.
// Colours drawn into one bit are black when darker than middle grey, white otherwise.
constexpr int16_t kPixMapFlag = static_cast<int16_t>(0x8000);
constexpr int16_t kRowBytesMask = 0x3FFF;

struct BitMap {
    Ptr baseAddr;
    int16_t rowBytes;
    Rect bounds;
};
using BitMapPtr = BitMap*;

struct ColorSpec {
    int16_t value;
    struct {
        uint16_t red, green, blue;
    } rgb;
};

struct ColorTable {
    int32_t ctSeed;
    int16_t ctFlags;
    int16_t ctSize;                       // entries - 1
    ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = CTabPtr*;

struct PixMap {
    Ptr baseAddr;
    int16_t rowBytes;                     // kPixMapFlag | bytes per row
    Rect bounds;
    int16_t pmVersion;
    int16_t packType;
    int32_t packSize;
    Fixed hRes;
    Fixed vRes;
    int16_t pixelType;
    int16_t pixelSize;                    // 32 for every pixel map QuickDraw makes
    int16_t cmpCount;
    int16_t cmpSize;
    int32_t planeBytes;
    CTabHandle pmTable;
    int32_t pmReserved;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMapPtr*;

// --- Patterns and colours --------------------------------------------------------------
struct Pattern {
    uint8_t pat[8];
};
using PatPtr = Pattern*;
using PatHandle = PatPtr*;
using ConstPatternParam = const Pattern*;

// A colour pattern. patType 0 is a classic pattern (pat1Data, drawn in the port's
// colours); 1 a pixel image: patMap describes it (bounds (0, 0, height, width), 32-bit
// pixels) and patData holds its pixels, rows of width 0x00RRGGBB words; 2 one colour
// (MakeRGBPat), kept as a 1 x 1 image. pat1Data is the pattern's one-bit form.
enum : int16_t {
    kPixPatOld = 0,
    kPixPatColor = 1,
    kPixPatRGB = 2,
};
struct PixPat;
using PixPatPtr = PixPat*;
using PixPatHandle = PixPatPtr*;

struct PixPat {
    int16_t patType;
    PixMapHandle patMap;
    Handle patData;
    Handle patXData;
    int16_t patXValid;
    Handle patXMap;
    Pattern pat1Data;
};

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct HSVColor {
    uint16_t hue;                         // fraction of the circle, 0..65535
    uint16_t saturation;
    uint16_t value;
};

// The eight classic colours (ForeColor, BackColor), as the planes they name.
enum : int32_t {
    whiteColor = 30,
    blackColor = 33,
    yellowColor = 69,
    magentaColor = 137,
    redColor = 205,
    cyanColor = 273,
    greenColor = 341,
    blueColor = 409,
};

// --- Transfer modes --------------------------------------------------------------------
enum : int16_t {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
    blend = 32,
    addPin = 33,
    addOver = 34,
    subPin = 35,
    transparent = 36,
    addMax = 37,
    subOver = 38,
    adMin = 39,
    hilite = 50,                          // swaps the background and highlight colours under the ink
    ditherCopy = 64,
};

// --- Text faces --------------------------------------------------------------------------
using Style = unsigned char;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64,
};

// Font numbers of the classic families.
enum : int16_t {
    systemFont = 0,
    applFont = 1,
    newYork = 2,
    geneva = 3,
    monaco = 4,
    venice = 5,
    london = 6,
    athens = 7,
    sanFran = 8,
    toronto = 9,
    cairo = 11,
    losAngeles = 12,
    times = 20,
    helvetica = 21,
    courier = 22,
    symbol = 23,
    mobile = 24,
};

struct FontInfo {
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
};

// --- Regions and polygons ----------------------------------------------------------------
// A region is its size and bounding box followed, unless it is a rectangle (rgnSize 10),
// by the scan lines where its outline changes: for each, the line's v and the h values
// where inside and outside swap relative to the line above, closed by 0x7FFF; a final
// 0x7FFF ends the region. This is also the form pictures store.
struct MacRegion {
    uint16_t rgnSize;
    Rect rgnBBox;
};
using Region = MacRegion;
using RgnPtr = MacRegion*;
using RgnHandle = RgnPtr*;
constexpr int16_t kRgnEnd = 0x7FFF;

struct Polygon {
    int16_t polySize;                     // bytes: 10 + 4 per point
    Rect polyBBox;
    Point polyPoints[1];
};
using PolyPtr = Polygon*;
using PolyHandle = PolyPtr*;

// --- Pictures ------------------------------------------------------------------------------
// In memory the header (size and frame) is in this machine's order, as the Resource
// Manager loads it; the opcodes after it stay big-endian, as stored.
struct Picture {
    int16_t picSize;                      // low 16 bits of the whole size
    Rect picFrame;
    // version 2 opcodes follow, big-endian
};
constexpr int32_t kPictHeaderSize = 10;
using PicPtr = Picture*;
using PicHandle = PicPtr*;

// --- Pen state -----------------------------------------------------------------------------
struct PenState {
    Point pnLoc;
    Point pnSize;
    int16_t pnMode;
    Pattern pnPat;
};

// --- Bottleneck procedures -------------------------------------------------------------------
using GrafVerb = int16_t;
enum : GrafVerb {
    kQDGrafVerbFrame = 0,
    kQDGrafVerbPaint = 1,
    kQDGrafVerbErase = 2,
    kQDGrafVerbInvert = 3,
    kQDGrafVerbFill = 4,
    frame = 0,
    paint = 1,
    erase = 2,
    invert = 3,
    fill = 4,
};

using QDTextProcPtr = void (*)(int16_t byteCount, const void* textBuf, Point numer, Point denom);
using QDLineProcPtr = void (*)(Point newPt);
using QDRectProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDRRectProcPtr = void (*)(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
using QDOvalProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDArcProcPtr = void (*)(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle);
using QDPolyProcPtr = void (*)(GrafVerb verb, PolyHandle poly);
using QDRgnProcPtr = void (*)(GrafVerb verb, RgnHandle rgn);
using QDBitsProcPtr = void (*)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                               int16_t mode, RgnHandle maskRgn);
using QDCommentProcPtr = void (*)(int16_t kind, int16_t dataSize, Handle dataHandle);
using QDTxMeasProcPtr = int16_t (*)(int16_t byteCount, const void* textAddr, Point* numer,
                                    Point* denom, FontInfo* info);
using QDGetPicProcPtr = void (*)(void* dataPtr, int16_t byteCount);
using QDPutPicProcPtr = void (*)(const void* dataPtr, int16_t byteCount);

struct QDProcs {
    QDTextProcPtr textProc;
    QDLineProcPtr lineProc;
    QDRectProcPtr rectProc;
    QDRRectProcPtr rRectProc;
    QDOvalProcPtr ovalProc;
    QDArcProcPtr arcProc;
    QDPolyProcPtr polyProc;
    QDRgnProcPtr rgnProc;
    QDBitsProcPtr bitsProc;
    QDCommentProcPtr commentProc;
    QDTxMeasProcPtr txMeasProc;
    QDGetPicProcPtr getPicProc;
    QDPutPicProcPtr putPicProc;
};
using QDProcsPtr = QDProcs*;
// Every port draws in colour, so the colour record is the same record.
using CQDProcs = QDProcs;
using CQDProcsPtr = QDProcs*;

// --- The graphics port -------------------------------------------------------------------------
struct GrafPort {
    int16_t device;
    BitMap portBits;                      // kPixMapFlag set: 32-bit pixels; else one bit per pixel
    Rect portRect;
    RgnHandle visRgn;
    RgnHandle clipRgn;
    Pattern bkPat;
    Pattern fillPat;
    Point pnLoc;
    Point pnSize;
    int16_t pnMode;
    Pattern pnPat;
    int16_t pnVis;
    int16_t txFont;
    Style txFace;
    int16_t txMode;
    int16_t txSize;
    Fixed spExtra;
    int32_t fgColor;                      // classic colour of ForeColor
    int32_t bkColor;
    int16_t colrBit;
    int16_t patStretch;
    Handle picSave;                       // the picture being recorded, or null
    Handle rgnSave;                       // non-null while a region is open
    Handle polySave;                      // the polygon being recorded, or null
    QDProcsPtr grafProcs;                 // null: the standard procedures
    // The colour port's fields.
    PixMapHandle portPixMap;              // the same pixels as portBits
    int16_t portVersion;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    int16_t chExtra;
    int16_t pnLocHFrac;
    RGBColor rgbOpColor;                  // weight of the blend mode, the pin of addPin/subPin
    RGBColor rgbHiliteColor;
    // Colour patterns of the pen, background and fill; null: the classic patterns above.
    // PenPixPat/BackPixPat set them, PenPat/BackPat/PenNormal return to the classic ones.
    // The port does not own them.
    PixPatHandle pnPixPat;
    PixPatHandle bkPixPat;
    PixPatHandle fillPixPat;
};
using GrafPtr = GrafPort*;
using CGrafPort = GrafPort;
using CGrafPtr = GrafPort*;
using WindowPtr = GrafPtr;
using CWindowPtr = GrafPtr;
using GWorldPtr = GrafPtr;

// --- Devices ---------------------------------------------------------------------------------------
struct GDevice {
    int16_t gdRefNum;
    int16_t gdID;
    int16_t gdType;
    Handle gdITable;
    int16_t gdResPref;
    Handle gdSearchProc;
    Handle gdCompProc;
    int16_t gdFlags;
    PixMapHandle gdPMap;
    int32_t gdRefCon;
    Handle gdNextGD;
    Rect gdRect;
    int32_t gdMode;
};
using GDPtr = GDevice*;
using GDHandle = GDPtr*;

// --- Icons and cursors -------------------------------------------------------------------------------
using Bits16 = int16_t[16];
struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = CursPtr*;

// A colour icon: its pixel map (indexed pixels in iconData, colours in pmTable, which the
// program may change between drawings), the mask and black-and-white bitmaps, whose bits
// follow in iconMaskData (mask first). Fields are in this machine's order.
struct CIcon {
    PixMap iconPMap;
    BitMap iconMask;
    BitMap iconBMap;
    Handle iconData;
    int16_t iconMaskData[1];
};
using CIconPtr = CIcon*;
using CIconHandle = CIconPtr*;

// QuickDraw's globals as the program reads them.
struct QDGlobals {
    GrafPtr thePort;
    Pattern white;
    Pattern black;
    Pattern gray;
    Pattern ltGray;
    Pattern dkGray;
    Cursor arrow;
    BitMap screenBits;
    int32_t randSeed;
};

using QDErr = int16_t;
using GWorldFlags = uint32_t;
enum : GWorldFlags {
    pixPurge = 1u << 0,
    noNewDevice = 1u << 1,
    useTempMem = 1u << 2,
    keepLocal = 1u << 3,
    pixelsPurgeable = 1u << 6,
    pixelsLocked = 1u << 7,
    mapPix = 1u << 16,
    newDepth = 1u << 17,
    alignPix = 1u << 18,
    newRowBytes = 1u << 19,
    reallocPix = 1u << 20,
    clipPix = 1u << 28,
    stretchPix = 1u << 29,
    ditherPix = 1u << 30,
    gwFlagErr = 1u << 31,
};

// QuickDraw's result codes.
enum : OSErr {
    rgnOverflowErr = -147,
    insufficientStackErr = -149,
    noMemForPictPlaybackErr = -145,
    cMatchErr = -150,
    cTempMemErr = -151,
    cNoMemErr = -152,
    cRangeErr = -153,
    cProtectErr = -154,
    cDevErr = -155,
    cResErr = -156,
    pixmapTooDeepErr = -148,
    rgnTooBigErr = -500,
    pictInfoVersionErr = -11000,
};
