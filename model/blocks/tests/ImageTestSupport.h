// model/blocks/tests/ImageTestSupport.h
#pragma once
// Fixtures of the stored-image and clipboard tests: a block type with reals in its
// dialog values, static variables and a dynamic array; a worksheet of two such blocks
// joined through a junction dot; helpers that compare worksheets; and a builder that
// lays down image bytes by hand in Intel or Macintosh form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "testsupport/Failures.h"

namespace imagetest {

using namespace blocktest;

// Dialog values of "Calc": number (0), check box (8), 2 x 2 data table (10), popup (42);
// then the statics: two reals (44), one integer (60). Data handle 1 holds reals.
constexpr int32_t kCalcDialog = 44;
// Two 8-byte reals and one 4-byte integer: 16 + 4 = 20, so the statics fill offsets 44 to 63,
// right behind the dialog values.
constexpr int32_t kCalcStatics = 20;
// One for the number item, four for the 2 x 2 table and two for the static reals: 7. The reals of
// data handle 1 are not counted.
constexpr int32_t kCalcReals = 1 + 4 + 2;   // reals in data handle 0

using testsupport::FailureOf;

// A test calls BuildSample for the worksheet to be stored, reads the image or clipboard back into
// a worksheet from NewWorkSht and compares the two with ExpectSameWorkSht.
class ImageFixture : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        BlockTypeDescription s;
        s.name = "Calc";
        s.cons = {{0, 15}, {1, 15}};
        s.variables = 2;
        s.staticSize = kCalcStatics;
        // The items take 8, 2, 4 x 8 and 2 bytes, so they start at 0, 8, 10 and 42 and end at 44,
        // which is kCalcDialog. PlaceCalc writes at these fixed offsets, so a change of the items
        // must be carried over to it and to the constants.
        s.items = {{5, 1, "N"}, {2, 2, "C"}, {7, 3, "T", 2, 2}, {16, 4, "P"}};
        s.icon = {0, 0, 30, 40};
        AddType(s);
        lib_.Add('MSTT', "Calc", MakeMSTT(kCalcStatics, kCalcDialog,
                                          {{6, 0, 2, "r"}, {3, 0, 1, "i"}, {6, 1, 0, "dyn"}}));
        Read();
        gLibs = new CList;
        gLibs->IList();
        gLibs->Append(library_);
    }
    // The scrap, link and library globals outlive a test, so they are cleared here for the next
    // one. The extra worksheets go first, while the library whose block types their blocks point
    // to is still there.
    void TearDown() override {
        gScrapHandle = nullptr;
        gScrapOffset = 0;
        gLibLink = nullptr;
        for (CWorkSht*& ws : others_) __ForgetObject(ws);
        if (gLibs != nullptr) {
            gLibs->Dispose();
            gLibs = nullptr;
        }
        BlockFixture::TearDown();
    }
    CWorkSht* NewWorkSht() {
        // The fixture keeps the worksheet in others_ and TearDown disposes it, so a test must not
        // dispose it itself.
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        others_.push_back(ws);
        return ws;
    }
    // A "Calc" block with distinct values everywhere, and a dynamic array of 3 reals.
    CBlock* PlaceCalc(Point where, double seed, const char* label) {
        CBlock* b = Place("Calc", where);
        // Offsets count from behind the block header. The values are copied with memcpy because
        // the reals at 0, 10 and 44 cannot all be aligned to 8 bytes.
        Ptr d = b->BlockContext() + b->HeaderSize();
        double n = seed;
        std::memcpy(d + 0, &n, 8);
        int16_t check = 1, popup = 3;
        std::memcpy(d + 8, &check, 2);
        // Seed 1.25 gives the cells 1.25, 1.75, 2.25 and 2.75 at offsets 10, 18, 26 and 34.
        for (int i = 0; i < 4; ++i) {
            double cell = seed + 0.5 * i;
            std::memcpy(d + 10 + 8 * i, &cell, 8);
        }
        std::memcpy(d + 42, &popup, 2);
        double r[2] = {seed * 3, -seed};
        std::memcpy(d + 44, r, 16);
        // The cast cuts towards zero: seed 1.25 gives 8 and seed -4.5 gives 3.
        int32_t i7 = 7 + static_cast<int32_t>(seed);
        std::memcpy(d + 60, &i7, 4);
        Handle dyn = NewHandle(24);
        // The comparison goes by bytes, so -0.0 shows whether the sign of a zero survives storing.
        double values[3] = {seed + 10, seed + 20, -0.0};
        std::memcpy(*dyn, values, 24);
        // Data handles are kept as 4-byte arena addresses, so byte 4 is the entry of data handle
        // 1.
        parm::Put32(*b->dataHandles, 4, static_cast<int32_t>(arena::AddressOf(dyn)));
        Str255 text;
        CtoP(text, label);
        b->SetLabel(text);
        return b;
    }
    // Two blocks joined through a junction dot: A out (1) -> dot -> B in (0).
    void BuildSample() {
        a_ = PlaceCalc(Point{10, 20}, 1.25, "First");
        b_ = PlaceCalc(Point{10, 140}, -4.5, "Second");
        dot_ = new CDotBlock;
        dot_->IDotBlock(ws_, Point{25, 90});
        dot_->PutInBlockLists(false);
        // A failed assertion leaves BuildSample only; the calling test goes on with the blocks not
        // fully joined.
        ASSERT_TRUE(Connect(a_, 1, dot_, 0));
        ASSERT_TRUE(Connect(dot_, 0, b_, 0));
    }

    // The header is left out because it holds the address of the block itself, which differs
    // between two worksheets with equal contents.
    static std::vector<uint8_t> Bytes0(CBlock* b) {
        Handle h = b->DataHandle(0);
        return std::vector<uint8_t>(*h + b->HeaderSize(), *h + GetHandleSize(h));
    }
    // A null handle and an empty one both give no bytes, so they compare as equal.
    static std::vector<uint8_t> BytesOf(Handle h) {
        return h == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(*h, *h + GetHandleSize(h));
    }
    // Indexes start at 1. An entry can be null, so callers test the result before using it.
    static CWorkShtObj* At(CWorkSht* ws, int32_t i) {
        return static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
    }
    // The same objects at the same indexes with the same stored state and connections.
    static void ExpectSameWorkSht(CWorkSht* want, CWorkSht* got) {
        ASSERT_EQ(got->objects->GetNumItems(), want->objects->GetNumItems());
        for (int32_t i = 1; i <= want->objects->GetNumItems(); ++i) {
            SCOPED_TRACE(testing::Message() << "object " << i);
            CWorkShtObj* w = At(want, i);
            CWorkShtObj* g = At(got, i);
            // Empty entries must match too, or later objects would stand at other indexes.
            ASSERT_EQ(w == nullptr, g == nullptr);
            if (w == nullptr) continue;
            EXPECT_EQ(g->KorvanGetClassInfo(), w->KorvanGetClassInfo());
            EXPECT_EQ(g->objIndex, i);
            EXPECT_EQ(g->itsWorkSht, got);
            EXPECT_TRUE(EqualRect(&g->modWhere, &w->modWhere));
            EXPECT_EQ(g->wireCount, w->wireCount);
            EXPECT_EQ(g->numCons, w->numCons);
            if (member(w, CBlock)) {
                CBlock* wb = static_cast<CBlock*>(w);
                CBlock* gb = static_cast<CBlock*>(g);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(gb->label) + 1, gb->label[0]),
                          std::string(reinterpret_cast<char*>(wb->label) + 1, wb->label[0]));
                EXPECT_EQ(gb->itsVocab, wb->itsVocab);
                EXPECT_EQ(Bytes0(gb), Bytes0(wb));
                // The arrays are compared by content, since each block has its own handle at its
                // own address.
                EXPECT_EQ(BytesOf(gb->DataHandle(1)), BytesOf(wb->DataHandle(1)));
                EXPECT_EQ(parm::Get32(*gb->DataHandle(0), kData0Block),
                          static_cast<int32_t>(arena::AddressOf(gb)));
            }
            for (uint8_t c = 0; c < w->numCons; ++c) {
                // The net lists are separate objects in the two worksheets, so they are compared
                // by presence and by number of items.
                CNetList* wn = w->GetNetList(c);
                CNetList* gn = g->GetNetList(c);
                ASSERT_EQ(wn == nullptr, gn == nullptr) << "connector " << int(c);
                if (wn != nullptr) {
                    EXPECT_EQ(gn->GetNumItems(), wn->GetNumItems());
                }
            }
        }
    }

    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
    CDotBlock* dot_ = nullptr;
    std::vector<CWorkSht*> others_;
};

