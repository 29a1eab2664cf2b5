// draw/DrawListRecords.cpp
// The forms in which draw objects leave their list: 'DRAW' records of model files (with
// 'BLKD' data blocks, swapped when the file comes from the other byte order), the same
// items in the private scrap, 'MOBJ' object lists, and a picture of the list.
#include <algorithm>
#include <cstring>

#include "draw/CDrawAnimation.h"
#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawPixelRect.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawText.h"
#include "draw/DrawScale.h"
#include "draw/DrawShapes.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "shell/ScrapItems.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Messages of string list 300: a damaged drawing, and an object list entry the icon
// cannot hold.
constexpr int16_t kDamagedDrawing = 85;
constexpr int16_t kIconCannotHold = 90;

// The stored record as bytes in this machine's order (scrap and object lists).
void PackRecord(const DrawObjData& d, uint8_t* out) {
    // Fields are copied one by one because the stored form has no padding: the longs at 14 and 18
    // are not on four-byte boundaries, so a plain struct copy or a cast pointer would not do. The
    // last field ends at byte 44, and the buffer must hold that much.
    auto put16 = [&](int at, int16_t v) { std::memcpy(out + at, &v, 2); };
    auto put32 = [&](int at, int32_t v) { std::memcpy(out + at, &v, 4); };
    auto putRect = [&](int at, const Rect& r) { put16(at, r.top); put16(at + 2, r.left); put16(at + 4, r.bottom); put16(at + 6, r.right); };
    putRect(0, d.rect0);                                  //  0 bounds
    put16(8, d.short8); put16(10, d.short10); put16(12, d.short12);   //  8 colour
    put32(14, d.long14); put32(18, d.long18);             // 14, 18 data presence
    std::memcpy(out + 22, d.bytes22, 6);                  // 22 pattern .. justification
    putRect(28, d.rect28);                                // 28 reference rectangle
    put16(36, d.short36);                                 // 36 extra value
    out[38] = d.byte38; out[39] = d.byte39;               // 38 visible, 39 spare
    put16(40, d.short40); put16(42, d.short42);           // 40 extra pair
}

// The mirror of PackRecord; the offsets in the two must change together. The input must hold 44
// readable bytes, which callers check beforehand.
void UnpackRecord(const uint8_t* in, DrawObjData* d) {
    auto get16 = [&](int at) { int16_t v; std::memcpy(&v, in + at, 2); return v; };
    auto get32 = [&](int at) { int32_t v; std::memcpy(&v, in + at, 4); return v; };
    auto getRect = [&](int at) { return Rect{get16(at), get16(at + 2), get16(at + 4), get16(at + 6)}; };
    d->rect0 = getRect(0);
    d->short8 = get16(8); d->short10 = get16(10); d->short12 = get16(12);
    d->long14 = get32(14); d->long18 = get32(18);
    std::memcpy(d->bytes22, in + 22, 6);
    d->rect28 = getRect(28);
    d->short36 = get16(36);
    d->byte38 = in[38]; d->byte39 = in[39];
    d->short40 = get16(40); d->short42 = get16(42);
}

// The second of the six bytes at 22, so byte 23 of the stored record.
uint8_t KindOf(const DrawObjData& d) { return d.bytes22[1]; }

// Tells the user first and then fails with the silent code. It does not return, so code after a
// call may rely on the condition that was tested.
[[noreturn]] void FailDamaged() {
    error(kDamagedDrawing, reinterpret_cast<const unsigned char*>(""), true);
    Failure(kSilentCancel, 0);
}

// Gives a handle or fails, so callers need no null test. The caller owns it.
Handle NewDataHandle(int32_t size) {
    Handle h = NewHandle(size);
    if (h == nullptr) Failure(memFullErr, 0);
    return h;
}

// Puts a data block into this machine's order.
void SwapDataBlock(Handle h, uint8_t kind, bool first) {
    const int32_t size = GetHandleSize(h);
    // In the first block only pictures and polygons are swapped here; in the second block, each
    // kind but pictures and movies is taken to hold style data.
    if (first) {
        if (kind == kDrawPict) {
            // ByteSwapPict is not told the size, so the header must be known to fit before it is
            // called. The other two swappers get the size and report a misfit themselves.
            if (size < kPictHeaderSize) FailDamaged();
            ByteSwapPict(*h);
        } else if (kind == kDrawPoly) {
            if (!ByteSwapPoly(true, *h, size)) FailDamaged();
        }
    } else if (kind != kDrawPict && kind != kDrawMovie) {
        if (!ByteSwapStyle(true, *h, size)) FailDamaged();
    }
}

