// runtime/animation/AnimationFunctions.cpp
#include "runtime/animation/AnimationFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NoValue.h"
#include "blockcall/RuntimeErrorHook.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawPixelRect.h"
#include "draw/DrawScale.h"
#include "framework/core/ProgramResources.h"
#include "framework/views/CPane.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/run/RunStatus.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/arrays/DynamicArrays.h"
#include "shell/dll/DLLs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/textedit/TextEdit.h"

namespace runtime {

namespace {

constexpr int16_t kApplFont = 1;
constexpr int16_t kAnimationTextSize = 9;
constexpr int16_t kPixelArrayMessage = 77;
// One length byte and up to 15 characters.
constexpr int32_t kStr15Bytes = 16;
constexpr int16_t kStr15Type = 8;
// The first PICT id that pictureList tries; it counts up from here.
constexpr int16_t kPictureListBase = 2000;
// The gStepTypeMode value for which ShowObject calls myAbort after an object is shown in step
// mode.
constexpr int16_t kStepAfterAnimation = 2;

CDrawList* ListOf(CBlock* b) { return b != nullptr ? static_cast<CDrawList*>(b->drawList) : nullptr; }

// Items count from 1. Zero, negative and too large numbers give null here, so ObjectAt gets an
// index within the list.
CDrawObj* ItemOf(CBlock* b, int32_t n) {
    CDrawList* list = ListOf(b);
    if (list == nullptr || n < 1 || n > list->GetNumItems()) return nullptr;
    return list->ObjectAt(n);
}

// The object of the running block that `number` addresses, or run-time error 114.
CDrawObj* Addressed(int32_t number, CBlock** owner) {
    // RaiseRuntimeError is followed by a normal return of null, so a caller has to test the result
    // and leave before it touches the object.
    CDrawObj* o = GetAnimationObject(CurrentBlock(), number, owner);
    if (o == nullptr) RaiseRuntimeError(kErrNoAnimationObject);
    return o;
}

CWorkShtPane* PaneOf(CBlock* owner) {
    return owner != nullptr && owner->itsWorkSht != nullptr ? owner->itsWorkSht->pane : nullptr;
}

// The block's corner on its pane (zoomed) and the object's rectangle there.
Point Corner(CBlock* owner) {
    Rect where;
    owner->GetModWhere(&where, false, false);
    return Point{where.top, where.left};
}

// Moves the object's bounds from block coordinates to the pane by adding the block's corner: a
// left edge of 10 in a block whose corner is at 100 lands at 110.
Rect ScreenRect(CDrawObj* o, CBlock* owner) {
    const DrawScale scale(o->itsList);
    Rect r;
    o->GetBoundsRect(&r);
    const Point corner = Corner(owner);
    OffsetRect(&r, corner.h, corner.v);
    return r;
}

// Makes the owner's pane current and the list's pane; false without a pane to draw in.
bool PreparePaneOf(CDrawObj* o, CBlock* owner) {
    CWorkShtPane* pane = PaneOf(owner);
    WorksheetView& view = TheWorksheetView();
    if (pane == nullptr || !view.PreparePane(pane)) return false;
    // The list gets its pane after PreparePane has succeeded, so a failed preparation leaves the
    // list's former pane in place.
    o->itsList->itsPane = static_cast<CPane*>(view.PaneView(pane));
    return true;
}

// Draws the object at once in its block's pane; false when nothing could be drawn.
bool DrawNow(CDrawObj* o, CBlock* owner) {
    if (!PreparePaneOf(o, owner)) return false;
    const Rect r = ScreenRect(o, owner);
    const Point corner = Corner(owner);
    RgnHandle saved = NewRgn();
    // The clip belongs to the shared port, so it is kept here and put back after drawing;
    // otherwise later drawing would stay confined to this object.
    GetClip(saved);
    // Within what the pane left drawable (clones over the worksheet stay untouched).
    RgnHandle area = NewRgn();
    RectRgn(area, &r);
    SectRgn(area, saved, area);
    SetClip(area);
    // SetClip copies the region into the port, so the working region can be disposed of at once.
    DisposeRgn(area);
    {
        const DrawScale scale(o->itsList);
        o->DrawObject(&r, corner.h, corner.v, false);
    }
    SetClip(saved);
    DisposeRgn(saved);
    // DrawObject may leave its own pen and colours behind; the port goes back to a normal pen,
    // black on white, for whoever draws next.
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    return true;
}

// Shows the object: set visible, draw it, and give the run its chance to pause or slow.
void ShowObject(CDrawObj* o, CBlock* owner) {
    // The flag is set whether or not a pane exists, so an object shown without one still counts as
    // visible later.
    o->visible = 1;
    const bool drawn = DrawNow(o, owner);
    if (drawn && owner == CurrentBlock() && owner->selected)
        if (CWorkShtPane* pane = PaneOf(owner)) {
            const Rect r = ScreenRect(o, owner);
            TheWorksheetView().RefreshRect(pane, &r);
        }
    gRecentAnimation = true;
    if (gSimStepMode && gStepTypeMode == kStepAfterAnimation) myAbort();
    // The delay applies to an object that was really drawn; a run without a pane is not slowed.
    if (gSimSlowAnimation != 0 && drawn) {
        myAbort();
        globals.abortCountdown = -1;
        ServeEventsFor(static_cast<uint32_t>(gSimSlowAnimation));
    }
}

// Redraws a visible object after a change of its look.
void ShowAgain(CDrawObj* o, CBlock* owner) {
    if (o->visible) ShowObject(o, owner);
}

// The kind change in place: data handles gone, the class and kind of `kind`. Answers the
// object as it now is, to be used instead of `o`.
[[nodiscard]] CDrawObj* Become(CDrawObj* o, uint8_t kind, uint8_t penSize) {
    // The order matters: the handles are released while the object still has its old kind, then
    // the morph changes the class, and kind and penSize are set on the pointer that the morph
    // returned. A kind without a morph keeps the class and changes just the fields.
    o->DisposeHandles();
    o->liveText = nullptr;
    if (DrawClassMorph morph = MorphForKind(kind)) o = morph(o);
    o->kind = kind;
    o->penSize = penSize;
    return o;
}

void ShapeChange(int32_t object, uint8_t kind) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    // An object that already has this kind is left as it is, without a redraw.
    if (o == nullptr || o->kind == kind) return;
    o = Become(o, kind, 1);
    if (o->visible) {
        // Hiding first repaints what lies beneath, so parts of the old shape outside the new one
        // disappear. It also clears the visible flag, which ShowObject sets again.
        HideAnimationObject(o, owner, 0);
        ShowObject(o, owner);
    }
}

void TextChange(int32_t object, const unsigned char* text, bool transparent) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    // Become merely drops the liveText pointer, so the edit record has to be disposed of before
    // that call.
    if (o->liveText != nullptr) {
        TEDispose(o->liveText);
        o->liveText = nullptr;
    }
    __ForgetHandle(o->data1);
    __ForgetHandle(o->data2);
    o = Become(o, kDrawText, 0);
    // Pattern 0 marks transparent text and pattern 1 opaque text.
    o->patternNum = transparent ? 0 : 1;
    // The handle holds the characters without the Pascal length byte: a text of length 2 makes a
    // two-byte handle. A null text is treated as an empty one.
    const int32_t length = text != nullptr ? text[0] : 0;
    o->data1 = NewHandle(length);
    if (o->data1 != nullptr && length > 0) std::memcpy(*o->data1, text + 1, static_cast<size_t>(length));
    if (!o->visible || PaneOf(owner) == nullptr) return;
    // Transparent text does not cover what was there, so the old text is erased first; opaque text
    // is drawn straight over it.
    if (transparent) HideAnimationObject(o, owner, 0);
    ShowObject(o, owner);
}

