// framework/core/CSpinner.cpp
#include "framework/core/CSpinner.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Loads an animated cursor once and then advances it from repeated calls to Spin, with no timer of
// its own. ISpinner must run first, because it turns the cursor ids in the resource into handles
// that Spin reads back. The pair frame and nextTick carries the animation's state between calls,
// and Reset returns it to the not-started state.
DEFINE_CLASS_INFO(CSpinner, CObject)

CSpinner* gSpinCursor = nullptr;

namespace {
constexpr Size kHeaderBytes = 4;
constexpr Size kEntryBytes = 4;
}  // namespace

void CSpinner::ISpinner(int16_t acurID, int16_t aStartDelay, int16_t anInterval) {
    frames = GetResource('acur', acurID);
    FailNILRes(frames);
    // Detached because the entries are overwritten below and Dispose frees the handle; the
    // Resource Manager must no longer own it.
    DetachResource(frames);
    HNoPurge(frames);
    // Each entry's cursor id gives way to the handle of its cursor (a 32-bit address).
    for (int16_t i = 0; i < FrameCount(); ++i) {
        char* entry = *frames + kHeaderBytes + i * kEntryBytes;
        int16_t cursorID;
        std::memcpy(&cursorID, entry, sizeof cursorID);
        CursHandle cursor = MacGetCursor(cursorID);
        FailNILRes(cursor);
        // Spin dereferences the stored handle without reloading it, so the cursor must not be
        // purged.
        HNoPurge(reinterpret_cast<Handle>(cursor));
        const auto address = arena::AddressOf(cursor);
        std::memcpy(entry, &address, sizeof address);
    }
    SetTimes(aStartDelay, anInterval);
    Reset();
}

void CSpinner::Dispose() {
    __ForgetHandle(frames);   // the cursors stay loaded
    CObject::Dispose();
}

// The count as stored, but never more entries than the resource holds.
int16_t CSpinner::FrameCount() const {
    if (frames == nullptr || *frames == nullptr || GetHandleSize(frames) < kHeaderBytes) return 0;
    int16_t count;
    std::memcpy(&count, *frames, sizeof count);
    // A 20-byte handle has room for (20 - 4) / 4 = 4 entries, so a stored count of 8 is cut to 4.
    const Size room = (GetHandleSize(frames) - kHeaderBytes) / kEntryBytes;
    return count < 0 ? 0 : static_cast<int16_t>(std::min<Size>(count, room));
}

void CSpinner::SetTimes(int16_t aStartDelay, int16_t anInterval) {
    startDelay = aStartDelay;
    interval = anInterval;
}

void CSpinner::Reset() {
    frame = 0;
    nextTick = 0;
}

void CSpinner::Spin() {
    const auto now = static_cast<int32_t>(TickCount());
    // The first call just starts the delay. With delay 15 and interval 5, a first Spin at tick
    // 1000 sets 1015; a call at 1017 shows frame 0 and makes the next due at 1022.
    if (nextTick == 0) {
        nextTick = now + startDelay;
        return;
    }
    if (now < nextTick) return;
    const int16_t count = FrameCount();
    // With no frames the cursor is left as it is, and the modulo below never divides by zero.
    if (count > 0) {
        uint32_t address;
        std::memcpy(&address, *frames + kHeaderBytes + frame * kEntryBytes, sizeof address);
        auto cursor = reinterpret_cast<CursHandle>(uintptr_t{address});
        MacSetCursor(*cursor);
        frame = static_cast<int16_t>((frame + 1) % count);
    }
    nextTick = now + interval;
}

void CSpinner::SpinImmediatelyLonger(int32_t ticks) {
    const auto end = static_cast<int32_t>(TickCount()) + ticks;
    while (static_cast<int32_t>(TickCount()) < end) {
        // Any nonzero time already past will do: 0 would start the delay again, while 1 makes the
        // frame due at once.
        nextTick = 1;
        Spin();
    }
}
