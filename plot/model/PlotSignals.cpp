// plot/model/PlotSignals.cpp
// The signal table and the points: signals installed over arrays of the owning block or
// over installed functions, new values plotted by plot type, points read and written in
// the block's arrays in place, and the values of function signals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/Trampoline.h"
#include "devtools/compiler/EquationCalls.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/TableBinding.h"
#include "model/blocktypes/BlockHeader.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

// Counts characters only. CopyName also copies the length byte, so a full name takes 32 bytes of
// the record's field.
constexpr int32_t kSignalNameLength = 31;
constexpr int32_t kGrowBytes = 800;               // 100 points at a time
constexpr uint32_t kFunctionEntryMark = 0x0020A639;   // every compiled function's first word
constexpr int16_t kSimulateMessage = 6;

// Builds a Pascal string, a length byte followed by the text, because that is the form postError
// takes. The text is cut at 255 characters, the most one length byte can express.
void Internal(const char* text) {
    Str255 p;
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, text, n);
    postError(0, p);
}

void RaiseSignalError() { runtime::RaiseRuntimeError(kErrSignalNumber); }

// GetHandleSize for a handle out of a block's table of data handles, read inline: such a
// handle is one of the Memory Manager's, live or emptied, so its size is the arena
// block's, or 0 with no block.
int32_t DataHandleSize(Handle h) {
    return h != nullptr && *h != nullptr ? static_cast<int32_t>(arena::BlockSize(*h)) : 0;
}

// Cuts the caller's string to `limit` characters (shortening it too) and copies it.
void CopyName(unsigned char* field, StringPtr name, int32_t limit) {
    if (name == nullptr) {
        field[0] = 0;
        return;
    }
    if (name[0] > limit) name[0] = static_cast<unsigned char>(limit);
    // The extra byte is the length byte in front of the characters. An empty name therefore still
    // copies one byte and leaves the field a valid empty string.
    std::memcpy(field, name, size_t{name[0]} + 1);
}