// Changes the rectangle of a visible object by hiding it, setting, showing again.
void MoveRect(CDrawObj* o, CBlock* owner, const Rect& to, int32_t redrawMode) {
    // An unchanged rectangle ends the call here, which saves the flicker and time of hiding and
    // showing.
    if (EqualRect(&o->bounds, &to)) return;
    if (o->visible) {
        // The object is hidden while bounds still holds the old place, because HideAnimationObject
        // works out the area to repaint from it.
        HideAnimationObject(o, owner, redrawMode);
        o->bounds = to;
        ShowObject(o, owner);
    } else {
        o->bounds = to;
    }
}

// Clamps before narrowing: 70000 becomes 65535, where a plain cast would wrap to 4464, and a
// negative value becomes 0.
uint16_t Fraction(int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }

// The room counts the length byte, so a room of 16 keeps at most 15 characters; a 20-character
// name is cut to its first 15.
void CopyName(const unsigned char* from, unsigned char* to, int32_t room) {
    const int32_t n = std::min<int32_t>(from[0], room - 1);
    to[0] = static_cast<unsigned char>(n);
    std::memcpy(to + 1, from + 1, static_cast<size_t>(n));
}

}  // namespace

// Either switch opens the gate. While it is closed, the functions that test it do nothing, raise
// no error for a bad object number, and the getters answer 0.
bool AnimationGateOpen() { return globals.ANIMATIONON != 0 || gAnimationOn; }