// A polygon's data must hold the points its size claims: every walker of a polygon goes
// by that size.
bool PolygonHolds(uint8_t kind, Handle first) {
    if (kind != kDrawPoly || first == nullptr) return true;
    const int32_t held = GetHandleSize(first);
    // Ten bytes are the polygon's size word and its bounding rectangle, the least a polygon can
    // have. A block of 26 bytes passes with a polySize of 26 and is turned down with 30. The
    // length is tested first, so that polySize is read only from a block that has it.
    return held >= 10 && reinterpret_cast<const Polygon*>(*first)->polySize <= held;
}

// The object a record becomes, with the record's fields and data; null (after message
// 85) for kinds that make no object here and for damaged data.
CDrawObj* ObjectFor(CDrawList* list, const DrawObjData& d, Handle& first, Handle& second) {
    // Takes over both handles whatever happens: they go into the object or are disposed, and the
    // caller's variables are null afterwards. A damaged record costs only itself, since the
    // callers go on with the next one. The object is not yet in the list.
    CDrawObj* o = PolygonHolds(KindOf(d), first) ? list->MakeObject(KindOf(d)) : nullptr;
    if (o == nullptr) {
        error(kDamagedDrawing, reinterpret_cast<const unsigned char*>(""), false);
        __ForgetHandle(first);
        __ForgetHandle(second);
        return nullptr;
    }
    if (KindOf(d) == kDrawPict && first != nullptr) __ForgetHandle(second);   // the data stay, the name goes
    o->SetRecord(d);
    o->data1 = first;
    o->data2 = second;
    if (o->kind == kDrawPict) o->namedPicture = 1;
    first = second = nullptr;
    return o;
}

void PutHandleInScrap(Handle h) {
    // The lock keeps the block in place, as a bare pointer to its contents is handed over while
    // the scrap may need memory.
    HLock(h);
    PutInScrap(kTagDrawData, GetHandleSize(h), *h, true);
    HUnlock(h);
}

void AppendBytes(Handle h, const void* bytes, int32_t count) {
    const int32_t at = GetHandleSize(h);
    // Growing the handle can move memory, so h is dereferenced only afterwards, and bytes must not
    // point into an unlocked block. AppendObjHandle locks its data for that reason.
    SetHandleSize(h, at + count);
    if (MemError() != noErr) Failure(memFullErr, 0);
    std::memcpy(*h + at, bytes, size_t(count));
}

}  // namespace

// Gives an initialised object that is not yet in the list, or null for a number that is no known
// kind. Callers append it themselves once its fields and data are set.
CDrawObj* CDrawList::MakeObject(uint8_t kind) {
    CDrawObj* o = nullptr;
    switch (kind) {
    case kDrawText: { auto* t = new CDrawText; t->IDrawText(this); o = t; break; }
    case kDrawRect: { auto* r = new CDrawRect; r->IDrawRect(this); o = r; break; }
    case kDrawRndRect: { auto* r = new CDrawRndRect; r->IDrawRndRect(this); o = r; break; }
    case kDrawOval: { auto* r = new CDrawOval; r->IDrawOval(this); o = r; break; }
    case kDrawPoly: { auto* p = new CDrawPoly; p->IDrawPoly(this); o = p; break; }
    case kDrawLine:
    case kDrawStraightLine: { auto* l = new CDrawLine; l->IDrawLine(this, kind); o = l; break; }
    case kDrawPict: { auto* p = new CDrawPict; p->IDrawPict(this); o = p; break; }
    case kDrawLevel: { auto* l = new CDrawLevel; l->IDrawLevel(this); o = l; break; }
    case kDrawMovie: { auto* m = new CDrawMovie; m->IDrawMovie(this); o = m; break; }
    case kDrawAnimation: { auto* a = new CDrawAnimation; a->IDrawAnimation(this); o = a; break; }
    case kDrawPixelRect: { auto* g = new CDrawPixelRect; g->IDrawPixelRect(this); o = g; break; }
    default:
        if (IsConnectorKind(kind)) {
            auto* c = new CDrawCon;
            c->IDrawCon(this, kind);
            o = c;
        }
        break;
    }
    return o;
}

