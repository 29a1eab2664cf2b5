// runtime/environment/Versions.h
#pragma once
// The program's version, the versions and dates of a block's library and block type, the
// date-time clock and date arithmetic, the program's and a model's folders, the platform,
// the version of the file the active model was read from, and the free memory. Date-times
// are seconds since 1 January 1904, local time.
#include <cstdint>

namespace runtime {

using PStr = unsigned char*;

PStr GetKorvanVersionString(PStr destination);                                 // 1210
PStr GetLibraryVersion(PStr destination, int32_t block);                       // 1528
int32_t GetLibraryInfo(int32_t block, int32_t unused);                         // 1461
int32_t GetBlockDates(int32_t block, int32_t which, int32_t kind);             // 1215
int32_t now();                                                                 // 78
double DiffDate(int32_t a, int32_t b);                                         // 1217
int32_t ModifyDate(int32_t date, double days);                                 // 1216
PStr GetAppPath(PStr destination);                                             // 1348
PStr GetModelPath(PStr destination, const unsigned char* modelName);           // 1393
// 3: the host answers as the family of systems with every facility.
int32_t GetCurrentPlatform();                                                  // 1245
double GetFileReadVersion();                                                   // 1328
PStr GetFileReadVersionString(PStr destination);                               // 1356
// 1: the bytes of memory and swap the system has free (2,000,000,000 when it reports
// none, at most the largest 32-bit number); 2: 100; anything else 0.
int32_t FreeMemory(int32_t which);                                             // 1247

}  // namespace runtime
