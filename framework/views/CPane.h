// framework/views/CPane.h
#pragma once
// The rectangular view: a 32-bit frame in its own coordinates, an aperture (what of it
// shows within the enclosure), an origin that maps the frame onto the window's port,
// and a sizing option per direction that says how it follows its enclosure. It draws,
// invalidates, prints and tracks the mouse in these coordinates, and may own a border
// description and a drawing environment restored at every Prepare.
#include "framework/views/CView.h"

class CEnvironment;
class CMouseTask;
class CPaneBorder;
class CTask;

// How a pane follows size changes of its enclosure (one value per direction).
enum SizingOption : uint8_t {
    sizFIXEDLEFT = 0,     // horizontal: moves with the enclosure's left edge
    sizFIXEDRIGHT = 1,    // horizontal: moves with the right edge
    sizFIXEDTOP = 2,      // vertical: moves with the top edge
    sizFIXEDBOTTOM = 3,   // vertical: moves with the bottom edge
    sizFIXEDSTICKY = 4,   // ignores size changes; stays put in the window when the enclosure scrolls
    sizELASTIC = 5,       // both edges follow
};

// The clip used while printing.
enum ClipOption : uint8_t {
    clipAPERTURE = 0,
    clipFRAME = 1,
    clipPAGE = 2,         // cPageArea
};

// What a pane asks of the printer that prints it: the page layout in strips and the
// area of each page in the pane's frame coordinates. The document's printer provides it.
class PrinterPages {
public:
    virtual ~PrinterPages() = default;
    virtual void SetStrips(int16_t hStrips, int16_t vStrips) = 0;
    virtual void SetAllStripWidths(int16_t stripWidth) = 0;
    virtual void SetAllStripHeights(int16_t stripHeight) = 0;
    virtual void GetPageArea(int16_t pageNum, LongRect* area) = 0;
};

class CPane : public CView {
    DECLARE_CLASS_INFO(CPane)
public:
    void IPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
               int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    void IPaneX();
    void Dispose() override;
    Size TemplateSize() override;

    // Geometry.
    void GetOrigin(int32_t* hOrigin, int32_t* vOrigin) override;
    void GetFrame(LongRect* theFrame) override;
    void GetAperture(LongRect* theAperture) override;
    virtual void SetFrameOrigin(int32_t hOrigin, int32_t vOrigin);
    virtual void GetLengths(int16_t* theWidth, int16_t* theHeight);
    virtual void GetPixelExtent(int32_t* hExtent, int32_t* vExtent);
    virtual void CalcFrame();
    virtual void ResizeFrame(const Rect* delta);   // per-edge changes: top, left, bottom, right
    virtual void CalcAperture();

    // Placement.
    virtual void Place(int32_t hEncl, int32_t vEncl, Boolean redraw);
    virtual void Offset(int32_t hOffset, int32_t vOffset, Boolean redraw);
    virtual void ChangeSize(const Rect* delta, Boolean redraw);
    virtual void AdjustToEnclosure(const Rect* delta);
    virtual void AdjustHoriz(const Rect* delta, Rect* sizeChange, int16_t* move, Boolean* moved, Boolean* resized);
    virtual void AdjustVert(const Rect* delta, Rect* sizeChange, int16_t* move, Boolean* moved, Boolean* resized);
    virtual void EnclosureScrolled(int32_t hScroll, int32_t vScroll);
    virtual void FitToEnclosure(Boolean horiz, Boolean vert);
    virtual void FitToEnclFrame(Boolean horiz, Boolean vert);
    virtual void CenterWithinEnclosure(Boolean horiz, Boolean vert);

    // Visibility and hits.
    Boolean ReallyVisible() override;
    virtual Boolean TrulyVisible();
    Boolean Contains(Point thePoint) override;
    void Show() override;
    void Hide() override;
    // The window object kept in the reference constant of the pane's port.
    virtual CView* GetTCLWindow();
    int16_t GetHelpResID() override;

    // Drawing.
    void Prepare() override;
    virtual void RestoreEnvironment();
    virtual void Draw(Rect* area);        // drawing-port coordinates; nothing by default
    virtual void DrawAll(Rect* area);     // window coordinates
    virtual void Refresh();
    virtual void RefreshRect(const Rect* area);
    virtual void RefreshLongRect(const LongRect* area);
    virtual void RefreshBorder();
    virtual void SetBorder(CPaneBorder* aBorder);
    virtual void SetResBorder(int16_t borderID);
    virtual CPaneBorder* GetBorder();

    // Printing.
    virtual void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight);
    virtual void AboutToPrint(int16_t* firstPage, int16_t* lastPage);
    virtual void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer);
    virtual void DonePrinting();
    virtual void PrepareToPrint();
    virtual void SetPrintClip(ClipOption aClip);

    // Coordinates.
    virtual void WindToFrame(Point windPt, LongPt* framePt);
    virtual void WindToFrameR(const Rect* windRect, LongRect* frameRect);
    virtual void FrameToWind(const LongPt* framePt, Point* windPt);
    virtual void FrameToWindR(const LongRect* frameRect, Rect* windRect);
    virtual void EnclToFrame(LongPt* enclPt);
    virtual void EnclToFrameR(LongRect* enclRect);
    virtual void FrameToEncl(LongPt* framePt);
    virtual void FrameToEnclR(LongRect* frameRect);
    virtual void QDToFrame(Point qdPt, LongPt* framePt);
    virtual void QDToFrameR(const Rect* qdRect, LongRect* frameRect);
    virtual void FrameToQD(const LongPt* framePt, Point* qdPt);
    virtual void FrameToQDR(const LongRect* frameRect, Rect* qdRect);
    void FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) override;
    virtual Boolean SectAperture(const LongRect* frameRect, Rect* qdRect);

    // Mouse.
    virtual void TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect* pinRect);

    // The origin a pane with long coordinates gives its port: origin rem 8192, so that
    // drawing coordinates stay within 16 bits however far the content reaches.
    static int32_t ReducedOrigin(int32_t origin) { return origin % 8192; }

    static Rect cPageArea;    // the page being printed, window coordinates

    int16_t width;
    int16_t height;
    int32_t horizEncl;
    int32_t vertEncl;
    SizingOption horizSizing;
    SizingOption vertSizing;
    Boolean redrawAllOnResize;
    LongRect frame;
    LongRect aperture;
    int32_t horizOrigin;      // window x = frame x - horizOrigin
    int32_t vertOrigin;
    CEnvironment* environment;
    ClipOption printClip;
    Boolean printing;
    CPaneBorder* border;
    Boolean showEnabled;
    CTask* lastTask;          // not owned
    uint8_t linkState;

private:
    // The drawing port's origin: the reduced one with long coordinates, else the low 16
    // bits of the origin.
    void PortOrigin(int16_t* h, int16_t* v) const;
    void BorderRectInWindow(Rect* r);
};

// Callbacks for a pane's subview list.
void Pane_Draw(CObject* pane, void* area);
void Pane_AdjustToEnclosure(CObject* pane, void* delta);
void Pane_Refresh(CObject* pane);

// The dimming pattern, and black.
extern const Pattern gCarbonGray;
extern const Pattern gCarbonBlack;

// Drawing of long rectangles in the prepared pane (CView::cPreparedView), converted by
// its FrameToQDR.
void LEraseRect(const LongRect* r);
void LFrameRect(const LongRect* r);
void LInvertRect(const LongRect* r);
void LFillRect(const LongRect* r, Pattern pattern);
