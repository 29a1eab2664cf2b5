// toolbox/quickdraw/QuickDraw.h
#pragma once
// QuickDraw and Color QuickDraw: ports, the pen, shapes, regions, colours, transfer modes,
// bit transfers, text, pictures, off-screen worlds and icons, drawn into 32-bit pixels
// or one-bit bitmaps.
// Coordinates are the Toolbox's: integers on the lines between pixels, the pen hanging
// below and to the right of its location.
#include <vector>

#include "toolbox/quickdraw/QDTypes.h"

extern QDGlobals qd;

// QDError answers the result of the last call that can fail (regions, pictures, worlds).
OSErr QDError();

// --- Start-up and the screen ----------------------------------------------------------------
// InitGraf makes the screen (its size from SetScreenSize, 1024 x 768 otherwise) and the
// globals; the argument is the address of qd.thePort, as the program passes it.
void InitGraf(void* globalPtr);
void SetScreenSize(int16_t width, int16_t height);

// --- Ports ---------------------------------------------------------------------------------------
void OpenPort(GrafPtr port);
void InitPort(GrafPtr port);
void ClosePort(GrafPtr port);
void OpenCPort(CGrafPtr port);
void InitCPort(CGrafPtr port);
void CloseCPort(CGrafPtr port);
void SetPort(GrafPtr port);
void MacSetPort(GrafPtr port);
void GetPort(GrafPtr* port);
void GrafDevice(int16_t device);
void SetPortBits(const BitMap* bm);
void PortSize(int16_t width, int16_t height);
void MovePortTo(int16_t leftGlobal, int16_t topGlobal);
void SetOrigin(int16_t h, int16_t v);
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);
void ClipRect(const Rect* r);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);
void SetStdProcs(QDProcs* procs);
void SetStdCProcs(CQDProcs* procs);

// --- Pen and lines ------------------------------------------------------------------------------------
void HidePen();
void ShowPen();
void GetPen(Point* pt);
void GetPenState(PenState* pnState);
void SetPenState(const PenState* pnState);
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
void PenNormal();
void MoveTo(int16_t h, int16_t v);
void Move(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);
void MacLineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void BackPat(const Pattern* pat);
void StuffHex(void* thingPtr, ConstStr255Param s);

// --- Colours -------------------------------------------------------------------------------------------
void ForeColor(int32_t color);
void BackColor(int32_t color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void OpColor(const RGBColor* color);
void InvertColor(RGBColor* color);
Boolean GetGray(GDHandle device, const RGBColor* backGround, RGBColor* foreGround);
void RGB2HSV(const RGBColor* rgb, HSVColor* hsv);
void HSV2RGB(const HSVColor* hsv, RGBColor* rgb);
void GetCPixel(int16_t h, int16_t v, RGBColor* cPix);
void SetCPixel(int16_t h, int16_t v, const RGBColor* cPix);
Boolean GetPixel(int16_t h, int16_t v);

// --- The highlight ----------------------------------------------------------------------------
// Clearing the hilite bit (LMSetHiliteMode(LMGetHiliteMode() & ~(1 << hiliteBit))) makes
// the next XOR or invert drawing highlight: pixels of the background colour take the
// highlight colour and those of the highlight colour the background colour. The bit is
// set again after every drawing. On one-bit pixels the highlight inverts.
constexpr int16_t hiliteBit = 7;
constexpr int16_t pHiliteBit = 0;         // the same bit in the other numbering (BitClr)
UInt8 LMGetHiliteMode();
void LMSetHiliteMode(UInt8 value);
// The system's highlight colour, which new ports take.
void LMGetHiliteRGB(RGBColor* color);
void LMSetHiliteRGB(const RGBColor* color);
void HiliteColor(const RGBColor* color);
void GetHiliteColor(RGBColor* color);

// --- Colour patterns ---------------------------------------------------------------------------
// Patterns of pixels, drawn in their own colours by the pattern modes (on one-bit pixels,
// dark pixels draw black). The port refers to them without owning them.
PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle pp);
void CopyPixPat(PixPatHandle srcPP, PixPatHandle dstPP);
void MakeRGBPat(PixPatHandle pp, const RGBColor* myColor);
// A new colour pattern from 'ppat' patID; null when missing or damaged.
PixPatHandle GetPixPat(int16_t patID);
void PenPixPat(PixPatHandle pp);
void BackPixPat(PixPatHandle pp);
void FillCRect(const Rect* r, PixPatHandle pp);
void FillCOval(const Rect* r, PixPatHandle pp);
void FillCRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, PixPatHandle pp);
void FillCArc(const Rect* r, int16_t startAngle, int16_t arcAngle, PixPatHandle pp);
void FillCPoly(PolyHandle poly, PixPatHandle pp);
void FillCRgn(RgnHandle rgn, PixPatHandle pp);

