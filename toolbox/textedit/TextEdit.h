// toolbox/textedit/TextEdit.h
#pragma once
// TextEdit: editable text in a rectangle, plain (one font for the whole record) or styled
// (runs of font, face, size and colour, with lines as high as their tallest run).
// Offsets and lengths are 16-bit; a record holds at most kTEMaxLength characters, and an
// edit that would pass it is refused and changes nothing.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

constexpr int16_t kTEMaxLength = 32000;

// Justifications.
enum : int16_t { teJustLeft = 0, teJustCenter = 1, teJustRight = -1, teForceLeft = -2 };
enum : int16_t { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };

// TESetStyle and TEContinuousStyle modes.
enum : int16_t {
    doFont = 1,
    doFace = 2,
    doSize = 4,
    doColor = 8,
    doAll = 15,
    addSize = 16,
    doToggle = 32,
};

struct TERec;
using TEPtr = TERec*;
using TEHandle = TEPtr*;

// True when the character at charPos breaks words (the default: codes up to space).
using WordBreakProcPtr = Boolean (*)(Ptr text, int16_t charPos);
// Called again and again while TEClick tracks the mouse; false ends the tracking.
using TEClickLoopProcPtr = Boolean (*)();
// Draw the selection highlight or the caret in place of inverting the rectangle.
using HighHookProcPtr = void (*)(const Rect* r, TEPtr pTE);
using CaretHookProcPtr = void (*)(const Rect* r, TEPtr pTE);

struct TEStyleRuns;   // the style runs of a styled record (TextEdit's own)

struct TERec {
    Rect destRect;            // where the text is laid out; its width is the wrap width
    Rect viewRect;            // where it is seen (drawing is clipped to it)
    Rect selRect;             // the selection's rectangle on its first line
    int16_t lineHeight;       // -1 in a styled record: every line as high as its runs
    int16_t fontAscent;       // -1 in a styled record
    Point selPoint;
    int16_t selStart;
    int16_t selEnd;
    int16_t active;
    WordBreakProcPtr wordBreak;     // null: the default word break
    TEClickLoopProcPtr clickLoop;   // null: none
    int32_t clickTime;              // ticks of the last click
    int16_t clickLoc;               // offset of the last click
    int32_t caretTime;              // ticks of the last caret blink
    int16_t caretState;             // non-zero while the caret is drawn
    int16_t just;
    int16_t teLength;
    Handle hText;
    int16_t recalBack;
    int16_t recalLines;
    int16_t clikStuff;              // non-zero while a click selects whole words
    int16_t crOnly;                 // negative: lines break only at returns
    int16_t txFont;
    Style txFace;
    int16_t txMode;
    int16_t txSize;
    GrafPtr inPort;
    HighHookProcPtr highHook;
    CaretHookProcPtr caretHook;
    TEStyleRuns* styles;            // null in a plain record
    int16_t autoView;               // non-zero: TESelView scrolls the selection into view
    int16_t hiliteShown;            // non-zero while the selection's highlight is drawn
    int16_t nLines;
    int16_t lineStarts[32001];      // nLines + 1 entries are allocated; the last is teLength
};

// --- Styles -------------------------------------------------------------------------------------
struct TextStyle {
    int16_t tsFont;
    Style tsFace;
    uint8_t filler;
    int16_t tsSize;
    RGBColor tsColor;
};

// The style scrap: a run count and 20-byte runs, laid out as on the scrap (packed to 2).
#pragma pack(push, 2)
struct ScrpSTElement {
    int32_t scrpStartChar;   //  0
    int16_t scrpHeight;      //  4
    int16_t scrpAscent;      //  6
    int16_t scrpFont;        //  8
    Style scrpFace;          // 10
    uint8_t filler;          // 11
    int16_t scrpSize;        // 12
    RGBColor scrpColor;      // 14
};
struct StScrpRec {
    int16_t scrpNStyles;     // 0
    ScrpSTElement scrpStyleTab[1601];   // from 2
};
#pragma pack(pop)
static_assert(sizeof(ScrpSTElement) == 20);
using StScrpPtr = StScrpRec*;
using StScrpHandle = StScrpPtr*;
// The byte size of a style scrap of `runs` runs.
constexpr int32_t StScrpSize(int32_t runs) { return 2 + 20 * runs; }

