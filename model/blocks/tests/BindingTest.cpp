// model/blocks/tests/BindingTest.cpp
// Binding blocks to block types by name, and bringing blocks up to date when their block
// type changes.
#include <gtest/gtest.h>

#include "model/libraries/LibraryDialogs.h"

#include "model/blocks/BlockBinding.h"
#include "model/blocks/CSubBlockList.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"

namespace {

using namespace blocktest;

int gPrompts = 0;
CLibrary* gOffered = nullptr;
const char* gChosen = nullptr;

// The user: offers gOffered for a missing block type and chooses gChosen in the chooser.
class ScriptedUser : public LibraryDialogs {
public:
    CLibrary* OpenLibraryForBlock(ConstStr255Param) override {
        ++gPrompts;
        return gOffered;
    }
    void ChooseBlock(CLibrary**, Str255 name) override {
        if (gChosen != nullptr) {
            name[0] = static_cast<unsigned char>(std::strlen(gChosen));
            std::memcpy(name + 1, gChosen, name[0]);
        }
    }
};

class Binding : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        gPrompts = 0;
        stopLink = false;
        __ForgetObject(gSubBlockList);
        SetLibraryDialogs(user_);
    }
    void TearDown() override {
        ResetLibraryDialogs();
        gLibLink = nullptr;
        if (gLibs != nullptr) {
            gLibs->Dispose();
            gLibs = nullptr;
        }
        __ForgetObject(second_);
        __ForgetObject(gSubBlockList);
        stopLink = false;
        BlockFixture::TearDown();
    }
    static BlockTypeDescription TypeNamed(const std::string& name, std::vector<Connector> cons = {{0, 15}}) {
        BlockTypeDescription s;
        s.name = name;
        s.cons = std::move(cons);
        s.items = {{5, 1, "V"}};
        return s;
    }
    // A second library holding "Same" and a code block "Hier".
    void ReadSecond() {
        BlockTypeDescription same = TypeNamed("Same");
        Bytes parm = MakePARM(2800, same.cons);
        other_.Add('PARM', "Same", parm);
        other_.Add('MSTA', "Same", MakeMSTA(same.items));
        other_.Add('DITL', "Same", MakeDITL({"V"}));
        other_.Add('PARM', "Hier", parm);
        other_.Add('MSTA', "Hier", MakeMSTA(same.items));
        other_.Add('DITL', "Hier", MakeDITL({"V"}));
        other_.Reopen();
        second_ = new CLibrary;
        second_->ILibrary(PStr("Second.lik"), other_.refNum());
        second_->ReadLibrary();
    }
    void OpenBoth() {
        gLibs = new CList;
        gLibs->IList();
        gLibs->Append(library_);
        gLibs->Append(second_);
    }
    // A block that holds only a type name and a library index, as after reading.
    CBlock* Unbound(const char* name, int16_t libIndex = 0) {
        CBlock* b = new CBlock;
        b->IBlock(nullptr, ws_, Point{0, 0});
        b->blockTypeName[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(b->blockTypeName + 1, name, b->blockTypeName[0]);
        b->libIndex = libIndex;
        return b;
    }
    static CLibrary* OwnerOf(CBlock* b) { return b->itsVocab != nullptr ? b->itsVocab->itsLibrary : nullptr; }

    ScratchLibrary other_;
    CLibrary* second_ = nullptr;
    ScriptedUser user_;
};

TEST_F(Binding, RecordedLibraryThenOpenLibrariesByKind) {
    AddType(TypeNamed("Same"));
    // "Hier" of the first library is a hierarchical block type.
    lib_.Add('PARM', "Hier", MakePARM(2800, {{0, 15}}, 1));
    Read();
    ReadSecond();
    OpenBoth();

    CLibrary* table[kModelLibraries] = {second_};
    struct Case { const char* name; bool link; int16_t index; CLibrary* expected; };
    const Case cases[] = {
        {"Same", true, 0, second_},     // the recorded library wins
        {"Same", false, 0, library_},   // else the first open library
        {"Same", true, 5, library_},    // no library at the recorded place
        {"hier", false, 0, second_},    // a hierarchical type is not taken; case is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " link " << c.link << " index " << c.index);
        gLibLink = c.link ? table : nullptr;
        CBlock* b = Unbound(c.name, c.index);
        EXPECT_TRUE(b->LinkModVocab());
        EXPECT_EQ(OwnerOf(b), c.expected);
        b->Dispose();
    }
    EXPECT_EQ(gPrompts, 0);
}