// Positive numbers address the caller's own items. Others are negated and looked up in the
// enclosing blocks, from the nearest outwards: -3 gives item 3 of the first enclosing block that
// has that many items. Zero finds nothing, since ItemOf rejects items below 1. The owner is
// cleared first, so it stays null when no object is found.
CDrawObj* GetAnimationObject(CBlock* caller, int32_t number, CBlock** owner) {
    if (owner != nullptr) *owner = nullptr;
    if (caller == nullptr) return nullptr;
    if (number >= 1) {
        CDrawObj* o = ItemOf(caller, number);
        if (o != nullptr && owner != nullptr) *owner = caller;
        return o;
    }
    const int32_t item = -number;
    for (CWorkSht* ws = caller->itsWorkSht; ws != nullptr && ws->parentBlock != nullptr;) {
        CBlock* outer = ws->parentBlock;
        if (CDrawObj* o = ItemOf(outer, item)) {
            if (owner != nullptr) *owner = outer;
            return o;
        }
        // Goes one level out, to the worksheet on which the enclosing block itself stands; the
        // loop ends at a worksheet without a parent block.
        ws = outer->itsWorkSht;
    }
    return nullptr;
}

void HideAnimationObject(CDrawObj* o, CBlock* owner, int32_t redrawMode) {
    if (!o->visible) return;
    // The flag is cleared before the repaint below, so the object already counts as hidden while
    // its surroundings are drawn again. It stays cleared even when there is no pane to repaint.
    o->visible = 0;
    CWorkShtPane* pane = PaneOf(owner);
    if (pane == nullptr || !PreparePaneOf(o, owner)) return;
    const Rect r = ScreenRect(o, owner);
    // A nonzero mode has the worksheet view redraw the whole area, whatever lies there. Mode 0
    // erases the rectangle and redraws the owner block alone.
    if (redrawMode != 0) {
        TheWorksheetView().DrawArea(pane, &r);
        return;
    }
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle area = NewRgn();
    RectRgn(area, &r);
    // The clip is narrowed to the object's rectangle within the present clip, so DrawBlock cannot
    // paint over anything beside it.
    SectRgn(area, saved, area);
    SetClip(area);
    BackColor(whiteColor);
    EraseRect(&r);
    owner->DrawBlock(&r, false);
    SetClip(saved);
    DisposeRgn(area);
    DisposeRgn(saved);
}

// Looks the object up directly and not through Addressed, so a missing object gives 0 and no
// run-time error. The animation gate plays no part.
int32_t animationObjectExists(int32_t object) {
    return GetAnimationObject(CurrentBlock(), object, nullptr) != nullptr ? 1 : 0;
}

void animationRectangle(int32_t object) { ShapeChange(object, kDrawRect); }
void animationRndRectangle(int32_t object) { ShapeChange(object, kDrawRndRect); }
void animationOval(int32_t object) { ShapeChange(object, kDrawOval); }
void animationText(int32_t object, const unsigned char* text) { TextChange(object, text, false); }
void animationTextTransparent(int32_t object, const unsigned char* text) { TextChange(object, text, true); }

void animationTextAlign(int32_t object, int32_t alignment) {
    if (!AnimationGateOpen()) return;
    CDrawObj* o = Addressed(object, nullptr);
    // Objects of another kind and alignments outside -1 to 1 are ignored without an error. Nothing
    // is redrawn here, so the new alignment shows the next time the text is drawn.
    if (o == nullptr || o->kind != kDrawText || alignment < -1 || alignment > 1) return;
    o->just = static_cast<int8_t>(alignment);
    if (o->liveText != nullptr) TESetAlignment(static_cast<int16_t>(alignment), o->liveText);
}

