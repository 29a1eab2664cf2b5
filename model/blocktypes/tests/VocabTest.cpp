// model/blocktypes/tests/VocabTest.cpp
#include <gtest/gtest.h>

#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "shell/ErrorAlert.h"
#include "model/blocktypes/VocabTables.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/Failures.h"

namespace {

using namespace modeltest;

// Tests how block types are read from a library file's resources, copied, renamed, removed and
// have their code loaded and unloaded. A test adds resources to a scratch file, reopens it and
// lets the library read it, or calls IVocab directly when the failure code matters, then checks
// the block types and the alert log. The fixture's library owns the block types in its list, and
// TearDown releases it while the scratch file still exists. The last test goes without the
// fixture, because it compares memory use before and after everything is gone.
const std::vector<Connector> kThree = {{0, 15}, {0, 14}, {1, 15}};

class Vocabs : public testing::Test {
protected:
    // The alert log is shared by the whole program, so alerts from an earlier test would otherwise
    // be counted in this one.
    void SetUp() override { dialogs::ClearAlertLog(); }
    void TearDown() override {
        // A test that never reads into library_ leaves it null, as HeaderVersions does, so this
        // must accept null.
        __ForgetObject(library_);
        dialogs::ClearAlertLog();
    }

    // A code block type with everything it requires.
    void AddCodeBlock(const std::string& name, const Bytes& header) {
        lib_.Add('PARM', name, header);
        lib_.Add('MSTA', name, MakeMSTA({{5, 1, "Value"}}));
        lib_.Add('DITL', name, MakeDITL({"Value"}));
    }
    CLibrary* Read() {
        // Add resources before calling this, since the library gets its file number after the
        // reopening. Call Read or ReadOne just once in a test: both overwrite library_, and
        // TearDown releases only the last one.
        lib_.Reopen();
        library_ = new CLibrary;
        library_->ILibrary(PStr("Test.lik"), lib_.refNum());
        library_->ReadLibrary();
        return library_;
    }
    CVocab* Find(const std::string& name) {
        // List positions start at 1. The comparison is exact, so case matters and a damaged type
        // is found only under its "*BAD* " name. The list keeps ownership of the result.
        for (int32_t i = 1; i <= library_->blockList->GetNumItems(); ++i) {
            CVocab* v = static_cast<CVocab*>(library_->blockList->NthItem(i));
            if (ToString(v->vocabName) == name) return v;
        }
        return nullptr;
    }
    // Reads one block type by name; false when it was not created or reading failed.
    bool ReadOne(const std::string& name, CVocab** out, int16_t* bad, int16_t* recompile,
                 int16_t* failure) {
        lib_.Reopen();
        library_ = new CLibrary;
        library_->ILibrary(PStr("Test.lik"), lib_.refNum());
        // IVocab is called here without ReadLibrary around it, so the library's file is made the
        // current one first.
        UseResFile(lib_.refNum());
        Str255 n;
        // Copies the length byte and the characters into a buffer of its own, so size() + 1 bytes
        // in all.
        std::memcpy(n, PStr(name.c_str()).s, name.size() + 1);
        CVocab* v = new CVocab;
        Boolean made = false;
        *failure = testsupport::FailureOf([&] { made = v->IVocab(n, library_, bad, recompile); });
        if (!made || *failure != 0) {
            // The object is not in the library's list yet, so nothing else would release it.
            v->Dispose();
            return false;
        }
        // From here the library owns the block type, and the caller must not dispose of it.
        library_->blockList->Append(v);
        *out = v;
        return true;
    }

