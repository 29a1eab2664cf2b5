// model/blocks/SwapWKST.cpp
// The record-by-record walk that converts a stored worksheet image between Intel and
// Macintosh forms in place. Positions are offsets into the handle, so growing it (when
// reals become longer) never leaves a stale pointer behind; every access is checked
// against the image's current end.
#include "model/blocks/SwapWKST.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockImage.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/WorkShtImage.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/NetRec2.h"
#include "model/worksheet/WorkShtRecord.h"
#include "shell/ByteOrder.h"
#include "shell/NameChecks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceByteSwap.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"

namespace {
// Each message code holds 300 in its upper 16 bits and a number of its own in the lower 16, so
// this one is 19660800 + 85 = 19660885.
constexpr int32_t kMsgEndOfData = 300 * 65536 + 85;
constexpr int32_t kMsgUnreadable = 300 * 65536 + 37;
constexpr int32_t kMsgTooOld = 300 * 65536 + 184;
constexpr int32_t kMsgNoStatics = 300 * 65536 + 159;
constexpr int32_t kMsgOtherMachine = 300 * 65536 + 160;
// Popup values in images older than this version are passed over without a swap (see
// ConvertNextMSTAItem).
constexpr int16_t kPopupSwapVersion = 2805;
// The least the handle grows by at a time. A single real needs 2 more bytes in Macintosh form, so
// one step of 10 serves five such reals before the handle must be resized again.
constexpr int32_t kGrowStep = 10;

// Fields of the records that the walk swaps, by offset within the record.
constexpr int32_t kBlockShorts[] = {4, 92, 184, 186};
constexpr int32_t kBlockLongs[] = {6, 10, 26, 30, 42, 46, 94, 98};
constexpr int32_t kBlockRects[] = {18, 110};
constexpr int32_t kBlockPoint = 118;
constexpr int32_t kTextShorts[] = {4, 82, 92, 94, 96};
constexpr int32_t kTextLongs[] = {6, 10, 26, 30, 42, 56};
constexpr int32_t kDotShorts[] = {4};
constexpr int32_t kDotLongs[] = {6, 10, 26, 30, 42, 56};
constexpr int32_t kObjRect = 18;
constexpr int32_t kPlotterShorts[] = {268, 270, 272, 274, 276, 278, 280, 282, 284};
// Beyond the shortest image: the largest point count, the Y2 axis pattern and colour,
// swapped when the image holds them.
constexpr int32_t kPlotterTailLong = 394;
constexpr int32_t kPlotterTailShorts[] = {398, 400};
constexpr int32_t kPlotterRects[] = {360, 0, 8};
constexpr int32_t kPlotterPoint = 306;
// Each of these is the start of a 10-byte slot. The slot keeps its length in both forms, so
// converting one moves none of the offsets in this list.
constexpr int32_t kPlotterReals[] = {16, 26, 38, 48, 60, 70, 286, 296, 310, 320, 330, 340, 350};
constexpr int32_t kPlotterSignalCount = 272;
constexpr int32_t kPlotterImageMinimum = 368;
constexpr int32_t kSignalSize = 162;
constexpr int32_t kSignalShorts[] = {74, 76, 78, 80, 82, 84, 100, 102, 104, 106, 108, 112};
constexpr int32_t kSignalLongs[] = {86, 90, 94, 140};
constexpr int32_t kSignalReals[] = {44, 54, 64, 114, 124};
constexpr int32_t kSwapWKSTSenseReals[] = {56, 66, 76, 86};
constexpr int32_t kSwapWKSTSenseSize = 368;
constexpr int32_t kDrawSize = 44;
constexpr int32_t kDrawShorts[] = {8, 10, 12, 36, 40, 42};
constexpr int32_t kDrawRects[] = {0, 28};
constexpr uint8_t kDrawPicture = 17, kDrawPolygon = 8, kDrawText2 = 19;
constexpr int32_t kWidthsRecord = 44, kWidthsCount = 32, kWidthsFirst = 42;
constexpr int32_t kDynHeaderSize = 28, kDynEntrySize = 64;
constexpr int32_t kDynEntryLongs[] = {32, 36, 40, 44, 48};
// An entry is a 2-byte number, a name, 4 bytes and a second name: 2 + 256 + 4 + 256 = 518, or 2 +
// 32 + 4 + 32 = 70 in the old layout.
constexpr int32_t kLibEntrySize = 518, kOldLibEntrySize = 70;
constexpr int32_t kLibNameSize = 256, kOldLibNameSize = 32;
// A hierarchical block's private type: its image and, in it, the fields the walk swaps
// and the fourteen resource handles that announce a resource body each.
constexpr int32_t kVocabImageSize = 132;
// Fourteen 4-byte handles from 72 on end at 128, inside the 132-byte image.
constexpr int32_t kVocabShorts[] = {4, 6};
constexpr int32_t kVocabLongs[] = {8};
constexpr int32_t kVocabHandles = 72;
// The resource slots whose bodies differ between the two forms.
constexpr int kConvertedSlots[] = {kVocabPICT, kVocabMOBJ, kVocabStyl, kVocabCLST, kVocabDITL, kVocabMSTA, kVocabPARM};

// Called from the long loops; without a spin cursor it does nothing.
void Spin() {
    if (gSpinCursor != nullptr)
        gSpinCursor->Spin();
}

// The block type a stored block names, bound as a pasted block would be: by its name,
// first in the library at `libIndex` of the image's library list.
CVocab* BindByName(const uint8_t* name, int16_t libIndex) {
    // A throwaway block does the lookup, so the name goes through the same LinkModVocab as a real
    // block's. ReadLibs must have filled the link table first. The answer may be null, and
    // readBlock then leaves the block's data unconverted.
    CBlock* probe = new CBlock;
    probe->IBlock(nullptr, nullptr, Point{0, 0});
    // The name is a length byte and up to 31 characters; a length byte of 40 is cut to 31, so the
    // copy stays inside the 32-byte source.
    int32_t n = name[0] < 32 ? name[0] : 31;
    probe->blockTypeName[0] = static_cast<unsigned char>(n);
    std::memcpy(probe->blockTypeName + 1, name + 1, static_cast<size_t>(n));
    probe->libIndex = libIndex;
    probe->LinkModVocab();
    CVocab* vocab = probe->itsVocab;
    // The type is taken off the probe before Dispose, so that disposing of the probe cannot touch
    // the type being handed back.
    probe->itsVocab = nullptr;
    probe->Dispose();
    return vocab;
}

// Walks one image once, front to back. pos_ is the next byte to read, and end_ follows each change
// of size. Reals in data chunks change length (10 bytes in Macintosh form, 8 in Intel form) while
// all other fields keep theirs, so stored lengths are corrected after the data they describe has
// been converted.
class ImageSwapper {
public:
    ImageSwapper(Handle image, int16_t direction)
        : h_(image), toIntel_(direction == kToIntelForm), end_(GetHandleSize(image)),
          oldReal_(toIntel_ ? 10 : 8), newReal_(toIntel_ ? 8 : 10) {}

