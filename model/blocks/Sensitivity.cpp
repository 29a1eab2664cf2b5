// model/blocks/Sensitivity.cpp
// A block's sensitivity records applied before each run of a simulation: every active
// record gives its dialog parameter a value drawn at random, read from a text file, or
// stepped by the run number.
#include "model/blocks/Sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "blockcall/Trampoline.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocks/TypedValues.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/ModelDocuments.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "blockcall/random/RandomDistributions.h"
#include "blockcall/random/RandomGenerator.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/utilities/DateTime.h"

namespace {

constexpr unsigned char kTab = '\t';
constexpr unsigned char kReturn = '\r';
constexpr unsigned char kLineFeed = '\n';

// Opens `name` for reading in the tree below a folder; noErr with the file's reference.
OSErr OpenInTree(ConstStr255Param name, int16_t vRefNum, int32_t dirID, int16_t* refNum) {
    if (name[0] == 0) return fnfErr;   // no name: nothing to walk the tree for
    int32_t holder = FindFileInVol(name, vRefNum, dirID);
    if (holder == 0) return fnfErr;
    return HOpen(vRefNum, holder, name, fsRdPerm, refNum);
}

// Puts the 4 saved globals of a block call back, also when a failure passes through.
class SavedSensitivityCall {
public:
    SavedSensitivityCall() : inBlock_(gInBlock) {}
    ~SavedSensitivityCall() { gInBlock = inBlock_; }

private:
    SavedBlockCall call_;
    Boolean inBlock_;
};

// The 8 bytes at `offset` of data handle 0 when they lie whole among the dialog values
// (which begin where the header's first long says), else null.
Ptr DialogNumberAt(CBlock* block, int32_t offset) {
    Handle data0 = block->DataHandle(0);
    if (data0 == nullptr || *data0 == nullptr || GetHandleSize(data0) < 4) return nullptr;
    int32_t start;
    std::memcpy(&start, *data0, 4);
    const int64_t end = std::min<int64_t>(int64_t{start} + block->dialogSize, GetHandleSize(data0));
    if (start < 4 || offset < start || int64_t{offset} + 8 > end) return nullptr;
    return *data0 + offset;
}

// Whether cell (row, column) of a values file's text holds a number, and the number.
bool CellHoldsNumber(Handle text, int32_t row, int32_t column, double* number = nullptr);

}  // namespace

void CBlock::checkSensitivity() {
    CArray* list = SensitivityList(this);
    if (list == nullptr) return;
    SavedSensitivityCall saved;
    const int32_t run = globals.CURRENTSENSE;
    gInBlock = true;
    Ptr context = BlockContext();
    myEveryRa4 = arena::AddressOf(context);
    senseStuff record;
    for (int32_t i = 1; GetSensitivityAt(this, i, &record); ++i) {
        if (record.senseActive == 0) continue;
        double value;
        if (record.randomOn != 0) {
            if (record.exponentialDist == 0 && record.normalDist == 0 && record.uniformIntDist == 0 &&
                record.uniformRealDist == 0 && record.logNormalDist == 0)
                continue;   // no distribution chosen: the field keeps its value
            value = randomSensitivity(record, run, i);
        } else if (record.fileOn != 0) {
            value = readFromFile(record.senseFileName, run, record.fileColumn - 1);
        } else if (record.stepOn != 0) {
            value = run * record.stepValue + record.startValue;
        } else {
            continue;   // no way of setting the value chosen: the field keeps its value
        }
        // The value is written only where the block's dialog values hold the whole
        // double; a record from a damaged file may point anywhere, and a store into the
        // header would cut the block off from its dialog.
        Ptr at = DialogNumberAt(this, record.senseDataOffset);
        if (at == nullptr) continue;
        KeepTypedValue(this, record.senseItem, record.senseDataOffset, &value);
        std::memcpy(at, &value, 8);
        CallMstaAction(record.senseItem, kMstaActionNumber, at);
    }
}