// A handle's lock state, saved and put back.
class HandleStateGuard {
public:
    // A null handle is accepted: its state is taken as 0 and the destructor then leaves it alone,
    // so callers need no test of their own.
    explicit HandleStateGuard(Handle h) : h_(h), state_(h != nullptr ? HGetState(h) : 0) {}
    ~HandleStateGuard() {
        if (h_ != nullptr) HSetState(h_, state_);
    }
    // A copy would put the saved state back a second time, possibly after someone else had changed
    // it, so copying is ruled out.
    HandleStateGuard(const HandleStateGuard&) = delete;
    HandleStateGuard& operator=(const HandleStateGuard&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

}  // namespace

// Gives a bounds-checked pointer straight into the relocatable signal table, or null. The pointer
// goes stale as soon as the table moves, which is why the methods here call Signal(n) again after
// anything that may allocate memory or run block code. A removed signal still has its record and
// is returned like the others; callers that care test its state.
PlotSignalRec* CGrafData::Signal(int32_t n) const {
    if (signals == nullptr || n < 0 || n >= signalCount) return nullptr;
    return reinterpret_cast<PlotSignalRec*>(*signals) + n;
}

// Makes sure that record n exists. The number may be at most one past the end, so the table grows
// by one record at a time without gaps. A live record is left untouched and reported with created
// false; a new or removed one is reset to defaults with created true. False comes back only for a
// number out of range, after the error is raised.
Boolean CGrafData::CreateSignal(int32_t n, Boolean* created) {
    *created = false;
    if (n < 0 || n > signalCount) {
        RaiseSignalError();
        return false;
    }
    const Size wanted = static_cast<Size>(sizeof(PlotSignalRec)) * (n + 1);
    if (n == signalCount) {
        if (signals == nullptr) {
            signals = NewHandleClear(wanted);
            FailNIL(signals);
        } else if (GetHandleSize(signals) < wanted) {
            // Only the added tail is zeroed, so the existing records survive. The clearing matters
            // because the reset below reads functionValues, and leftover bytes there would be
            // taken for a handle to dispose of.
            const Size old = GetHandleSize(signals);
            SetHandleSize(signals, wanted);
            FailMemError();
            std::memset(*signals + old, 0, static_cast<size_t>(wanted - old));
        }
    } else if (Signal(n)->state != kSignalRemoved) {
        return true;
    }
    *created = true;
    PlotSignalRec& s = reinterpret_cast<PlotSignalRec*>(*signals)[n];
    s.symbol = 0;
    s.onY2 = 0;
    s.state = kSignalShown;
    s.previousA = s.previousB = s.previousC = -1.0;
    s.pattern = 3;
    s.width = 2;
    s.style = 0;
    s.color = 33;
    s.numberFormat = 0;
    // -1 means that the ring has not wrapped: points are still being appended. PlotNewStrip and
    // PlotNewScatter step this to 0 at the first overwrite.
    s.ringPosition = -1;
    s.lastIndex = -1;
    s.pointCount = 0;
    s.capacity = 0;
    // Signal 0 gets the character '1', signal 1 gets '2', and so on.
    s.plotChar = static_cast<uint8_t>('1' + n);
    s.rgb[0] = 0;
    s.rgb[1] = 0;
    s.rgb[2] = 65000;
    s.function = 0;
    s.functionKind = 0;
    // A removed function signal keeps its samples until its record is used again, so they are
    // released here.
    if (s.functionValues != nullptr) __ForgetHandle(s.functionValues);
    // The count rises only when a record was appended and is already filled in; reusing a removed
    // record leaves it alone.
    if (n == signalCount) ++signalCount;
    return true;
}

// Marks the record removed but does not close the gap, so the signals after it keep their numbers.
// CreateSignal can later hand the same record out again. A number past the end is ignored, while a
// negative one raises the signal error.
void CGrafData::removeSignal(int32_t n) {
    if (n < 0) {
        RaiseSignalError();
        return;
    }
    if (n >= signalCount) return;
    Signal(n)->state = kSignalRemoved;
    PlotViews& views = ThePlotViews();
    if (dataTable != nullptr) views.RefreshTable(dataTable);
    if (graphPane != nullptr) {
        views.MarkPictureStale(graphPane);
        views.RefreshJustPlot(graphPane, false);
    }
}

// Recounts from nothing, which is how the largest count can go down again. StorePoint only ever
// raises it.
void CGrafData::checkMaxRows() {
    int32_t most = 0;
    for (int32_t n = 0; n < signalCount; ++n) most = std::max(most, Signal(n)->pointCount);
    largestPointCount = most;
}

// Binds signal n to an array in the block's data. Name, pattern, color and axis are set only when
// the record is new or was removed, so installing again over a live signal keeps its looks and
// renews just the data, the point count and the time range. Variable 0 means the block's static
// data, with offset and staticEnd as byte positions in it; any other variable has a handle of its
// own, and staticEnd is then not used.
void CGrafData::InstallArray(int32_t n, StringPtr name, double start, double end, int32_t count, Boolean onY2,
                             int32_t pattern, int32_t color, int32_t variable, int32_t offset, int32_t staticEnd) {
    if (n < 0 || n > signalCount) {
        RaiseSignalError();
        return;
    }
    Boolean created;
    if (!CreateSignal(n, &created)) return;
    PlotSignalRec* s = Signal(n);
    if (created) {
        s->pattern = static_cast<int16_t>(pattern);
        s->color = static_cast<int16_t>(color);
        s->onY2 = onY2 ? 1 : 0;
        CopyName(s->name, name, kSignalNameLength);
        // Worked out again over the whole table rather than just set, because a reused record may
        // have been the last one on the second axis.
        axes.y2InUse = 0;
        for (int32_t k = 0; k < signalCount; ++k)
            if (Signal(k)->onY2) axes.y2InUse = 1;
    }
    s->reserved144 = 0;
    s->variable = static_cast<uint8_t>(variable);
    s->offset = offset;
    s->pointCount = count;
    s->ringPosition = -1;
    s->previousA = s->previousB = s->previousC = -1.0;
    if (count == 0) s->lastDrawn[0] = s->lastDrawn[1] = -1;
    // Must come before howBig, which for static arrays only cuts down the capacity it finds. For a
    // variable with its own handle howBig measures the handle instead.
    if (variable == 0) s->capacity = staticEnd;
    howBig(n);
    // No reader goes past the room: a count larger than the array holds is cut to it.
    s = Signal(n);
    s->pointCount = std::min(s->pointCount, Room(n));
    startTime = start;
    // The points include both ends, so there is one step fewer than points: 0 to 10 with 11 points
    // gives a step of 1.
    endTime = end;
    // One point has no step: the time step stays as it was.
    if (count > 1) timeStep = (end - start) / (count - 1);
    checkMaxRows();
    tableTimeFromSamples = 0;
    if (plotWindow != nullptr && dataTable != nullptr && count < 1) ThePlotViews().RefreshTable(dataTable);
}

// Binds signal n to a function instead of an array. Unlike InstallArray it overwrites name,
// pattern, color and axis even on a live signal. The function is not called here: fillFunction
// samples it when a value is first asked for.
void CGrafData::InstallFunction(int32_t n, StringPtr name, int32_t kind, int32_t offset, Boolean onY2,
                                int32_t pattern, int32_t color) {
    if (n < 0 || n > signalCount) {
        RaiseSignalError();
        return;
    }
    Boolean created;
    if (!CreateSignal(n, &created)) return;
    PlotSignalRec* s = Signal(n);
    CopyName(s->name, name, kSignalNameLength);
    s->function = 1;
    s->offset = offset;
    s->functionKind = static_cast<int16_t>(kind);
    s->pointCount = kFunctionSamples;
    // Samples of a function installed earlier under this number must go, or fillFunction would
    // take them as current while the x range is unchanged.
    __ForgetHandle(s->functionValues);
    s->pattern = static_cast<int16_t>(pattern);
    s->color = static_cast<int16_t>(color);
    s->variable = 0;
    s->onY2 = onY2 ? 1 : 0;
    if (onY2) axes.y2InUse = 1;
    checkMaxRows();
    howBig(n);
    timeStep = (endTime - startTime) * 0.01;
    // The step is shared with the data signals, and getLinearValue divides by it, so an empty time
    // range must not leave it at zero.
    if (timeStep == 0.0) timeStep = 1.0;
}

// Accepts variables from 1 to numVars - 1. Variable 0 is refused since the block's static data is
// reached through BlockContext instead; callers handle that case before they come here.
Handle CGrafData::VariableHandle(int32_t variable) const {
    if (itsBlock == nullptr || variable <= 0 || variable >= itsBlock->numVars) return nullptr;
    return itsBlock->DataHandle(variable);
}

// Finds the address of the signal's first point by adding the byte offset to the data's present
// start. It is worked out afresh on each call because the data can move, and the result should not
// be kept across calls that may allocate. The owning block must exist, which callers check first;
// index range is theirs to check too.
double* CGrafData::PointAddress(const PlotSignalRec& s) const {
    Ptr base = nullptr;
    if (s.variable == 0) {
        base = itsBlock->BlockContext();
    } else if (Handle h = VariableHandle(s.variable)) {
        base = *h;
    }
    return base != nullptr ? reinterpret_cast<double*>(base + s.offset) : nullptr;
}

// Measures the signal's room, stores it in capacity and returns it. For arrays this is in bytes
// from the start of the data, with the offset still included; Room turns it into a number of
// points after the offset.
int32_t CGrafData::howBig(int32_t n) {
    if (itsBlock == nullptr) {
        Internal("Internal error in HowBig");
        return 0;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return 0;
    if (s->function) {
        s->capacity = kFunctionBytes;
    } else if (s->variable != 0) {
        Handle h = VariableHandle(s->variable);
        s->capacity = h != nullptr ? GetHandleSize(h) : 0;
    } else {
        // An array among the block's static variables: its room was taken when it was
        // installed (the array's end within the block's data) and stands, inside the data
        // that the block holds (a room read from a file may claim more).
        s->capacity = std::min(s->capacity, DataHandleSize(itsBlock->DataHandle(0)));
    }
    return s->capacity;
}

// Gives the number of whole points that fit after the signal's offset, without storing anything.
// With 840 bytes and an offset of 40 the result is (840 - 40) / 8 = 100. A negative offset, or one
// at or past the end, gives 0, so that index checks against it then refuse each point.
int32_t CGrafData::Room(int32_t n) {
    const PlotSignalRec* s = Signal(n);
    if (s == nullptr) return 0;
    if (s->function) return kFunctionSamples;
    int32_t size = s->capacity;
    if (s->variable != 0) {
        Handle h = VariableHandle(s->variable);
        size = h != nullptr ? GetHandleSize(h) : 0;
    } else if (itsBlock != nullptr) {
        size = std::min(size, DataHandleSize(itsBlock->DataHandle(0)));
    }
    return size > s->offset && s->offset >= 0 ? (size - s->offset) / 8 : 0;
}

// Overwrites one point in place without changing the point count. An index outside the room is
// dropped silently, where StorePoint would raise an error. For a function signal the value is
// ignored and the samples are brought up to date instead.
void CGrafData::SetPt(int32_t n, int32_t index, double value) {
    if (itsBlock == nullptr) {
        Internal("internal error in CGrafData::SetPt");
        return;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return;
    if (s->function) {
        fillFunction(n);
        return;
    }
    if (index < 0 || index >= Room(n)) return;
    if (double* p = PointAddress(*s)) std::memcpy(p + index, &value, 8);   // NaN codes kept as bits
}

// Reads one point, or returns NaN when the signal, the index or the data is not there. The limit
// is the room and not pointCount, so points not yet counted can be read.
double CGrafData::GetPt(int32_t n, int32_t index) {
    if (itsBlock == nullptr) {
        Internal("Internal Error in GetPt");
        return NAN1();
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return NAN1();
    if (s->function) {
        if (index < 0 || index >= kFunctionSamples) return NAN1();
        fillFunction(n);
        // fillFunction may allocate and run block code, either of which can move the signal table.
        // The samples can still be null here if memory ran out.
        s = Signal(n);
        if (s->functionValues == nullptr) return NAN1();
        double v;
        std::memcpy(&v, *s->functionValues + 8 * index, 8);
        return v;
    }
    if (index < 0 || index >= Room(n)) return NAN1();
    const double* p = PointAddress(*s);
    if (p == nullptr) return NAN1();
    double v;
    std::memcpy(&v, p + index, 8);
    return v;
}

// Hands out a pointer into the data itself, so dispose is always false and the caller must not
// release it. It holds only until the data moves. The third parameter is not used.
const double* CGrafData::GetPtr(int32_t n, int32_t start, int32_t, Boolean* dispose) {
    *dispose = false;
    if (itsBlock == nullptr) {
        Internal("Internal Error in SetPtr");
        return nullptr;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return nullptr;
    if (s->function) {
        if (start < 0 || start > 99) return nullptr;
        fillFunction(n);
        s = Signal(n);
        return s->functionValues != nullptr ? reinterpret_cast<const double*>(*s->functionValues) + start : nullptr;
    }
    if (start < 0) return nullptr;
    const double* p = PointAddress(*s);
    return p != nullptr ? p + start : nullptr;
}

// AddDataPoint for signal `n` once its record `s` is found and holds data: block code
// plots a point or more every step, so this is made inline where a point is plotted.
[[gnu::always_inline]] inline Boolean CGrafData::StorePoint(PlotSignalRec& s, int32_t n, int32_t index, double value) {
    // The room as howBig measures it (the points past the signal's offset), with the
    // variable's handle looked up once for both the size and the point's address.
    Ptr base = nullptr;
    int32_t size;
    if (itsBlock == nullptr) {
        // howBig reports the missing block and returns 0, which leaves no room, so the check below
        // then fails for any index.
        size = howBig(n);   // its internal error
    } else if (s.variable != 0) {
        Handle h = VariableHandle(s.variable);
        size = s.capacity = DataHandleSize(h);
        if (h != nullptr) base = *h;
    } else {
        // The static array's room stands from its installing, within the block's data.
        size = s.capacity = std::min(s.capacity, DataHandleSize(itsBlock->DataHandle(0)));
        base = itsBlock->BlockContext();
    }
    // The same calculation as in Room, made here from the size already at hand so that the handle
    // is not looked up twice.
    const int32_t room = size > s.offset && s.offset >= 0 ? (size - s.offset) / 8 : 0;
    if (index < 0 || index >= room) [[unlikely]] {
        runtime::RaiseRuntimeError(kErrArrayTooSmall);
        return false;
    }
    // NaN codes kept as bits.
    if (base != nullptr) std::memcpy(base + s.offset + 8 * static_cast<int64_t>(index), &value, 8);
    // Error bars count the whole room as points. For the other types the count grows only when the
    // next free point is written: with 5 points, index 5 makes it 6, while index 2 overwrites and
    // leaves it at 5.
    if (plotType == kErrorBars)
        s.pointCount = room;
    else if (index == s.pointCount)
        ++s.pointCount;
    largestPointCount = std::max(largestPointCount, s.pointCount);
    return true;
}

// A function signal reports success although nothing is stored, so callers that plot to several
// signals in turn carry on. StorePoint raises its own error when the index does not fit, so
// callers need only stop on false.
Boolean CGrafData::AddDataPoint(int32_t n, int32_t index, double value) {
    PlotSignalRec* s = Signal(n);
    if (s != nullptr && s->function) return true;
    if (s == nullptr) {
        RaiseSignalError();
        return false;
    }
    return StorePoint(*s, n, index, value);
}

// Resizes the variable that holds a data signal's points, with its lock state kept;
// while the block's code is loaded the data moves high and the block's data header
// learns its new address and size.
void CGrafData::ResizeVariable(PlotSignalRec& s, int32_t bytes) {
    Handle h = VariableHandle(s.variable);
    if (h == nullptr) {
        s.capacity = 0;
        return;
    }
    {
        HandleStateGuard state(h);
        // A locked block cannot move to find space for growing. The guard puts the lock state back
        // at the end of this scope, before the move below.
        HUnlock(h);
        SetHandleSize(h, bytes);
        FailMemError();
    }
    if (itsBlock->loadCount != 0) {
        const SignedByte state = HGetState(h);
        // MoveHHi cannot move a locked block, so it is unlocked for the move and its state is put
        // back straight after.
        HUnlock(h);
        MoveHHi(h);
        HSetState(h, state);
        if (Ptr context = itsBlock->BlockContext()) {
            // The header holds 8 bytes per variable, a 4-byte address and then a 4-byte size.
            // Variable 3 has its pair at kData0Fixed + 24. Without this update loaded block code
            // would go on using the old address.
            const int32_t pair = kData0Fixed + 8 * s.variable;
            parm::Put32(context, pair, static_cast<int32_t>(arena::AddressOf(*h)));
            parm::Put32(context, pair + 4, bytes);
        }
    }
    s.capacity = bytes;
}

// Writes a point and grows the array by 100 points when the index is exactly one past its room.
// With offset 0 and 800 bytes the room is 100; index 100 resizes to 1600 bytes and makes the room
// 200. Larger indexes are ignored, so one growth is enough for any accepted index.
void CGrafData::EnlargePt(int32_t n, int32_t index, double value) {
    if (itsBlock == nullptr) {
        Internal("itsBlock == NULL in EnlargePt");
        return;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return;
    if (s->function) {
        Internal("Function found in EnlargePt");
        return;
    }
    const int32_t room = Room(n);
    if (index < 0 || index > room) return;
    if (index == room) {
        // A block's static array cannot grow: only the arrays in handles of their own.
        if (s->variable == 0) return;
        Handle h = VariableHandle(s->variable);
        ResizeVariable(*s, (h != nullptr ? GetHandleSize(h) : 0) + kGrowBytes);
        // Resizing can move memory, and with it the record that s points to.
        s = Signal(n);
    }
    if (plotType == kErrorBars)
        s->pointCount = Room(n);
    else
        ++s->pointCount;
    // Address and room are taken again after the resize, since the ones from before may no longer
    // hold.
    if (double* p = PointAddress(*s); p != nullptr && index < Room(n)) std::memcpy(p + index, &value, 8);
}

// Sets the signal's data to exactly count points. A variable with its own handle is resized to
// offset + count * 8 bytes: offset 16 and 10 points make 96. A static array cannot be resized, so
// only its recorded capacity is lowered. Function signals and negative counts are left alone.
void CGrafData::shrinkSignal(int32_t n, int32_t count) {
    if (itsBlock == nullptr) {
        Internal("Internal error itsBlock == NULL in shrinkSignal");
        return;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr || s->function || count < 0) return;
    if (s->variable != 0) ResizeVariable(*s, s->offset + count * 8);
    s = Signal(n);
    s->function = 0;
    if (s->variable == 0) s->capacity = std::min(s->capacity, s->offset + count * 8);
    s->pointCount = count;
}

// Empties each signal but keeps its record, name and looks. Function samples are released and
// variables with their own handles shrink to 0 bytes. Static arrays keep their memory in the block
// and lose only their capacity and count. Function signals become plain data signals and must be
// installed again to be sampled.
void CGrafData::DropData() {
    if (itsBlock == nullptr) {
        Internal("itsBlock == NULL in DropData");
        return;
    }
    for (int32_t n = 0; n < signalCount; ++n) {
        PlotSignalRec* s = Signal(n);
        if (s->function)
            __ForgetHandle(s->functionValues);
        else if (s->variable != 0)
            ResizeVariable(*s, 0);
        s = Signal(n);
        s->function = 0;
        s->capacity = 0;
        s->pointCount = 0;
    }
}

// Gives the x value of point i for the plot types whose x is implied by the index, and 0 for the
// others. A zero step is replaced by DELTATIME, and that replacement is stored.
double CGrafData::GetTimeValue(int32_t i) {
    if (plotType != kTimeLine && plotType != kStripChart && plotType != kBarPlot) return 0.0;
    if (timeStep == 0.0) timeStep = globals.DELTATIME;
    if (plotType == kBarPlot) {
        // The first and last bar are both counted, so 11 bars from 0 to 10 lie 1 apart. With fewer
        // than two bars the division is skipped, as there is no gap to divide by.
        const double d = barCount < 2 ? lastBar - firstBar : (lastBar - firstBar) / (barCount - 1);
        return firstBar + i * d;
    }
    return startTime + i * timeStep;
}

// Gives the x at which sample j of a function is taken, j running in hundredths of the x axis.
// With fromLogs the axis ends are taken as powers of ten and raised first.
double CGrafData::GetFunctionTimeValue(int32_t, int32_t j, Boolean fromLogs) {
    if (plotType != kTimeLine && plotType != kStripChart) return 0.0;
    double lo = axes.xMin, hi = axes.xMax;
    if (fromLogs) {
        lo = std::pow(10.0, lo);
        hi = std::pow(10.0, hi);
    }
    if (!axes.xLog) return lo + (hi - lo) * 0.01 * j;
    // On a log axis the samples lie at equal ratios. From 1 to 100, sample 50 is 1 /
    // (0.01^0.01)^50 = 1 / 0.1 = 10, the middle of the axis.
    return lo / std::pow(std::pow(lo / hi, 0.01), j);
}

// Samples the function over the present x axis and keeps the values in the record. They are reused
// until xMin or xMax changes, so repeated reads through GetPt do not call the function again. It
// is the one place that calls getFunctValue, and it loads the block's code around the calls.
void CGrafData::fillFunction(int32_t n) {
    if (itsBlock == nullptr) {
        Internal("Internal Error in FillFunction");
        return;
    }
    PlotSignalRec* s = Signal(n);
    if (s == nullptr || !s->function) return;
    if (s->functionValues != nullptr && s->sampledXMin == axes.xMin && s->sampledXMax == axes.xMax) return;
    if (s->functionValues == nullptr) {
        Handle values = NewHandleClear(kFunctionBytes);
        if (values == nullptr) {
            runtime::RaiseRuntimeError(kErrNoFunctionMemory);
            return;
        }
        // The new handle is held in a local first, since allocating it may have moved the signal
        // table.
        s = Signal(n);
        s->functionValues = values;
    }
    // The range is noted before sampling starts, so a function that fails is not called again on
    // every read, only after the axis changes.
    s->sampledXMin = axes.xMin;
    s->sampledXMax = axes.xMax;
    if (itsBlock->LoadMod(kSimulateMessage) != 0) return;
    for (int32_t j = 0; j < kFunctionSamples; ++j) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        int32_t failed = 0;
        const double v = getFunctValue(n, j, &failed);
        // The function is block code and may have changed the table, so both the record and its
        // samples are checked again before the value is stored.
        s = Signal(n);
        if (s == nullptr || s->functionValues == nullptr) break;
        std::memcpy(*s->functionValues + 8 * j, &v, 8);
        // The failed sample is stored as 0 and sampling stops. Leaving by break, not return, keeps
        // UnloadMod paired with LoadMod.
        if (failed) break;
    }
    itsBlock->UnloadMod(false);
}

// Calls the installed function for sample j. A missing record, data or code gives NaN and leaves
// error as the caller set it, so fillFunction goes on to the next sample. A failure inside the
// call sets error to 1 and gives 0, which ends the sampling.
double CGrafData::getFunctValue(int32_t n, int32_t j, int32_t* error) {
    if (itsBlock == nullptr) {
        Internal("Internal Error in getFunctionValue");
        return NAN1();
    }
    const PlotSignalRec* s = Signal(n);
    Handle data0 = itsBlock->DataHandle(0);
    if (s == nullptr || data0 == nullptr) return NAN1();
    const double t = GetFunctionTimeValue(n, j, false);
    HandleStateGuard lock(data0);
    // The call below is given this data's address, so it must not move until the call is over. The
    // guard restores the earlier state on each way out.
    HLock(data0);
    uint32_t address;
    // A library function's offset counts from the globals, any other's from the code entry kept in
    // the block's data header.
    if (s->functionKind == kFunctionKindLibrary) {
        address = GlobalsAddress() + static_cast<uint32_t>(s->offset);
    } else {
        const uint32_t code = static_cast<uint32_t>(parm::Get32(*data0, kData0CodeEntry));
        if (code == 0) return NAN1();
        address = code + static_cast<uint32_t>(s->offset);
        uint32_t first = 0;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
        std::memcpy(&first, p, 4);
        // The word at the address must be the mark that starts a compiled function. An offset that
        // does not lead to one gives NaN instead of a jump into other bytes.
        if (first != kFunctionEntryMark) return NAN1();
    }
    SavedBlockCall saved;
    const Boolean wasInAbort = gInAbort;
    // The message and the abort flag are changed for the length of the call. They are put back
    // after ENDTRY, so this happens whether the function returned or failed.
    const int16_t wasMessage = itsBlock->currentMessage;
    myEveryRa4 = arena::AddressOf(*data0);
    itsBlock->currentMessage = kSimulateMessage;
    double value = 0.0;
    TRY {
        gInAbort = true;
        *error = 0;
        value = vorl::CallInstalledPlotFunc(address, t);
    } CATCH {
        *error = 1;
        NO_PROPAGATE;
    } ENDTRY
    gInAbort = wasInAbort;
    itsBlock->currentMessage = wasMessage;
    return *error ? 0.0 : value;
}

[[gnu::always_inline]] inline void CGrafData::NotifyNewPoint(int32_t n) {
    // Clones are entries of the block's list of panes: a plotter with no window whose
    // block has no such list has nothing to tell (a run without a screen).
    if (plotWindow == nullptr && itsBlock != nullptr && itsBlock->serverList == nullptr) return;
    DrawNewPoint(n);
}

// Draws in the plot's own window when there is one, then tells the clones, which are reached even
// when this plotter has no window.
void CGrafData::DrawNewPoint(int32_t n) {
    PlotViews& views = ThePlotViews();
    if (plotWindow != nullptr) {
        if (graphPane != nullptr) views.DrawOnePt(graphPane, n);
        if (dataTable != nullptr) views.RefreshData(dataTable, n);
    }
    views.DrawOnePtInClones(this, n);
}

void CGrafData::PlotNewPoint(int32_t n, int32_t index, double value) {
    PlotSignalRec* s = Signal(n);
    // Block code plots a point or more every step, most often a time line's next point:
    // that case goes straight to its store, everything else the whole way below.
    if (s != nullptr && plotType == kTimeLine && !s->function && index >= 0 && index <= s->pointCount) [[likely]] {
        s->lastIndex = index;
        if (StorePoint(*s, n, index, value)) NotifyNewPoint(n);
        return;
    }
    PlotAnyPoint(n, index, value);
}

// Checks the signal, the plot type and the index, then hands the value to the routine for the plot
// type. Those routines rely on the record having been found here. Function signals ignore plotted
// values, and scatter plots are refused because they need an x and a y together.
void CGrafData::PlotAnyPoint(int32_t n, int32_t index, double value) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    if (s->function) return;
    if (isScatterPlot()) {
        runtime::RaiseRuntimeError(kErrScatterPoint);
        return;
    }
    // Only a time line insists on having no gaps. Strip charts and bar plots choose the position
    // themselves and do not use the index beyond this check.
    if (index < 0 || (plotType == kTimeLine && index > s->pointCount)) {
        runtime::RaiseRuntimeError(kErrPointIndex);
        return;
    }
    s->lastIndex = index;
    switch (plotType) {
    case kErrorBars: PlotNewError(n, index, value); break;
    case kStripChart: PlotNewStrip(n, index, value); break;
    case kBarPlot: PlotNewBar(n, index, value); break;
    default:
        if (!StorePoint(*s, n, index, value)) return;
        break;
    }
    NotifyNewPoint(n);
}

// Keeps running statistics in four signals in a row: n holds the mean, n + 1 the count, n + 2 the
// sum of squares and n + 3 the standard deviation. A new index starts a group with one value; an
// earlier index adds the value to the group already there.
void CGrafData::PlotNewError(int32_t n, int32_t index, double value) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    if (index < s->pointCount) {
        // Records have no gaps in their numbers, so finding the fourth shows that the two between
        // exist as well.
        if (Signal(n + 3) == nullptr) {
            RaiseSignalError();
            return;
        }
        const double m = GetPt(n, index), c = GetPt(n + 1, index), sq = GetPt(n + 2, index);
        s = Signal(n);
        // The old mean, count and sum of squares are kept in the record before they are
        // overwritten below.
        s->previousA = m;
        s->previousB = c;
        s->previousC = sq;
        const double c1 = c + 1.0;
        const double total = m * c + value;
        // With mean 2, count 1 and squares 4, adding 4 gives a total of 6 and a variance of (4 +
        // 16 - 36 / 2) / 1 = 2. The new mean is 6 / 2 = 3.
        const double variance = (sq + value * value - total * total / c1) / (c1 - 1.0);
        double deviation = std::sqrt(variance);
        // Rounding can push the variance of nearly equal values just below zero, and the root
        // would then be NaN.
        if (variance < 0.0 || std::isnan(deviation)) deviation = 0.0;
        SetPt(n, index, total / c1);
        SetPt(n + 1, index, c1);
        SetPt(n + 2, index, sq + value * value);
        SetPt(n + 3, index, deviation);
        return;
    }
    // A first value is its own mean, with count 1 and no deviation.
    const double values[4] = {value, 1.0, value * value, 0.0};
    for (int32_t k = 0; k < 4; ++k)
        if (!AddDataPoint(n + k, index, values[k])) return;
}

// Appends points until stripLength is reached, then uses the array as a ring and overwrites the
// oldest. With a length of 50 the 51st value goes to position 0, the 52nd to 1, and after position
// 49 it starts again at 0.
void CGrafData::PlotNewStrip(int32_t n, int32_t, double value) {
    PlotSignalRec* s = Signal(n);
    if (s->pointCount == stripLength) {
        s->ringPosition = static_cast<int16_t>(s->ringPosition + 1 >= stripLength ? 0 : s->ringPosition + 1);
        // The value about to be overwritten is saved in the record first, since the array keeps no
        // other copy.
        s->previousA = GetPt(n, s->ringPosition);
        SetPt(n, s->ringPosition, value);
        s = Signal(n);
        s->lastIndex = s->ringPosition;
        return;
    }
    if (!AddDataPoint(n, s->pointCount, value)) return;
    Signal(n)->ringPosition = -1;
}

// Counts the value into the bar whose range holds it. The first value plotted creates the bars at
// zero. A value outside every bar changes no count, and lastIndex then stays at 0.
void CGrafData::PlotNewBar(int32_t n, int32_t, double value) {
    PlotSignalRec* s = Signal(n);
    s->lastIndex = 0;
    if (s->pointCount == 0)
        for (int32_t i = 0; i < barCount; ++i)
            if (!AddDataPoint(n, i, 0.0)) return;
    const double w = (lastBar - firstBar) / (barCount - 1);
    for (int32_t i = 0; i < barCount; ++i) {
        const double low = firstBar + i * w;
        // Each bar includes its lower edge and leaves the upper to the next. With 11 bars from 0
        // to 10, the value 3.0 counts in bar 3, and the last bar covers 10 up to 11.
        if (low <= value && value < low + w) {
            const double v = GetPt(n, i) + 1.0;
            largestBar = std::max(largestBar, v);
            SetPt(n, i, v);
            Signal(n)->lastIndex = i;
            return;
        }
    }
}

// Adds the value to the height of bar index, where PlotNewBar finds the bar itself and adds one.
// The index is checked before the bars are created, so an empty signal accepts only index 0.
void CGrafData::PlotNewBarPoint(int32_t n, int32_t index, double value) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    if (s->function) return;
    if (plotType != kBarPlot) {
        runtime::RaiseRuntimeError(kErrNotBarPlot);
        return;
    }
    if (index < 0 || index > s->pointCount) {
        runtime::RaiseRuntimeError(kErrPointIndex);
        return;
    }
    s->lastIndex = 0;
    if (s->pointCount == 0)
        for (int32_t i = 0; i < barCount; ++i)
            if (!AddDataPoint(n, i, 0.0)) return;
    const double v = GetPt(n, index) + value;
    largestBar = std::max(largestBar, v);
    SetPt(n, index, v);
    Signal(n)->lastIndex = index;
    NotifyNewPoint(n);
}

// Stores x in signal n and y in signal n + 1 under the same index. A full worm overwrites its
// oldest point in a ring, as a strip chart does; otherwise the pair goes in at the index given.
// Only an XY line refuses an index that would leave a gap.
void CGrafData::PlotNewScatter(int32_t n, int32_t index, double x, double y) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    if (s->function) return;
    if (!isScatterPlot()) {
        runtime::RaiseRuntimeError(kErrNotScatter);
        return;
    }
    if (index < 0 || (plotType == kXYLine && index > s->pointCount)) {
        runtime::RaiseRuntimeError(kErrPointIndex);
        return;
    }
    s->lastIndex = index;
    if (plotType == kWorm && s->pointCount == stripLength) {
        PlotSignalRec* ys = Signal(n + 1);
        if (ys == nullptr) {
            RaiseSignalError();
            return;
        }
        const int16_t ring = static_cast<int16_t>(s->ringPosition + 1 >= stripLength ? 0 : s->ringPosition + 1);
        // Both signals must share one ring position, or the x of one point would be paired with
        // the y of another.
        s->ringPosition = ys->ringPosition = ring;
        s->previousA = GetPt(n, ring);
        ys->previousA = GetPt(n + 1, ring);
        SetPt(n, ring, x);
        SetPt(n + 1, ring, y);
        Signal(n)->lastIndex = Signal(n + 1)->lastIndex = ring;
    } else {
        if (!AddDataPoint(n, index, x)) return;
        // If y does not fit, the point is not drawn, although its x has already been stored.
        if (!AddDataPoint(n + 1, index, y)) return;
    }
    NotifyNewPoint(n);
}

// The plot's own window is finished only for time lines, one data signal at a time. The clones are
// told for every plot type.
void CGrafData::finishPlot() {
    PlotViews& views = ThePlotViews();
    if (plotType == kTimeLine && plotWindow != nullptr && graphPane != nullptr)
        for (int32_t n = 0; n < signalCount; ++n)
            if (!Signal(n)->function) views.FinishPlot(graphPane, n);
    views.FinishClones(this);
}

// Gives the signal's value at x, read in the way its plot type requires. An unknown signal posts
// its error without raising a runtime error and returns NaN, while a signal with no points returns
// 0.
double CGrafData::GetSignalValue(int32_t n, double x) {
    const PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        postError(kErrSignalNumber, nullptr);
        return NAN1();
    }
    if (s->pointCount < 1) return 0.0;
    switch (plotType) {
    case kTimeLine: return getLinearValue(n, x);
    case kBarPlot: return getBarValue(n, x);
    case kXYLine: return getScatterValue(n, x);
    case kWorm: return getWormValue(n, x);
    case kErrorBars: return getErrorValue(n, x);
    case kStripChart: return getStripValue(n, x);
    default: return 0.0;
    }
}