    // Members are destroyed in reverse order, so the texts outlast the scratch file.
    ProgramTexts texts_;
    ScratchLibrary lib_;
    CLibrary* library_ = nullptr;
};

TEST_F(Vocabs, LibraryOfThreeBlockTypes) {
    AddCodeBlock("Constant", MakePARM(2800, kThree, 0, {"*Plot", "Options", "Results"}));
    AddCodeBlock("Gain", MakePARM(2800, {{0, 15}, {1, 15}}));
    lib_.Add('PARM', "Submodel", MakePARM(2800, {}, parm::kHierarchical));
    Read();
    // The hierarchical type counts as well, although it has only a 'PARM'.
    ASSERT_EQ(library_->blockList->GetNumItems(), 3);
    EXPECT_TRUE(dialogs::AlertLog().empty());

    CVocab* constant = Find("Constant");
    ASSERT_NE(constant, nullptr);
    // 48 fixed bytes and three connectors of 10 make 78; the strings follow, each with a length
    // byte: "*Plot" takes 6, "Options" 8 and "Results" 8, 100 in all.
    EXPECT_EQ(GetHandleSize(constant->blockHeader), 78 + 6 + 8 + 8);
    EXPECT_EQ(constant->NumConnectors(), 3);
    EXPECT_EQ(constant->MessageBase(), 84);
    EXPECT_EQ((*constant->blockHeader)[48 + 10 + 1], 14);   // connector 1's type
    // String 0 is the block type's own text, so three strings give two tabs, numbered from 1.
    EXPECT_EQ(constant->GetNumTabs(), 2);
    Str255 text;
    Boolean star = false;
    constant->GetBlockTypeString(text, &star);
    // The leading star is taken off the text and reported through the flag instead.
    EXPECT_EQ(ToString(text), "Plot");
    EXPECT_TRUE(star);
    constant->GetTabString(2, text);
    EXPECT_EQ(ToString(text), "Results");
    // A tab number past the last one gives an empty string, not a failure.
    constant->GetTabString(3, text);
    EXPECT_EQ(text[0], 0);
    // Tab names match ignoring case. "Plot" gives 0, the answer for no such tab, because string 0
    // is not a tab.
    EXPECT_EQ(constant->GetTabNumFromTabName(PStr("options")), 1);
    EXPECT_EQ(constant->GetTabNumFromTabName(PStr("Plot")), 0);
    EXPECT_NE(constant->Res(kVocabMSTA), nullptr);
    EXPECT_EQ(constant->Res(kVocabVORL), nullptr);

    CVocab* gain = Find("Gain");
    ASSERT_NE(gain, nullptr);
    gain->GetTabString(0, text);   // a header without strings
    EXPECT_EQ(text[0], 0);

    CVocab* sub = Find("Submodel");   // hierarchical: no MSTA or DITL needed
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->BlockKind(), parm::kHierarchical);
    CVocab* found = nullptr;
    // With 1 as the last argument the name is found in any case; with 0 even the exact spelling is
    // not found.
    EXPECT_TRUE(library_->FindModName(PStr("SUBMODEL"), &found, 1));
    EXPECT_EQ(found, sub);
    EXPECT_FALSE(library_->FindModName(PStr("Submodel"), &found, 0));
}

TEST_F(Vocabs, ThreeConnectorsGiveA78ByteHeader) {
    AddCodeBlock("Three", MakePARM(2800, kThree));
    CVocab* v = nullptr;
    int16_t bad = 0, recompile = 0, failure = 0;
    ASSERT_TRUE(ReadOne("Three", &v, &bad, &recompile, &failure));
    EXPECT_EQ(GetHandleSize(v->blockHeader), 78);
    EXPECT_EQ(bad, 0);
}