// Measures in the current port by setting the wanted font there for a moment. A null text or a
// missing port gives 0.
int32_t myTextWidth(const unsigned char* text, int32_t font, int32_t style, int32_t size) {
    if (text == nullptr) return 0;
    GrafPtr port;
    GetPort(&port);
    if (port == nullptr) return 0;
    // StringWidth uses the port's own settings, so these three are kept and restored before the
    // return; otherwise the next text drawn in the port would change its look.
    const int16_t savedFont = port->txFont, savedSize = port->txSize;
    const Style savedFace = port->txFace;
    if (font == 0 && style == 0 && size == 0) {
        // The animation text default: the application font at the block's zoom.
        int16_t shown = kAnimationTextSize;
        CBlock* b = CurrentBlock();
        const int16_t zoom = b != nullptr && b->itsWorkSht != nullptr ? b->itsWorkSht->GetScale() : 0;
        // The division drops the remainder and 1 is added: zoom 50 gives 450 / 100 + 1 = 5, and
        // zoom 200 gives 19. Zoom 100, or no zoom known, keeps size 9.
        if (zoom != 0 && zoom != 100) shown = static_cast<int16_t>(zoom * kAnimationTextSize / 100 + 1);
        TextFont(kApplFont);
        TextFace(0);
        TextSize(shown);
    } else {
        TextFont(static_cast<int16_t>(font));
        TextFace(static_cast<Style>(style));
        TextSize(static_cast<int16_t>(size));
    }
    const int32_t width = StringWidth(text);
    TextFont(savedFont);
    TextFace(savedFace);
    TextSize(savedSize);
    return width;
}

void animationColor(int32_t object, int32_t hue, int32_t saturation, int32_t value, int32_t pattern) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    // Each part is clamped to 0 through 65535, so a hue past the end stays at the end and does not
    // wrap round.
    const HSVColor hsv = {Fraction(hue), Fraction(saturation), Fraction(value)};
    HSV2RGB(&hsv, &o->color);
    o->patternNum = static_cast<uint8_t>(pattern);
    // A live edit record carries colours in its own styles, so the new colour is set over the
    // whole selection as well. The doColor mode leaves font and size alone, and the redraw is left
    // to ShowAgain.
    if (o->kind == kDrawText && o->liveText != nullptr) {
        TextStyle style{};
        style.tsColor = o->color;
        TESetSelect(0, 32767, o->liveText);
        TESetStyle(doColor, &style, false, o->liveText);
    }
    ShowAgain(o, owner);
}

void animationLevel(int32_t object, double level) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    if (o->kind != kDrawLevel) o = Become(o, kDrawLevel, 1);
    double f = level;
    if (std::isnan(f) || f < 0) f = 0;   // NoValue counts as empty
    if (f > 1) f = 1;
    const int32_t height = o->bounds.bottom - o->bounds.top;
    // Rounds to whole pixels of the height less one: for a height of 101, level 0.25 gives 25.5,
    // cut to 25, and level 1 gives 100.
    const auto pixels = static_cast<int16_t>(std::trunc((height - 1) * f + 0.5));
    // A change too small to move the level by a pixel ends here, so frequent updates cost no
    // drawing.
    if (pixels == o->extra) return;
    o->extra = pixels;
    ShowAgain(o, owner);
}

void AnimationPicture(int32_t object, const unsigned char* name, int32_t stretch) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr || name == nullptr) return;
    // The variant has the opposite sense of the argument: 1 means the picture keeps its own size,
    // 0 that it is stretched.
    const uint8_t ownSize = stretch == 0 ? 1 : 0;
    Str255 current;
    PictureName(o->data2, current);
    // The picture is loaded again unless kind, sizing and name all match. The name comparison
    // ignores case and diacritical marks, so a change of case alone does not reload it.
    const bool same = o->kind == kDrawPict && o->data2 != nullptr && o->variant == ownSize &&
                      EqualString(current, name, false, false);
    if (!same) {
        o = Become(o, kDrawPict, 1);
        o->namedPicture = 1;
        o->variant = ownSize;
        o->MakeResourceName(name);
        o->OpenTextResources(0, 0, false);
        // The name is stored before OpenTextResources runs; an empty data1 after it means that no
        // picture was found.
        if (o->data1 == nullptr) {
            Str255 message;
            GetIndString(message, 310, kErrPictureNotFound);
            std::string text(reinterpret_cast<const char*>(message + 1), message[0]);
            text.append(reinterpret_cast<const char*>(name + 1), name[0]);
            // Error number 0 goes with a complete text: the list's message followed by the
            // picture's name.
            RaiseRuntimeError(0, text.c_str());
            return;
        }
    }
    // This runs for an unchanged picture too, so calling again with the same name redraws it.
    if (o->visible) {
        HideAnimationObject(o, owner, 0);
        ShowObject(o, owner);
    }
}

