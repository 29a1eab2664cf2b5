// plot/model/PlotRecords.cpp
// A plotter in a block's record: 'BLKP' with the 408-byte image of the model, 'PLTR'
// with its signal table (162 bytes a signal) and one 'PLPT' per pushed picture. Written
// in this machine's order; read from any writer's order, reals from 68K files as 80-bit
// values. Every field goes through the typed file, the reader beside the writer.
#include <algorithm>
#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/worksheet/RecordFile.h"
#include "plot/model/CGrafData.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"

namespace {

constexpr int32_t kImageSize = 408;
constexpr int32_t kSignalRecordSize = 162;
constexpr int16_t kTickCountVersion = 2501;

// Reads the fields of a chunk in order, none past the chunk's length: fields beyond a
// short chunk keep what they held.
class ChunkReader {
public:
    ChunkReader(CKorvanFile* file, int32_t length) : file_(file), left_(length) {}
    ~ChunkReader() = default;
    bool Fits(int32_t size) {
        if (left_ < size) {
            ended_ = true;
            return false;
        }
        if (ended_) return false;
        left_ -= size;
        return true;
    }
    void I16(int16_t* v) { if (Fits(2)) file_->ReadShort(v); }
    void U16(uint16_t* v) { if (Fits(2)) file_->ReadShort(reinterpret_cast<int16_t*>(v)); }
    void I32(int32_t* v) { if (Fits(4)) file_->ReadLong(v); }
    void Byte(uint8_t* v) { if (Fits(1)) file_->ReadByte(v); }
    void Bytes(void* p, int32_t n) { if (Fits(n)) file_->ReadSome(p, n); }
    void RectField(Rect* r) { if (Fits(8)) file_->ReadRect(r); }
    void PointField(Point* p) { if (Fits(4)) file_->ReadPoint(p); }
    // A 10-byte real slot: an 80-bit value from a 68K file, else a double and 2 bytes.
    void Real(double* v) {
        if (!Fits(10)) return;
        file_->ReadEXTENDED(v);
        if (file_->fileMachine != kMachine68K) {
            uint8_t pad[2];
            file_->ReadSome(pad, 2);
        }
    }
    // A handle or pointer field: only whether it is zero.
    void Mark(bool* present) {
        uint8_t b[4] = {};
        if (Fits(4)) {
            file_->ReadSome(b, 4);
            *present = (b[0] | b[1] | b[2] | b[3]) != 0;
        }
    }
    void SkipRest() {
        if (left_ > 0) SkipRecordBytes(file_, left_);
        left_ = 0;
    }

private:
    CKorvanFile* file_;
    int32_t left_;
    bool ended_ = false;
};

void WriteI16(CKorvanFile* f, int16_t v) { f->WriteShort(&v); }
void WriteI32(CKorvanFile* f, int32_t v) { f->WriteLong(&v); }
void WriteU8(CKorvanFile* f, uint8_t v) { f->WriteByte(&v); }
void WriteReal(CKorvanFile* f, double v) {
    f->WriteEXTENDED(&v);
    const uint8_t pad[2] = {0, 0};
    f->WriteSome(pad, 2);
}
void WriteMark(CKorvanFile* f, const void* p) { WriteI32(f, p != nullptr ? 1 : 0); }
void WriteChunkHead(CKorvanFile* f, int32_t tag, int32_t length) {
    WriteRecordTag(f, tag);
    WriteI32(f, length);
}

// Reads a chunk whose tag must be `tag` into a new handle.
Handle ReadHandleChunk(CKorvanFile* file, int32_t tag) {
    if (ReadRecordTag(file) != tag) FailDamagedRecord();
    const int32_t length = ReadRecordLength(file);
    Handle h = NewHandle(length);
    FailNIL(h);
    if (length > 0) {
        HLock(h);
        file->ReadSome(*h, length);
        HUnlock(h);
    }
    return h;
}

// One 'PLTR' record, offsets of the stored record in the comments.
void WriteSignal(CKorvanFile* f, const PlotSignalRec& s) {
    f->WriteSome(s.name, 40);              //   0
    WriteU8(f, s.symbol);                  //  40
    WriteU8(f, s.onY2);                    //  41
    WriteU8(f, s.state);                   //  42
    WriteU8(f, s.reserved43);              //  43
    WriteReal(f, s.previousA);             //  44
    WriteReal(f, s.previousB);             //  54
    WriteReal(f, s.previousC);             //  64
    WriteI16(f, s.pattern);                //  74
    WriteI16(f, s.width);                  //  76
    WriteI16(f, s.style);                  //  78
    WriteI16(f, s.color);                  //  80
    WriteI16(f, s.numberFormat);           //  82
    WriteI16(f, s.ringPosition);           //  84
    WriteI32(f, s.lastIndex);              //  86
    WriteI32(f, s.pointCount);             //  90
    WriteI32(f, s.capacity);               //  94
    WriteU8(f, s.plotChar);                //  98
    WriteU8(f, s.reserved99);              //  99
    for (uint16_t c : s.rgb) WriteI16(f, static_cast<int16_t>(c));   // 100
    WriteI16(f, s.lastDrawn[0]);           // 106
    WriteI16(f, s.lastDrawn[1]);           // 108
    WriteU8(f, s.function);                // 110
    WriteU8(f, s.reserved111);             // 111
    WriteI16(f, s.functionKind);           // 112
    WriteReal(f, s.sampledXMin);           // 114
    WriteReal(f, s.sampledXMax);           // 124
    WriteI32(f, 0);                        // 134 function values: nothing in a file
    WriteU8(f, s.variable);                // 138
    WriteU8(f, s.reserved139);             // 139
    WriteI32(f, s.offset);                 // 140
    f->WriteSome(&s.reserved144, 2);       // 144, kept as it was read
    f->WriteSome(s.reserved146, 16);       // 146
}

void ReadSignal(CKorvanFile* f, PlotSignalRec& s) {
    ChunkReader r(f, kSignalRecordSize);
    r.Bytes(s.name, 40);                   //   0
    r.Byte(&s.symbol);                     //  40
    r.Byte(&s.onY2);                       //  41
    r.Byte(&s.state);                      //  42
    r.Byte(&s.reserved43);                 //  43
    r.Real(&s.previousA);                  //  44
    r.Real(&s.previousB);                  //  54
    r.Real(&s.previousC);                  //  64
    r.I16(&s.pattern);                     //  74
    r.I16(&s.width);                       //  76
    r.I16(&s.style);                       //  78
    r.I16(&s.color);                       //  80
    r.I16(&s.numberFormat);                //  82
    r.I16(&s.ringPosition);                //  84
    r.I32(&s.lastIndex);                   //  86
    r.I32(&s.pointCount);                  //  90
    r.I32(&s.capacity);                    //  94
    r.Byte(&s.plotChar);                   //  98
    r.Byte(&s.reserved99);                 //  99
    for (uint16_t& c : s.rgb) r.U16(&c);   // 100
    r.I16(&s.lastDrawn[0]);                // 106
    r.I16(&s.lastDrawn[1]);                // 108
    r.Byte(&s.function);                   // 110
    r.Byte(&s.reserved111);                // 111
    r.I16(&s.functionKind);                // 112
    r.Real(&s.sampledXMin);                // 114
    r.Real(&s.sampledXMax);                // 124
    bool values = false;
    r.Mark(&values);                       // 134: a writer's handle means nothing here
    s.functionValues = nullptr;
    r.Byte(&s.variable);                   // 138
    r.Byte(&s.reserved139);                // 139
    r.I32(&s.offset);                      // 140
    r.Bytes(&s.reserved144, 2);            // 144, not swapped
    r.Bytes(s.reserved146, 16);            // 146
    // The block's arrays of 10-byte reals became arrays of 8-byte doubles.
    if (f->fileMachine == kMachine68K && f->hostMachine != kMachine68K)
        s.capacity = static_cast<int32_t>(s.capacity * 0.8);
}

}  // namespace

