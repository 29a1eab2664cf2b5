// The block-type side of tabbed program dialogs: the record made from a dialog's 'MSTA'
// and 'PARM', its tab count, and the item table's flags and names.
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTabs.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace modeltest;

Handle VocabTabsToHandle(const Bytes& b) {
    Handle h = NewHandle(static_cast<Size>(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

TEST(VocabTabs, TheRecordCopiesTheHeaderAndTheTableGivesFlagsAndNames) {
    VocabTabs tabs;
    Handle msta = VocabTabsToHandle(MakeMSTA({{5, 4, "Count", 0, 0, 1}, {8, 5, "Name", 0, 0, 2 | 0x20}, {1, 300, "Far", 0, 0, 3}}));
    Handle parm = VocabTabsToHandle(MakePARM(2800, {}, 0, {"", "First", "Second"}));
    CObject* record = tabs.MakeTabRecord(msta, parm);
    ASSERT_TRUE(member(record, CVocab));
    CVocab* vocab = static_cast<CVocab*>(record);
    EXPECT_EQ(tabs.NumTabs(record), 2);
    EXPECT_EQ(vocab->vocabName[0], 0);
    EXPECT_EQ(vocab->Res(kVocabMSTA), msta);
    EXPECT_EQ(vocab->Res(kVocabPARM), parm);
    ASSERT_NE(vocab->blockHeader, nullptr);
    EXPECT_NE(vocab->blockHeader, parm) << "the header is the record's own copy";
    EXPECT_EQ(std::memcmp(*vocab->blockHeader, *parm, GetHandleSize(parm)), 0);

    EXPECT_EQ(tabs.MstaItemCount(msta), 3);
    struct Case {
        int16_t item;
        bool found;
        uint8_t flags;   // the low six bits
    };
    const Case cases[] = {{4, true, 1}, {5, true, 0x22}, {300, true, 3}, {6, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        uint8_t flags = 0xFF;
        ASSERT_EQ(tabs.MstaItemFlags(msta, c.item, &flags), c.found);
        if (c.found) {
            EXPECT_EQ(flags & 0x3F, c.flags);
        }
    }
    EXPECT_EQ(tabs.MstaItemNamed(msta, PStr("name")), 5) << "names compare ignoring case";
    EXPECT_EQ(tabs.MstaItemNamed(msta, PStr("Far")), 300);
    EXPECT_EQ(tabs.MstaItemNamed(msta, PStr("Nobody")), 0);
    record->Dispose();   // the plain handles here go with it; resources would stay
}

}  // namespace
