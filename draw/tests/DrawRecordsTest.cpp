// draw/tests/DrawRecordsTest.cpp
// The stored forms of draw lists: 'DRAW' records of model files in both byte orders, the
// private scrap, and 'MOBJ' object lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawText.h"
#include "draw/DrawShapes.h"
#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "testsupport/Failures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

const unsigned char kDrawRecordsFileName[] = "\x09" "draws.mok";

Handle HandleOf(const Bytes& b) {
    Handle h = NewHandle(static_cast<int32_t>(b.size()));
    if (!b.empty()) std::memcpy(*h, b.data(), b.size());
    return h;
}

CDrawList* DrawRecordsNewList(Boolean scaled = false) {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, scaled);
    return list;
}

void DisposeList(CDrawList* list) { list->DisposeAll(); }

// One object of every kind this program draws, each with its own field values.
void FillEveryKind(CDrawList* list) {
    auto add = [&](uint8_t kind, Rect bounds, uint8_t pattern) {
        CDrawObj* o = list->MakeObject(kind);
        o->bounds = bounds;
        o->refRect = bounds;
        o->color = RGBColor{static_cast<uint16_t>(kind * 1000), 0x1234, 0xFEDC};
        o->patternNum = pattern;
        o->penSize = 2;
        list->Append(o);
        return o;
    };
    add(kDrawRect, Rect{10, 20, 40, 80}, 3);
    add(kDrawRndRect, Rect{50, 20, 90, 80}, 0)->variant = 1;
    add(kDrawOval, Rect{10, 100, 40, 160}, 7);
    CDrawObj* poly = add(kDrawPoly, Rect{0, 0, 0, 0}, 2);
    poly->data1 = NewHandle(22);
    auto* p = reinterpret_cast<Polygon*>(*poly->data1);
    p->polySize = 22;
    p->polyBBox = Rect{60, 100, 90, 140};
    p->polyPoints[0] = Point{60, 100};
    reinterpret_cast<Point*>(&p->polyPoints[0])[1] = Point{90, 140};
    reinterpret_cast<Point*>(&p->polyPoints[0])[2] = Point{60, 100};
    poly->bounds = Rect{58, 98, 92, 142};
    CDrawObj* line = add(kDrawLine, Rect{100, 10, 120, 50}, 0);
    line->refRect = Rect{100, 10, 120, 50};
    add(kDrawStraightLine, Rect{130, 10, 131, 70}, 1)->refRect = Rect{130, 10, 130, 70};
    CDrawObj* text = add(kDrawText, Rect{140, 20, 160, 120}, 1);
    const char chars[] = "Tank level";
    text->data1 = NewHandle(10);
    std::memcpy(*text->data1, chars, 10);
    text->just = -1;
    CDrawObj* level = add(kDrawLevel, Rect{10, 200, 80, 230}, 5);
    level->extra = 25;
    CDrawObj* pict = add(kDrawPict, Rect{100, 200, 120, 240}, 0);
    const Bytes picture = {0, 14, 0, 0, 0, 0, 0, 20, 0, 40, 0x00, 0x11, 0x02, 0xFF};
    pict->data1 = NewHandle(14);
    std::memcpy(*pict->data1, picture.data(), 14);
}