    void Run();

private:
    // The pointer holds only until the handle is resized, so take it afresh from the offset after
    // anything that can convert data reals.
    uint8_t* P(int32_t at) { return reinterpret_cast<uint8_t*>(*h_) + at; }
    // The sum is made in 64 bits, so a damaged length near the 32-bit limit cannot wrap round and
    // pass. A range that ends exactly at end_ is accepted.
    void Need(int32_t at, int32_t count) {
        if (at < 0 || count < 0 || static_cast<int64_t>(at) + count > end_)
            Failure(kSilentCancel, kMsgEndOfData);
    }
    // Swaps the 32-bit value at pos_ into the new form and answers it in this machine's
    // order; pos_ advances.
    int32_t GetLong() {
        // Going to Intel form, the stored bytes 00 00 00 2A become 2A 00 00 00 and read as 42 at
        // once. Going to Macintosh form, the swapped bytes are no longer in this machine's order,
        // so the local copy is swapped back.
        Need(pos_, 4);
        ByteSwapLong(P(pos_));
        int32_t v = 0;
        std::memcpy(&v, P(pos_), 4);
        if (!toIntel_) ByteSwapLong(&v);
        pos_ += 4;
        return v;
    }
    // Undoes the GetLong just before it, swap included. Moving pos_ alone would leave the tag
    // converted, and the next GetLong would turn it back into the old form.
    void Backup4() {
        pos_ -= 4;
        ByteSwapLong(P(pos_));
    }
    // A value inside a record, read in this machine's order whichever form it is in now.
    int32_t NativeLong(int32_t at, bool swapped) {
        // The bytes are already in this machine's order when they have been swapped towards Intel
        // form, or not yet swapped on the way to Macintosh form; those are the two cases where
        // swapped equals toIntel_. In the other two the copy is swapped, never the image.
        Need(at, 4);
        int32_t v = 0;
        std::memcpy(&v, P(at), 4);
        if (swapped == toIntel_) return v;
        ByteSwapLong(&v);
        return v;
    }
    int16_t NativeShort(int32_t at, bool swapped) {
        Need(at, 2);
        int16_t v = 0;
        std::memcpy(&v, P(at), 2);
        if (swapped == toIntel_) return v;
        ByteSwapShort(&v);
        return v;
    }
    // Writes a value in the form the image is being converted to.
    void PutLongInNewForm(int32_t at, int32_t v) {
        // For places whose old value has already been swapped, such as a length that changes after
        // its chunk was converted. The image's size is unaffected.
        Need(at, 4);
        if (!toIntel_) ByteSwapLong(&v);
        std::memcpy(P(at), &v, 4);
    }
    void SwapShorts(int32_t base, int32_t size, const int32_t* offsets, size_t n) {
        // The test is against the record's own stated size. Callers have already checked with Need
        // that the whole record lies in the image, so passing both tests keeps the swap inside it.
        for (size_t i = 0; i < n; ++i) {
            if (offsets[i] + 2 > size) Failure(kSilentCancel, kMsgEndOfData);
            ByteSwapShort(P(base + offsets[i]));
        }
    }
    void SwapLongs(int32_t base, int32_t size, const int32_t* offsets, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (offsets[i] + 4 > size) Failure(kSilentCancel, kMsgEndOfData);
            ByteSwapLong(P(base + offsets[i]));
        }
    }
    void SwapRects(int32_t base, int32_t size, const int32_t* offsets, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (offsets[i] + 8 > size) Failure(kSilentCancel, kMsgEndOfData);
            ByteSwapRect(P(base + offsets[i]));
        }
    }
    // A real in a 10-byte slot: converted without moving anything.
    void ConvertSlot(int32_t at) {
        Need(at, 10);
        if (toIntel_) {
            double d = ConvertDoubleToWin(true, P(at), P(at + 8));
            std::memcpy(P(at), &d, 8);
        } else {
            ConvertDoubleToMacAndPad(true, P(at), P(at + 8));
        }
    }
    // `count` reals at `at` in the old form become the new form; the rest of the image
    // moves once. Answers the change of size.
    int32_t GetMultipleEXTENDEDs(int32_t at, int32_t count);
    // The tag and the length are converted, but the body is passed over untouched.
    void SkipChunkOf(int32_t tag) {
        if (GetLong() != tag) Failure(kSilentCancel, kMsgEndOfData);
        int32_t n = GetLong();
        Need(pos_, n);
        pos_ += n;
    }

    void ReadLibs(int32_t version);
    void readWKST(int32_t version);
    // After a hierarchical block's layout: its private type and the resources it holds.
    void ReadPrivateType();
    // Converts in place and keeps the size, so the caller may step over the body by its stored
    // length.
    void ByteSwapResHandle(int slot, int32_t at, int32_t size);
    void readBlock(int32_t tag, int32_t version);
    void ReadObjectImage(const int32_t* shorts, size_t ns, const int32_t* longs, size_t nl);
    void readPlotter();
    void ReadDrawObj();
    void ReadWidths(int32_t length);
    // The in-place data walk of data handle 0: dialog items, then static variables.
    int32_t ConvertDataHandle(CVocab* vocab, int32_t chunk, int32_t length, int32_t dialogSize,
                              int32_t version, int32_t* paramMoved, int32_t* statMoved);
    void ConvertNextMSTAItem(const unsigned char* record, int32_t version);
    void ConvertNextMSTTItem(const unsigned char* record);
    void Within(int64_t bytes);
    // Answers how many whole items of `size` bytes, up to `wanted`, still fit in the chunk.
    int32_t Fitting(int64_t wanted, int32_t size) const;
    void WalkReals(int32_t count, int32_t* moved);
    void WalkOver(int64_t bytes);
    int32_t ConvertDynamicArray(CVocab* vocab, int32_t index, int32_t chunk, int32_t length);

    Handle h_;
    // The direction of the conversion, not the form of the image; Run returns early when the image
    // already has the wanted form.
    bool toIntel_;
    int32_t end_;       // the image's current end
    int32_t pos_ = 0;
    int32_t spare_ = 0; // room left behind the end from the last growth
    // Where the data walk stands: the chunk's start, the position, the chunk's current
    // end, the stored bytes passed, and the growth of the two areas so far.
    struct DataWalk {
        int32_t chunk, p, end;
        int64_t old;
        int32_t paramMoved, statMoved;
    } walk_ = {};
    // Bytes per packed real before and after the conversion: 10 and 8 towards Intel form, 8 and 10
    // towards Macintosh form.
    int32_t oldReal_, newReal_;
    int depth_ = 0;     // hierarchical blocks around the worksheet being walked
};