TEST_F(Binding, UserSubstituteIsRememberedAndCancelStopsAsking) {
    AddType(TypeNamed("Same"));
    Read();
    ReadSecond();
    gLibs = new CList;
    gLibs->IList();
    gLibs->Append(library_);

    // The user opens the second library and chooses "Same" for the missing "Gone".
    gOffered = second_;
    gChosen = "Same";
    CBlock* first = Unbound("Gone");
    EXPECT_TRUE(first->LinkModVocab());
    EXPECT_EQ(OwnerOf(first), second_);
    Str255 name;
    first->GetName(name);
    EXPECT_EQ(ToString(name), "Same");
    CBlock* second = Unbound("Gone");
    EXPECT_TRUE(second->LinkModVocab());   // silently, through the substitution
    EXPECT_EQ(gPrompts, 1);
    first->Dispose();
    second->Dispose();

    // Cancelling the prompt leaves the block unbound and asks no more.
    gOffered = nullptr;
    CBlock* lost = Unbound("Lost");
    EXPECT_FALSE(lost->LinkModVocab());
    EXPECT_TRUE(stopLink);
    CBlock* lost2 = Unbound("Lost2");
    EXPECT_FALSE(lost2->LinkModVocab());
    EXPECT_EQ(gPrompts, 2);
    EXPECT_EQ(lost2->itsVocab, nullptr);
    lost->Dispose();
    lost2->Dispose();
}

TEST_F(Binding, ChangedBlockTypeKeepsWhatStillFits) {
    AddType(TypeNamed("Grows", {{0, 15}, {1, 15}}));
    AddType(TypeNamed("Peer", {{0, 15}, {1, 15}}));
    Read();
    CVocab* type = Type("Grows");
    CBlock* b = Place("Grows");
    CBlock* peer = Place("Peer");
    ASSERT_EQ(Connect(peer, 1, b, 0), 1);
    Ptr d = b->BlockContext() + b->HeaderSize();
    const double kept = 42.0;
    std::memcpy(d, &kept, 8);

    // One more variable, one more connector, an item at the end, 8 bytes of statics.
    DisposeHandle(type->blockHeader);
    Bytes parm = MakePARM(2800, {{0, 15}, {1, 15}, {1, 15}});
    parm[0] = 2;
    type->blockHeader = NewHandle(static_cast<Size>(parm.size()));
    std::memcpy(*type->blockHeader, parm.data(), parm.size());
    Bytes msta = MakeMSTA({{5, 1, "V"}, {2, 2, "C"}});
    const int32_t statics = 8, dialog = 10;
    std::memcpy(&msta[8], &statics, 4);
    std::memcpy(&msta[12], &dialog, 4);
    Handle newMsta = NewHandle(static_cast<Size>(msta.size()));
    std::memcpy(*newMsta, msta.data(), msta.size());
    Handle oldMsta = type->res[kVocabMSTA];
    type->res[kVocabMSTA] = newMsta;
    const int32_t link0 = b->GetNode(0);

    EXPECT_FALSE(b->CheckChangedVocab(type));
    EXPECT_EQ(b->numVars, 2);
    EXPECT_EQ(b->numCons, 3);
    EXPECT_EQ(b->GetNode(0), link0);   // the wire stays
    EXPECT_GT(b->GetNode(0), 0);
    EXPECT_LT(b->GetNode(2), 0);       // the new connector owns a fresh slot
    EXPECT_EQ(b->dialogSize, 10);
    EXPECT_EQ(b->staticSize, 8);
    const int32_t header = 12 + 8 * 2 + 4 * 3;
    EXPECT_EQ(b->HeaderSize(), header);
    Handle data0 = b->DataHandle(0);
    EXPECT_EQ(GetHandleSize(data0), header + 10 + 8);
    EXPECT_EQ(parm::Get32(*data0, 0), header);
    d = *data0 + header;
    double v;
    std::memcpy(&v, d, 8);
    EXPECT_EQ(v, 42.0);                 // the old value
    EXPECT_EQ(parm::Get16(d, 8), 0);    // the new check box's default
    for (int k = 0; k < 8; ++k) EXPECT_EQ(d[10 + k], 0) << k;

    // Fewer connectors: every wire of the block goes.
    DisposeHandle(type->blockHeader);
    parm = MakePARM(2800, {{0, 15}});
    parm[0] = 2;
    type->blockHeader = NewHandle(static_cast<Size>(parm.size()));
    std::memcpy(*type->blockHeader, parm.data(), parm.size());
    b->CheckChangedVocab(type);
    EXPECT_EQ(b->numCons, 1);
    EXPECT_LT(b->GetNode(0), 0);
    ASSERT_NE(peer->GetNetList(1), nullptr);
    EXPECT_EQ(peer->GetNetList(1)->GetNumItems(), 0);   // the wire is gone

    // Another block type leaves the block alone.
    EXPECT_FALSE(b->CheckChangedVocab(Type("Peer")));
    EXPECT_EQ(b->numCons, 1);
    b->Dispose();
    peer->Dispose();
    type->res[kVocabMSTA] = oldMsta;
    DisposeHandle(newMsta);
}

}  // namespace