// The program's resources and a desktop: damaged records are reported in an alert.
class DrawFile : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID_), noErr);
    }
    void TearDown() override {
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    std::string Path() const { return temp_.Path() + "/draws.mok"; }
    CKorvanFile* OpenFile(int16_t writer, bool create) {
        if (create) std::ofstream(Path(), std::ios::binary | std::ios::trunc);
        CKorvanFile* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        file->SpecifyHFS(kDrawRecordsFileName, kHostVRefNum, dirID_);
        file->Open(fsRdWrPerm);
        file->SetMachine(gMachineType, writer);
        return file;
    }
    Bytes Write(CDrawList* list, Boolean selectedOnly = false, int32_t endTag = 'ENDW') {
        CKorvanFile* file = OpenFile(gMachineType, true);
        list->WriteKorvanDataFile(file, nullptr, selectedOnly);
        file->WriteLong(&endTag);
        file->Dispose();
        std::ifstream in(Path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const Bytes& bytes) {
        std::ofstream(Path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the run of records; the tag after the run comes back through `next`.
    CDrawList* Read(int16_t writer, int32_t* next = nullptr) {
        CKorvanFile* file = OpenFile(writer, false);
        CDrawList* list = DrawRecordsNewList();
        list->ReadKorvanDataFile(file, nullptr, nullptr, nullptr);
        if (next != nullptr) file->ReadLong(next);
        file->Dispose();
        return list;
    }
    testsupport::TempFolder temp_{"drawrecords"};
    int32_t dirID_ = 0;
};

TEST_F(DrawFile, EveryKindRoundTripsByteForByte) {
    CDrawList* list = DrawRecordsNewList();
    FillEveryKind(list);
    const Bytes first = Write(list);
    // Tag 'DRAW' in this program's little-endian order, then the length 44.
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{0x57, 0x41, 0x52, 0x44, 44, 0, 0, 0}));
    int32_t next = 0;
    CDrawList* again = Read(gMachineType, &next);
    EXPECT_EQ(next, 'ENDW');
    ASSERT_EQ(again->GetNumItems(), list->GetNumItems());
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        SCOPED_TRACE(i);
        CDrawObj* a = list->ObjectAt(i);
        CDrawObj* b = again->ObjectAt(i);
        EXPECT_EQ(a->KorvanGetClassInfo(), b->KorvanGetClassInfo());
        DrawObjData ra, rb;
        a->GetRecord(&ra);
        b->GetRecord(&rb);
        EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0);
        EXPECT_EQ(b->itsList, again);
    }
    const Bytes second = Write(again);
    EXPECT_EQ(first, second);
    DisposeList(list);
    DisposeList(again);
}

TEST_F(DrawFile, SelectedOnlyWritesTheSelection) {
    CDrawList* list = DrawRecordsNewList();
    FillEveryKind(list);
    const int32_t all = static_cast<int32_t>(Write(list).size());
    list->ObjectAt(1)->selected = 1;   // a rectangle: one record, no data
    EXPECT_EQ(Write(list, true).size(), 4u + 4 + 44 + 4);
    EXPECT_GT(all, 4 * 52);
    DisposeList(list);
}