// --- Rectangles and points --------------------------------------------------------------------------------
void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void MacSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
void MacOffsetRect(Rect* r, int16_t dh, int16_t dv);
void InsetRect(Rect* r, int16_t dh, int16_t dv);
void MacInsetRect(Rect* r, int16_t dh, int16_t dv);
Boolean SectRect(const Rect* src1, const Rect* src2, Rect* dstRect);
void UnionRect(const Rect* src1, const Rect* src2, Rect* dstRect);
void MacUnionRect(const Rect* src1, const Rect* src2, Rect* dstRect);
Boolean PtInRect(Point pt, const Rect* r);
inline Boolean MacPtInRect(Point pt, const Rect* r) { return PtInRect(pt, r); }
void Pt2Rect(Point pt1, Point pt2, Rect* dstRect);
void PtToAngle(const Rect* r, Point pt, int16_t* angle);
Boolean EqualRect(const Rect* rect1, const Rect* rect2);
Boolean MacEqualRect(const Rect* rect1, const Rect* rect2);
Boolean EmptyRect(const Rect* r);
void SetPt(Point* pt, int16_t h, int16_t v);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
Boolean EqualPt(Point pt1, Point pt2);
void ScalePt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);
void MapPoly(PolyHandle poly, const Rect* srcRect, const Rect* dstRect);

// --- Shapes ----------------------------------------------------------------------------------------------------
void FrameRect(const Rect* r);
void MacFrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void MacInvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void MacFillRect(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
// Angles in degrees, 0 at twelve o'clock, clockwise, stretched to the rectangle.
void FrameArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void PaintArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void EraseArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void InvertArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void FillArc(const Rect* r, int16_t startAngle, int16_t arcAngle, const Pattern* pat);

PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

void FrameRgn(RgnHandle rgn);
void MacFrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void MacPaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void MacInvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
void MacFillRgn(RgnHandle rgn, const Pattern* pat);

// The standard bottleneck procedures.
void StdText(int16_t byteCount, const void* textBuf, Point numer, Point denom);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
             RgnHandle maskRgn);
void StdComment(int16_t kind, int16_t dataSize, Handle dataHandle);
int16_t StdTxMeas(int16_t byteCount, const void* textAddr, Point* numer, Point* denom,
                  FontInfo* info);
void StdGetPic(void* dataPtr, int16_t byteCount);
void StdPutPic(const void* dataPtr, int16_t byteCount);

// --- Regions ----------------------------------------------------------------------------------------------------
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OpenRgn();
void CloseRgn(RgnHandle dstRgn);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void MacOffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void MacUnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void MacXorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB);
Boolean EmptyRgn(RgnHandle rgn);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean MacPtInRgn(Point pt, RgnHandle rgn);
// The region of the 1-bits of a bitmap (or of the non-white pixels of a pixel map).
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);
// The rectangles a region is made of, top to bottom and left to right in each row of
// bands, for devices that draw shapes rather than pixels (the printer's PDF pages).
std::vector<Rect> RegionRects(RgnHandle rgn);

// --- Bit transfers --------------------------------------------------------------------------------------------------
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);
// CopyMask with a transfer mode and a mask region. A one-bit mask selects pixels; a 32-bit
// mask weighs each pixel: black takes the source, white keeps the destination, greys mix.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn);
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn);
// The port's pixels as CopyBits takes them.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
PixMapHandle GetPortPixMap(CGrafPtr port);

// --- Devices and off-screen worlds ---------------------------------------------------------------------------------------
GDHandle GetMainDevice();
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle curDevice);

QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreenGWorld);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Ptr GetPixBaseAddr(PixMapHandle pm);
void AllowPurgePixels(PixMapHandle pm);
void NoPurgePixels(PixMapHandle pm);
Boolean PixMap32Bit(PixMapHandle pm);

// --- Text ------------------------------------------------------------------------------------------------------------------
void TextFont(int16_t font);
void TextFace(Style face);
void TextMode(int16_t mode);
void TextSize(int16_t size);
void SpaceExtra(Fixed extra);
void CharExtra(Fixed extra);
void DrawChar(int16_t ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount);
inline void MacDrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    DrawText(textBuf, firstByte, byteCount);
}
int16_t CharWidth(int16_t ch);
int16_t StringWidth(ConstStr255Param s);
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount);
void MeasureText(int16_t count, const void* textAddr, void* charLocs);
void GetFontInfo(FontInfo* info);
void GetFNum(ConstStr255Param name, int16_t* familyID);
void GetFontName(int16_t familyID, Str255 name);
Boolean RealFont(int16_t fontNum, int16_t size);
// The Font Manager needs no set-up: font files are opened when a glyph is first drawn.
void InitFonts();
// The size a size of 0 stands for: 12.
int16_t GetDefFontSize();
// The installed font families, for a Font menu: each family once, in alphabetical order
// (without regard to case), the same every time. Index from 1; outside the range the
// name is empty and the number 0. The names are those GetFNum knows.
int16_t CountFontFamilies();
void GetIndFontFamily(int16_t index, Str255 name, int16_t* familyID);