TEST_F(Vocabs, HeaderVersions) {
    const struct {
        int version;
        bool accepted;
        const char* alert;     // the alert's text, or "" for none
        int sizeGrowth;        // bytes the header copy gained
        int sysMsgs, machine;  // bytes 17 and 16 of the copy
    } cases[] = {
        {2049, false, "too old", 0, 0, 0},
        {2050, true, "", 16, 16, 1},      // machine flags cleared, then 0 maps to 1
        {2301, true, "", 16, 16, 4},      // machine flag 2 maps to 4; message count 16
        {2601, true, "", 16, 84, 2},
        {2799, true, "", 16, 84, 2},
        {2800, true, "", 0, 84, 2},
        {2850, false, "too new", 0, 0, 0},
        {2900, false, "too new", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // Each version gets its own file, library and block type, so nothing carries over from the
        // case before.
        ScratchLibrary lib;
        Bytes header = MakePARM(c.version, kThree);
        lib.Add('PARM', "B", header);
        lib.Add('MSTA', "B", MakeMSTA({{5, 1, "Value"}}));
        lib.Add('DITL', "B", MakeDITL({"Value"}));
        lib.Add('MCOD', "B", Bytes(8, 0x90));
        lib.Add('MCO2', "B", Bytes(4, 1));
        lib.Reopen();
        dialogs::ClearAlertLog();
        CLibrary* library = new CLibrary;
        library->ILibrary(PStr("L"), lib.refNum());
        UseResFile(lib.refNum());
        Str255 name;
        std::memcpy(name, PStr("B").s, 2);
        int16_t bad = 0, recompile = 0;
        CVocab* v = new CVocab;
        Boolean made = false;
        const int16_t failure = testsupport::FailureOf([&] { made = v->IVocab(name, library, &bad, &recompile); });
        std::vector<std::string> alerts = AlertTexts();
        if (!c.accepted) {
            // The alert has already told the user, so the failure is the silent one and exactly
            // one alert is logged.
            EXPECT_EQ(failure, kSilentCancel);
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0], c.alert);
            // A refused header is never attached, so the Dispose below runs on a block type
            // without one.
            EXPECT_EQ(v->blockHeader, nullptr);
        } else {
            EXPECT_EQ(failure, 0);
            EXPECT_TRUE(made);
            EXPECT_TRUE(alerts.empty());
            ASSERT_NE(v->blockHeader, nullptr);
            EXPECT_EQ(GetHandleSize(v->blockHeader), static_cast<Size>(header.size()) + c.sizeGrowth);
            EXPECT_EQ(v->NumConnectors(), 3);
            const unsigned char* p = reinterpret_cast<unsigned char*>(*v->blockHeader);
            EXPECT_EQ(p[17], c.sysMsgs);
            EXPECT_EQ(p[16], c.machine);
            // Bytes 30 to 45 are zero in every accepted header, 16 bytes in all, as many as the
            // older headers gain.
            for (int i = 30; i < 46; ++i) EXPECT_EQ(p[i], 0) << "byte " << i;
            // Offset 48 + 20 + 2 = 70 holds for old and new versions alike, which shows that the
            // connectors of an older header end up at the current layout's place.
            EXPECT_EQ(parm::Get16(p, 48 + 10 * 2 + 2), 20);   // connector 2's rectangle top
            EXPECT_EQ(parm::Get16(p, 2), c.version);          // the version is kept
            // Of the versions tried, only 2601 loses both code resources and asks for recompiling;
            // 2050, 2301 and 2799 keep theirs.
            bool lostCode = c.version == 2601;
            EXPECT_EQ(v->Res(kVocabMCOD) == nullptr, lostCode);
            EXPECT_EQ(v->Res(kVocabMCO2) == nullptr, lostCode);
            EXPECT_EQ(recompile, lostCode ? 1 : 0);
        }
        // The block type was never appended to the library's list, so each of the two needs its
        // own Dispose.
        v->Dispose();
        library->Dispose();
    }
}

TEST_F(Vocabs, MissingOrDamagedResourcesMakeABadBlockType) {
    lib_.Add('PARM', "NoMsta", MakePARM(2800, kThree));
    lib_.Add('DITL', "NoMsta", MakeDITL({"x"}));
    Bytes lying = MakePARM(2800, kThree);
    // 60 bytes leave 12 after the fixed 48, room for one whole connector of 10, so the count is
    // cut from 3 to 1.
    lying.resize(60);   // claims three connectors, holds one
    AddCodeBlock("Short", lying);
    // The last two bytes, low byte first, are 0x0AF0 = 2800, so the version is accepted and the
    // header fails for its length instead.
    AddCodeBlock("Tiny", Bytes{0, 0, 0xF0, 0x0A});   // a version and nothing else
    lib_.Add('PARM', "Hier", MakePARM(2800, {}, parm::kHierarchical));
    lib_.Add('MSTA', "Nothing", MakeMSTA({}));        // no header at all: no block type
    Read();
    // NoMsta, Short, Tiny and Hier; a damaged type stays in the list under its marked name.
    EXPECT_EQ(library_->blockList->GetNumItems(), 4);
    EXPECT_NE(Find("*BAD* NoMsta"), nullptr);
    CVocab* shortOne = Find("*BAD* Short");
    ASSERT_NE(shortOne, nullptr);
    EXPECT_EQ(shortOne->NumConnectors(), 1);
    CVocab* tiny = Find("*BAD* Tiny");
    ASSERT_NE(tiny, nullptr);
    // The 4-byte header is grown to the fixed 48 bytes, so reading fixed fields stays within the
    // handle.
    EXPECT_EQ(GetHandleSize(tiny->blockHeader), 48);
    Str255 text;
    tiny->GetTabString(0, text);
    EXPECT_EQ(text[0], 0);
    // Libraries keep their file names in upper case.
    EXPECT_NE(Find("Hier"), nullptr);
    std::vector<std::string> alerts = AlertTexts();
    ASSERT_EQ(alerts.size(), 3u);   // one per bad block type
    // Alerts give the block's plain name, without the "*BAD* " mark.
    EXPECT_EQ(alerts[0], "Could not read the library TEST.LIK, reading block NoMsta, error -192");
    EXPECT_EQ(alerts[1], "Could not read the library TEST.LIK, reading block Short, error -190");
}