// Movies are not played on this platform: the movie is finished at once.
void AnimationMovie(int32_t, const unsigned char*, double, int32_t, int32_t) {}
int32_t AnimationMovieFinish(int32_t) { return 1; }

void animationShow(int32_t object) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    // ShowObject does not look at the old flag, so showing a visible object draws it again.
    if (CDrawObj* o = Addressed(object, &owner)) ShowObject(o, owner);
}

void animationHide(int32_t object, int32_t redrawMode) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    if (CDrawObj* o = Addressed(object, &owner)) HideAnimationObject(o, owner, redrawMode);
}

void animationMoveTo(int32_t object, int32_t x, int32_t y, int32_t redrawMode) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    Rect to = o->bounds;
    // The position is measured from the object's home rectangle, not from where it now stands.
    // With home left 20, x 5 and present left 40, the target is 25 and the offset -15. Width and
    // height stay as they are.
    OffsetRect(&to, static_cast<int16_t>(o->refRect.left + x - to.left),
               static_cast<int16_t>(o->refRect.top + y - to.top));
    MoveRect(o, owner, to, redrawMode);
    // The flag is set on the calling block, even when the object belongs to an enclosing block or
    // did not move.
    if (redrawMode != 0)
        if (CBlock* caller = CurrentBlock()) caller->animateOn = 1;
}

void animationStretchTo(int32_t object, int32_t x, int32_t y, int32_t width, int32_t height, int32_t redrawMode) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    // The corner is relative to the home rectangle, but width and height are the new size itself,
    // so repeated calls do not add up.
    const auto top = static_cast<int16_t>(o->refRect.top + y), left = static_cast<int16_t>(o->refRect.left + x);
    const Rect to = {top, left, static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
    MoveRect(o, owner, to, redrawMode);
}

int32_t animationGetLeft(int32_t object) {
    if (!AnimationGateOpen()) return 0;
    CDrawObj* o = Addressed(object, nullptr);
    // Undoes the sum in animationMoveTo: present left 25 less home left 20 gives 5, the x that
    // would put the object where it is.
    return o != nullptr ? o->bounds.left - o->refRect.left : 0;
}

int32_t animationGetTop(int32_t object) {
    if (!AnimationGateOpen()) return 0;
    CDrawObj* o = Addressed(object, nullptr);
    return o != nullptr ? o->bounds.top - o->refRect.top : 0;
}

int32_t animationGetWidth(int32_t object, int32_t home) {
    if (!AnimationGateOpen()) return 0;
    CDrawObj* o = Addressed(object, nullptr);
    if (o == nullptr) return 0;
    // A nonzero home measures the original rectangle, which moving and stretching leave alone;
    // zero measures the present one.
    const Rect& r = home != 0 ? o->refRect : o->bounds;
    return r.right - r.left;
}

int32_t animationGetHeight(int32_t object, int32_t home) {
    if (!AnimationGateOpen()) return 0;
    CDrawObj* o = Addressed(object, nullptr);
    if (o == nullptr) return 0;
    const Rect& r = home != 0 ? o->refRect : o->bounds;
    return r.bottom - r.top;
}

