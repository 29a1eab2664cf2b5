// model/blocktypes/StoredIcon.cpp
#include "model/blocktypes/StoredIcon.h"

#include <cstdlib>

#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {
// Where an icon without stored objects puts its picture on the canvas.
constexpr int16_t kStoredIconInset = 10;
}  // namespace

void AppendStoredIcon(CDrawList* list, Handle pict, Handle header) {
    if (pict == nullptr || GetHandleSize(pict) < 10) return;
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    auto* picture = new CDrawPict;
    picture->IDrawPict(list);
    picture->bounds = Rect{kStoredIconInset, kStoredIconInset,
                           static_cast<int16_t>(kStoredIconInset + frame.bottom - frame.top),
                           static_cast<int16_t>(kStoredIconInset + frame.right - frame.left)};
    picture->refRect = picture->bounds;
    picture->data1 = pict;
    if (HandToHand(&picture->data1) != noErr) {
        picture->data1 = nullptr;
        picture->Dispose();
        Failure(memFullErr, 0);
    }
    picture->namedPicture = 0;
    list->Append(picture);
    if (header == nullptr || GetHandleSize(header) < parm::kHeaderSize) return;
    const int16_t count = parm::Get16(*header, parm::kNumConnectors);
    for (int16_t n = 1; n <= count && n <= 255; ++n) {
        const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (n - 1);
        if (GetHandleSize(header) < at + parm::kConnectorSize) break;
        const auto* r = reinterpret_cast<const uint8_t*>(*header) + at;
        const int8_t type = static_cast<int8_t>(r[1]);
        auto* con = new CDrawCon;
        con->IDrawCon(list, IsConnectorKind(static_cast<uint8_t>(std::abs(type))) ? static_cast<uint8_t>(std::abs(type))
                                                                                   : static_cast<uint8_t>(kDrawFirstCon));
        con->objNum = static_cast<uint8_t>(n);
        con->variant = r[0] != 0 ? 1 : 0;
        con->bounds = Rect{parm::Get16(r, 2), parm::Get16(r, 4), parm::Get16(r, 6), parm::Get16(r, 8)};
        OffsetRect(&con->bounds, kStoredIconInset, kStoredIconInset);
        // Connectors are drawn from their 6-pixel square.
        const int16_t cv = static_cast<int16_t>((con->bounds.top + con->bounds.bottom) / 2);
        const int16_t ch = static_cast<int16_t>((con->bounds.left + con->bounds.right) / 2);
        con->bounds = Rect{static_cast<int16_t>(cv - 3), static_cast<int16_t>(ch - 3), static_cast<int16_t>(cv + 3),
                           static_cast<int16_t>(ch + 3)};
        con->refRect = con->bounds;
        list->Append(con);
    }
}