// Turns t into a fractional index r and reads the points around it. With start 0 and step 0.5, t =
// 1.25 gives r = 2.5, halfway between points 2 and 3. Outside the points the result is 0.
double CGrafData::getLinearValue(int32_t n, double t) {
    const PlotSignalRec* s = Signal(n);
    double r;
    if (!s->function) {
        r = (t - startTime) / timeStep;
    } else if (axes.xLog) {
        // Reverses the log spacing of GetFunctionTimeValue. From 1 to 100, t = 10 gives log(0.1) /
        // log(0.01^0.01) = 50.
        const double step = std::pow(axes.xMin / axes.xMax, 0.01);
        r = std::log(axes.xMin / t) / std::log(step);
    } else {
        r = (t - axes.xMin) / ((axes.xMax - axes.xMin) * 0.01);
    }
    if (std::isnan(r)) return 0.0;
    // The range is tested while the index is still a double, because converting a value too large
    // for int32_t is undefined.
    const double kr = std::trunc(r);
    const int32_t count = s->pointCount;
    if (kr < 0.0 || kr >= count) return 0.0;
    const int32_t k = static_cast<int32_t>(kr);
    if (kr == r) return GetPt(n, k);
    if (k == count - 1) return GetPt(n, k);
    // An r between -1 and 0 truncates to zero and passes the range test, so such a t takes the
    // first point.
    if (r < 0.0) return GetPt(n, 0);
    const double pk = GetPt(n, k);
    // Values between points are interpolated only for style 0 on a linear x axis. Otherwise the
    // earlier point's value holds until the next one.
    if (Signal(n)->style == 0 && !axes.xLog) return pk + (GetPt(n, k + 1) - pk) * (r - k);
    return pk;
}