void AnimationPixelRect(int32_t object, int32_t rows, int32_t columns, KORVAN_ARRAY_PARAMS(a)) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (o->kind != kDrawPixelRect) o = Become(o, kDrawPixelRect, 1);
    // Array number 0 marks an argument that is not a dynamic array. The object has already become
    // a pixel grid by now, and it stays one after the error.
    if (array.number == 0) {
        RaiseRuntimeError(kErrAnimationNeedsDynArray);
        return;
    }
    auto* grid = static_cast<CDrawPixelRect*>(o);
    grid->SetupPixelRect(static_cast<int16_t>(rows), static_cast<int16_t>(columns), array.number);
    // Negative counts are taken as 0, and the product is formed in 64 bits because the size in
    // bytes can pass the 32-bit range: 30000 by 30000 is already 900 million cells.
    const int64_t cells = int64_t(std::max(rows, 0)) * std::max(columns, 0);
    // The grid draws from its owner's array, so that is the one sized (the same as the
    // caller's for the block's own objects).
    ResizeDynArray(owner, array.number, cells * kPixelBytes, kPixelArrayMessage);
}

void AnimationPixelSet(int32_t object, int32_t row, int32_t column, int32_t hue, int32_t saturation, int32_t value,
                       int32_t redraw) {
    if (!AnimationGateOpen()) return;
    CBlock* owner = nullptr;
    CDrawObj* o = Addressed(object, &owner);
    if (o == nullptr) return;
    if (o->kind != kDrawPixelRect) {
        RaiseRuntimeError(kErrNotPixelGrid);
        return;
    }
    // The pane is prepared last, and just when the object is visible and a redraw was asked for.
    // Otherwise PixelSet is told not to draw.
    const bool draw = o->visible && redraw != 0 && PreparePaneOf(o, owner);
    const Point corner = Corner(owner);
    const DrawScale scale(o->itsList);
    // A false answer is reported as a row or column outside the grid.
    if (!static_cast<CDrawPixelRect*>(o)->PixelSet(&corner, static_cast<int16_t>(row), static_cast<int16_t>(column),
                                                   Fraction(hue), Fraction(saturation), Fraction(value), draw))
        RaiseRuntimeError(kErrPixelOutside);
}

int32_t pictureList(KORVAN_ARRAY_PARAMS(names), int32_t source) {
    const ArrayArg a = KORVAN_ARRAY_ARG(names);
    // The array must be dynamic, of the type above and with rows of exactly 16 bytes, because the
    // names are later copied in as raw 16-byte rows.
    if (a.number == 0 || a.type != kStr15Type || a.rowBytes != kStr15Bytes) {
        RaiseRuntimeError(kErrPictureListArray);
        return 0;
    }
    // The names are collected first, so the array is sized once, when their number is known.
    std::vector<std::array<unsigned char, kStr15Bytes>> list;
    auto add = [&](const unsigned char* name) {
        // The entry starts out zeroed, so the bytes after a short name are zero in the array.
        std::array<unsigned char, kStr15Bytes> entry{};
        CopyName(name, entry.data(), kStr15Bytes);
        list.push_back(entry);
    };
    // Source 0 takes every name in the table, while source 2 leaves out names that begin with '@'.
    if (source == 0 || source == 2) {
        for (int32_t i = 0; i < pictureCount && i < kMaxPictureNames; ++i) {
            const unsigned char* name = PictureNames[i];
            if (source == 2 && name[0] > 0 && name[1] == '@') continue;
            add(name);
        }
    } else if (source == 1) {
        const UsingProgramResources programFile;   // not whatever file the block's call left current
        // The ids must follow one another without a gap: with 2000, 2001 and 2003 present, the
        // search stops at 2002 and lists two pictures.
        for (int16_t id = kPictureListBase;; ++id) {
            Handle h = Get1Resource('PICT', id);
            if (h == nullptr) break;
            Str255 name;
            ResType type;
            int16_t found;
            GetResInfo(h, &found, &type, name);
            add(name);
        }
    } else {
        // An unknown source gives 0 and leaves the caller's array as it was.
        return 0;
    }
    // Three names make 48 bytes. The handle is dereferenced after this call, since resizing may
    // move its memory.
    Handle h = ResizeDynArray(CurrentBlock(), a.number, int64_t(list.size()) * kStr15Bytes, kPixelArrayMessage);
    if (h == nullptr) return 0;
    for (size_t i = 0; i < list.size(); ++i)
        std::memcpy(*h + i * kStr15Bytes, list[i].data(), kStr15Bytes);
    return static_cast<int32_t>(list.size());
}

}  // namespace runtime