// The results are built in a separate buffer, since writing longer reals in place would overwrite
// sources not yet read. pos_ is left alone: a caller must add the answer to any offset or length
// that lies behind the reals. A count of zero or less changes nothing.
int32_t ImageSwapper::GetMultipleEXTENDEDs(int32_t at, int32_t count) {
    if (count <= 0) return 0;
    Need(at, count * oldReal_);
    std::vector<uint8_t> out(static_cast<size_t>(count) * static_cast<size_t>(newReal_));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* src = P(at + i * oldReal_);
        uint8_t* dst = out.data() + i * newReal_;
        uint8_t ext[10];
        if (toIntel_) {
            // The image keeps the ten bytes in the reverse of the order the conversion routines
            // use here, so they are turned round on the way in and, below, on the way out.
            for (int k = 0; k < 10; ++k) ext[k] = src[9 - k];
            double d = MacEXTENDED80ToDouble8(ext);
            std::memcpy(dst, &d, 8);
        } else {
            double d;
            std::memcpy(&d, src, 8);
            MacDouble8ToEXTENDED80(ext, d);
            for (int k = 0; k < 10; ++k) dst[k] = ext[9 - k];
        }
    }
    // Three reals going to Macintosh form give 3 * (10 - 8) = 6 more bytes; the other way gives
    // -6.
    int32_t delta = count * (newReal_ - oldReal_);
    // With a delta of 6 and no spare room the handle grows by 10 and 4 bytes stay spare. A later
    // delta of 20 then grows it by 16, just what is lacking.
    if (delta > 0 && spare_ < delta) {
        int32_t grow = delta - spare_ > kGrowStep ? delta - spare_ : kGrowStep;
        // The handle is unlocked so that its block may move to find room, then locked again. Every
        // pointer taken before this is stale, so the lines below call P again.
        HUnlock(h_);
        SetHandleSize(h_, end_ + spare_ + grow);
        OSErr err = MemError();
        HLock(h_);
        // The new reals are not yet in the image at this point, so a failed resize leaves the data
        // as it was.
        if (err != noErr) Failure(memFullErr, 0);
        spare_ += grow;
    }
    // The tail must move before the reals are written; longer reals would otherwise run over its
    // first bytes. The two ranges overlap, hence memmove.
    int32_t tail = at + count * oldReal_;
    std::memmove(P(tail + delta), P(tail), static_cast<size_t>(end_ - tail));
    std::memcpy(P(at), out.data(), out.size());
    end_ += delta;
    // When reals get shorter, delta is negative and the freed bytes count as spare room. The
    // handle itself is not made smaller here.
    spare_ -= delta;
    if (spare_ < 0) spare_ = 0;
    return delta;
}

// Reads the version word, turns round its form bit, then converts the library list and the
// worksheet in that order, since blocks are bound through the libraries the list opens.
void ImageSwapper::Run() {
    Need(0, 4);
    // The version word is kept most significant byte first in both forms, so it can be read before
    // the form is known. That is why it is put together by bytes and not read by GetLong.
    uint32_t word = static_cast<uint32_t>(P(0)[0]) << 24 | static_cast<uint32_t>(P(0)[1]) << 16 |
                    static_cast<uint32_t>(P(0)[2]) << 8 | P(0)[3];
    int32_t version = static_cast<int32_t>(word & 0x7FFF);
    if (version < kOldestImageVersion)
        Failure(kSilentCancel, kMsgTooOld);
    bool intel = (word & kIntelFormBit) != 0;
    // An image already in the wanted form is left untouched, so asking twice for the same
    // direction does no harm.
    if (intel == toIntel_)
        return;
    word = toIntel_ ? (word | kIntelFormBit) : (word & ~kIntelFormBit);
    for (int i = 0; i < 4; ++i) P(0)[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
    pos_ = 4;
    ReadLibs(version);
    if (GetLong() != 'WKST')
        Failure(kSilentCancel, 0);
    // A kSilentCancel keeps the message its raiser chose; another error, such as lack of memory,
    // is given the general message that the image is unreadable.
    TRY {
        readWKST(version);
    } CATCH {
        if (gLastError != kSilentCancel)
            SetFailInfo(gLastError, kMsgUnreadable);
    } ENDTRY
}

// Opens the libraries the image names and fills the link table that blocks are bound through. It
// must run before the first readBlock.
void ImageSwapper::ReadLibs(int32_t version) {
    if (GetLong() != 'LIBS')
        Failure(kSilentCancel, 0);
    int32_t length = GetLong();
    Need(pos_, length);
    // Older images hold 20 entries of 70 bytes, later ones up to 30, and from version 2804 on each
    // entry is 518 bytes. The loop also stops when the next entry would not fit in the stored
    // length.
    const int32_t count = version < 2501 ? 20 : 30;
    const int32_t entrySize = version < 2804 ? kOldLibEntrySize : kLibEntrySize;
    const int32_t nameSize = version < 2804 ? kOldLibNameSize : kLibNameSize;
    CLibrary** links = ImageLibLink();
    // All links are cleared first, so that an entry the image lacks, or one met without a
    // libraries handler, stays null and does not keep a library of an earlier image.
    for (int32_t i = 0; i < kModelLibraries; ++i) links[i] = nullptr;
    gLibLink = links;
    for (int32_t i = 0; i < count && (i + 1) * entrySize <= length; ++i) {
        uint8_t* entry = P(pos_ + i * entrySize);
        ByteSwapShort(entry);
        fileGet where = {};
        // The number is read after its swap in the image, so towards Macintosh form the copy has
        // to be swapped back.
        std::memcpy(&where.vRefNum, entry, 2);
        if (!toIntel_) ByteSwapShort(&where.vRefNum);
        // The name is cut to the space of its field: 31 characters in the old layout, 255 in the
        // new.
        auto takeName = [&](int32_t at, unsigned char* name) {
            int32_t n = entry[at] < nameSize ? entry[at] : nameSize - 1;
            name[0] = static_cast<unsigned char>(n);
            std::memcpy(name + 1, entry + at + 1, static_cast<size_t>(n));
        };
        // OpenLibrary gets the address of `where` and may change its names, so they are written
        // back. The entry's address is worked out afresh from its offset for this.
        auto giveName = [&](int32_t at, const unsigned char* name) {
            int32_t n = name[0] < nameSize ? name[0] : nameSize - 1;
            entry = P(pos_ + i * entrySize);
            entry[at] = static_cast<uint8_t>(n);
            std::memcpy(entry + at + 1, name + 1, static_cast<size_t>(n));
        };
        // The second name starts behind the number, the first name and 4 bytes: 2 + 256 + 4 = 262,
        // or 38 in the old layout.
        const int32_t second = 2 + nameSize + 4;
        takeName(2, where.volName);
        takeName(second, where.fileName);
        Spin();
        if (gLibsHandler != nullptr)
            links[i] = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true);
        Spin();
        giveName(2, where.volName);
        giveName(second, where.fileName);
    }
    // Steps over the whole stored length, including bytes behind the last entry used.
    pos_ += length;
}

