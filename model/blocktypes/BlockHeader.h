// model/blocktypes/BlockHeader.h
#pragma once
// The block header 'PARM' of the current version (2800), in memory: 48 bytes, one
// 10-byte record per connector, then the block-type string and the tab names.
#include <cstring>

#include "toolbox/MacTypes.h"

namespace parm {
constexpr int32_t kNumDataHandles = 0;   // byte
constexpr int32_t kBlockKind = 1;        // byte: 0 code, 1 hierarchical
constexpr int32_t kVersion = 2;          // 16-bit
constexpr int32_t kModifiedDate = 8;     // 32-bit
constexpr int32_t kConMsgBase = 12;      // 16-bit
constexpr int32_t kHasAnimation = 14;
constexpr int32_t kMachineFlags = 16;
constexpr int32_t kSysMsgCount = 17;
constexpr int32_t kDebugMsgs = 18;
constexpr int32_t kNumTabs = 19;
constexpr int32_t kCodeCRC = 20;         // 32-bit
constexpr int32_t kCompileDate = 26;     // 32-bit
constexpr int32_t kDebugCode = 30;
constexpr int32_t kHasDragCloneMsg = 31;
constexpr int32_t kNumConnectors = 46;   // 16-bit
constexpr int32_t kHeaderSize = 48;
constexpr int32_t kConnectorSize = 10;
// Versions before 2800 lack the 16 bytes at 30; their connector count lies at 30.
constexpr int32_t kOldInsertAt = 30;
constexpr int32_t kOldInsertSize = 16;
constexpr int32_t kOldHeaderSize = 32;

constexpr int16_t kCurrentVersion = 2800;
constexpr int16_t kOldestVersion = 2050;
constexpr int16_t kRefusedVersion = 2900;
constexpr uint8_t kHierarchical = 1;

inline int16_t Get16(const void* base, int32_t offset) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(base) + offset, 2);
    return v;
}
inline void Put16(void* base, int32_t offset, int16_t v) {
    std::memcpy(static_cast<char*>(base) + offset, &v, 2);
}
inline int32_t Get32(const void* base, int32_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(base) + offset, 4);
    return v;
}
inline void Put32(void* base, int32_t offset, int32_t v) {
    std::memcpy(static_cast<char*>(base) + offset, &v, 4);
}
}  // namespace parm
