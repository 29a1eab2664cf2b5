// plot/model/PlotRecords.cpp
// A plotter in a block's record: 'BLKP' with the 408-byte image of the model, 'PLTR'
// with its signal table (162 bytes a signal) and one 'PLPT' per pushed picture. Written
// in this machine's order; read from any writer's order, reals from 68K files as 80-bit
// values. Every field goes through the typed file, the reader beside the writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/worksheet/RecordFile.h"
#include "plot/model/CGrafData.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"

// Where the records are read from: a model file in its writer's order, or records held
// in memory in this machine's order (the clipboard, a copied block).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Each read moves the source forward, so calls must follow the stored order exactly.
    virtual void Short(int16_t* v) = 0;
    virtual void Long(int32_t* v) = 0;
    virtual void RectField(Rect* r) = 0;
    virtual void PointField(Point* p) = 0;
    virtual void Real10(double* v) = 0;           // a whole 10-byte real slot
    virtual void Bytes(void* p, int32_t n) = 0;
    virtual void Skip(int32_t n) = 0;
    virtual int32_t Tag() = 0;
    virtual int32_t Length() = 0;                 // bounded by what remains
    // False unless a source says otherwise; records held in memory are in this machine's order.
    virtual bool From68K() const { return false; }
};

// Where the records are written: always this machine's order.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Bytes(const void* p, int32_t n) = 0;
    // The numeric writes copy the value's bytes as they lie in memory and all end in Bytes, so a
    // sink may override that alone.
    virtual void Short(int16_t v) { Bytes(&v, 2); }
    virtual void Long(int32_t v) { Bytes(&v, 4); }
    virtual void RectField(const Rect& r) {
        // The order top, left, bottom, right must be the one used by MemorySource::RectField.
        for (int16_t m : {r.top, r.left, r.bottom, r.right}) Short(m);
    }
    virtual void PointField(const Point& p) {
        Short(p.v);
        Short(p.h);
    }
    // A double fills 8 of the 10 bytes and two zeros fill the rest, so the offsets stay those of a
    // 10-byte real.
    virtual void Real10(double v) {
        Bytes(&v, 8);
        const uint8_t pad[2] = {0, 0};
        Bytes(pad, 2);
    }
    void Byte(uint8_t v) { Bytes(&v, 1); }
    // Only whether the pointer is set gets stored, as 1 or 0, since an address means nothing to a
    // later reader.
    void Mark(const void* p) { Long(p != nullptr ? 1 : 0); }
    // The length counts the bytes after this 8-byte head, not the head itself.
    void ChunkHead(int32_t tag, int32_t length) {
        Long(tag);
        Long(length);
    }
};