// Takes tagged records until 'ENDW'. For a hierarchical block it calls itself on the worksheet
// stored inside, and the inner 'ENDW' returns to the outer walk.
void ImageSwapper::readWKST(int32_t version) {
    for (;;) {
        Spin();
        int32_t tag = GetLong();
        switch (tag) {
        case 'ENDW':
            return;
        case 'BLOK': case 'BLK1': case 'BLK2': case 'BLK3':
            readBlock(tag, version);
            break;
        case 'HBLK':
            // The layout walk leaves the data of a block without a bound type as it is.
            readBlock(tag, version);
            ReadPrivateType();
            // The contents of a hierarchical block must open with a worksheet tag, which is
            // consumed here because readWKST starts at the first record behind it.
            if (GetLong() != kTagWorksheet)
                Failure(kSilentCancel, 0);
            // Each level walks on this stack: a nesting deeper than a model may hold is
            // damage, not a model.
            if (depth_ >= kMaxHBlockDepth)
                Failure(kSilentCancel, kMsgEndOfData);
            ++depth_;
            readWKST(version);
            --depth_;
            break;
        case 'TEXB': case 'CONB': {
            ReadObjectImage(kTextShorts, std::size(kTextShorts), kTextLongs, std::size(kTextLongs));
            // The characters read the same in both forms, so only this chunk's tag and length are
            // converted; the style chunk behind it needs a swap of its own.
            SkipChunkOf('TEXT');
            if (GetLong() != 'STYL') Failure(kSilentCancel, kMsgEndOfData);
            int32_t n = GetLong();
            Need(pos_, n);
            ByteSwapStyle(toIntel_, P(pos_), n);
            pos_ += n;
            break;
        }
        case 'DOTB':
            ReadObjectImage(kDotShorts, std::size(kDotShorts), kDotLongs, std::size(kDotLongs));
            break;
        case 'DRAW':
            // ReadDrawObj reads the 'DRAW' tag itself, so the tag is put back first.
            Backup4();
            ReadDrawObj();
            break;
        case 'WIRE': {
            int32_t n = GetLong();
            // ByteSwapNet is given no length, so a record shorter than a stored wire has to be
            // refused here.
            if (n < kStoredWireSize) Failure(kSilentCancel, kMsgEndOfData);
            Need(pos_, n);
            ByteSwapNet(P(pos_));
            pos_ += n;
            break;
        }
        case 'WKDA': {
            int32_t n = GetLong();
            Need(pos_, n);
            // The short stands at offset 2, so the chunk must hold at least 4 bytes; a shorter one
            // is passed over.
            if (n >= 4) ByteSwapShort(P(pos_ + 2));
            pos_ += n;
            break;
        }
        case 'CLPN': {
            int32_t n = GetLong();
            Need(pos_, n);
            ByteSwapCloneClient(toIntel_, P(pos_), n);
            pos_ += n;
            break;
        }
        default:
            // Anything unknown ends the conversion.
            Failure(kSilentCancel, 0);
        }
    }
}

void ImageSwapper::ReadPrivateType() {
    if (GetLong() != 'VOCB') Failure(kSilentCancel, kMsgEndOfData);
    // The image must have exactly this length, which is what makes the fixed offsets of its fields
    // and handles valid.
    if (GetLong() != kVocabImageSize) Failure(kSilentCancel, kMsgEndOfData);
    Need(pos_, kVocabImageSize);
    const int32_t image = pos_;
    SwapShorts(image, kVocabImageSize, kVocabShorts, std::size(kVocabShorts));
    SwapLongs(image, kVocabImageSize, kVocabLongs, std::size(kVocabLongs));
    // Only whether a handle is there matters, which reads the same in either order.
    bool present[kVocabResCount];
    // These flags are gathered before the walk moves on, and they alone decide which resource
    // bodies are expected behind the image.
    for (int i = 0; i < kVocabResCount; ++i) {
        int32_t handle;
        std::memcpy(&handle, P(image + kVocabHandles + 4 * i), 4);
        present[i] = handle != 0;
    }
    pos_ += kVocabImageSize;
    for (int i = 0; i < kVocabResCount; ++i) {
        // The stored worksheet, the data-table descriptions and the second code are never
        // written with the block, whatever the image says.
        if (!present[i] || i == kVocabWKST || i == kVocabMSTT || i == kVocabMCO2)
            continue;
        // A resource body has a length in front of it but no tag. The worksheet tag found where a
        // length is due therefore means that no more bodies follow, and it is put back for
        // readWKST to read.
        const int32_t length = GetLong();
        if (length == kTagWorksheet) {   // the list ended early: the contents begin here
            Backup4();
            return;
        }
        if (length < 0) Failure(kSilentCancel, kMsgEndOfData);
        Need(pos_, length);
        ByteSwapResHandle(i, pos_, length);
        pos_ += length;
    }
}