void CDrawList::WriteKorvanDataFile(CKorvanFile* file, CResFile*, Boolean selectedOnly) {
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (selectedOnly && !o->selected) continue;
        o->CloseTextResources();
        DrawObjData d;
        o->GetRecord(&d);
        int32_t tag = kTagDraw;
        file->WriteLong(&tag);
        file->WriteDrawObjData(&d);
        // Each block is written as tag, size and bytes, data1 before data2. A null handle leaves
        // no trace in the file, so the reader depends on long14 and long18 of the record to know
        // which blocks follow.
        for (Handle h : {o->data1, o->data2}) {
            if (h == nullptr) continue;
            tag = kTagDrawData;
            int32_t size = GetHandleSize(h);
            file->WriteLong(&tag);
            file->WriteLong(&size);
            HLock(h);
            file->WriteSome(*h, size);
            HUnlock(h);
        }
    }
}

// Reads records for as long as their tag comes next. Each length is compared with what is left of
// the file before memory is taken for it, so a damaged length ends in FailDamaged and not in a
// huge allocation.
void CDrawList::ReadKorvanDataFile(CKorvanFile* file, CResFile*, Point*, Rect*) {
    const bool swap = byteSwapNecessary(file->hostMachine, file->fileMachine);
    auto remaining = [&] { return file->GetLength() - file->GetMark(); };
    auto readBlock = [&](uint8_t kind, bool first) -> Handle {
        int32_t tag = 0, length = 0;
        // Eight bytes are the tag and the length that open each block.
        if (remaining() < 8) FailDamaged();
        file->ReadLong(&tag);
        if (tag != kTagDrawData) FailDamaged();
        file->ReadLong(&length);
        if (length < 0 || length > remaining()) FailDamaged();
        Handle h = NewDataHandle(length);
        TRY {
            if (length > 0) file->ReadSome(*h, length);
            if (swap) SwapDataBlock(h, kind, first);
        } CATCH {
            DisposeHandle(h);
        } ENDTRY
        return h;
    };
    int32_t tag = 0;
    if (remaining() < 4) return;
    file->ReadLong(&tag);
    while (tag == kTagDraw) {
        if (remaining() < 4 + kDrawRecordSize) FailDamaged();
        DrawObjData d;
        file->ReadDrawObjData(&d);
        // Both start as null so that the handler can forget the first block when reading the
        // second one fails; readBlock disposes of its own unfinished handle.
        Handle first = nullptr, second = nullptr;
        TRY {
            if (d.long14 != 0) first = readBlock(KindOf(d), true);
            if (d.long18 != 0) second = readBlock(KindOf(d), false);
        } CATCH {
            __ForgetHandle(first);
        } ENDTRY
        if (CDrawObj* o = ObjectFor(this, d, first, second)) Append(o);
        if (remaining() < 4) return;
        file->ReadLong(&tag);
    }
    // The tag just read belongs to some other item. Stepping back over its four bytes lets the
    // next reader find it.
    file->SetMark(-4, fsFromMark);
}

void CDrawList::CopyCmd(Boolean selectedOnly, Boolean drawFirst) {
    if (drawFirst) {
        const Rect everywhere = {0, 0, 32000, 32000};
        for (int32_t i = 1; i <= GetNumItems(); ++i)
            if (!selectedOnly || ObjectAt(i)->selected) ObjectAt(i)->DrawObject(&everywhere, 0, 0, false);
    }
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (selectedOnly && !o->selected) continue;
        o->CloseTextResources();
        DrawObjData d;
        o->GetRecord(&d);
        uint8_t bytes[kDrawRecordSize];
        PackRecord(d, bytes);
        // Goes into the scrap in this machine's byte order, with tag and length ahead of the bytes
        // as PasteCmd expects them. No swapping takes place on either side.
        PutInScrap(kTagDraw, kDrawRecordSize, bytes, true);
        for (Handle h : {o->data1, o->data2})
            if (h != nullptr) PutHandleInScrap(h);
    }
}