namespace {

// Must equal the sum of the fields written under 'BLKP': the last one starts at 406 and takes 2
// bytes.
constexpr int32_t kImageSize = 408;
// The same rule for one signal: the last field starts at 146 and takes 16 bytes. The reader
// divides the table length by this value.
constexpr int32_t kSignalRecordSize = 162;
// Records read under a lower version number get their X and Y1 tick counts set to 0.
constexpr int16_t kTickCountVersion = 2501;

class FileSource : public RecordSource {
public:
    explicit FileSource(CKorvanFile* f) : f_(f) {}
    void Short(int16_t* v) override { f_->ReadShort(v); }
    void Long(int32_t* v) override { f_->ReadLong(v); }
    void RectField(Rect* r) override { f_->ReadRect(r); }
    void PointField(Point* p) override { f_->ReadPoint(p); }
    // A real from a 68K file takes up the whole slot. Otherwise two filler bytes follow the value
    // and must be skipped, or all later fields would be read two bytes early.
    void Real10(double* v) override {
        f_->ReadEXTENDED(v);
        if (!From68K()) Skip(2);
    }
    void Bytes(void* p, int32_t n) override { f_->ReadSome(p, n); }
    void Skip(int32_t n) override { SkipRecordBytes(f_, n); }
    int32_t Tag() override { return ReadRecordTag(f_); }
    int32_t Length() override { return ReadRecordLength(f_); }
    // Conversion is needed only if the writer was a 68K machine and this one is not.
    bool From68K() const override { return f_->fileMachine == kMachine68K && f_->hostMachine != kMachine68K; }

private:
    CKorvanFile* f_;
};

class MemorySource : public RecordSource {
public:
    // The bytes are not copied, so the caller must keep them in place for as long as the source is
    // read.
    MemorySource(const uint8_t* p, int32_t size) : p_(p), left_(size) {}
    void Short(int16_t* v) override { Bytes(v, 2); }
    void Long(int32_t* v) override { Bytes(v, 4); }
    void RectField(Rect* r) override {
        for (int16_t* m : {&r->top, &r->left, &r->bottom, &r->right}) Short(m);
    }
    void PointField(Point* pt) override {
        Short(&pt->v);
        Short(&pt->h);
    }
    void Real10(double* v) override {
        Bytes(v, 8);   // as bits: NaN codes carry meaning
        Skip(2);
    }
    void Bytes(void* p, int32_t n) override {
        // Checked before anything is copied or moved, so a length too large for the remaining
        // bytes ends in FailDamagedRecord. Zero is allowed and does nothing.
        if (n < 0 || n > left_) FailDamagedRecord();
        std::memcpy(p, p_, static_cast<size_t>(n));
        p_ += n;
        left_ -= n;
    }
    void Skip(int32_t n) override {
        if (n < 0 || n > left_) FailDamagedRecord();
        p_ += n;
        left_ -= n;
    }
    // With fewer than 4 bytes left the answer is 0, not a failure; the callers compare with the
    // tag they expect and fail there.
    int32_t Tag() override {
        int32_t t = 0;
        if (left_ >= 4) Long(&t);
        return t;
    }
    int32_t Length() override {
        int32_t n;
        Long(&n);
        // What remains is counted after the length field itself has been read, so the value is
        // compared with the bytes that can really follow.
        if (n < 0 || n > left_) FailDamagedRecord();
        return n;
    }

private:
    const uint8_t* p_;
    int32_t left_;
};

class FileSink : public RecordSink {
public:
    explicit FileSink(CKorvanFile* f) : f_(f) {}
    void Bytes(const void* p, int32_t n) override { f_->WriteSome(p, n); }
    void Short(int16_t v) override { f_->WriteShort(&v); }
    void Long(int32_t v) override { f_->WriteLong(&v); }
    void RectField(const Rect& r) override { f_->WriteRect(&r); }
    void PointField(const Point& p) override { f_->WritePoint(&p); }
    // Two zero bytes follow the value, the same two that FileSource::Real10 skips.
    void Real10(double v) override {
        f_->WriteEXTENDED(&v);
        const uint8_t pad[2] = {0, 0};
        f_->WriteSome(pad, 2);
    }

private:
    CKorvanFile* f_;
};

class MemorySink : public RecordSink {
public:
    // The other writes of RecordSink come through here, which gives the layout that MemorySource
    // takes apart.
    void Bytes(const void* p, int32_t n) override {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<uint8_t> bytes;
};

// Reads the fields of a chunk in order, none past the chunk's length: fields beyond a
// short chunk keep what they held.
class ChunkReader {
public:
    ChunkReader(RecordSource& source, int32_t length) : s_(source), left_(length) {}
    // Takes the bytes off the count before they are read. The first field that does not fit ends
    // the chunk for good: with 5 bytes left a 10-byte real is refused, and so is the short after
    // it, though 2 bytes would fit. Otherwise the later field would get bytes of the earlier one.
    bool Fits(int32_t size) {
        if (ended_ || left_ < size) {
            ended_ = true;
            return false;
        }
        left_ -= size;
        return true;
    }
    void I16(int16_t* v) { if (Fits(2)) s_.Short(v); }
    void U16(uint16_t* v) { if (Fits(2)) s_.Short(reinterpret_cast<int16_t*>(v)); }
    void I32(int32_t* v) { if (Fits(4)) s_.Long(v); }
    void Byte(uint8_t* v) { if (Fits(1)) s_.Bytes(v, 1); }
    void Bytes(void* p, int32_t n) { if (Fits(n)) s_.Bytes(p, n); }
    void RectField(Rect* r) { if (Fits(8)) s_.RectField(r); }
    void PointField(Point* p) { if (Fits(4)) s_.PointField(p); }
    // A 10-byte real slot: an 80-bit value from a 68K file, else a double and 2 bytes.
    void Real(double* v) { if (Fits(10)) s_.Real10(v); }
    // A handle or pointer field: only whether it is zero.
    void Mark(bool* present) {
        // Testing the four bytes one by one gives the same answer in either byte order. If the
        // field lies past the end of the chunk, the caller's flag keeps its value.
        uint8_t b[4] = {};
        if (Fits(4)) {
            s_.Bytes(b, 4);
            *present = (b[0] | b[1] | b[2] | b[3]) != 0;
        }
    }
    // Leaves the source at the end of the chunk, where the next tag stands, whether the chunk was
    // longer than the known fields or ended inside one.
    void SkipRest() {
        if (left_ > 0) s_.Skip(left_);
        left_ = 0;
    }

private:
    RecordSource& s_;
    int32_t left_;
    bool ended_ = false;
};

// Reads a chunk whose tag must be `tag` into a new handle.
Handle ReadHandleChunk(RecordSource& source, int32_t tag) {
    // The tag must be read before the length, which follows it in the stored head.
    if (source.Tag() != tag) FailDamagedRecord();
    const int32_t length = source.Length();
    Handle h = NewHandle(length);
    FailNIL(h);
    // An empty chunk still gives a handle, one of size zero, which the caller owns like any other.
    if (length > 0) {
        HLock(h);
        // A read that fails halfway would leave the new handle without an owner, so it is disposed
        // of there.
        TRY {
            source.Bytes(*h, length);
        } CATCH {
            DisposeHandle(h);
        } ENDTRY
        HUnlock(h);
    }
    return h;
}

// One 'PLTR' record, offsets of the stored record in the comments.
void WriteSignal(RecordSink& f, const PlotSignalRec& s) {
    // The order and width of these fields must match ReadSignal line by line; a change in one
    // alone shifts everything after it.
    f.Bytes(s.name, 40);              //   0
    f.Byte(s.symbol);                  //  40
    f.Byte(s.onY2);                    //  41
    f.Byte(s.state);                   //  42
    f.Byte(s.reserved43);              //  43
    f.Real10(s.previousA);             //  44
    f.Real10(s.previousB);             //  54
    f.Real10(s.previousC);             //  64
    f.Short(s.pattern);                //  74
    f.Short(s.width);                  //  76
    f.Short(s.style);                  //  78
    f.Short(s.color);                  //  80
    f.Short(s.numberFormat);           //  82
    f.Short(s.ringPosition);           //  84
    f.Long(s.lastIndex);              //  86
    f.Long(s.pointCount);             //  90
    f.Long(s.capacity);               //  94
    f.Byte(s.plotChar);                //  98
    f.Byte(s.reserved99);              //  99
    for (uint16_t c : s.rgb) f.Short(static_cast<int16_t>(c));   // 100
    f.Short(s.lastDrawn[0]);           // 106
    f.Short(s.lastDrawn[1]);           // 108
    f.Byte(s.function);                // 110
    f.Byte(s.reserved111);             // 111
    f.Short(s.functionKind);           // 112
    f.Real10(s.sampledXMin);           // 114
    f.Real10(s.sampledXMax);           // 124
    f.Long(0);                        // 134 function values: nothing in a file
    f.Byte(s.variable);                // 138
    f.Byte(s.reserved139);             // 139
    f.Long(s.offset);                 // 140
    // Written as two bytes, not as a short, so that no byte order is applied to it.
    f.Bytes(&s.reserved144, 2);       // 144, kept as it was read
    f.Bytes(s.reserved146, 16);       // 146
}

// A stored name's length byte may claim more letters than its field holds.
void KeepInField(unsigned char* name, int32_t size) {
    // One byte of the field is the length itself: in 40 bytes a claimed length of 200 becomes 39.
    if (name[0] > size - 1) name[0] = static_cast<unsigned char>(size - 1);
}

void ReadSignal(RecordSource& f, PlotSignalRec& s) {
    // The limit is one record, not the whole table, so the caller must have made sure that 162
    // bytes are there. The fields add up to exactly that, which leaves the source at the next
    // record.
    ChunkReader r(f, kSignalRecordSize);
    r.Bytes(s.name, 40);                   //   0
    KeepInField(s.name, 40);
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
    // Adjusted at the end of this function for a 68K file: 1001 becomes 800, the fraction being
    // dropped.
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
    // Cleared whatever the mark said, because the record holds no function values.
    s.functionValues = nullptr;
    r.Byte(&s.variable);                   // 138
    r.Byte(&s.reserved139);                // 139
    r.I32(&s.offset);                      // 140
    r.Bytes(&s.reserved144, 2);            // 144, not swapped
    r.Bytes(s.reserved146, 16);            // 146
    // The block's arrays of 10-byte reals became arrays of 8-byte doubles.
    if (f.From68K())
        s.capacity = static_cast<int32_t>(s.capacity * 0.8);
}

}  // namespace

// Only wraps the file; the layout lives in WriteRecords, which RecordBytes uses too.
void CGrafData::WriteKorvanDataFile(CKorvanFile* file) {
    FileSink sink(file);
    WriteRecords(sink);
}

// The image comes first because its marks tell the reader what follows: a signal table if signals
// is set, then one chunk for each picture that is set. Marks and chunks must agree, or the reader
// takes the wrong chunk for the next one.
void CGrafData::WriteRecords(RecordSink& f) {
    f.ChunkHead('BLKP', kImageSize);
    f.RectField(axes.plotRect);            //   0
    f.RectField(axes.outerRect);           //   8
    f.Real10(axes.xMin);                 //  16
    f.Real10(axes.xMax);                 //  26
    f.Byte(axes.xSet);                   //  36
    f.Byte(axes.xLog);                   //  37
    f.Real10(axes.yMin);                 //  38
    f.Real10(axes.yMax);                 //  48
    f.Byte(axes.ySet);                   //  58
    f.Byte(axes.yLog);                   //  59
    f.Real10(axes.y2Min);                //  60
    f.Real10(axes.y2Max);                //  70
    f.Byte(axes.y2Set);                  //  80
    f.Byte(axes.y2Log);                  //  81
    f.Byte(axes.y2InUse);                //  82
    f.Byte(axes.colorIndexesOK);         //  83
    f.Byte(showKey);                     //  84
    f.Byte(axesInstalled);               //  85
    f.Byte(tableTimeFromSamples);        //  86
    f.Byte(deferredUpdate);              //  87
    f.Bytes(title, 40);                 //  88
    f.Bytes(xName, 40);                 // 128
    f.Bytes(y1Name, 40);                // 168
    f.Bytes(y2Name, 40);                // 208
    f.Long(0);                          // 248 the current picture is never stored
    // The reader expects as many 'PLPT' chunks as there are marks set here, in the same order.
    for (int i = 1; i <= 4; ++i) f.Mark(pictures[i]);   // 252
    f.Short(plotNumber);                 // 268
    f.Short(plotType);                   // 270
    f.Short(signalCount);                // 272
    f.Short(grid);                       // 274
    f.Short(reserved276);                // 276
    f.Short(stripLength);                // 278
    f.Short(barCount);                   // 280
    f.Short(focusPane);                  // 282
    f.Short(hiddenPart);                 // 284
    f.Real10(firstBar);                  // 286
    f.Real10(lastBar);                   // 296
    f.PointField(signalBoxPosition);       // 306
    f.Real10(graphFraction);             // 310
    f.Real10(largestBar);                // 320
    f.Real10(startTime);                 // 330
    f.Real10(endTime);                   // 340
    f.Real10(timeStep);                  // 350
    f.RectField(windowRect);               // 360
    // The reader ignores the marks from here to dataTable and sets those fields itself where it
    // needs them; they only hold their places. The mark of signals after them does count.
    f.Mark(application);               // 368
    f.Mark(itsBlock);                  // 372
    f.Mark(plotWindow);                // 376
    f.Mark(graphPane);                 // 380
    f.Mark(dataTable);                 // 384
    f.Mark(signals);                   // 388
    f.Byte(xTicks);                      // 392
    f.Byte(y1Ticks);                     // 393
    f.Long(largestPointCount);          // 394
    f.Short(y2Pattern);                  // 398
    f.Short(y2Color);                    // 400
    f.Byte(graphDisplay);                // 402
    f.Byte(squarePlot);                  // 403
    f.Byte(reverseOrder);                // 404
    f.Byte(y2Ticks);                     // 405
    f.Bytes(reserved406, 2);            // 406

    // The same condition as the mark at 388. A table with no signals still writes a chunk, of
    // length 0, which the reader then expects.
    if (signals != nullptr) {
        f.ChunkHead('PLTR', kSignalRecordSize * signalCount);
        for (int32_t n = 0; n < signalCount; ++n) WriteSignal(f, *Signal(n));
    }
    for (int i = 1; i <= 4; ++i) {
        if (pictures[i] == nullptr) continue;
        Handle h = reinterpret_cast<Handle>(pictures[i]);
        const int32_t size = GetHandleSize(h);
        f.ChunkHead('PLPT', size);
        // The handle is locked because the write goes through its bare pointer. Its former state
        // is put back instead of plainly unlocking it, so a picture that was locked before stays
        // locked.
        const SignedByte state = HGetState(h);
        HLock(h);
        f.Bytes(*h, size);
        HSetState(h, state);
    }
}

// The worksheet and the resource file are not used.
void CGrafData::ReadKorvanDataFile(CWorkSht*, CKorvanFile* file, CResFile*) {
    FileSource source(file);
    ReadRecords(source);
}

// Starts at the length of the image, so the caller must already have taken the 'BLKP' tag. The
// marks found in the image then decide which chunks are read after it, in the order in which
// WriteRecords put them.
void CGrafData::ReadRecords(RecordSource& f) {
    bool pushed[5] = {}, present = false;
    {
        ChunkReader r(f, f.Length());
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
        // Five marks in a row: index 0 is the current picture, 1 to 4 are the pushed ones, so the
        // index matches that of pictures.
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
        // Steps over anything that a longer image holds after the known fields; the next tag is
        // read right after it.
        r.SkipRest();
    }
    for (unsigned char* name : {title, xName, y1Name, y2Name}) KeepInField(name, 40);
    // The object starts without window or panes, whatever the writer had open.
    plotWindow = graphPane = dataTable = nullptr;
    application = gApplication;
    // The count goes into the size of the table below, so a negative one is refused first.
    if (signalCount < 0) FailDamagedRecord();

    if (present) {
        if (f.Tag() != 'PLTR') FailDamagedRecord();
        const int32_t length = f.Length();
        // A table shorter than the image says: the whole records it holds.
        const int32_t records = std::min<int32_t>(signalCount, length / kSignalRecordSize);
        // Room for at least one record is made, so the handle has a size above zero even for an
        // empty table. It is cleared, so fields that are not read start as zero.
        signals = NewHandleClear(static_cast<Size>(sizeof(PlotSignalRec)) * std::max(records, 1));
        FailNIL(signals);
        // The count is lowered to the records really there: an image that claims 4 signals with a
        // table of 500 bytes gets 500 / 162 = 3.
        signalCount = static_cast<int16_t>(records);
        for (int32_t n = 0; n < records; ++n) ReadSignal(f, *Signal(n));
        // Passes what was not read: 500 - 486 = 14 odd bytes in that case, or whole records if the
        // table holds more than the image claims.
        f.Skip(length - records * kSignalRecordSize);
    } else {
        // Without a table no signal may be counted, whatever the image said.
        signalCount = 0;
    }
    pictures[0] = nullptr;
    // Chunks are read only where a mark was set; any other tag at that place is a damaged record.
    for (int i = 1; i <= 4; ++i)
        if (pushed[i]) pictures[i] = reinterpret_cast<PicHandle>(ReadHandleChunk(f, 'PLPT'));
    // Done last, as it has to override the two values read from the image.
    if (gReadVersionNum < kTickCountVersion) xTicks = y1Ticks = 0;
}

// The same records as in a file, but in memory; ReadRecordBytes takes them back.
std::vector<uint8_t> CGrafData::RecordBytes() {
    MemorySink sink;
    WriteRecords(sink);
    return sink.bytes;
}

void CGrafData::ReadRecordBytes(const uint8_t* bytes, int32_t size) {
    MemorySource source(bytes, size);
    // ReadRecords begins after the tag, so it is taken and checked here.
    if (source.Tag() != 'BLKP') FailDamagedRecord();
    ReadRecords(source);
}