TEST_F(Vocabs, DebugMessagesNoticeOncePerLibrary) {
    Bytes debug = MakePARM(2800, kThree);
    // A nonzero byte 18 marks a block type that has debug messages.
    debug[18] = 1;
    AddCodeBlock("First", debug);
    AddCodeBlock("Second", debug);
    Read();
    EXPECT_EQ(library_->blockList->GetNumItems(), 2);
    std::vector<std::string> alerts = AlertTexts();
    // Two such block types give one alert, because debugNoticeShown on the library holds back the
    // second.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("The library TEST.LIK holds the block ", 0), 0u);
    EXPECT_TRUE(library_->debugNoticeShown);
}

TEST_F(Vocabs, CodeLoadCount) {
    AddCodeBlock("Coded", MakePARM(2800, kThree));
    lib_.Add('MCOD', "Coded", Bytes(32, 0xC3));
    AddCodeBlock("Never", MakePARM(2800, kThree));
    lib_.Add('PARM', "Hier", MakePARM(2800, {}, parm::kHierarchical));
    Read();
    CVocab* coded = Find("Coded");
    ASSERT_NE(coded, nullptr);
    Handle code = coded->Res(kVocabMCOD);
    EXPECT_EQ(coded->MCODLoad(0), 0);
    EXPECT_EQ(coded->MCODLoad(0), 0);
    // Two loads and one plain unload leave a count of 1, so the code must stay locked and in
    // place.
    coded->MCODUnload(false);
    EXPECT_EQ(coded->loadCount, 1);
    EXPECT_NE(HGetState(code) & kHandleLockedBit, 0);
    EXPECT_EQ(static_cast<unsigned char>((*code)[0]), 0xC3);
    coded->MCODLoad(0);
    coded->MCODLoad(0);
    // The count is 3 here; passing true drops it to 0 at once instead of by one.
    coded->MCODUnload(true);
    EXPECT_EQ(coded->loadCount, 0);
    EXPECT_EQ(HGetState(code) & kHandleLockedBit, 0);
    EXPECT_NE(HGetState(code) & kHandlePurgeableBit, 0);   // the file has it as it is
    // Let go again (for the next block of the type): left as it is; locked since, unlocked.
    coded->MCODUnload(true);
    EXPECT_EQ(coded->loadCount, 0);
    EXPECT_EQ(HGetState(code) & (kHandleLockedBit | kHandlePurgeableBit), kHandlePurgeableBit);
    // Locks the handle without counting a load, so the next unload must clear the lock although
    // the count is already 0.
    HLock(code);
    coded->MCODUnload(true);
    EXPECT_EQ(HGetState(code) & (kHandleLockedBit | kHandlePurgeableBit), kHandlePurgeableBit);
    // Code compiled since the library was saved is kept: purged, the old code would
    // come back from the file.
    coded->MCODLoad(0);
    ChangedResource(code);
    coded->MCODUnload(true);
    EXPECT_EQ(HGetState(code) & kHandlePurgeableBit, 0);
    coded->loadCount = -3;   // a count that fell below zero is repaired
    EXPECT_EQ(coded->MCODLoad(0), 0);
    EXPECT_EQ(coded->loadCount, 1);

    // 1 reports that a code block has no 'MCOD'; a hierarchical type needs none and gives 0.
    EXPECT_EQ(Find("Never")->MCODLoad(0), 1);
    EXPECT_EQ(Find("Hier")->MCODLoad(0), 0);
}

TEST_F(Vocabs, CopySharesResourcesAndOwnsItsHeader) {
    AddCodeBlock("Orig", MakePARM(2800, kThree));
    Read();
    CVocab* orig = Find("Orig");
    CVocab* copy = static_cast<CVocab*>(orig->Copy());
    EXPECT_NE(copy->blockHeader, orig->blockHeader);
    EXPECT_EQ(GetHandleSize(copy->blockHeader), 78);
    EXPECT_EQ(copy->Res(kVocabMSTA), orig->Res(kVocabMSTA));
    EXPECT_GT(orig->SizeOfVocab(), 78);
    copy->Dispose();   // leaves the shared resources alone
    // Brings the data back if it has been purged, and does nothing if it is still in memory.
    LoadResource(orig->Res(kVocabMSTA));
    EXPECT_EQ(GetMstaNumItems(orig->Res(kVocabMSTA)), 1);
}