// A Macintosh wrote these: every number big-endian, tags included. The characters of a
// text and the bytes of a picture after its header stay as they are.
TEST_F(DrawFile, BigEndianRecordsReadToTheSameObjects) {
    Bytes b;
    auto put16 = [&](int v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
    auto put32 = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s)); };
    auto rect = [&](Rect r) { put16(r.top); put16(r.left); put16(r.bottom); put16(r.right); };
    auto record = [&](Rect bounds, RGBColor c, bool first, bool second, uint8_t pattern, uint8_t kind, Rect ref,
                      int16_t extra) {
        put32('DRAW');
        put32(44);
        rect(bounds);
        put16(c.red); put16(c.green); put16(c.blue);
        put32(first ? 0x0012A4C0 : 0);     // the writer's own addresses: only zero matters
        put32(second ? 0x0012A500 : 0);
        b.insert(b.end(), {pattern, kind, 3, 0, 0, 0xFF});   // pen 3, justification -1
        rect(ref);
        put16(extra);
        b.insert(b.end(), {1, 0});
        put16(-2); put16(7);
    };
    record(Rect{1, 2, 30, 40}, RGBColor{0xFFFF, 0x8000, 1}, false, false, 4, kDrawRect, Rect{1, 2, 30, 40}, 0);
    record(Rect{8, 8, 42, 52}, RGBColor{0, 0, 0}, true, false, 2, kDrawPoly, Rect{8, 8, 42, 52}, 0);
    put32('BLKD');
    put32(18);
    put16(18); rect(Rect{10, 10, 40, 50}); put16(10); put16(10); put16(40); put16(50);
    record(Rect{50, 5, 70, 95}, RGBColor{0, 0, 0xFFFF}, true, true, 1, kDrawText, Rect{50, 5, 70, 95}, 0);
    put32('BLKD');
    put32(3);
    b.insert(b.end(), {'A', 'b', 'c'});
    put32('BLKD');
    put32(22);
    put16(1); put32(0); put16(12); put16(9); put16(3); b.insert(b.end(), {1, 0}); put16(10);
    put16(0xFFFF); put16(0); put16(0);
    record(Rect{0, 0, 20, 20}, RGBColor{}, false, false, 0, kDrawLevel, Rect{}, 12);
    put32('ENDW');
    Put(b);

    int32_t next = 0;
    CDrawList* list = Read(kMachine68K, &next);
    EXPECT_EQ(next, 'ENDW');
    ASSERT_EQ(list->GetNumItems(), 4);
    CDrawObj* rectObj = list->ObjectAt(1);
    EXPECT_TRUE(member(rectObj, CDrawRect));
    EXPECT_EQ(rectObj->bounds.bottom, 30);
    EXPECT_EQ(rectObj->color.green, 0x8000);
    EXPECT_EQ(rectObj->patternNum, 4);
    EXPECT_EQ(rectObj->penSize, 3);
    EXPECT_EQ(rectObj->just, -1);
    EXPECT_EQ(rectObj->visible, 1);
    EXPECT_EQ(rectObj->extraPair[0], -2);
    EXPECT_EQ(rectObj->extraPair[1], 7);
    auto* poly = static_cast<CDrawPoly*>(list->ObjectAt(2));
    ASSERT_TRUE(member(poly, CDrawPoly));
    ASSERT_EQ(poly->VertexCount(), 2);
    EXPECT_EQ((**poly->Poly()).polyBBox.right, 50);
    EXPECT_EQ(reinterpret_cast<Point*>(&(**poly->Poly()).polyPoints[0])[1].h, 50);
    CDrawObj* text = list->ObjectAt(3);
    ASSERT_TRUE(member(text, CDrawText));
    ASSERT_NE(text->data1, nullptr);
    EXPECT_EQ(std::string(*text->data1, 3), "Abc");
    auto* runs = reinterpret_cast<StScrpRec*>(*text->data2);
    EXPECT_EQ(runs->scrpNStyles, 1);
    EXPECT_EQ(runs->scrpStyleTab[0].scrpSize, 10);
    EXPECT_EQ(runs->scrpStyleTab[0].scrpColor.red, 0xFFFF);
    EXPECT_EQ(list->ObjectAt(4)->extra, 12);

    // The same objects written by this program and read back are those objects again.
    const Bytes ours = Write(list);
    CDrawList* again = Read(gMachineType);
    ASSERT_EQ(again->GetNumItems(), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        DrawObjData ra, rb;
        list->ObjectAt(i)->GetRecord(&ra);
        again->ObjectAt(i)->GetRecord(&rb);
        EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0) << i;
    }
    DisposeList(list);
    DisposeList(again);
}

TEST_F(DrawFile, DamagedRunsStopOrSkip) {
    CDrawList* list = DrawRecordsNewList();
    FillEveryKind(list);
    Bytes good = Write(list, false, 'ENDW');
    DisposeList(list);

    // A kind that makes no object is passed over with its data; reading goes on.
    Bytes unknown = good;
    unknown[8 + 23] = 2;   // the first record becomes tool 2, no object
    Put(unknown);
    CDrawList* read = Read(gMachineType);
    EXPECT_EQ(read->GetNumItems(), 8);
    EXPECT_NE(testsupport::LastAlertText().find("damaged"), std::string::npos) << testsupport::LastAlertText();
    DisposeList(read);
    dialogs::ClearAlertLog();

    // A data block without its 'BLKD' tag abandons the read silently; what was read stays.
    Bytes broken = good;
    const size_t polyData = 4 * 52;   // after three plain records and the polygon's record
    ASSERT_EQ(std::memcmp(broken.data() + polyData, "DKLB", 4), 0);
    broken[polyData] = 'X';
    Put(broken);
    CKorvanFile* file = OpenFile(gMachineType, false);
    CDrawList* partial = DrawRecordsNewList();
    EXPECT_EQ(testsupport::FailureOf([&] { partial->ReadKorvanDataFile(file, nullptr, nullptr, nullptr); }),
              kSilentCancel);
    EXPECT_EQ(partial->GetNumItems(), 3);
    EXPECT_NE(testsupport::LastAlertText().find("damaged"), std::string::npos);
    file->Dispose();
    DisposeList(partial);

    // A length past the end of the file is no longer read.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(polyData) + 8 + 4);
    Put(cut);
    file = OpenFile(gMachineType, false);
    CDrawList* shortRead = DrawRecordsNewList();
    EXPECT_EQ(testsupport::FailureOf([&] { shortRead->ReadKorvanDataFile(file, nullptr, nullptr, nullptr); }),
              kSilentCancel);
    file->Dispose();
    DisposeList(shortRead);
}