// Reads items from gScrapOffset on until the scrap ends or another kind of item comes. Objects are
// appended one by one, so a failure part-way leaves the earlier ones in the list.
void CDrawList::PasteCmd() {
    auto remaining = [] { return gScrapHandle == nullptr ? 0 : GetHandleSize(gScrapHandle) - gScrapOffset; };
    auto readBlock = [&]() -> Handle {
        int32_t tag = 0, length = 0;
        GetTypeOrSizeFromScrap(&tag);
        if (tag != kTagDrawData) FailDamaged();
        GetTypeOrSizeFromScrap(&length);
        if (length < 0 || length > remaining()) FailDamaged();
        Handle h = NewDataHandle(length);
        KorvanGetScrapData(*h, length);
        return h;
    };
    while (remaining() >= 4) {
        int32_t tag = 0;
        GetTypeOrSizeFromScrap(&tag);
        if (tag != kTagDraw) {
            // Puts the foreign tag back for whoever reads the scrap next.
            gScrapOffset -= 4;
            return;
        }
        int32_t length = 0;
        GetTypeOrSizeFromScrap(&length);
        if (length < kDrawRecordSize || length > remaining()) FailDamaged();
        uint8_t bytes[kDrawRecordSize];
        KorvanGetScrapData(bytes, kDrawRecordSize);
        // A record may be longer than the one known here. The surplus is skipped, so a length 4
        // above kDrawRecordSize moves the offset on by 4 and the next tag is found.
        gScrapOffset += length - kDrawRecordSize;
        DrawObjData d;
        UnpackRecord(bytes, &d);
        Handle first = nullptr, second = nullptr;
        TRY {
            if (d.long14 != 0) first = readBlock();
            if (d.long18 != 0) second = readBlock();
        } CATCH {
            __ForgetHandle(first);
        } ENDTRY
        if (CDrawObj* o = ObjectFor(this, d, first, second)) {
            // Numbered before Append, so that the object is not counted itself: when the list
            // counts 2 animations, the pasted one becomes 3.
            if (o->kind == kDrawAnimation) o->objNum = static_cast<uint8_t>(GetNumAnimations() + 1);
            Append(o);
        }
    }
}

// Adds the list to the end of the handle as plain records, each followed by a size and the bytes
// of its data blocks, and closes it with kObjListEnd. Unlike file and scrap there are no tags, so
// AppendObjList can find its way only through the presence fields and the sizes. Selection plays
// no part: all objects go in, except connectors when they are not wanted.
void CDrawList::AppendObjHandle(Handle h, Boolean includeConnectors) {
    if (h == nullptr) return;
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        o->CloseTextResources();
        if (!includeConnectors && o->kind >= kDrawFirstCon && o->kind <= kDrawLastCon) continue;
        DrawObjData d;
        o->GetRecord(&d);
        uint8_t bytes[kDrawRecordSize];
        PackRecord(d, bytes);
        AppendBytes(h, bytes, kDrawRecordSize);
        for (Handle data : {o->data1, o->data2}) {
            if (data == nullptr) continue;
            const int32_t size = GetHandleSize(data);
            AppendBytes(h, &size, 4);
            // Locked before it is dereferenced, because growing h could otherwise move the data
            // being copied.
            HLock(data);
            AppendBytes(h, *data, size);
            HUnlock(data);
        }
    }
    const int32_t end = kObjListEnd;
    AppendBytes(h, &end, 4);
}