// The resources kept in Macintosh order in a library are converted like a library's; the
// code, help text, source and debugging information are the same in both forms.
void ImageSwapper::ByteSwapResHandle(int slot, int32_t at, int32_t size) {
    // An empty body and a slot outside the list both pass unchanged; the caller still steps over
    // the body.
    if (size <= 0 || std::find(std::begin(kConvertedSlots), std::end(kConvertedSlots), slot) == std::end(kConvertedSlots))
        return;
    resswap::Convert(kVocabResTypes[slot], toIntel_ ? resswap::Direction::kToMemory : resswap::Direction::kToFile,
                     P(at), size);
}

// The shared path for text, control and dot records: one length, then fixed fields. A record too
// short for one of the listed fields fails.
void ImageSwapper::ReadObjectImage(const int32_t* shorts, size_t ns, const int32_t* longs, size_t nl) {
    int32_t n = GetLong();
    Need(pos_, n);
    SwapShorts(pos_, n, shorts, ns);
    SwapLongs(pos_, n, longs, nl);
    SwapRects(pos_, n, &kObjRect, 1);
    pos_ += n;
}

// Converts a block in the order it is stored: the fixed layout, a table of its data handles, one
// chunk for each handle present, then plotters, sections, sensitivity records, drawings and
// optional tagged lists. The fields in the layout tell which of these follow, so they are read
// before the walk goes on.
void ImageSwapper::readBlock(int32_t tag, int32_t version) {
    const int32_t n = GetLong();
    Need(pos_, n);
    const int32_t image = pos_;
    int16_t numVars = 0;
    int32_t dialogSize = 0;
    auto capture = [&] {
        numVars = NativeShort(image + blockimage::kNumVars, toIntel_);
        dialogSize = NativeLong(image + blockimage::kDialogSize, toIntel_);
    };
    // The two values must be read while the layout is in this machine's order: before the swaps
    // towards Macintosh form, after them towards Intel form.
    if (!toIntel_) capture();
    SwapShorts(image, n, kBlockShorts, std::size(kBlockShorts));
    SwapLongs(image, n, kBlockLongs, std::size(kBlockLongs));
    SwapRects(image, n, kBlockRects, std::size(kBlockRects));
    // A point is two shorts side by side, swapped as such.
    const int32_t point[] = {kBlockPoint, kBlockPoint + 2};
    SwapShorts(image, n, point, 2);
    if (toIntel_) capture();
    BlockImageMarks marks;
    for (int i = 0; i < 4; ++i)
        marks.plotters[i] = NativeLong(image + blockimage::kPlotters + 4 * i, true);
    // These marks are only tested against zero, which gives the same answer in either byte order.
    marks.sections = NativeLong(image + blockimage::kSections, true);
    marks.sensitivity = NativeLong(image + blockimage::kSensitivity, true);
    marks.drawList = NativeLong(image + blockimage::kDrawList, true);
    // The name stays empty when the layout is too short to hold it.
    uint8_t name[32] = {};
    if (n >= blockimage::kTypeName + 32)
        std::memcpy(name, P(image + blockimage::kTypeName), 32);
    const int16_t libIndex = NativeShort(image + blockimage::kLibIndex, true);
    pos_ += n;

    if (GetLong() != 'BLKD') Failure(kSilentCancel, kMsgEndOfData);
    const int32_t tableLength = GetLong();
    Need(pos_, tableLength);
    const int32_t table = pos_;
    pos_ += tableLength;

    // Only library blocks are bound here; control blocks come with their own subsystem,
    // and data of a block without a bound type is passed over as it stands.
    CVocab* vocab = tag == 'BLOK' ? BindByName(name, libIndex) : nullptr;
    // A type whose header has no flag of the running machine's kind stops the conversion. A block
    // without a bound type, or with a header too short to hold the flags, is let through.
    if (vocab != nullptr && vocab->blockHeader != nullptr && *vocab->blockHeader != nullptr &&
        GetHandleSize(vocab->blockHeader) > parm::kMachineFlags &&
        ((*vocab->blockHeader)[parm::kMachineFlags] & gMachineType) == 0)
        Failure(kSilentCancel, kMsgOtherMachine);

    // One 4-byte entry for each data handle; a nonzero entry announces a 'BLKD' chunk. Only zero
    // or nonzero matters, so an entry need not be swapped to be read. Handles beyond the end of
    // the table are taken as absent.
    for (int32_t i = 0; i < numVars; ++i) {
        if (4 * i + 4 > tableLength) break;
        int32_t entry;
        std::memcpy(&entry, P(table + 4 * i), 4);
        if (entry == 0) continue;
        if (GetLong() != 'BLKD') Failure(kSilentCancel, kMsgEndOfData);
        // The position of the length is kept because the length can change once the reals are
        // converted. It lies before the chunk, so growth of the chunk does not move it.
        const int32_t lengthAt = pos_;
        const int32_t length = GetLong();
        Need(pos_, length);
        const int32_t chunk = pos_;
        int32_t delta = 0;
        if (vocab != nullptr) {
            // Handle 0 holds the dialog values followed by the static variables. Each other handle
            // holds one dynamic array.
            if (i == 0) {
                int32_t paramMoved = 0, statMoved = 0;
                delta = ConvertDataHandle(vocab, chunk, length, dialogSize, version, &paramMoved, &statMoved);
                // The layout keeps the sizes of the two areas, and they must follow the reals:
                // three dialog reals going to Macintosh form add 6 to the dialog size.
                if (paramMoved != 0)
                    PutLongInNewForm(image + blockimage::kDialogSize,
                                     NativeLong(image + blockimage::kDialogSize, true) + paramMoved);
                if (statMoved != 0)
                    PutLongInNewForm(image + blockimage::kStaticSize,
                                     NativeLong(image + blockimage::kStaticSize, true) + statMoved);
            } else {
                delta = ConvertDynamicArray(vocab, i, chunk, length);
            }
        }
        if (delta != 0)
            PutLongInNewForm(lengthAt, length + delta);
        // The data routines do not advance pos_, so it is set here from the chunk's new length; 24
        // stored bytes that grew by 6 put it 30 behind the chunk's start.
        pos_ = chunk + length + delta;
    }

    for (int32_t mark : marks.plotters)
        if (mark != 0) readPlotter();
    // A 'PLPT' chunk that readPlotter has not already taken is passed over; any other tag is put
    // back for the tests that follow.
    if (GetLong() == 'PLPT') {
        int32_t length = GetLong();
        Need(pos_, length);
        pos_ += length;
    } else {
        Backup4();
    }
    if (marks.sections != 0) {
        int32_t count = GetLong();
        // Each section needs at least 8 bytes for its tag and length, so 80 remaining bytes allow
        // at most 10. This stops a damaged count before the loop starts.
        if (count < 0 || count > (end_ - pos_) / 8) Failure(kSilentCancel, kMsgEndOfData);
        for (int32_t i = 0; i < count; ++i) SkipChunkOf('SECS');
    }
    if (marks.sensitivity != 0) {
        GetLong();   // any tag
        int32_t length = GetLong();
        // The count is the first 4 bytes of this chunk's body, hence the least length of 4 and the
        // skip of length - 4 behind it.
        if (length < 4) Failure(kSilentCancel, kMsgEndOfData);
        int32_t count = GetLong();
        Need(pos_, length - 4);
        pos_ += length - 4;
        // A record takes at least 8 + 368 = 376 bytes, which bounds the count by the bytes that
        // remain.
        if (count < 0 || count > (end_ - pos_) / (8 + kSwapWKSTSenseSize)) Failure(kSilentCancel, kMsgEndOfData);
        for (int32_t i = 0; i < count; ++i) {
            if (GetLong() != 'SENS') Failure(kSilentCancel, kMsgEndOfData);
            int32_t size = GetLong();
            Need(pos_, size);
            if (size < kSwapWKSTSenseSize) Failure(kSilentCancel, kMsgEndOfData);
            ByteSwapSense(P(pos_));
            // The reals stand in 10-byte slots, so the record keeps its size and its stored length
            // stays right.
            for (int32_t at : kSwapWKSTSenseReals) ConvertSlot(pos_ + at);
            pos_ += size;
        }
    }
    if (marks.drawList != 0)
        ReadDrawObj();
    // This list is optional: without its tag, the four bytes go back and the next kind is tried.
    if (GetLong() == '*WID') {
        int32_t length = GetLong();
        Need(pos_, length);
        ReadWidths(length);
    } else {
        Backup4();
    }
    if (GetLong() == '*DTL') {
        // Unlike the chunks above, this one has no length: a fixed header of 28 bytes follows the
        // tag, with the number of entries in its first 4 bytes.
        Need(pos_, kDynHeaderSize);
        ByteSwapLong(P(pos_));
        int32_t count = NativeLong(pos_, true);
        pos_ += kDynHeaderSize;
        // An entry is a 4-byte tag and 64 bytes, also without a length, so 68 bytes each.
        if (count < 0 || count > (end_ - pos_) / (4 + kDynEntrySize)) Failure(kSilentCancel, kMsgEndOfData);
        for (int32_t i = 0; i < count; ++i) {
            if (GetLong() != '*DTI') Failure(kSilentCancel, kMsgEndOfData);
            Need(pos_, kDynEntrySize);
            SwapLongs(pos_, kDynEntrySize, kDynEntryLongs, std::size(kDynEntryLongs));
            pos_ += kDynEntrySize;
        }
    } else {
        Backup4();
    }
    // Both lists are optional and are looked for in this order; a missing one leaves pos_ where it
    // was for the next test.
    for (int32_t listTag : {'*ADL', '*EBL'}) {
        if (GetLong() != listTag) {
            Backup4();
            continue;
        }
        int32_t length = GetLong();
        Need(pos_, length);
        // A chunk too short to hold a count is taken as an empty list.
        int32_t count = length >= 4 ? NativeLong(pos_, false) : 0;
        pos_ += length;
        if (count < 0 || count > (end_ - pos_) / 8) Failure(kSilentCancel, kMsgEndOfData);
        for (int32_t i = 0; i < count; ++i) SkipChunkOf(listTag == '*ADL' ? '*ADI' : '*EBI');
    }
}