double CGrafData::getBarValue(int32_t n, double x) {
    const PlotSignalRec* s = Signal(n);
    if (s->pointCount < 1) return 0.0;
    const double span = lastBar - firstBar;
    const int32_t b = barCount;
    // Shifts x up by a small part of the span before dividing by the bar spacing, so a value just
    // under a bar's position still finds it. With 11 bars from 0 to 10, x = 2.95 gives about 3.04
    // and reads bar 3.
    const double r = ((x - firstBar) + span / (10.0 * b)) / (span / (b - 1));
    // Tested before the conversion to an integer, as in getLinearValue. Results between -1 and 0
    // truncate to bar 0.
    if (std::isnan(r) || r >= b || r <= -1.0) return 0.0;
    const int32_t i = static_cast<int32_t>(std::trunc(r));
    return i >= 0 && i < b ? GetPt(n, i) : 0.0;
}

// Only stores the settings and redraws nothing. The style also affects values: getLinearValue
// interpolates only when it is 0.
void CGrafData::PlotSignalFormat(int32_t n, int32_t style, int32_t format) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    s->style = static_cast<int16_t>(style);
    s->numberFormat = static_cast<int16_t>(format);
}

// Stores the three settings without a redraw, and raises an error for an unknown signal.
// changeSignalColor and changeSignalWidth ignore an unknown signal and do redraw.
void CGrafData::SetLineFeatures(int32_t n, int32_t width, int32_t color, int32_t pattern) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    s->width = static_cast<int16_t>(width);
    s->color = static_cast<int16_t>(color);
    s->pattern = static_cast<int16_t>(pattern);
}