void CDrawList::AppendObjList(Handle h, CObject*, Boolean animationsOnly) {
    if (h == nullptr) return;
    // The handle belongs to the caller and may already be locked, so its former state is put back
    // both at the end and on failure. The lock holds it still while new handles are made.
    const SignedByte state = HGetState(h);
    HLock(h);
    const int32_t total = GetHandleSize(h);
    int32_t at = 0;
    // Both are null at the start of each turn: every path below either forgets them or hands them
    // to an object. The failure handler can therefore dispose of whatever they hold.
    Handle first = nullptr, second = nullptr;
    TRY {
        while (at + 4 <= total) {
            int32_t marker;
            std::memcpy(&marker, *h + at, 4);
            // The end marker stands where a record would begin, so the first four bytes, otherwise
            // top and left of the bounds, are compared with it. A rest too short for a whole
            // record ends the list as well.
            if (marker == kObjListEnd || at + kDrawRecordSize > total) break;
            DrawObjData d;
            UnpackRecord(reinterpret_cast<uint8_t*>(*h) + at, &d);
            at += kDrawRecordSize;
            for (int block = 0; block < 2; ++block) {
                if ((block == 0 ? d.long14 : d.long18) == 0) continue;
                int32_t n = 0;
                // Leaves only the block loop, so the object is still made, without the missing
                // data.
                if (at + 4 > total) break;
                std::memcpy(&n, *h + at, 4);
                at += 4;
                if (n < 0 || n > total - at) {
                    // A size that runs past the end is cut to what is there: with 100 bytes in all
                    // and 90 read, a size of 50 becomes 10. The step at the end of the loop then
                    // lands exactly on the end.
                    n = total - at;
                }
                if (animationsOnly) {
                    (block == 0 ? d.long14 : d.long18) = 0;
                } else {
                    Handle data = NewDataHandle(n);
                    std::memcpy(*data, *h + at, size_t(n));
                    (block == 0 ? first : second) = data;
                }
                at += n;
            }
            const uint8_t kind = KindOf(d);
            const bool emptyBounds = EmptyRect(&d.rect0);
            // Tested after the cut above, which can leave a polygon with fewer bytes than its own
            // size claims.
            if (!PolygonHolds(kind, first)) {
                __ForgetHandle(first);
                __ForgetHandle(second);
                error(kDamagedDrawing, reinterpret_cast<const unsigned char*>(""), false);
                continue;
            }
            // Passed over without a message, and the walk goes on with the next record.
            if (emptyBounds || (animationsOnly && kind != kDrawAnimation) || kind == 0) {
                __ForgetHandle(first);
                __ForgetHandle(second);
                continue;
            }
            // Unlike the cases above, such a kind ends the whole walk after one message. Objects
            // appended before it stay in the list.
            if (kind <= 3 || kind == 11 || kind == kDrawLevel || kind > kDrawPixelRect) {
                __ForgetHandle(first);
                __ForgetHandle(second);
                error(kIconCannotHold, reinterpret_cast<const unsigned char*>(""), false);
                break;
            }
            CDrawObj* o = MakeObject(kind);
            if (o == nullptr) {
                __ForgetHandle(first);
                __ForgetHandle(second);
                continue;   // kinds of the block icon this program does not draw
            }
            o->SetRecord(d);
            // Text that came without its second data block is marked by a pen size of 0.
            if (kind == kDrawText && second == nullptr) o->penSize = 0;
            // Animation objects are numbered on after the list's own, so that a pasted or
            // duplicated one is a new object for block code, and they show in black.
            if (kind == kDrawAnimation) {
                o->objNum = static_cast<uint8_t>(GetNumAnimations() + 1);
                o->color = RGBColor{0, 0, 0};
            }
            o->data1 = first;
            o->data2 = second;
            // The object owns the data from here on; clearing the variables before Append keeps
            // the handler from disposing of them a second time.
            first = second = nullptr;
            Append(o);
        }
    } CATCH {
        __ForgetHandle(first);
        __ForgetHandle(second);
        HSetState(h, state);
    } ENDTRY
    HSetState(h, state);
}

// Gives a picture that the caller must release with KillPicture, or null when the list is empty or
// the pane cannot be prepared.
PicHandle CDrawList::MakePict() {
    if (GetNumItems() == 0 || !PreparePane()) return nullptr;
    const DrawScale scale(this);
    // Text objects are drawn once before the list is measured and before recording starts, so this
    // drawing is not part of the picture.
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (ObjectAt(i)->kind == kDrawText) ObjectAt(i)->DrawObject(nullptr, 0, 0, false);
    Rect r;
    GetSizeRect(&r, false, false);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // Keeps the recording within the list's rectangle; the pane's own clip is put back once the
    // picture is closed.
    ClipRect(&r);
    PicHandle pict = OpenPicture(&r);
    DrawObjects(&r, false, false);
    ClosePicture();
    SetClip(savedClip);
    DisposeRgn(savedClip);
    return pict;
}