// Checks against the data chunk, not the whole image, so that an item cannot run on into the next
// chunk. With 0 bytes it checks just the position itself.
void ImageSwapper::Within(int64_t bytes) {
    if (walk_.p < walk_.chunk || walk_.p + bytes > walk_.end)
        Failure(kSilentCancel, kMsgEndOfData);
}

int32_t ImageSwapper::Fitting(int64_t wanted, int32_t size) const {
    // With 25 bytes left and 10-byte reals, two fit; the odd 5 bytes are not counted.
    int64_t room = (walk_.end - walk_.p) / size;
    if (room < 0) room = 0;
    if (wanted < 0) wanted = 0;
    return static_cast<int32_t>(wanted < room ? wanted : room);
}

// Position and growth are kept apart: three reals going to Macintosh form move p by 30 and the
// chunk's end by 6, while `old` advances by the 24 stored bytes. The loops compare `old` with
// stored sizes, which are in the old form's bytes.
void ImageSwapper::WalkReals(int32_t count, int32_t* moved) {
    Within(static_cast<int64_t>(count) * oldReal_);
    int32_t d = GetMultipleEXTENDEDs(walk_.p, count);
    *moved += d;
    walk_.end += d;
    walk_.p += count * newReal_;
    walk_.old += static_cast<int64_t>(count) * oldReal_;
}

// For data of the same length in both forms. It does not check the chunk's end; a caller that
// reads or swaps there must have done so.
void ImageSwapper::WalkOver(int64_t bytes) {
    walk_.p += static_cast<int32_t>(bytes);
    walk_.old += bytes;
}

// The record gives the kind and shape of the next dialog value; walk_ gives its place. Everything
// needed from the record is read before a real is converted, as converting may resize the image
// and make memory move.
void ImageSwapper::ConvertNextMSTAItem(const unsigned char* rec, int32_t version) {
    const uint8_t kind = rec[0];
    const int32_t rows = MstaRows(rec);
    const int64_t cells = static_cast<int64_t>(rows) * MstaColumns(rec);
    switch (kind) {
    case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaEmbedded: case kMstaPopup:
        Within(2);
        if (kind != kMstaPopup || version >= kPopupSwapVersion)
            ByteSwapShort(P(walk_.p));
        WalkOver(2);
        break;
    case kMstaMeter: case kMstaSlider:
        WalkReals(3, &walk_.paramMoved);
        break;
    case kMstaNumber:
        WalkReals(1, &walk_.paramMoved);
        break;
    case kMstaDataTable:
        // A table cut short by the chunk's end converts the cells that are there, whereas single
        // values above fail if they do not fit.
        WalkReals(Fitting(cells, oldReal_), &walk_.paramMoved);
        break;
    case kMstaText:
        WalkOver(rows);
        break;
    case kMstaTextTable:
        // Each cell takes 16 bytes of text, the same in both forms, so a table of 5 rows and 2
        // columns passes 160 bytes.
        WalkOver(cells * 16);
        break;
    // Other kinds take up no stored data, so the walk stays where it is.
    default:
        break;
    }
}