// Image bytes laid down by hand: numbers high byte first and reals as 10-byte 80-bit
// reals in Macintosh form, low byte first and 8-byte doubles in Intel form.
class ImageBuilder {
public:
    explicit ImageBuilder(bool mac) : mac_(mac) {}
    void U8(int v) { b_.push_back(static_cast<uint8_t>(v)); }
    // 0x1234 becomes 12 34 in Macintosh form and 34 12 in Intel form. U8 keeps only the low byte,
    // so no masking is needed.
    void I16(int v) {
        uint16_t u = static_cast<uint16_t>(v);
        if (mac_) { U8(u >> 8); U8(u); } else { U8(u); U8(u >> 8); }
    }
    // The 64-bit parameter takes negative numbers as well as unsigned tags; the low 32 bits are
    // written.
    void I32(int64_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) U8(mac_ ? u >> (24 - 8 * i) : u >> (8 * i));
    }
    void Tag(uint32_t tag) { I32(tag); }
    void Real(double d) {
        if (mac_) {
            uint8_t ext[10];
            // The conversion leaves the low byte first, so the loop below writes the ten bytes
            // from the last to the first.
            MacDouble8ToEXTENDED80(ext, d);
            for (int i = 9; i >= 0; --i) U8(ext[i]);
        } else {
            uint8_t raw[8];
            std::memcpy(raw, &d, 8);
            for (uint8_t c : raw) U8(c);
        }
    }
    void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
    // A Pascal string in a field of fixed width: "Calc" in a field of 32 gives the length byte 4,
    // four characters and 27 zeros. The text must be shorter than the field, or the count of zeros
    // wraps around.
    void Name(const std::string& s, size_t field) {
        U8(static_cast<int>(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        Zeros(field - 1 - s.size());
    }
    // This word is high byte first in both forms, and its top bit marks the Intel form. Version 5
    // is 00 00 00 05 for Macintosh and 80 00 00 05 for Intel.
    void VersionWord(int version) {
        uint32_t w = static_cast<uint32_t>(version) | (mac_ ? 0u : 0x80000000u);
        for (int i = 0; i < 4; ++i) U8(w >> (24 - 8 * i));
    }
    size_t Size() const { return b_.size(); }
    // Overwrites four bytes already laid down, for a length or offset known only later: take
    // Size() before writing a placeholder with I32 and pass it here as `at`.
    void Patch32(size_t at, int64_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<uint8_t>(mac_ ? u >> (24 - 8 * i) : u >> (8 * i));
    }
    // Each call makes a new handle that belongs to the caller; the builder keeps its bytes and can
    // go on.
    Handle MakeHandle() const {
        Handle h = NewHandle(static_cast<int32_t>(b_.size()));
        std::memcpy(*h, b_.data(), b_.size());
        return h;
    }
    std::vector<uint8_t>& bytes() { return b_; }

private:
    bool mac_;
    std::vector<uint8_t> b_;
};

}  // namespace imagetest
