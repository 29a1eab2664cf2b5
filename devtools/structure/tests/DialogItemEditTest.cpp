// The structure window's working item list and item table as the dialog editor changes
// them: items put in and taken out, the later items renumbered in both and in the dialog
// editor's item panes, and the item table's total value size following its records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/structure/CStructureDoc.h"
#include "framework/core/CList.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"

namespace {

// An item of the item list: placeholder, rectangle, type, then `data` padded to even.
std::string Item(uint8_t type, const std::string& data) {
    // The header takes 14 bytes, of which bytes 0 to 11 stay zero. "OK" gives 14 + 2 = 16 bytes
    // and "Can" gives 14 + 3 + 1 = 18.
    std::string bytes(14, '\0');
    bytes[12] = static_cast<char>(type);
    // The length byte holds the size before padding, so ItemNames reads back "Can" and not "Can"
    // with a zero after it. One byte limits the data to 255 characters.
    bytes[13] = static_cast<char>(data.size());
    bytes += data;
    if (data.size() & 1) bytes += '\0';
    return bytes;
}

// An in-memory item-table record of `kind` for item `number`, named `name`.
std::string Record(uint8_t kind, int16_t number, const std::string& name, int16_t rows = 0, uint8_t columns = 0) {
    // The size always comes out even: "Can" takes 10 + 2 = 12 bytes and "Gain" takes 10 + 4 = 14.
    // An odd name fits because its last character uses the byte that pads an even one.
    std::string bytes(10 + (name.size() & ~size_t{1}), '\0');
    bytes[0] = static_cast<char>(kind);
    SetMstaDItem(reinterpret_cast<unsigned char*>(bytes.data()), number);
    parm::Put16(bytes.data(), kMstaRowsOffset, rows);
    bytes[kMstaColumnsOffset] = static_cast<char>(columns);
    bytes[kMstaNameOffset] = static_cast<char>(name.size());
    // As many bytes are replaced as the name has, so the record keeps the size worked out above.
    bytes.replace(kMstaNameOffset + 1, name.size(), name);
    return bytes;
}

// The caller owns the new handle. The document copies from such handles on insertion, so the tests
// dispose of them themselves.
Handle ItemEditHandleOf(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Taking the handle by reference lets it be set to null, so a second call does nothing and Load
// can be run again.
void Forget(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// The whole handle is copied, padding included, so a comparison covers each byte and the size as
// well.
std::string Bytes(Handle h) { return std::string(*h, *h + GetHandleSize(h)); }

// Holds a bare document with its two working handles, and a pane whose subviews play the part of
// the editor's item panes. No dialog editor is opened.
class DialogItemEdit : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        doc = new CStructureDoc;
        dialogPane = new CPane;
        dialogPane->IPane(root, nullptr, 300, 200, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    }
    void TearDown() override {
        // The handles go first, while doc can still be read. The qualified call further down runs
        // CObject's own Dispose and not an override of it in the document's class.
        Forget(doc->ditlCopy);
        Forget(doc->mstaCopy);
        doc->CObject::Dispose();
        HeadlessWindow::TearDown();
    }
    // Items named by their data, each with a record of `kinds[i]` (0: none).
    void Load(const std::vector<std::string>& names, const std::vector<uint8_t>& kinds) {
        // The previous handles are overwritten without being freed, so a test that loads twice
        // must call Forget on both first. `kinds` needs an entry for each name.
        std::string ditl(2, '\0');
        // The list starts with its item count less one: three items store 2.
        parm::Put16(ditl.data(), 0, static_cast<int16_t>(names.size() - 1));
        std::string msta(kMstaFirstRecord, '\0');
        int16_t records = 0;
        int32_t values = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            ditl += Item(4, names[i]);
            // An item gets its pane even if it has no record, so panes and items stay matched
            // place for place.
            Pane(static_cast<int16_t>(i + 1));
            if (kinds[i] == 0) continue;
            const std::string r = Record(kinds[i], static_cast<int16_t>(i + 1), names[i]);
            // The expected total is summed with MstaDataSize, record by record. In these tests
            // kind 1 adds nothing, a number adds 8 and a check box 2.
            values += MstaDataSize(reinterpret_cast<const unsigned char*>(r.data()));
            msta += r;
            ++records;
        }
        parm::Put32(msta.data(), kMstaDialogSizeOffset, values);
        parm::Put16(msta.data(), kMstaCountOffset, records);
        doc->ditlCopy = ItemEditHandleOf(ditl);
        doc->mstaCopy = ItemEditHandleOf(msta);
    }
    // A new item pane at the end of the dialog pane, numbered `number`.
    CPane* Pane(int16_t number) {
        auto* pane = new CPane;
        pane->IPane(dialogPane, nullptr, 20, 20, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        pane->SetID(number);
        // The third argument is the item number that ExpectPanesNumberedByPlace later reads as
        // dmItem1.
        pane->SetIndexTypeDMItems(0, -1, number, -1);
        return pane;
    }
    // The items' data in list order.
    std::vector<std::string> ItemNames() {
        std::vector<std::string> names;
        int32_t length = 0;
        // GetDitl is called here for the length it reports. The comma makes that call happen
        // before the test, and the first number past the last item ends the loop with a length of
        // zero.
        for (int16_t n = 1; GetDitl(doc->ditlCopy, n, &length), length > 0; ++n) {
            const unsigned char* item = GetDitl(doc->ditlCopy, n, &length);
            names.emplace_back(reinterpret_cast<const char*>(item) + 14, item[13]);
        }
        return names;
    }
    // "name=number" of each record, in table order.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        for (int16_t p = 1; p <= GetMstaNumItems(doc->mstaCopy); ++p) {
            const unsigned char* r = nullptr;
            // A negative number asks for the record by its place in the table, a positive one
            // would ask by item number. The two differ once a record has been put out of item
            // order.
            GetMstaItem(doc->mstaCopy, static_cast<int16_t>(-p), &r, nullptr, nullptr);
            out.push_back(std::string(reinterpret_cast<const char*>(r) + kMstaNameOffset + 1, r[kMstaNameOffset]) + "=" +
                          std::to_string(GetMstaDItem(r)));
        }
        return out;
    }
    int32_t ValueSize() { return parm::Get32(*doc->mstaCopy, kMstaDialogSizeOffset); }
    // Each pane's view id and item number, which must equal its place.
    void ExpectPanesNumberedByPlace(int32_t count) {
        // NthItem counts from 1. Panes after `count` are not looked at, which lets a test leave
        // out a removed pane that waits at the end.
        for (int32_t p = 1; p <= count; ++p) {
            auto* pane = static_cast<CView*>(dialogPane->subviews->NthItem(p));
            EXPECT_EQ(pane->viewID, p);
            EXPECT_EQ(pane->dmItem1, p);
        }
    }

