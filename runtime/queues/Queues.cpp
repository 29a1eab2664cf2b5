// runtime/queues/Queues.cpp
#include "runtime/queues/Queues.h"

#include <cstring>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/RealValues.h"
#include "runtime/arrays/DynamicArrays.h"

namespace runtime {

namespace {

// A whole number that a double holds exactly, so FindQueue can compare it with ==.
constexpr double kQueueMarker = 1234567898.0;
// The largest count FindQueue accepts in either layout; it also keeps the conversion from double
// to int32_t in range.
constexpr int32_t kMaxCount = 99999999;
constexpr uint32_t kHeader = 24;
// The older header's two words fill bytes 0-7, yet its elements start at byte 10.
constexpr uint32_t kOldHeader = 10;
constexpr int32_t kOldFirstZero = 0x7FFFFFFF;

// The kError numbers are raised directly in this code; the kMsg numbers go to the resize calls as
// their message index.
constexpr int32_t kErrorNotQueue = 58;
constexpr int32_t kErrorInitFixed = 59;
constexpr int32_t kMsgInit = 60;
constexpr int32_t kErrorSetN = 61;
constexpr int32_t kMsgRear = 63;
constexpr int32_t kMsgFront = 66;
constexpr int32_t kMsgConvert = 171;
constexpr int32_t kErrorAllocSizes = 229;

// Counted in elements and shared by all queues. A change of gQueRealloc also reaches existing
// queues at their next growth.
int32_t gQueAlloc = 200;
int32_t gQueRealloc = 500;

// Copying the bytes avoids any demand on alignment or on the type of the storage.
double ReadReal(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
void WriteReal(unsigned char* p, double v) { std::memcpy(p, &v, 8); }
int32_t ReadLong(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One queue found in its array: the header read into first and count, written back by
// Store, and the storage re-read after every resize.
class Queue {
public:
    // Callers start with Queue(0, {}) as a placeholder without storage. Nothing may be read or
    // written through it until FindQueue has answered true.
    Queue(int16_t number, DynArrayStorage storage) : number_(number), s_(storage) {}

    // Working copies: changes reach the array only through Store, so returning before it leaves
    // the stored header as it was.
    int32_t first = 0, count = 0;

    double Element(int64_t p) const { return ReadReal(s_.data + kHeader + 8 * p); }
    void SetElement(int64_t p, double v) { WriteReal(s_.data + kHeader + 8 * p, v); }
    // Moves n elements from position `from` to position `to`.
    void Move(int64_t from, int64_t to, int64_t n) {
        if (n > 0) std::memmove(s_.data + kHeader + 8 * to, s_.data + kHeader + 8 * from, size_t(n) * 8);
    }
    uint32_t Size() const { return s_.size; }
    // The storage is replaced even on failure, so after false neither the elements nor Store may
    // be used.
    bool Resize(uint32_t bytes, int32_t messageIndex) {
        s_ = ResizeSharedDynArrayStorage(number_, bytes, messageIndex);
        return s_.data != nullptr;
    }
    void Store() {
        WriteReal(s_.data + 8, first);
        WriteReal(s_.data + 16, count);
    }
    // Whether positions first .. first + count - 1 lie inside the storage.
    bool Consistent() const {
        // The sum is taken in 64 bits, so a large first and count cannot wrap around and appear to
        // fit.
        return first >= 0 && count >= 0 && kHeader + 8 * (int64_t{first} + count) <= int64_t{s_.size};
    }
    // GetFront and QueGetN give back room when more than 1200 spare bytes pile up at the
    // front; the unsigned difference makes storage below 1200 bytes always take the new size.
    bool ShrinkFront() {
        // With first 0 and count 100, need is 824. Storage of 5624 bytes exceeds that by more than
        // 1200 and is cut to 1624, leaving room for 100 more elements.
        const uint32_t need = kHeader + 8 * static_cast<uint32_t>(first + count);
        if (need < s_.size - 1200u) return Resize(need + 800, kMsgFront);
        return true;
    }

private:
    int16_t number_;
    DynArrayStorage s_;
};

// The storage of the queue of an array argument (the block's own, or the storage of the
// block it took the array over from), converting an array in the older layout
// (first and count as 32-bit words, elements from byte 10) on the way. Reports error 58
// with the function's name when the array holds no queue.
bool FindQueue(const ArrayArg& a, const char* name, Queue& q) {
    DynArrayStorage s = FindDynArrayStorage(a.number, a.data);
    if (s.data && s.size >= kHeader && ReadReal(s.data) == kQueueMarker) {
        const double count = ReadReal(s.data + 16), first = ReadReal(s.data + 8);
        // Checked as a double before the conversion; a NaN fails the comparison too. An array with
        // the marker but a bad header goes to the error and is never tried as the older layout.
        if (count >= 0 && count < kMaxCount + 1.0) {
            q = Queue(a.number, s);
            q.count = static_cast<int32_t>(count);
            q.first = TruncToInt32(first);
            if (q.Consistent()) return true;
        }
    } else if (s.data && s.size >= 8) {
        int32_t f = ReadLong(s.data);
        const int32_t k = ReadLong(s.data + 4);
        if (k >= 0 && k <= kMaxCount) {
            if (f == kOldFirstZero) {
                f = 0;
                std::memset(s.data, 0, 4);
            }
            const int64_t used = (int64_t{f} + k) * 8;
            // The size must match the header closely, as arbitrary numbers seldom do. First 0 and
            // count 2 give used 16, so sizes from 24 to 2024 bytes are accepted.
            if (f >= 0 && s.size >= used + 8 && s.size <= used + 2008) {
                const uint32_t oldSize = s.size;
                // The array grows by the 14 bytes the header gains: 34 bytes become 48, and the 24
                // bytes after the old header move from 10 to 24. Growing comes first to make room
                // for the move.
                s = ResizeSharedDynArrayStorage(a.number, oldSize + (kHeader - kOldHeader), kMsgConvert);
                if (!s.data) return false;
                std::memmove(s.data + kHeader, s.data + kOldHeader, oldSize - kOldHeader);
                // Marker and header are written only after the move, because the old elements
                // began inside these 24 bytes.
                WriteReal(s.data, kQueueMarker);
                q = Queue(a.number, s);
                q.first = f;
                q.count = k;
                q.Store();
                if (q.Consistent()) return true;
            }
        }
    }
    RaiseRuntimeError(kErrorNotQueue, name);
    return false;
}

}  // namespace

int32_t QueueAllocation() { return gQueAlloc; }
int32_t QueueGrowth() { return gQueRealloc; }

// Also empties a queue that already exists. Array number 0 cannot be resized and raises error 59.
void queInit(KORVAN_ARRAY_PARAMS(q)) {
    const ArrayArg a = KORVAN_ARRAY_ARG(q);
    if (a.number == 0) {
        RaiseRuntimeError(kErrorInitFixed);
        return;
    }
    const DynArrayStorage s = ResizeDynArrayStorage(a.number, kHeader + 8 * static_cast<uint32_t>(gQueAlloc), kMsgInit);
    if (!s.data) return;
    WriteReal(s.data, kQueueMarker);
    WriteReal(s.data + 8, 0.0);
    WriteReal(s.data + 16, 0.0);
    // Only element 0 is cleared; the count of 0 keeps the other functions from reading the rest.
    WriteReal(s.data + kHeader, 0.0);
}

int32_t queLength(KORVAN_ARRAY_PARAMS(q)) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "QueLength", queue)) return 0;
    return queue.count;
}

