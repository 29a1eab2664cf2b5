// runtime/environment/Versions.cpp
#include "runtime/environment/Versions.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/files/ModelFileRecords.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/PStringOps.h"
#include "shell/host/HostPaths.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/utilities/DateTime.h"

namespace runtime {

namespace {

constexpr double kDaysPerSecond = 1.1574074074074073e-5;
constexpr int32_t kSecondsPerDay = 86400;
// The short version text of a 'vers' resource starts at its seventh byte.
constexpr int32_t kVersShortText = 6;
constexpr int32_t kHeaderCreated = 4;   // 'PARM': the block type's creation date-time

// The length byte counts only the text, so one more byte is copied to take the length itself
// along. The destination needs room for up to 256 bytes.
void CopyP(const unsigned char* source, PStr destination) { std::memmove(destination, source, source[0] + 1u); }

// The block type of object n when it is a library block (or, with `hierarchical`, a
// hierarchical block) of a type; null otherwise.
CVocab* TypeOf(int32_t n, bool hierarchical) {
    // Object numbers come straight from block code, so a number without an object ends here with
    // null, which the callers turn into -1 or an empty string.
    CWorkShtObj* obj = BlockObject(n);
    if (obj == nullptr) return nullptr;
    if (obj->objKind != kObjLibraryBlock && !(hierarchical && obj->objKind == kObjHBlock)) return nullptr;
    auto* block = dynamic_cast<CBlock*>(obj);
    return block != nullptr ? block->itsVocab : nullptr;
}

// The folder of the model that `ws` belongs to, without a final separator; empty when
// the model has no file.
std::string ModelFolderOf(CWorkSht* ws) {
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    // The null check comes first, so a model name that matched no open worksheet ends as an empty
    // folder without a lookup.
    if (ws == nullptr || !TheModelDocuments().ModelFolder(ws, &vRefNum, &dirID)) return {};
    // The loop below strips final separators but stops at one character, so the root folder stays
    // "/".
    std::string folder = PathForDirID(vRefNum, dirID);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

PStr GetKorvanVersionString(PStr destination) {
    CopyP(gProgramVersion, destination);
    return destination;
}

// The result is emptied before anything can fail, so a block without a type, a type without a
// library and a library without a usable 'vers' resource all give an empty string.
PStr GetLibraryVersion(PStr destination, int32_t block) {
    destination[0] = 0;
    CVocab* type = TypeOf(block, false);
    if (type == nullptr || type->itsLibrary == nullptr) return destination;
    // Get1Resource searches only the current resource file. The library's file is therefore made
    // current for the lookup, and the previous one is put back before returning; otherwise later
    // resource calls would go on searching the library.
    const int16_t current = CurResFile();
    UseResFile(type->itsLibrary->refNum);
    Handle vers = Get1Resource('vers', 1);
    // More than six bytes means that the length byte at offset 6 exists.
    if (vers != nullptr && GetHandleSize(vers) > kVersShortText) {
        const auto* p = reinterpret_cast<const unsigned char*>(*vers) + kVersShortText;
        // The stored length is cut to the bytes that really follow it. In a 20-byte resource 13
        // remain, so a length byte of 30 copies 13 characters.
        const Size room = GetHandleSize(vers) - kVersShortText - 1;
        destination[0] = static_cast<unsigned char>(p[0] > room ? room : p[0]);
        std::memcpy(destination + 1, p + 1, destination[0]);
    }
    UseResFile(current);
    return destination;
}

// Hierarchical blocks are accepted here, unlike in the version and date calls. The second argument
// has no effect.
int32_t GetLibraryInfo(int32_t block, int32_t) {
    CVocab* type = TypeOf(block, true);
    if (type == nullptr) return -1;
    return type->BlockKind() == 1 ? 1 : 0;
}

// With `which` 0 the dates are those of the placed block, with 1 those of its type's header;
// `kind` 0 picks creation and 1 modification. Any other choice answers -1.
int32_t GetBlockDates(int32_t block, int32_t which, int32_t kind) {
    CVocab* type = TypeOf(block, false);
    if (type == nullptr || (kind != 0 && kind != 1)) return -1;
    if (which == 0) {
        // TypeOf has already found this object, so the pointer needs no null check.
        const CWorkShtObj* obj = BlockObject(block);
        return static_cast<int32_t>(kind == 0 ? obj->createdStamp : obj->modifiedStamp);
    }
    if (which != 1 || type->blockHeader == nullptr) return -1;
    const int32_t offset = kind == 0 ? kHeaderCreated : parm::kModifiedDate;
    // All four bytes of the date must lie inside the header: the creation date at offset 4 needs
    // at least 8 bytes.
    if (GetHandleSize(type->blockHeader) < offset + 4) return -1;
    return parm::Get32(*type->blockHeader, offset);
}

int32_t now() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    // Counted from 1904, times after January 1972 exceed 2,147,483,647 seconds, so present dates
    // come out negative. DiffDate and ModifyDate work on the same bit pattern.
    return static_cast<int32_t>(secs);
}

double DiffDate(int32_t a, int32_t b) {
    // Subtracting as unsigned lets the difference wrap, so dates on both sides of the sign change
    // still compare correctly: INT32_MIN minus INT32_MAX gives 1 second. This holds while the
    // dates are less than 2^31 seconds, about 68 years, apart.
    const int32_t seconds = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    return seconds * kDaysPerSecond;
}

int32_t ModifyDate(int32_t date, double days) {
    // Fractions of a second are dropped towards zero: 0.000001 days is 0.0864 seconds and moves
    // nothing, while -0.5 days is -43200 seconds.
    const double seconds = std::trunc(days * kSecondsPerDay);
    // Beyond the 32-bit range the processor's conversion gives the most negative number.
    const int32_t offset = std::isfinite(seconds) && std::fabs(seconds) < 2147483648.0
                               ? static_cast<int32_t>(seconds)
                               : std::numeric_limits<int32_t>::min();
    // Unsigned addition wraps where signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(date) + static_cast<uint32_t>(offset));
}

PStr GetAppPath(PStr destination) {
    CopyP(gAppPath, destination);
    return destination;
}

// A null or empty name means the active model; any other name is looked up among the open
// worksheets. The result stays empty when no name matches or the model has no file.
PStr GetModelPath(PStr destination, const unsigned char* modelName) {
    destination[0] = 0;
    CWorkSht* ws = nullptr;
    if (modelName == nullptr || modelName[0] == 0) {
        ws = gActiveModelWorkSht;
    } else if (CList* open = TheModelDocuments().OpenWorksheets()) {
        // List items are numbered from 1, and the search ends at the first match.
        for (int32_t i = 1; i <= open->GetNumItems() && ws == nullptr; ++i) {
            auto* candidate = static_cast<CWorkSht*>(open->NthItem(i));
            Str255 name;
            candidate->GetName(name);
            if (myCompare(name, modelName, 63, false)) ws = candidate;
        }
    }
    const std::string folder = ModelFolderOf(ws);
    if (!folder.empty()) Utf8ToPString(folder, destination);
    return destination;
}

int32_t GetCurrentPlatform() {
    if (gWindowsVersion == 1) return 2;
    if (gWindowsVersion == 2) return 4;
    return 3;
}

double GetFileReadVersion() {
    const ModelDocRecord* record = ActiveModelRecord();
    if (record == nullptr) return 0.0;
    const int32_t v = record->modelVersion;
    // Each bound belongs to the next step up: 2799 gives 4.0, 2800 gives 5.0.
    if (v < 2050) return 1.0;
    if (v < 2100) return 2.0;
    if (v < 2600) return 3.0;
    if (v < 2800) return 4.0;
    if (v < 2900) return 5.0;
    return 6.0;
}

PStr GetFileReadVersionString(PStr destination) {
    destination[0] = 0;
    if (const ModelDocRecord* record = ActiveModelRecord()) {
        // At most 19 characters are kept, so the result never takes more than 20 bytes with its
        // length.
        destination[0] = std::min<uint8_t>(record->versionString[0], 19);
        std::memcpy(destination + 1, record->versionString + 1, destination[0]);
    }
    return destination;
}

int32_t FreeMemory(int32_t which) {
    if (which == 2) return 100;
    if (which != 1) return 0;
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 2000000000;
    // The system counts in units of mem_unit bytes. Widening before the sum and product keeps them
    // from overflowing where unsigned long has 32 bits.
    const unsigned long long bytes = (static_cast<unsigned long long>(info.freeram) + info.freeswap) * info.mem_unit;
    if (bytes == 0) return 2000000000;
    // With 8 GB free the answer is 2,147,483,647, since a plain cast would not keep the value.
    return bytes > static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                       : static_cast<int32_t>(bytes);
}

}  // namespace runtime