void CGrafData::WriteKorvanDataFile(CKorvanFile* f) {
    WriteChunkHead(f, 'BLKP', kImageSize);
    f->WriteRect(&axes.plotRect);            //   0
    f->WriteRect(&axes.outerRect);           //   8
    WriteReal(f, axes.xMin);                 //  16
    WriteReal(f, axes.xMax);                 //  26
    WriteU8(f, axes.xSet);                   //  36
    WriteU8(f, axes.xLog);                   //  37
    WriteReal(f, axes.yMin);                 //  38
    WriteReal(f, axes.yMax);                 //  48
    WriteU8(f, axes.ySet);                   //  58
    WriteU8(f, axes.yLog);                   //  59
    WriteReal(f, axes.y2Min);                //  60
    WriteReal(f, axes.y2Max);                //  70
    WriteU8(f, axes.y2Set);                  //  80
    WriteU8(f, axes.y2Log);                  //  81
    WriteU8(f, axes.y2InUse);                //  82
    WriteU8(f, axes.colorIndexesOK);         //  83
    WriteU8(f, showKey);                     //  84
    WriteU8(f, axesInstalled);               //  85
    WriteU8(f, tableTimeFromSamples);        //  86
    WriteU8(f, deferredUpdate);              //  87
    f->WriteSome(title, 40);                 //  88
    f->WriteSome(xName, 40);                 // 128
    f->WriteSome(y1Name, 40);                // 168
    f->WriteSome(y2Name, 40);                // 208
    WriteI32(f, 0);                          // 248 the current picture is never stored
    for (int i = 1; i <= 4; ++i) WriteMark(f, pictures[i]);   // 252
    WriteI16(f, plotNumber);                 // 268
    WriteI16(f, plotType);                   // 270
    WriteI16(f, signalCount);                // 272
    WriteI16(f, grid);                       // 274
    WriteI16(f, reserved276);                // 276
    WriteI16(f, stripLength);                // 278
    WriteI16(f, barCount);                   // 280
    WriteI16(f, focusPane);                  // 282
    WriteI16(f, hiddenPart);                 // 284
    WriteReal(f, firstBar);                  // 286
    WriteReal(f, lastBar);                   // 296
    f->WritePoint(&signalBoxPosition);       // 306
    WriteReal(f, graphFraction);             // 310
    WriteReal(f, largestBar);                // 320
    WriteReal(f, startTime);                 // 330
    WriteReal(f, endTime);                   // 340
    WriteReal(f, timeStep);                  // 350
    f->WriteRect(&windowRect);               // 360
    WriteMark(f, application);               // 368
    WriteMark(f, itsBlock);                  // 372
    WriteMark(f, plotWindow);                // 376
    WriteMark(f, graphPane);                 // 380
    WriteMark(f, dataTable);                 // 384
    WriteMark(f, signals);                   // 388
    WriteU8(f, xTicks);                      // 392
    WriteU8(f, y1Ticks);                     // 393
    WriteI32(f, largestPointCount);          // 394
    WriteI16(f, y2Pattern);                  // 398
    WriteI16(f, y2Color);                    // 400
    WriteU8(f, graphDisplay);                // 402
    WriteU8(f, squarePlot);                  // 403
    WriteU8(f, reverseOrder);                // 404
    WriteU8(f, y2Ticks);                     // 405
    f->WriteSome(reserved406, 2);            // 406

    if (signals != nullptr) {
        WriteChunkHead(f, 'PLTR', kSignalRecordSize * signalCount);
        for (int32_t n = 0; n < signalCount; ++n) WriteSignal(f, *Signal(n));
    }
    for (int i = 1; i <= 4; ++i) {
        if (pictures[i] == nullptr) continue;
        Handle h = reinterpret_cast<Handle>(pictures[i]);
        const int32_t size = GetHandleSize(h);
        WriteChunkHead(f, 'PLPT', size);
        const SignedByte state = HGetState(h);
        HLock(h);
        f->WriteSome(*h, size);
        HSetState(h, state);
    }
}