// The same step for static variables. Every kind here takes only what still fits in the chunk, so
// a shortened data handle ends the walk without a failure.
void ImageSwapper::ConvertNextMSTTItem(const unsigned char* rec) {
    const int32_t n = MsttElementCount(rec);
    switch (rec[0]) {
    case 3: {
        // Kind 3 has 4-byte integers, which are swapped where they stand.
        int32_t fit = Fitting(n, 4);
        for (int32_t k = 0; k < fit; ++k) ByteSwapLong(P(walk_.p + 4 * k));
        WalkOver(4 * fit);
        break;
    }
    case 6:
        WalkReals(Fitting(n, oldReal_), &walk_.statMoved);
        break;
    case 7: case 8: case 9: {
        int64_t bytes = static_cast<int64_t>(n) * MsttElementSize(rec[0]);
        // These elements are passed over unswapped, and no further than the chunk's end.
        if (bytes > walk_.end - walk_.p) bytes = walk_.end - walk_.p;
        WalkOver(bytes);
        break;
    }
    default:
        break;
    }
}

// Walks handle 0 in two parts and answers the total growth. The growth of each part is also given
// separately, because readBlock corrects a size field for each. The item descriptions come from
// the bound type, not from the image.
int32_t ImageSwapper::ConvertDataHandle(CVocab* vocab, int32_t chunk, int32_t length, int32_t dialogSize,
                                        int32_t version, int32_t* paramMoved, int32_t* statMoved) {
    Handle msta = vocab->Res(kVocabMSTA);
    Handle mstt = vocab->Res(kVocabMSTT);
    if (mstt == nullptr)
        Failure(kSilentCancel, kMsgNoStatics);
    // The descriptions may not be in memory yet, so they are loaded before their handles are read.
    LoadResource(mstt);
    if (msta != nullptr) LoadResource(msta);
    walk_ = DataWalk{chunk, chunk, chunk + length, 0, 0, 0};

    // Dialog items while the stored dialog values last.
    if (msta != nullptr && *msta != nullptr) {
        const int32_t size = GetHandleSize(msta);
        int16_t count = GetMstaNumItems(msta);
        int32_t at = kMstaFirstRecord;
        // The walk ends when the items run out or when the stored dialog bytes are used up,
        // whichever comes first; a block saved with fewer items than its type now has is thus not
        // read past its dialog area.
        for (int16_t i = 0; i < count && walk_.old < dialogSize; ++i) {
            if (at + kMstaNameOffset + 1 > size) break;
            const unsigned char* rec = reinterpret_cast<const unsigned char*>(*msta) + at;
            at += ItemRecordLength(rec);
            ConvertNextMSTAItem(rec, version);
        }
    }
    // The static variables begin where the stored dialog size says, whatever the items added up
    // to. With 36 bytes walked and a size of 40, p moves on by 4; if the items went too far, it
    // moves back.
    if (walk_.old != dialogSize) {
        walk_.p += static_cast<int32_t>(dialogSize - walk_.old);
        walk_.old = dialogSize;
    }
    // Catches a dialog size that is negative or larger than the chunk, before the static variables
    // are read from there.
    Within(0);

    // Static variables of data handle 0 while the stored data lasts.
    const int32_t msttSize = GetHandleSize(mstt);
    // A resource too short for its header has no items.
    int16_t count = msttSize >= kMsttFirstRecord ? parm::Get16(*mstt, kMsttCountOffset) : 0;
    int32_t at = kMsttFirstRecord;
    for (int16_t i = 0; i < count && walk_.old < length; ++i) {
        if (at + kMsttNameOffset + 1 > msttSize) break;
        const unsigned char* rec = reinterpret_cast<const unsigned char*>(*mstt) + at;
        at += ItemRecordLength(rec);
        if (rec[1] == 0)   // others are dynamic arrays of their own handles
            ConvertNextMSTTItem(rec);
    }
    *paramMoved = walk_.paramMoved;
    *statMoved = walk_.statMoved;
    return walk_.paramMoved + walk_.statMoved;
}

// Finds the one static variable whose second byte names this handle and converts the array by its
// kind. Without such a record, or with a kind other than 3 or 6, the chunk stays as it is.
int32_t ImageSwapper::ConvertDynamicArray(CVocab* vocab, int32_t index, int32_t chunk, int32_t length) {
    Handle mstt = vocab->Res(kVocabMSTT);
    if (mstt == nullptr)
        Failure(kSilentCancel, kMsgNoStatics);
    LoadResource(mstt);
    const int32_t msttSize = GetHandleSize(mstt);
    int16_t count = msttSize >= kMsttFirstRecord ? parm::Get16(*mstt, kMsttCountOffset) : 0;
    int32_t at = kMsttFirstRecord;
    for (int16_t i = 0; i < count; ++i) {
        if (at + kMsttNameOffset + 1 > msttSize) break;
        const unsigned char* rec = reinterpret_cast<const unsigned char*>(*mstt) + at;
        at += ItemRecordLength(rec);
        if (rec[1] != index) continue;
        if (rec[0] == 3) {
            uint32_t first = 0;
            if (length >= 4) std::memcpy(&first, P(chunk), 4);
            // An integer array may hold compiled equations instead of plain numbers, so it is
            // tested before the swap, and only when it has at least 17 bytes.
            if (length >= 17 && EquationHandle(length, &first, P(chunk + 4)) != 0)
                return 0;   // compiled equation code stays as it is
            ByteSwapLongArray(P(chunk), length);
            return 0;
        }
        if (rec[0] == 6) {
            int32_t saved = pos_;
            // Only whole reals are converted: 84 stored bytes going to Macintosh form are 10
            // reals, growing by 20, and the last 4 bytes move along unchanged.
            int32_t d = GetMultipleEXTENDEDs(chunk, length / oldReal_);
            pos_ = saved;
            return d;
        }
        return 0;
    }
    return 0;
}

