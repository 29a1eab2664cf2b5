// flonet/state/Ids.h
#pragma once
// How the engine names its objects. Nodes and links live in tables indexed 1..1499; block
// code holds them by id (link 10000 + index, node 20000 + index) and passes every id, flag,
// code and count as a double that the engine truncates toward zero.
#include <cmath>
#include <cstdint>
#include <limits>

namespace flonet {

constexpr int kTableRows = 1500;            // row 0 is never a valid index
constexpr int kLastTableIndex = kTableRows - 1;
constexpr int kLinkIdBase = 10000;
constexpr int kNodeIdBase = 20000;
constexpr int kMaxSpecies = 9;

// Truncation toward zero. A NaN becomes 0 and a value beyond the 32-bit range its nearest
// end, so that no value from block code makes the conversion undefined; both are invalid
// as indexes and ids.
inline int32_t TruncateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline bool CheckTableIndex(int64_t index) { return index >= 1 && index <= kLastTableIndex; }
// The id ranges are wider than the tables: only 10001..11499 and 20001..21499 address a row.
inline bool IsLinkId(int64_t id) { return id >= 10001 && id <= 19999; }
inline bool IsNodeId(int64_t id) { return id >= 20001 && id <= 29999; }

inline int LinkIndexOfId(int32_t id) { return id - kLinkIdBase; }
inline int NodeIndexOfId(int32_t id) { return id - kNodeIdBase; }
inline double LinkIdOfIndex(int index) { return kLinkIdBase + index; }
inline double NodeIdOfIndex(int index) { return kNodeIdBase + index; }

// The table row that an id in a block's array names, or 0 when it names none.
inline int LinkRowOfId(double id) {
    const int64_t index = static_cast<int64_t>(TruncateToInt(id)) - kLinkIdBase;
    return CheckTableIndex(index) ? static_cast<int>(index) : 0;
}
inline int NodeRowOfId(double id) {
    const int64_t index = static_cast<int64_t>(TruncateToInt(id)) - kNodeIdBase;
    return CheckTableIndex(index) ? static_cast<int>(index) : 0;
}

// The flonet status word: every export that reports status starts it at kStatusOk.
constexpr int32_t kStatusOk = 1000;
// Link5, chemLink5, the link SimStarts; also Transmitter5 for an id beyond the tables or of
// a row never registered.
constexpr int32_t kStatusBadLinkId = -2000;
constexpr int32_t kStatusBadNodeId = -1;          // chemNode5
// A link or node export refused its array (a full table, an input that is not a finite
// number, a negative loss or inertia, a pump without a speed ratio); the engine's message
// log says which.
constexpr int32_t kStatusBadLinkInput = kStatusBadLinkId;
constexpr int32_t kStatusBadNodeInput = kStatusBadNodeId;
constexpr int32_t kStatusBadLinkCode = -99990;    // Transmitter5
constexpr int32_t kStatusBadNodeCode = -99991;
constexpr int32_t kStatusNotAnId = -99992;
// Exec5: the step could not be taken (its linear system has a zero pivot, or a coefficient
// or a result of the step is not a finite number); the whole step is undone, the network
// stays as it was before it.
constexpr int32_t kStatusStepFailed = -3000;
// ExecSimInit5, ExecSimReady5 and every later Exec5: the fluid-property package is the
// property method but a fluid the network needs has no reference data.
constexpr int32_t kStatusNoFluidData = -3100;
// ExecSimReady5 or Exec5 refused its run settings array (a value that is not a finite
// number, a time step not above 0, a lower bound above its upper bound), or Exec5 came
// before ExecSimReady5 set the network up; nothing is changed.
constexpr int32_t kStatusRunRefused = -3200;
// ExecTopology5: the link already has a to-node when a second node names it first inlet.
inline int32_t StatusLinkConnectedTwice(int32_t linkId) { return 6000 - linkId; }

}  // namespace flonet