double CBlock::randomSensitivity(senseStuff record, int32_t run, int32_t index) {
    int32_t seed;
    if (run == 0) {
        seed = record.senseSeed;
        if (seed == 0) {
            uint32_t now;
            GetDateTime(&now);
            seed = static_cast<int32_t>(now + static_cast<uint32_t>(globalIndex));
        }
    } else {
        seed = record.senseSeedState;
    }
    runtime::RandomSetSeed(seed);
    const double p1 = record.distParam1, p2 = record.distParam2;
    double value = 0.0;
    if (record.exponentialDist != 0) {
        value = runtime::dExponential(1.0 / p1);
    } else if (record.normalDist != 0) {
        value = runtime::gaussian(p1, p2);
    } else if (record.uniformIntDist != 0) {
        const double span = p2 - p1;
        // The span is truncated toward zero; one beyond 32 bits is clamped, not wrapped.
        const int32_t n = span >= 2147483647.0 ? 2147483647 : span <= -2147483648.0 ? INT32_MIN
                                                                                   : static_cast<int32_t>(span);
        value = std::floor(runtime::myRandom(n) + p1);
    } else if (record.uniformRealDist != 0) {
        value = runtime::randomReal() * (p2 - p1) + p1;
    } else if (record.logNormalDist != 0) {
        value = runtime::dLogNormal(p1, p2);
    }
    record.senseSeedState = runtime::RandomGetSeed();
    SetSensitivityAt(this, index, record);
    return value;
}

double CBlock::readFromFile(ConstStr255Param fileName, int32_t row, int32_t column) {
    int16_t refNum = 0;
    OSErr err = fnfErr;
    int16_t vRefNum;
    int32_t dirID;
    if (TheModelDocuments().ModelFolder(itsWorkSht, &vRefNum, &dirID))
        err = OpenInTree(fileName, vRefNum, dirID, &refNum);
    if (err != noErr && (gAppVRefNum != 0 || gAppDirID != 0))
        err = OpenInTree(fileName, gAppVRefNum, gAppDirID, &refNum);
    if (err != noErr) {
        error(kSenseFileError, fileName, false);
        return 0.0;
    }
    double value = 0.0;
    Handle text = nullptr;
    TRY {
        int32_t size = 0;
        if (GetEOF(refNum, &size) != noErr) Failure(kSilentCancel, 0);
        text = NewHandleCanFail(size);
        if (text == nullptr) Failure(memFullErr, 0);
        int32_t count = size;
        HLock(text);
        if (FSRead(refNum, &count, *text) != noErr || count != size) Failure(kSilentCancel, 0);
        HUnlock(text);
        value = getValueFromFile(text, row, column);
        // The value 0 stands for a cell that holds no number, so that the run goes on as
        // it always has; the modeller hears which line and column the run needed.
        if (!CellHoldsNumber(text, row, column)) {
            const std::string where = FromPascal(fileName) + ": line " + std::to_string(row + 1) + ", column " +
                                      std::to_string(column + 1) + " holds no number, so the value 0 was used.";
            Str255 said;
            ToPascal(where, said);
            error(kSenseFileError, said, false);
        }
        DisposeHandle(text);
        text = nullptr;
    } CATCH {
        __ForgetHandle(text);
        FSClose(refNum);
        error(kSenseFileError, fileName, false);
    } ENDTRY
    FSClose(refNum);
    return value;
}

double CBlock::getValueFromFile(Handle text, int32_t row, int32_t column) {
    double value = 0.0;
    if (!CellHoldsNumber(text, row, column, &value)) value = 0.0;
    InitCursor();
    return value;
}

namespace {

bool CellHoldsNumber(Handle text, int32_t row, int32_t column, double* number) {
    const int32_t size = text != nullptr && *text != nullptr ? GetHandleSize(text) : 0;
    const unsigned char* bytes = size > 0 ? reinterpret_cast<const unsigned char*>(*text) : nullptr;
    Str255 cell;
    cell[0] = 0;
    int32_t r = 0, c = 0;
    for (int32_t i = 0; i < size && r <= row; ++i) {
        const unsigned char b = bytes[i];
        // A line feed after a return belongs to that return; a line feed alone ends a
        // line as files written on this system do.
        const bool lineEnd = b == kReturn || (b == kLineFeed && (i == 0 || bytes[i - 1] != kReturn));
        if (b == kLineFeed && !lineEnd) continue;
        const bool here = r == row && c == column;
        if (b == kTab || lineEnd) {
            if (here) break;
            if (lineEnd) {
                ++r;
                c = 0;
            } else {
                ++c;
            }
        } else if (here && cell[0] < 255) {
            cell[++cell[0]] = b;
        }
    }
    double value = 0.0;
    const bool held = !testNoValueAndConvert(cell, &value, nullptr);
    if (number != nullptr) *number = value;
    return held;
}

}  // namespace
