// toolbox/printing/Printing.h
#pragma once
// The Printing Manager. Each page is drawn through QuickDraw at the printer's 72 dots per
// inch onto a page of a cairo PDF surface; the PDF goes to a printer of the system's print
// service or is kept as a PDF file. The job dialog chooses which, the pages and the copies.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// The print record keeps the stored layout of 120 bytes with 2-byte alignment, so that a
// 120-byte handle holds it and documents store it as it is. Its two pointer fields are
// 32-bit words: everything the Memory Manager hands out lies below 2 GiB.
#pragma pack(push, 2)
struct TPrInfo {
    int16_t iDev;           //  0 driver information
    int16_t iVRes;          //  2 vertical resolution, dots per inch
    int16_t iHRes;          //  4 horizontal resolution
    Rect rPage;             //  6 the printable page, (0, 0) at its top left
};

struct TPrStl {
    int16_t wDev;           //  0 device number; kPrLandscapeBit set for landscape
    int16_t iPageV;         //  2 paper height in 1/120 inch
    int16_t iPageH;         //  4 paper width in 1/120 inch
    SignedByte bPort;       //  6
    SignedByte feed;        //  7 paper feed
};

struct TPrXInfo {
    int16_t iRowBytes;      //  0
    int16_t iBandV;         //  2
    int16_t iBandH;         //  4
    int16_t iDevBytes;      //  6
    int16_t iBands;         //  8
    SignedByte bPatScale;   // 10
    SignedByte bUlThick;    // 11
    SignedByte bUlOffset;   // 12
    SignedByte bUlShadow;   // 13
    SignedByte scan;        // 14
    SignedByte bXInfoX;     // 15
};

struct TPrJob {
    int16_t iFstPage;       //  0 first page of the job
    int16_t iLstPage;       //  2 last page
    int16_t iCopies;        //  4
    SignedByte bJDocLoop;   //  6 bDraftLoop or bSpoolLoop
    Boolean fFromUsr;       //  7
    uint32_t pIdleProc;     //  8 PrIdleProcPtr, 0: none
    uint32_t pFileName;     // 12 StringPtr of the spool file's name, 0: default
    int16_t iFileVol;       // 16
    SignedByte bFileVers;   // 18
    SignedByte bJobX;       // 19
};

struct TPrint {
    int16_t iPrVersion;     //   0
    TPrInfo prInfo;         //   2
    Rect rPaper;            //  16 the paper, in the coordinates of rPage
    TPrStl prStl;           //  24
    TPrInfo prInfoPT;       //  32
    TPrXInfo prXInfo;       //  46
    TPrJob prJob;           //  62
    int16_t printX[19];     //  82
};
#pragma pack(pop)
static_assert(sizeof(TPrint) == 120, "the print record is stored as 120 bytes");

using TPPrint = TPrint*;
using THPrint = TPPrint*;

constexpr int16_t kPrintRecordSize = 120;
constexpr int16_t kPrVersion = 3;
constexpr int16_t kPrLandscapeBit = 0x0002;   // in prStl.wDev
constexpr int16_t kPrResolution = 72;

enum : SignedByte {
    bDraftLoop = 0,         // pages go to the file as they are closed
    bSpoolLoop = 1,         // pages are kept as pictures until PrPicFile
};

// The printing port: a QuickDraw port with bottleneck procedures of its own, which the
// program may replace while it prints.
struct TPrPort {
    GrafPort gPort;
    QDProcs gProcs;
    int32_t jobId;          // the job this port belongs to
};
using TPPrPort = TPrPort*;

struct TPrStatus {
    int16_t iTotPages;
    int16_t iCurPage;
    int16_t iTotCopies;
    int16_t iCurCopy;
    int16_t iTotBands;
    int16_t iCurBand;
    Boolean fPgDirty;
    Boolean fImaging;
    THPrint hPrint;
    TPPrPort pPrPort;
    PicHandle hPic;
};
using TPPrStatus = TPrStatus*;

// Result codes of PrError.
enum : OSErr {
    iPrSavPFil = -1,
    iIOAbort = -27,
    iMemFullErr = -108,
    iPrAbort = 128,         // the user stopped the job
};

// PrGeneral: a handle whose first fields are TGnlData.
#pragma pack(push, 2)
struct TGnlData {
    int16_t iOpCode;
    int16_t iError;
    int32_t lReserved;
};
struct TRslRg {
    int16_t iMin;
    int16_t iMax;
};
struct TRslRec {
    int16_t iXRsl;
    int16_t iYRsl;
};
struct TGetRslBlk {
    int16_t iOpCode;
    int16_t iError;
    int32_t lReserved;
    int16_t iRgType;
    TRslRg xRslRg;
    TRslRg yRslRg;
    int16_t iRslRecCnt;
    TRslRec rgRslRec[27];
};
struct TSetRslBlk {
    int16_t iOpCode;
    int16_t iError;
    int32_t lReserved;
    THPrint hPrint;
    int16_t iXRsl;
    int16_t iYRsl;
};
struct TDftBitsBlk {
    int16_t iOpCode;
    int16_t iError;
    int32_t lReserved;
    THPrint hPrint;
};
struct TGetRotnBlk {
    int16_t iOpCode;
    int16_t iError;
    int32_t lReserved;
    THPrint hPrint;
    Boolean fLandscape;
    SignedByte bXtra;
};
#pragma pack(pop)

enum : int16_t {
    getRslDataOp = 4,
    setRslOp = 5,
    draftBitsOp = 6,
    noDraftBitsOp = 7,      // the fast text-only mode off: nothing to switch here
    getRotnOp = 8,
    // iError answers
    noSuchRsl = 1,
    opNotImpl = 2,
};

void PrOpen();
void PrClose();
OSErr PrError();
void PrSetError(OSErr iErr);

// Fills the record with the defaults: US Letter, portrait, pages 1 to 9999, one copy.
void PrintDefault(THPrint hPrint);
// Brings the record in line with the printer; true when something had to be changed.
Boolean PrValidate(THPrint hPrint);
// Page setup and job dialogs; true when the user confirmed. See PrintDialogs.h.
Boolean PrStlDialog(THPrint hPrint);
Boolean PrJobDialog(THPrint hPrint);
void PrGeneral(Handle pData);
// Lets go of the printer a record was validated against. The PDF printer holds nothing
// between calls, so there is nothing to release; callers keep the call where the host's
// printers would need it.
void ASI_ReleasePrinter();

// A print job: the document opens the PDF the job dialog chose; every page drawn between
// PrOpenPage and PrClosePage becomes one page of it. With bSpoolLoop the pages are kept
// as pictures and reach the file through PrPicFile. A PDF file holds the job's copies one
// after another (the whole document each time); a printer is asked for them. The PDF file
// is replaced only by a whole one: a failed or stopped job leaves it as it was.
TPPrPort PrOpenDoc(THPrint hPrint, TPPrPort pPrPort, Ptr pIOBuf);
// pPageFrame null (or rPage) draws the page as it is; another frame is scaled onto rPage.
void PrOpenPage(TPPrPort pPrPort, const Rect* pPageFrame);
void PrClosePage(TPPrPort pPrPort);
void PrCloseDoc(TPPrPort pPrPort);
void PrPicFile(THPrint hPrint, TPPrPort pPrPort, Ptr pIOBuf, Ptr pDevBuf, TPPrStatus prStatus);
