// model/blocktypes/StoredIcon.cpp
#include "model/blocktypes/StoredIcon.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocktypes/BlockHeader.h"
#include "shell/DrawObjData.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The object kinds written here, and the end of an object list.
constexpr uint8_t kPictureKind = 17, kAnimationKind = 12, kFirstConnectorKind = 13, kLastConnectorKind = 16;
// Written as a bare four-byte tag after the last record.
constexpr int32_t kListEnd = 'endM';
constexpr int32_t kRecordSize = 44;
// A connector object is drawn round a square of this side at the middle of its place.
constexpr int16_t kConnectorSquare = 6;

// Appends bytes to the list. The list is dereferenced only after it has grown, since resizing can
// move its block. For the same reason a source inside another handle has to be locked by the
// caller, as the picture is below.
void Put(Handle list, const void* bytes, int32_t size) {
    const int32_t at = GetHandleSize(list);
    SetHandleSize(list, at + size);
    if (MemError() != noErr) Failure(memFullErr, 0);
    std::memcpy(*list + at, bytes, static_cast<size_t>(size));
}

// A record as the draw objects' stored form has it, in this machine's order: bounds,
// colour (black), data presence, pattern, kind, pen size 1, number, variant,
// justification, reference rectangle = bounds, extra value, visible flag, spare, extra pair.
void PutRecord(Handle list, const Rect& bounds, uint8_t kind, uint8_t number, uint8_t variant, bool hasData,
               bool visible) {
    // Zeroed first, so the fields not set here are stored as 0.
    DrawObjData d{};
    d.rect0 = bounds;
    d.long14 = hasData ? 1 : 0;
    d.bytes22[1] = kind;
    d.bytes22[2] = 1;
    d.bytes22[3] = number;
    d.bytes22[4] = variant;
    d.rect28 = bounds;
    d.byte38 = visible ? 1 : 0;
    uint8_t bytes[kRecordSize];
    std::memcpy(bytes, &d, kRecordSize);
    Put(list, bytes, kRecordSize);
}

}  // namespace

// Builds the list in order: picture record, picture size and bytes, connectors, animation objects,
// end tag. A failure on the way disposes of the half-built list.
Handle StoredIconObjects(Handle pict, Handle header, Point topLeft, const std::vector<Rect>& animations) {
    // Ten bytes are the picture's size word and its frame, which is read next.
    if (pict == nullptr || *pict == nullptr || GetHandleSize(pict) < 10) return nullptr;
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    Handle list = NewHandle(0);
    if (list == nullptr) Failure(memFullErr, 0);
    TRY {
        const Rect body{topLeft.v, topLeft.h, static_cast<int16_t>(topLeft.v + frame.bottom - frame.top),
                        static_cast<int16_t>(topLeft.h + frame.right - frame.left)};
        PutRecord(list, body, kPictureKind, 0, 0, true, true);
        const int32_t size = GetHandleSize(pict);
        Put(list, &size, 4);
        HLock(pict);
        TRY {
            Put(list, *pict, size);
        } CATCH {
            HUnlock(pict);
        } ENDTRY
        HUnlock(pict);
        const int32_t headerSize = header != nullptr && *header != nullptr ? GetHandleSize(header) : 0;
        const int16_t count = headerSize >= parm::kHeaderSize ? parm::Get16(*header, parm::kNumConnectors) : 0;
        for (int16_t n = 1; n <= count && n <= 255; ++n) {
            const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (n - 1);
            // The header's count may promise more connectors than its bytes hold; the list then
            // ends with the last whole one.
            if (headerSize < at + parm::kConnectorSize) break;
            const auto* r = reinterpret_cast<const uint8_t*>(*header) + at;
            // The type byte is signed and only its magnitude counts: 0xF3 is -13 and gives 13. A
            // magnitude outside 13 to 16 falls back to 13.
            const uint8_t type = static_cast<uint8_t>(std::abs(static_cast<int8_t>(r[1])));
            const uint8_t kind = type >= kFirstConnectorKind && type <= kLastConnectorKind ? type : kFirstConnectorKind;
            // The middle of the connector's rectangle, moved to the icon's place: edges 10 and 20
            // with a top of 100 give 115, and the square then runs from 112 to 118.
            const int16_t cv = static_cast<int16_t>(topLeft.v + (parm::Get16(r, 2) + parm::Get16(r, 6)) / 2);
            const int16_t ch = static_cast<int16_t>(topLeft.h + (parm::Get16(r, 4) + parm::Get16(r, 8)) / 2);
            constexpr int16_t half = kConnectorSquare / 2;
            const Rect square{static_cast<int16_t>(cv - half), static_cast<int16_t>(ch - half),
                              static_cast<int16_t>(cv + half), static_cast<int16_t>(ch + half)};
            PutRecord(list, square, kind, static_cast<uint8_t>(n), r[0] != 0 ? 1 : 0, false, true);
        }
        uint8_t number = 0;
        for (Rect a : animations) {
            // The number is stored in one byte; one more would wrap round to 0, so further
            // animation objects are left out.
            if (number == 255) break;
            // Shifts the loop's own copy; the caller's rectangles stay as they were.
            OffsetRect(&a, topLeft.h, topLeft.v);
            PutRecord(list, a, kAnimationKind, ++number, 0, false, false);
        }
        Put(list, &kListEnd, 4);
    } CATCH {
        DisposeHandle(list);
    } ENDTRY
    return list;
}