namespace {

// The global clipboard's data of a type in a new handle, or null.
Handle ClipboardData(ResType type) {
    Handle h = NewHandle(0);
    if (h == nullptr) return nullptr;
    int32_t offset = 0;
    // GetScrap sizes the handle itself, so an empty one is enough. Its answer is a length, or a
    // negative error, and neither an error nor zero bytes counts as data.
    if (GetScrap(h, type, &offset) <= 0) {
        DisposeHandle(h);
        return nullptr;
    }
    return h;
}

void PutOnClipboard(ResType type, Handle h) {
    HLock(h);
    const OSErr err = PutScrap(GetHandleSize(h), type, *h);
    HUnlock(h);
    // Checked after the unlock, so that a failure does not leave the handle locked. PutScrap
    // copies the bytes, and the handle remains the caller's to dispose of.
    FailOSErr(err);
}

}  // namespace

Boolean CDrawList::CopyCmdIcon() {
    // PutScrap adds to what is there, so the old contents must go first; the two types below then
    // lie side by side. With an empty list the clipboard is left empty.
    ZeroScrap();
    PicHandle pict = MakePict();
    if (pict == nullptr) return true;
    TRY {
        PutOnClipboard('PICT', reinterpret_cast<Handle>(pict));
    } CATCH {
        KillPicture(pict);
    } ENDTRY
    KillPicture(pict);
    // The object form holds the list without its connectors, so pasting it does not bring
    // connector objects back.
    Handle objects = NewHandle(0);
    FailNIL(objects);
    TRY {
        AppendObjHandle(objects, false);
        PutOnClipboard('MOBJ', objects);
    } CATCH {
        DisposeHandle(objects);
    } ENDTRY
    DisposeHandle(objects);
    return true;
}

Boolean CDrawList::PasteCmdIcon(Point p) {
    const DrawScale scale(this);
    // Objects are preferred to the picture, because they come back as separate objects that can
    // still be edited; the picture is for clipboards filled elsewhere.
    if (Handle objects = ClipboardData('MOBJ')) {
        UnselectAll();
        // Append adds at the end, so the counts before and after mark off the new objects: with 3
        // and 5, objects 4 and 5 are selected and moved.
        const int32_t before = GetNumItems();
        TRY {
            AppendObjList(objects, nullptr, false);
        } CATCH {
            DisposeHandle(objects);
        } ENDTRY
        DisposeHandle(objects);
        const int32_t after = GetNumItems();
        UnselectAll();
        for (int32_t i = before + 1; i <= after; ++i) ObjectAt(i)->SelectDrwObj(false, false);
        // Measured once, before the first move, so that all objects shift by the same amount and
        // keep their arrangement. With the group's corner at h 20, v 30 and p at h 100, v 50, each
        // moves by 80 and 20.
        Rect r;
        GetSizeRect(&r, true, false);
        for (int32_t i = before + 1; i <= after; ++i)
            ObjectAt(i)->MoveObject(static_cast<int16_t>(p.h - r.left), static_cast<int16_t>(p.v - r.top), true);
    } else if (Handle picture = ClipboardData('PICT')) {
        // The picture's frame is read from its header below, so a shorter block is thrown away.
        if (GetHandleSize(picture) < kPictHeaderSize) {
            DisposeHandle(picture);
        } else {
            CDrawPict* o = new CDrawPict;
            o->IDrawPict(this);
            const Rect frame = (**reinterpret_cast<PicHandle>(picture)).picFrame;
            Point at = p;
            // The point comes in the pane's scale while bounds are stored unscaled. The picture
            // keeps its own size: a frame of 60 by 40 pasted at 10, 20 reaches to 70, 60.
            if (scaled) InverseScaleWPoint(&at);
            o->bounds = Rect{at.v, at.h, static_cast<int16_t>(at.v + frame.bottom - frame.top),
                             static_cast<int16_t>(at.h + frame.right - frame.left)};
            // The object now owns the clipboard copy, which is why this path does not dispose of
            // it.
            o->data1 = picture;
            Append(o);
            o->SelectDrwObj(true, false);
        }
    }
    SetNumSelected();
    return true;
}