    CStructureDoc* doc = nullptr;
    CPane* dialogPane = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(DialogItemEdit, InsertingAnItemWithItsRecordRenumbersTheLaterItemsEverywhere) {
    Load({"OK", "Can", "Gain", "Rate"}, {1, 1, kMstaNumber, kMstaCheckBox});
    CPane* added = Pane(3);   // made at the end, as the dialog editor does
    Handle item = ItemEditHandleOf(Item(4, "Table"));
    // The record already carries item number 3, and is inserted with it. Only the records of the
    // items behind it move: Gain from 3 to 4 and Rate from 4 to 5.
    Handle record = ItemEditHandleOf(Record(kMstaDataTable, 3, "Table", 3, 4));
    doc->InsertDlgItem(added, item, record, 5);   // appended to the table
    EXPECT_EQ(ItemNames(), (Names{"OK", "Can", "Table", "Gain", "Rate"}));
    EXPECT_EQ(Records(), (Names{"OK=1", "Can=2", "Gain=4", "Rate=5", "Table=3"}));
    // The number's 8, the check box's 2, and 3 rows by 4 columns of 8 bytes each for the table.
    EXPECT_EQ(ValueSize(), 8 + 2 + 96);
    EXPECT_EQ(dialogPane->subviews->NthItem(3), added);
    ExpectPanesNumberedByPlace(5);
    EXPECT_EQ(Bytes(item), Item(4, "Table")) << "the caller's handles are left as they were";

    // Taken out again, as the editor's undo does: the same bytes, the same place.
    Handle itemOut = NewHandle(0);
    Handle recordOut = NewHandle(0);
    // Starts at a value that is no table position, so a call that failed to report one would show.
    int16_t found = -1;
    doc->DeleteDlgItem(added, itemOut, recordOut, &found);
    EXPECT_EQ(found, 5);
    EXPECT_EQ(Bytes(itemOut), Bytes(item));
    EXPECT_EQ(Bytes(recordOut), Bytes(record));
    EXPECT_EQ(ItemNames(), (Names{"OK", "Can", "Gain", "Rate"}));
    EXPECT_EQ(Records(), (Names{"OK=1", "Can=2", "Gain=3", "Rate=4"}));
    EXPECT_EQ(ValueSize(), 10) << "the 3 by 4 table's 96 bytes are gone";
    EXPECT_EQ(dialogPane->subviews->LastItem(), added) << "the pane goes to the end";
    ExpectPanesNumberedByPlace(4);
    // All four handles are the test's: the document neither kept the two it was given nor the two
    // it filled.
    for (Handle h : {item, record, itemOut, recordOut}) DisposeHandle(h);
}

TEST_F(DialogItemEdit, RecordPositionsAndItemsWithoutRecords) {
    struct Case {
        const char* what;
        // The place is not passed to InsertDlgItem separately. Without a record the pane's number
        // is the one thing that tells it.
        int16_t number;        // the new pane's item number
        bool withRecord;
        // The table position the new record takes, counted from 1. It has no effect in the cases
        // without a record.
        int16_t recordIndex;
        Names items, records;
    };
    // In the last case the item goes between Can and Gain, so Gain's record turns from 3 into 4.
    // The new record still lands before Can's, since its table position is 2. In the second case 9
    // is past the three items, so the new one becomes item 4.
    const Case cases[] = {
        {"no record: the table keeps its numbers", 2, false, 1, {"OK", "New", "Can", "Gain"}, {"OK=1", "Can=2", "Gain=3"}},
        {"past the last item: appended", 9, false, 1, {"OK", "Can", "Gain", "New"}, {"OK=1", "Can=2", "Gain=3"}},
        {"record put first", 1, true, 1, {"New", "OK", "Can", "Gain"}, {"New=1", "OK=2", "Can=3", "Gain=4"}},
        {"record before the second", 3, true, 2, {"OK", "Can", "New", "Gain"}, {"OK=1", "New=3", "Can=2", "Gain=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget(doc->ditlCopy);
        Forget(doc->mstaCopy);
        // One fixture serves all the cases, so the panes of the case before must go or the new
        // ones would not start at place 1. The subview list may still be null in the first case.
        while (dialogPane->subviews != nullptr && dialogPane->subviews->GetNumItems() > 0)
            static_cast<CView*>(dialogPane->subviews->LastItem())->Dispose();
        Load({"OK", "Can", "Gain"}, {1, 1, kMstaNumber});
        Handle item = ItemEditHandleOf(Item(4, "New"));
        // An empty handle, not a null one, stands for "no record".
        Handle record = c.withRecord ? ItemEditHandleOf(Record(kMstaRadio, c.number, "New")) : NewHandle(0);
        doc->InsertDlgItem(Pane(c.number), item, record, c.recordIndex);
        EXPECT_EQ(ItemNames(), c.items);
        EXPECT_EQ(Records(), c.records);
        // The number counts 8 and a radio button's record adds 2.
        EXPECT_EQ(ValueSize(), c.withRecord ? 10 : 8);
        ExpectPanesNumberedByPlace(4);
        DisposeHandle(item);
        DisposeHandle(record);
    }
}

TEST_F(DialogItemEdit, DeletingAnItemWithoutARecordReportsNone) {
    Load({"OK", "Pic", "Gain"}, {1, 0, kMstaNumber});
    Handle itemOut = NewHandle(0);
    // Filled beforehand, so that a size of zero afterwards proves the call emptied it.
    Handle recordOut = ItemEditHandleOf("stale");
    int16_t found = -1;
    doc->DeleteDlgItem(static_cast<CView*>(dialogPane->subviews->NthItem(2)), itemOut, recordOut, &found);
    // Table positions start at 1, which leaves 0 free to mean that the item had no record.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(GetHandleSize(recordOut), 0);
    EXPECT_EQ(Bytes(itemOut), Item(4, "Pic"));
    EXPECT_EQ(ItemNames(), (Names{"OK", "Gain"}));
    EXPECT_EQ(Records(), (Names{"OK=1", "Gain=3"})) << "as inserting without a record, so that undo puts it back";
    EXPECT_EQ(ValueSize(), 8);
    DisposeHandle(itemOut);
    DisposeHandle(recordOut);
}

}  // namespace