// Converts a plotter's fixed image, then the signal and 'PLPT' chunks that directly follow it. The
// first other tag is put back for the caller.
void ImageSwapper::readPlotter() {
    if (GetLong() != 'BLKP') Failure(kSilentCancel, kMsgEndOfData);
    const int32_t n = GetLong();
    Need(pos_, n);
    // The shortest image ends just behind the rectangle at 360, as 360 + 8 = 368; that also covers
    // the last real slot, 350 to 360.
    if (n < kPlotterImageMinimum) Failure(kSilentCancel, kMsgEndOfData);
    const int32_t image = pos_;
    int16_t signals = 0;
    // The signal count is itself one of the swapped shorts, so it is read before the swaps towards
    // Macintosh form and after them towards Intel form.
    if (!toIntel_) signals = NativeShort(image + kPlotterSignalCount, false);
    SwapShorts(image, n, kPlotterShorts, std::size(kPlotterShorts));
    const int32_t point[] = {kPlotterPoint, kPlotterPoint + 2};
    SwapShorts(image, n, point, 2);
    SwapRects(image, n, kPlotterRects, std::size(kPlotterRects));
    if (n >= kPlotterTailLong + 4) ByteSwapLong(P(image + kPlotterTailLong));
    for (int32_t at : kPlotterTailShorts)
        if (n >= at + 2) ByteSwapShort(P(image + at));
    if (toIntel_) signals = NativeShort(image + kPlotterSignalCount, true);
    for (int32_t at : kPlotterReals) ConvertSlot(image + at);
    pos_ += n;
    // Stops quietly at the end of the image, where GetLong would fail.
    while (end_ - pos_ >= 4) {
        int32_t tag = GetLong();
        if (tag != 'PLTR' && tag != 'PLPT') {
            Backup4();
            return;
        }
        int32_t length = GetLong();
        Need(pos_, length);
        if (tag == 'PLTR') {
            // The count comes from the plotter image and the space from this chunk, and the
            // smaller wins: 500 bytes hold 3 records of 162, even if 5 signals are claimed. A
            // negative count means none.
            int32_t records = signals < 0 ? 0 : signals;
            if (records > length / kSignalSize) records = length / kSignalSize;
            for (int32_t r = 0; r < records; ++r) {
                int32_t base = pos_ + r * kSignalSize;
                SwapShorts(base, kSignalSize, kSignalShorts, std::size(kSignalShorts));
                SwapLongs(base, kSignalSize, kSignalLongs, std::size(kSignalLongs));
                for (int32_t at : kSignalReals) ConvertSlot(base + at);
            }
        } else if (length >= 10) {
            ByteSwapShort(P(pos_));
            ByteSwapRect(P(pos_ + 2));
        }
        pos_ += length;
    }
}

// Takes a run of 'DRAW' records and puts back the first tag that is not one, so the caller must
// leave pos_ at a tag.
void ImageSwapper::ReadDrawObj() {
    while (end_ - pos_ >= 4) {
        if (GetLong() != 'DRAW') {
            Backup4();
            return;
        }
        int32_t length = GetLong();
        Need(pos_, length);
        if (length < kDrawSize) Failure(kSilentCancel, kMsgEndOfData);
        const int32_t object = pos_;
        // The two handles are only tested for zero, so their byte order does not matter. Each one
        // present announces a 'BLKD' chunk behind the record, the first handle's chunk first.
        int32_t handle1, handle2;
        std::memcpy(&handle1, P(object + 14), 4);
        std::memcpy(&handle2, P(object + 18), 4);
        const uint8_t kind = *P(object + 23);
        SwapRects(object, length, kDrawRects, std::size(kDrawRects));
        SwapShorts(object, length, kDrawShorts, std::size(kDrawShorts));
        pos_ += length;
        if (handle1 != 0) {
            if (GetLong() != 'BLKD') Failure(kSilentCancel, 0);
            int32_t n = GetLong();
            Need(pos_, n);
            // What the first chunk holds depends on the object's kind. Only pictures and polygons
            // need a swap here; others are passed over.
            if (kind == kDrawPicture && n >= 10) ByteSwapPict(P(pos_));
            else if (kind == kDrawPolygon) ByteSwapPoly(toIntel_, P(pos_), n);
            pos_ += n;
        }
        if (handle2 != 0) {
            if (GetLong() != 'BLKD') Failure(kSilentCancel, 0);
            int32_t n = GetLong();
            Need(pos_, n);
            // The second chunk is converted as style data, except for these two kinds, whose bytes
            // stay as stored.
            if (kind != kDrawPicture && kind != kDrawText2) ByteSwapStyle(toIntel_, P(pos_), n);
            pos_ += n;
        }
    }
}

void ImageSwapper::ReadWidths(int32_t length) {
    const int32_t end = pos_ + length;
    int32_t p = pos_;
    while (end - p >= kWidthsRecord) {
        int16_t count = 0;
        // The count is needed in this machine's order, so it is read on whichever side of its swap
        // that is true.
        if (!toIntel_) count = NativeShort(p + kWidthsCount, false);
        ByteSwapShort(P(p + kWidthsCount));
        if (toIntel_) count = NativeShort(p + kWidthsCount, true);
        // Checked before any value is swapped: a negative count, or one whose values would pass
        // the chunk's end, must not steer the loop below.
        if (count < 0 || end - (p + kWidthsFirst) < 2 * count) {
            // A record that claims more values than remain: the rest of the chunk goes.
            std::memset(P(p), 0, static_cast<size_t>(end - p));
            break;
        }
        for (int32_t k = 0; k < count; ++k) ByteSwapShort(P(p + kWidthsFirst + 2 * k));
        // The 44 bytes of a record include its first value, as 42 + 2 = 44. A count of 5 thus
        // gives 4 * 2 + 44 = 52, and a count of 0 gives 42.
        p += (count - 1) * 2 + kWidthsRecord;
    }
    // Set from the stored length, so the walk goes on at the right place even if the records did
    // not fill the chunk.
    pos_ = end;
}
}  // namespace

// Answers the whole word, form bit included, so a caller that wants the version must mask it as
// Run does. An absent image, or one under 4 bytes, gives 0.
uint32_t ImageVersionWord(Handle image) {
    if (image == nullptr || *image == nullptr || GetHandleSize(image) < 4)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*image);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void swapWKST(int16_t direction, Handle image) {
    // No image is reported with a beep and is not raised as a failure.
    if (image == nullptr || *image == nullptr) {
        SysBeep(1);
        return;
    }
    // The handle's state is saved before it is locked and put back on success as well as on
    // failure, so a caller's own lock survives the conversion.
    SignedByte state = HGetState(image);
    // Moving the block to the top of the heap before locking it keeps the locked block from
    // splitting the free space that a growing image may need.
    MoveHHi(image);
    HLock(image);
    TRY {
        ImageSwapper swapper(image, direction);
        swapper.Run();
    } CATCH {
        HSetState(image, state);
    } ENDTRY
    HSetState(image, state);
}