// A polygon whose size claims 32,000 bytes with 18 in its block, and a picture whose name
// length byte claims 200 letters with 3 in its block. Through each way in (a model file,
// the private scrap, an icon's object list) the polygon is refused with the damaged
// drawing message and the picture keeps the letters its block holds.
TEST_F(DrawFile, DataClaimingMoreThanItHoldsIsRefusedOrCut) {
    const auto damaged = [] {
        CDrawList* list = DrawRecordsNewList();
        for (uint8_t kind : {kDrawPoly, kDrawPict}) {
            CDrawObj* o = list->MakeObject(kind);
            o->bounds = o->refRect = Rect{10, 10, 60, 90};
            list->Append(o);
        }
        Bytes poly(18, 0);
        const int16_t claimed = 32000;
        std::memcpy(poly.data(), &claimed, 2);
        list->ObjectAt(1)->data1 = HandleOf(poly);
        list->ObjectAt(2)->data2 = HandleOf(Bytes{200, 'a', 'b', 'c'});
        return list;
    };
    struct Way { const char* name; std::function<CDrawList*(CDrawList*)> carry; };
    const Way ways[] = {
        {"model file", [&](CDrawList* from) { Write(from); return Read(gMachineType); }},
        {"scrap", [](CDrawList* from) {
             gScrapHandle = NewHandle(0);
             gScrapOffset = 0;
             from->CopyCmd(false, false);
             gScrapOffset = 0;
             CDrawList* to = DrawRecordsNewList();
             to->PasteCmd();
             __ForgetHandle(gScrapHandle);
             return to;
         }},
        {"object list", [](CDrawList* from) {
             Handle h = NewHandle(0);
             from->AppendObjHandle(h, true);
             CDrawList* to = DrawRecordsNewList();
             to->AppendObjList(h, nullptr, false);
             DisposeHandle(h);
             return to;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        dialogs::ClearAlertLog();
        CDrawList* from = damaged();
        CDrawList* read = way.carry(from);
        EXPECT_NE(testsupport::LastAlertText().find("damaged"), std::string::npos) << testsupport::LastAlertText();
        ASSERT_EQ(read->GetNumItems(), 1);
        CDrawObj* pict = read->ObjectAt(1);
        ASSERT_EQ(pict->kind, kDrawPict);
        Str255 name;
        PictureName(pict->data2, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "abc");
        pict->OpenTextResources(0, 0, true);   // looks the cut name up
        DisposeList(from);
        DisposeList(read);
    }
}

TEST(DrawScrap, CopyAndPasteKeepEveryField) {
    CDrawList* list = DrawRecordsNewList();
    FillEveryKind(list);
    list->ObjectAt(2)->selected = 1;
    list->ObjectAt(4)->selected = 1;
    gScrapHandle = NewHandle(0);
    gScrapOffset = 0;
    list->CopyCmd(true, false);
    PutInScrap('ENDW', 0, nullptr, false);
    gScrapOffset = 0;
    CDrawList* pasted = DrawRecordsNewList();
    pasted->PasteCmd();
    int32_t next = 0;
    GetTypeOrSizeFromScrap(&next);
    EXPECT_EQ(next, 'ENDW');
    ASSERT_EQ(pasted->GetNumItems(), 2);
    for (int32_t i : {1, 2}) {
        DrawObjData a, b;
        list->ObjectAt(i == 1 ? 2 : 4)->GetRecord(&a);
        pasted->ObjectAt(i)->GetRecord(&b);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    EXPECT_EQ(GetHandleSize(pasted->ObjectAt(2)->data1), 22);
    DisposeHandle(gScrapHandle);
    gScrapHandle = nullptr;
    DisposeList(list);
    DisposeList(pasted);
}

TEST_F(DrawFile, IconObjectListsAreAppendedAndRead) {
    CDrawList* list = DrawRecordsNewList();
    FillEveryKind(list);
    Handle h = NewHandle(0);
    list->AppendObjHandle(h, true);
    int32_t end;
    std::memcpy(&end, *h + GetHandleSize(h) - 4, 4);
    EXPECT_EQ(end, 'endM');
    CDrawList* icon = DrawRecordsNewList();
    icon->AppendObjList(h, nullptr, false);
    // Levels have no place in an icon: the reading stops there, with a message.
    EXPECT_EQ(icon->GetNumItems(), 7);
    EXPECT_NE(testsupport::LastAlertText().find("icon"), std::string::npos) << testsupport::LastAlertText();
    // Without the end marker the list is read to the handle's end; an entry with empty
    // bounds makes nothing and the reading goes on.
    CDrawList* two = DrawRecordsNewList();
    Bytes entries(2 * 44, 0);
    for (int k = 0; k < 2; ++k) {
        entries[k * 44 + 23] = kDrawRect;
        entries[k * 44 + 38] = 1;
    }
    const Rect bounds = {5, 6, 25, 46};
    std::memcpy(entries.data() + 44, &bounds, 8);   // the first entry keeps empty bounds
    Handle bare = HandleOf(entries);
    two->AppendObjList(bare, nullptr, false);
    ASSERT_EQ(two->GetNumItems(), 1);
    EXPECT_EQ(two->ObjectAt(1)->bounds.right, 46);
    DisposeHandle(bare);
    DisposeHandle(h);
    DisposeList(list);
    DisposeList(icon);
    DisposeList(two);
}

// Animation objects read from an object list are numbered on after the highest number the
// list holds and made black, in both reading modes: a paste or duplicate of marker 1 into
// an icon that has it becomes marker 2, never a second marker 1.
TEST_F(DrawFile, AnimationObjectsReadFromAnObjectListAreNumberedOnAndBlack) {
    CDrawList* source = DrawRecordsNewList();
    for (int k = 0; k < 2; ++k) {
        CDrawObj* marker = source->MakeObject(kDrawAnimation);
        marker->bounds = marker->refRect = Rect{10, static_cast<int16_t>(10 + 30 * k), 30, static_cast<int16_t>(30 + 30 * k)};
        marker->objNum = 1;   // both stored as 1, as a copied marker is
        marker->color = RGBColor{0xFFFF, 0, 0};
        source->Append(marker);
    }
    Handle h = NewHandle(0);
    source->AppendObjHandle(h, true);
    for (Boolean animationsOnly : {false, true}) {
        SCOPED_TRACE(animationsOnly ? "animation objects only" : "all objects");
        CDrawList* icon = DrawRecordsNewList();
        CDrawObj* present = icon->MakeObject(kDrawAnimation);
        present->bounds = present->refRect = Rect{50, 10, 70, 30};
        present->objNum = 3;
        icon->Append(present);
        icon->AppendObjList(h, nullptr, animationsOnly);
        ASSERT_EQ(icon->GetNumItems(), 3);
        for (int32_t i = 2; i <= 3; ++i) {
            const CDrawObj* read = icon->ObjectAt(i);
            EXPECT_EQ(read->objNum, 2 + i) << "object " << i;
            EXPECT_EQ(read->color.red, 0) << "object " << i;
        }
        DisposeList(icon);
    }
    DisposeHandle(h);
    DisposeList(source);
}

}  // namespace