void CGrafData::SetSymbol(int32_t n, int32_t symbol) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) {
        RaiseSignalError();
        return;
    }
    // Symbols run from 0 to 9; anything else raises an error and keeps the old symbol.
    if (symbol < 0 || symbol > 9) {
        runtime::RaiseRuntimeError(kErrSymbol);
        return;
    }
    s->symbol = static_cast<uint8_t>(symbol);
    if (graphPane != nullptr) {
        ThePlotViews().MarkPictureStale(graphPane);
        ThePlotViews().RefreshJustPlot(graphPane, true);
        changePlots(graphPane, dataTable, true);
    }
}

void CGrafData::changeSignalColor(int32_t n, int32_t color) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return;
    s->color = static_cast<int16_t>(color);
    // With no graph pane the color is only stored, ready for a later drawing.
    if (graphPane != nullptr) {
        ThePlotViews().RefreshJustPlot(graphPane, true);
        ThePlotViews().MarkPictureStale(graphPane);
        changePlots(graphPane, nullptr, true);
    }
}

void CGrafData::changeSignalWidth(int32_t n, int32_t width) {
    PlotSignalRec* s = Signal(n);
    if (s == nullptr) return;
    s->width = static_cast<int16_t>(width);
    if (graphPane != nullptr) {
        ThePlotViews().RefreshJustPlot(graphPane, true);
        ThePlotViews().MarkPictureStale(graphPane);
        changePlots(graphPane, nullptr, true);
    }
}

// Tells whether a live data signal reads its points from the variable. Function signals have to be
// left out explicitly: InstallFunction sets their variable to 0, which would otherwise match a
// question about the block's static data.
Boolean CGrafData::ShowsVariable(int32_t variable) const {
    for (int32_t n = 0; n < signalCount; ++n) {
        const PlotSignalRec* s = Signal(n);
        if (!s->function && s->state != kSignalRemoved && s->variable == variable) return true;
    }
    return false;
}