// --- Records -----------------------------------------------------------------------------------
void TEInit();
// A record in the current port, with its font; null when memory is short.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);

// --- Text and selection -----------------------------------------------------------------------
// Replaces the text (not drawn); the selection becomes an insertion point at its end.
void TESetText(const void* text, int32_t length, TEHandle hTE);
// The record's own text handle.
Handle TEGetText(TEHandle hTE);
// Inserts before the selection, which moves along with its characters.
void TEInsert(const void* text, int32_t length, TEHandle hTE);
// As TEInsert, with the runs of a style scrap (null: the style at the insertion point).
void TEStyleInsert(const void* text, int32_t length, StScrpHandle hST, TEHandle hTE);
void TEDelete(TEHandle hTE);
// Typing: characters replace the selection; backspace (8), forward delete (127) and the
// arrows (28 left, 29 right, 30 up, 31 down) edit and move.
void TEKey(int16_t key, TEHandle hTE);
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
void TEIdle(TEHandle hTE);
void TEClick(Point pt, Boolean fExtend, TEHandle hTE);
void TESetClickLoop(TEClickLoopProcPtr clikProc, TEHandle hTE);
void TESetWordBreak(WordBreakProcPtr wBrkProc, TEHandle hTE);

// --- Drawing, layout and geometry ----------------------------------------------------------------
void TEUpdate(const Rect* rUpdate, TEHandle hTE);
// Draws text wrapped in a box, erased first, in the current port's font.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just);
void TECalText(TEHandle hTE);
void TESetAlignment(int16_t just, TEHandle hTE);
int16_t TEGetOffset(Point pt, TEHandle hTE);
// The left edge of the character at the offset, at the bottom of its line.
Point TEGetPoint(int16_t offset, TEHandle hTE);
// The height of the lines from startLine to endLine (either order; lines count from 0 and
// are pinned to the text's lines).
int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle hTE);
void TEScroll(int16_t dh, int16_t dv, TEHandle hTE);
// As TEScroll, but never scrolls the text's start past the view's top-left or its end
// above the view's bottom.
void TEPinScroll(int16_t dh, int16_t dv, TEHandle hTE);
void TEAutoView(Boolean fAuto, TEHandle hTE);
void TESelView(TEHandle hTE);

// --- The scrap ---------------------------------------------------------------------------------
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
void TEStylePaste(TEHandle hTE);
OSErr TEFromScrap();
OSErr TEToScrap();
Handle TEScrapHandle();
int32_t TEGetScrapLength();

// --- Styles ------------------------------------------------------------------------------------
void TESetStyle(int16_t mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE);
// True when every attribute the mode asks for is the same over the selection; the mode
// comes back with only those attributes, aStyle with their values.
Boolean TEContinuousStyle(int16_t* mode, TextStyle* aStyle, TEHandle hTE);
void TEGetStyle(int16_t offset, TextStyle* theStyle, int16_t* lineHeight, int16_t* fontAscent,
                TEHandle hTE);
// A new style scrap of the selection (the caller owns it); null for a plain record.
StScrpHandle TEGetStyleScrapHandle(TEHandle hTE);
void TEUseStyleScrap(int32_t rangeStart, int32_t rangeEnd, StScrpHandle newStyles,
                     Boolean fRedraw, TEHandle hTE);
int32_t TENumStyles(int32_t rangeStart, int32_t rangeEnd, TEHandle hTE);

// A style scrap taken to ('out') or from the scrap's big-endian form, in place; false when
// its run count passes the size given (nothing past the size is touched).
bool StyleScrapByteOrder(bool toBigEndian, void* record, int32_t size);