// The rear grows towards position 0. When first is 0, the elements move up by gQueRealloc
// positions to open a gap, and later puts fill it downwards. On a fresh queue of 1624 bytes the
// room needed is 4032, so it grows to 5624 and the value lands at position 499.
void PutRear(KORVAN_ARRAY_PARAMS(q), double value) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "PutRear", queue)) return;
    if (queue.first <= 0) {
        const int64_t room = kHeader + 8 * (int64_t{gQueRealloc} + queue.count) + 8;
        // Storage with enough spare room at the front end is not enlarged; the elements are just
        // shifted.
        if (int64_t{queue.Size()} <= room &&
            !queue.Resize(queue.Size() + 8 * static_cast<uint32_t>(gQueRealloc), kMsgRear))
            return;
        queue.Move(0, gQueRealloc, queue.count);
        queue.first = gQueRealloc - 1;
    } else {
        --queue.first;
    }
    ++queue.count;
    queue.SetElement(queue.first, value);
    queue.Store();
}

double GetRear(KORVAN_ARRAY_PARAMS(q)) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "GetRear", queue)) return 0.0;
    if (queue.count <= 0) return 0.0;
    const double v = queue.Element(queue.first);
    ++queue.first;
    --queue.count;
    // Taking from the rear leaves a gap below first. At first 151 with 10 elements left, they move
    // down to position 50 and the storage becomes 24 + 8 * 110 = 904 bytes.
    if (queue.first > 150) {
        queue.Move(queue.first, 50, queue.count);
        queue.first = 50;
        // Stored before the resize, so the header already matches the moved elements if the resize
        // fails.
        queue.Store();
        if (!queue.Resize(kHeader + 8 * static_cast<uint32_t>(queue.first + queue.count + 50), kMsgRear)) return v;
    }
    queue.Store();
    return v;
}