// --- Pictures ----------------------------------------------------------------------------------------------------------------
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
void KillPicture(PicHandle myPicture);
void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle);
// A picture is kept as its stream is stored (big-endian, its size and frame included);
// this reads the frame in this machine's order.
void QDGetPictureBounds(PicHandle picH, Rect* outRect);

// --- Icons -------------------------------------------------------------------------------------------------------------------------
// PlotIcon draws an 'ICON' (32x32, 128 bytes as stored) scaled into the rectangle, in
// copy mode with the port's colours. A colour icon is made from the bytes of a 'cicn'
// resource as stored (null when they are damaged) and drawn through its mask in the
// colours its table holds at the time.
void PlotIcon(const Rect* theRect, Handle theIcon);
CIconHandle NewCIconFromData(Handle cicnData);
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
void DisposeCIcon(CIconHandle theIcon);
void DisposeCTable(CTabHandle cTable);
// The mask of a one-bit image: every pixel that cannot be reached from the image's edges
// through 0-bits (the drawing and what it encloses). Rows are rowBytes apart; width in
// 16-bit words.
void CalcMask(const void* srcPtr, void* dstPtr, int16_t srcRow, int16_t dstRow, int16_t height,
              int16_t words);
// Where paint poured at (seedH, seedV) of a one-bit image would spread: the 0-bits reached
// from the seed through 0-bits, edge to edge, are the destination's 1-bits. A seed on a
// 1-bit or outside the image reaches nothing. Same layout as CalcMask.
void SeedFill(const void* srcPtr, void* dstPtr, int16_t srcRow, int16_t dstRow, int16_t height,
              int16_t words, int16_t seedH, int16_t seedV);

// --- The cursor --------------------------------------------------------------------------------------------------------------
// The cursor the display shows: InitCursor makes it the arrow and visible; HideCursor and
// ShowCursor nest; ObscureCursor hides it until the mouse moves (CursorMoved).
void InitCursor();
void SetCursor(const Cursor* crsr);
void HideCursor();
void ShowCursor();
void ObscureCursor();

// --- From resources -------------------------------------------------------------------------------------------------------------
// Each loads from the open resource files; null (ResError set) when missing.
PicHandle GetPicture(int16_t picID);
Handle GetIcon(int16_t iconID);
CIconHandle GetCIcon(int16_t iconID);
CursHandle GetCursor(int16_t cursorID);
PatHandle GetPattern(int16_t patID);
// Entry index (from 1) of a 'PAT#' list; the pattern is left alone when there is none.
void GetIndPattern(Pattern* thePattern, int16_t patternListID, int16_t index);

// Icon families: the best of 'ics8'/'ics4'/'ics#' (rectangles up to 16 pixels high) or
// 'icl8'/'icl4'/'ICN#', drawn through the family's mask. With kAlignNone the icon fills
// the rectangle; with any other alignment it keeps its square shape, at its own size
// when that fits, and sits in the rectangle as the alignment says. Transforms change how
// it looks: disabled (faded halfway to the background), offline (its mask in grey),
// open (its mask in dark grey), selected (darkened; a black-and-white icon inverts), and
// the seven label colours, which tint it. Unknown values answer paramErr.
using IconAlignmentType = int16_t;
using IconTransformType = int16_t;
enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = kAlignVerticalCenter | kAlignHorizontalCenter,
    kAlignCenterTop = kAlignTop | kAlignHorizontalCenter,
    kAlignCenterBottom = kAlignBottom | kAlignHorizontalCenter,
    kAlignLeft = 0x08,
    kAlignCenterLeft = kAlignVerticalCenter | kAlignLeft,
    kAlignTopLeft = kAlignTop | kAlignLeft,
    kAlignBottomLeft = kAlignBottom | kAlignLeft,
    kAlignRight = 0x0C,
    kAlignCenterRight = kAlignVerticalCenter | kAlignRight,
    kAlignTopRight = kAlignTop | kAlignRight,
    kAlignBottomRight = kAlignBottom | kAlignRight,
};
enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformLabel2 = 0x0200,
    kTransformLabel3 = 0x0300,
    kTransformLabel4 = 0x0400,
    kTransformLabel5 = 0x0500,
    kTransformLabel6 = 0x0600,
    kTransformLabel7 = 0x0700,
    kTransformSelected = 0x4000,
    kTransformSelectedDisabled = kTransformSelected | kTransformDisabled,
    kTransformSelectedOffline = kTransformSelected | kTransformOffline,
    kTransformSelectedOpen = kTransformSelected | kTransformOpen,
};
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, int16_t theResID);

// --- Random numbers -------------------------------------------------------------------------------------------------------------
// The next pseudo-random integer from qd.randSeed (the seed times 16807 modulo 2^31 - 1):
// its low 16 bits as a signed value, with -32768 answered as 0.
int16_t Random();
