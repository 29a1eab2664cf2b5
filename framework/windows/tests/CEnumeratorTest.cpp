// The generic enumerator over three formats: fetching one at a time and in bulk, skipping,
// a clone that goes on from where its original stood, and the interfaces it answers for;
// and the text data object's enumerator over its formats.
#include <gtest/gtest.h>

#include "framework/windows/CEnumerator.h"
#include "framework/windows/CTextData.h"

namespace {

// Checks positions, counts and references of the enumerator. The fixture's tests each start with a
// fresh one over formats 1, 2 and 3, and TearDown expects its release to be the last, so every
// reference gained from a query must be given back within the test. The final test gets its
// enumerator from a text data object instead.
FORMATETC Format(uint16_t cf) {
    FORMATETC f;
    f.cfFormat = cf;
    return f;
}

class ThreeFormats : public testing::Test {
protected:
    void SetUp() override {
        const FORMATETC formats[] = {Format(1), Format(2), Format(3)};
        e_ = new CEnumerator(nullptr, formats, 3, sizeof(FORMATETC), DragInterface::kEnumFormatEtc);
    }
    void TearDown() override { EXPECT_EQ(e_->Release(), 0u); }
    CEnumerator* e_ = nullptr;
};

TEST_F(ThreeFormats, NextHandsOutEachElementOnceThenAnswersFalse) {
    for (uint16_t cf = 1; cf <= 3; ++cf) {
        FORMATETC f;
        // Preset to a count the call cannot produce here, so the check shows that it was really
        // written.
        uint32_t fetched = 9;
        EXPECT_EQ(e_->Next(1, &f, &fetched), S_OK);
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(f.cfFormat, cf);
    }
    FORMATETC f;
    uint32_t fetched = 9;
    EXPECT_EQ(e_->Next(1, &f, &fetched), S_FALSE);
    // At the end the count is set to 0, not left at its old value.
    EXPECT_EQ(fetched, 0u);

    EXPECT_EQ(e_->Reset(), S_OK);
    FORMATETC five[5];
    // Asking for five of three still delivers the three, although the answer is S_FALSE; the count
    // tells how many elements are valid.
    EXPECT_EQ(e_->Next(5, five, &fetched), S_FALSE) << "fewer than wanted";
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(five[2].cfFormat, 3);
    EXPECT_EQ(e_->Next(1, &f, nullptr), S_FALSE) << "no count asked for";
}

TEST_F(ThreeFormats, SkipAndCloneKeepTheirOwnPositions) {
    // Skipping exactly to the end succeeds; only going past it, as with 4 of 3 below, answers
    // S_FALSE.
    EXPECT_EQ(e_->Skip(3), S_OK);
    FORMATETC f;
    uint32_t fetched = 9;
    EXPECT_EQ(e_->Next(1, &f, &fetched), S_FALSE);
    EXPECT_EQ(e_->Reset(), S_OK);
    EXPECT_EQ(e_->Skip(4), S_FALSE);
    EXPECT_EQ(e_->Next(1, &f, &fetched), S_FALSE) << "a failed skip moves to the end";

    EXPECT_EQ(e_->Reset(), S_OK);
    EXPECT_EQ(e_->Next(1, &f, nullptr), S_OK);
    CEnumerator* clone = nullptr;
    // Cloned after one fetch, so both stand before format 2. The clone then reads 2 and 3, and the
    // original must still read 2.
    ASSERT_EQ(e_->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(f.cfFormat, 2) << "the clone goes on at the second element";
    EXPECT_EQ(clone->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(e_->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(f.cfFormat, 2) << "independently of its original";
    EXPECT_EQ(clone->Release(), 0u);
}

TEST_F(ThreeFormats, AnswersForItsInterfaceOnly) {
    void* out = nullptr;
    EXPECT_EQ(e_->QueryInterface(DragInterface::kEnumFormatEtc, &out), S_OK);
    EXPECT_EQ(out, e_);
    // The successful query raised the count from 1 to 2, so this release leaves 1.
    EXPECT_EQ(e_->Release(), 1u);
    EXPECT_EQ(e_->QueryInterface(DragInterface::kUnknown, &out), S_OK);
    EXPECT_EQ(e_->Release(), 1u);
    // Preset to a non-null pointer, so the check below proves that a refusal clears it.
    out = e_;
    EXPECT_EQ(e_->QueryInterface(DragInterface::kEnumStatData, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(TextDataFormats, AreEnumeratedByAnEnumeratorOfFormats) {
    const char styles[] = {0, 1, 9, 9};
    CTextData* data = new CTextData("abc", 3, styles, 4);
    CEnumerator* e = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(1, &e), S_OK);
    void* out = nullptr;
    EXPECT_EQ(e->QueryInterface(DragInterface::kEnumFormatEtc, &out), S_OK);
    e->Release();
    EXPECT_EQ(e->QueryInterface(DragInterface::kEnumStatData, &out), E_NOINTERFACE);
    FORMATETC f[2];
    uint32_t fetched = 0;
    // Asking for exactly the two formats on offer answers S_OK, with the text ahead of its styles.
    EXPECT_EQ(e->Next(2, f, &fetched), S_OK);
    EXPECT_EQ(f[0].cfFormat, CF_TEXT);
    EXPECT_EQ(f[1].cfFormat, CF_STYL);
    EXPECT_EQ(e->Release(), 0u);
    data->Release();
}

}  // namespace