void CGrafData::ReadKorvanDataFile(CWorkSht*, CKorvanFile* f, CResFile*) {
    bool pushed[5] = {}, present = false;
    {
        ChunkReader r(f, ReadRecordLength(f));
        r.RectField(&axes.plotRect);         //   0
        r.RectField(&axes.outerRect);        //   8
        r.Real(&axes.xMin);                  //  16
        r.Real(&axes.xMax);                  //  26
        r.Byte(&axes.xSet);                  //  36
        r.Byte(&axes.xLog);                  //  37
        r.Real(&axes.yMin);                  //  38
        r.Real(&axes.yMax);                  //  48
        r.Byte(&axes.ySet);                  //  58
        r.Byte(&axes.yLog);                  //  59
        r.Real(&axes.y2Min);                 //  60
        r.Real(&axes.y2Max);                 //  70
        r.Byte(&axes.y2Set);                 //  80
        r.Byte(&axes.y2Log);                 //  81
        r.Byte(&axes.y2InUse);               //  82
        r.Byte(&axes.colorIndexesOK);        //  83
        r.Byte(&showKey);                    //  84
        r.Byte(&axesInstalled);              //  85
        r.Byte(&tableTimeFromSamples);       //  86
        r.Byte(&deferredUpdate);             //  87
        r.Bytes(title, 40);                  //  88
        r.Bytes(xName, 40);                  // 128
        r.Bytes(y1Name, 40);                 // 168
        r.Bytes(y2Name, 40);                 // 208
        for (bool& p : pushed) r.Mark(&p);   // 248, the current picture's is ignored
        r.I16(&plotNumber);                  // 268
        r.I16(&plotType);                    // 270
        r.I16(&signalCount);                 // 272
        r.I16(&grid);                        // 274
        r.I16(&reserved276);                 // 276
        r.I16(&stripLength);                 // 278
        r.I16(&barCount);                    // 280
        r.I16(&focusPane);                   // 282
        r.I16(&hiddenPart);                  // 284
        r.Real(&firstBar);                   // 286
        r.Real(&lastBar);                    // 296
        r.PointField(&signalBoxPosition);    // 306
        r.Real(&graphFraction);              // 310
        r.Real(&largestBar);                 // 320
        r.Real(&startTime);                  // 330
        r.Real(&endTime);                    // 340
        r.Real(&timeStep);                   // 350
        r.RectField(&windowRect);            // 360
        bool ignored;
        for (int i = 0; i < 5; ++i) r.Mark(&ignored);   // 368 application, block, window, panes
        r.Mark(&present);                    // 388 signal table
        r.Byte(&xTicks);                     // 392
        r.Byte(&y1Ticks);                    // 393
        r.I32(&largestPointCount);           // 394
        r.I16(&y2Pattern);                   // 398
        r.I16(&y2Color);                     // 400
        r.Byte(&graphDisplay);               // 402
        r.Byte(&squarePlot);                 // 403
        r.Byte(&reverseOrder);               // 404
        r.Byte(&y2Ticks);                    // 405
        r.Bytes(reserved406, 2);             // 406
        r.SkipRest();
    }
    plotWindow = graphPane = dataTable = nullptr;
    application = gApplication;
    if (signalCount < 0) FailDamagedRecord();

    if (present) {
        if (ReadRecordTag(f) != 'PLTR') FailDamagedRecord();
        const int32_t length = ReadRecordLength(f);
        // A table shorter than the image says: the whole records it holds.
        const int32_t records = std::min<int32_t>(signalCount, length / kSignalRecordSize);
        signals = NewHandleClear(static_cast<Size>(sizeof(PlotSignalRec)) * std::max(records, 1));
        FailNIL(signals);
        signalCount = static_cast<int16_t>(records);
        for (int32_t n = 0; n < records; ++n) ReadSignal(f, *Signal(n));
        SkipRecordBytes(f, length - records * kSignalRecordSize);
    } else {
        signalCount = 0;
    }
    pictures[0] = nullptr;
    for (int i = 1; i <= 4; ++i)
        if (pushed[i]) pictures[i] = reinterpret_cast<PicHandle>(ReadHandleChunk(f, 'PLPT'));
    if (gReadVersionNum < kTickCountVersion) xTicks = y1Ticks = 0;
}