void PutFront(KORVAN_ARRAY_PARAMS(q), double value) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "PutFront", queue)) return;
    // The comparison is strict, so growth comes one element early: with 200 places and first 0,
    // the 200th put already enlarges the storage.
    const int64_t end = kHeader + 8 * (int64_t{queue.first} + queue.count) + 8;
    if (!(end < int64_t{queue.Size()}) &&
        !queue.Resize(queue.Size() + 8 * static_cast<uint32_t>(gQueRealloc), kMsgFront))
        return;
    queue.SetElement(int64_t{queue.first} + queue.count, value);
    ++queue.count;
    queue.Store();
}

double GetFront(KORVAN_ARRAY_PARAMS(q)) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "GetFront", queue)) return 0.0;
    if (queue.count < 1) return 0.0;
    --queue.count;
    const double v = queue.Element(int64_t{queue.first} + queue.count);
    // The shorter count is stored before shrinking, so the element stays taken even if the resize
    // fails; v was read beforehand.
    queue.Store();
    if (queue.ShrinkFront()) queue.Store();
    return v;
}

// Positions count back from the front: with first 499 and count 3, element 0 is at 501 and element
// 2 at 499. Outside the range the answer is 0.0 and no error is raised.
double QueLookN(KORVAN_ARRAY_PARAMS(q), int32_t n) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "QueLookN", queue)) return 0.0;
    if (queue.count > 0 && n >= 0 && n < queue.count)
        return queue.Element(int64_t{queue.first} + queue.count - 1 - n);
    return 0.0;
}

double QueGetN(KORVAN_ARRAY_PARAMS(q), int32_t n) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "QueGetN", queue)) return 0.0;
    if (!(queue.count > 0 && n >= 0 && n < queue.count)) return 0.0;
    const int64_t p = int64_t{queue.first} + queue.count - 1 - n;
    const double v = queue.Element(p);
    // The n elements nearer the front move down one place to close the gap; first stays as it is.
    // For n = 0 nothing moves.
    queue.Move(p + 1, p, n);
    --queue.count;
    queue.Store();
    if (queue.ShrinkFront()) queue.Store();
    return v;
}

// Unlike QueLookN, an n outside the queue raises an error. No Store is needed, since the header
// does not change.
void QueSetN(KORVAN_ARRAY_PARAMS(q), int32_t n, double value) {
    Queue queue(0, {});
    if (!FindQueue(KORVAN_ARRAY_ARG(q), "QueSetN", queue)) return;
    if (queue.count < 1 || n < 0 || n >= queue.count) {
        RaiseRuntimeError(kErrorSetN);
        return;
    }
    queue.SetElement(int64_t{queue.first} + queue.count - 1 - n, value);
}

// Both sizes are checked before either is set, so a rejected call changes nothing.
void queSetAlloc(int32_t initial, int32_t growth) {
    const auto ok = [](int32_t v) { return v >= 5 && v <= 1000000; };
    if (!ok(initial) || !ok(growth)) {
        RaiseRuntimeError(kErrorAllocSizes);
        return;
    }
    gQueAlloc = initial;
    gQueRealloc = growth;
}

}  // namespace runtime