TEST_F(Vocabs, CopiesSizesAndRemoval) {
    AddCodeBlock("Gone", MakePARM(2800, kThree));
    lib_.Add('VORL', "Gone", Bytes(100, 'x'));
    AddCodeBlock("Kept", MakePARM(2800, kThree));
    Read();
    CVocab* gone = Find("Gone");
    // The copy is a plain handle that belongs to the caller, hence the DisposeHandle below.
    Handle source = CopyResToHandle(gone->Res(kVocabVORL));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(GetHandleSize(source), 100);
    EXPECT_EQ(HomeResFile(source), -1);   // not a resource
    DisposeHandle(source);
    EXPECT_EQ(CopyResToHandle(nullptr), nullptr);
    int32_t both = SizeOfVocabList(library_->blockList);
    EXPECT_EQ(both, gone->SizeOfVocab() + Find("Kept")->SizeOfVocab());
    // The two types differ only in the 100-byte 'VORL', and their names are equally long, so that
    // is the whole difference.
    EXPECT_EQ(gone->SizeOfVocab() - Find("Kept")->SizeOfVocab(), 100);

    gone->RemoveResources();
    for (int i = 0; i < kVocabResCount; ++i) EXPECT_EQ(gone->Res(static_cast<VocabRes>(i)), nullptr);
    // Get1NamedResource searches only the current file; finding "Kept" there shows that the two
    // null answers come from the removal.
    UseResFile(lib_.refNum());
    EXPECT_EQ(Get1NamedResource('VORL', PStr("Gone")), nullptr);
    EXPECT_EQ(Get1NamedResource('PARM', PStr("Gone")), nullptr);
    EXPECT_NE(Get1NamedResource('PARM', PStr("Kept")), nullptr);
}

TEST_F(Vocabs, RenameKeepsNumbers) {
    AddCodeBlock("Old", MakePARM(2800, kThree));
    Read();
    CVocab* v = Find("Old");
    int16_t before, after;
    ResType type;
    Str255 name;
    GetResInfo(v->Res(kVocabMSTA), &before, &type, name);
    v->RenameVocab(PStr("New"));
    GetResInfo(v->Res(kVocabMSTA), &after, &type, name);
    EXPECT_EQ(ToString(name), "New");
    // Only the name changes, so anything that refers to the resource by number still finds it.
    EXPECT_EQ(after, before);
    EXPECT_EQ(ToString(v->vocabName), "New");
    EXPECT_EQ(library_->blockList->GetNumItems(), 1);
}

}  // namespace

namespace {

using namespace modeltest;

TEST(VocabLifetime, LibraryAndCopiesLeaveNothingBehind) {
    ProgramTexts texts;
    error(82, nullptr, false);   // the alert's resources stay loaded with their file
    size_t before = arena::BytesInUse();
    {
        ScratchLibrary lib;
        // Version 2799 takes the path that enlarges an older header, so that copy is covered by
        // the memory check too.
        lib.Add('PARM', "One", MakePARM(2799, kThree, 0, {"Type", "Tab"}));
        lib.Add('MSTA', "One", MakeMSTA({{5, 1, "Value"}}));
        lib.Add('DITL', "One", MakeDITL({"Value"}));
        lib.Add('MCOD', "One", Bytes(16, 0x90));
        // Without 'MSTA' and 'DITL' this becomes a damaged type, which brings the failure path and
        // its alert into the check.
        lib.Add('PARM', "Bad", MakePARM(2800, kThree));
        lib.Reopen();
        CLibrary* library = new CLibrary;
        library->ILibrary(PStr("L"), lib.refNum());
        library->ReadLibrary();
        ASSERT_EQ(library->blockList->GetNumItems(), 2);
        CVocab* one = static_cast<CVocab*>(library->blockList->NthItem(1));
        one->MCODLoad(0);
        one->MCODUnload(true);
        CObject* copy = one->Copy();
        copy->Dispose();
        // Releases the block types in the list too; the scratch file closes after it, at the end
        // of the scope.
        library->Dispose();
    }
    dialogs::ClearAlertLog();
    EXPECT_EQ(arena::BytesInUse(), before);
}

}  // namespace
