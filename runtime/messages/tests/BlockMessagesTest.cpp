// runtime/messages/tests/BlockMessagesTest.cpp
// Block numbers and messages between blocks on a worksheet of three wired blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/messages/BlockKinds.h"
#include "runtime/messages/BlockMessages.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/messages/ConnectedBlocks.h"
#include "runtime/messages/ConnectorValues.h"
#include "runtime/messages/ConnectorNames.h"
#include "runtime/messages/FindBlock.h"
#include "runtime/messages/Selection.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "shell/ErrorState.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace blocktest;

// The slot through which the recorded block code calls out. SetUp points it at Log, and Add builds
// the code of each type with it, so both must use the same number.
constexpr int kLogSlot = 210;

// One message as a block's code received it. The context is the value of myEveryRa4 during the
// call, so a test can tell whether the receiver's context was in place and not the sender's.
struct Heard {
    CBlock* block;
    int32_t message;
    uint32_t context;
};
// Log appends here in the order of delivery. SetUp empties it, and a test that sends in several
// stages clears it between them so that a count covers one stage.
std::vector<Heard> gHeard;

void Log(CBlock* block, int32_t message) { gHeard.push_back({block, message, myEveryRa4}); }


// A -> B -> C: a source, a pass-through and a sink, each logging CHECKDATA, SIMULATE and
// its connector message 90.
class BlockMessagesTest : public BlockFixture {
protected:
    // The base fixture comes first, then the slots, the run flags, the types and last the blocks.
    // Placed in this order the blocks get the numbers 0, 1 and 2, which the tests use as literals.
    // Connector 0 of the first is wired to connector 0 of the second, and connector 1 of the
    // second to connector 0 of the third.
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kLogSlot, machine::RegisterHostCall(machine::Native<&Log>, "Log"));
        gHeard.clear();
        gActiveModelWorkSht = ws_;
        gInBlock = false;
        gSimulation = false;
        gSimulationPhase = 0;
        gRestrictConnectorMsgs = 0;
        Add("Source", {{1, 15}});
        Add("Pass", {{0, 15}, {1, 15}});
        Add("Sink", {{0, 15}});
        Read();
        a_ = Place("Source");
        b_ = Place("Pass");
        c_ = Place("Sink");
        ASSERT_EQ(Connect(a_, 0, b_, 0), 1);
        ASSERT_EQ(Connect(b_, 1, c_, 0), 1);
    }
    void TearDown() override {
        // The pointers start as null, so a block that SetUp did not get to place is passed over.
        // The globals are put back as well, so that the next test does not inherit a calling block
        // or a simulation phase.
        for (CBlock* x : {a_, b_, c_})
            if (x != nullptr) x->Dispose();
        gActiveModelWorkSht = nullptr;
        gRestrictConnectorMsgs = 0;
        gSimulationPhase = 0;
        gInBlock = false;
        myEveryRa4 = 0;
        BlockFixture::TearDown();
    }
    // The first number of a connector pair is 0 for an input and 1 for an output. With a message
    // base of 90, connector 0 is sent message 90. Of the three types Pass alone gets a name list,
    // which leaves Source as the case of a type without connector names.
    void Add(const std::string& name, std::vector<Connector> cons) {
        BlockTypeDescription s;
        s.name = name;
        s.cons = std::move(cons);
        s.items = {{5, 1, "V"}};
        s.variables = 2;
        s.conMsgBase = 90;
        s.code = RecordingCode(92, {SIMULATE, 90, CHECKDATA}, kLogSlot);
        AddType(s);
        if (name == "Pass") lib_.Add('CLST', name, MakeCLST({"Input", "Output"}));
    }
    // Makes b the calling block without running its code: the functions under test find their
    // caller through the context address in myEveryRa4.
    void RunAs(CBlock* b) { myEveryRa4 = arena::AddressOf(b->BlockContext()); }
    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
    CBlock* c_ = nullptr;
};

TEST_F(BlockMessagesTest, BlockNumbersFollowTheGlobalList) {
    EXPECT_EQ(getNumBlocks(), 3);
    RunAs(b_);
    EXPECT_EQ(myBlockNumber(), 1);
    EXPECT_EQ(MyLocalBlockNumber(), 1);
    EXPECT_EQ(LocalNumBlocks(), 3);
    // The argument is an object's number: object 2 exists and gives the 3 blocks, while 5 has no
    // object and gives 0.
    EXPECT_EQ(LocalNumBlocks2(2), 3);
    EXPECT_EQ(LocalNumBlocks2(5), 0);
    EXPECT_EQ(__LocalToGlobal(2), 2);
    // The local numbers run from 0 to 2 here, so 3 and -1 are the nearest values outside on either
    // side.
    EXPECT_EQ(__LocalToGlobal(3), -1);
    EXPECT_EQ(__LocalToGlobal(-1), -1);
    EXPECT_EQ(GetNumCons(1), 2);
    EXPECT_EQ(GetNumCons(7), 0);

    // Deleting a block in the middle leaves the count; deleting the last drops it.
    b_->RemoveFromBlockLists();
    // The removed block leaves an empty place, so the last block keeps its number 2. The count
    // includes the empty place, which itself has no connectors.
    EXPECT_EQ(getNumBlocks(), 3);
    EXPECT_EQ(GetNumCons(1), 0);
    c_->RemoveFromBlockLists();
    // The empty places at the end go together: number 2, and number 1 that was emptied before,
    // which takes the count from 3 to 1.
    EXPECT_EQ(getNumBlocks(), 1);

    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(getNumBlocks(), 0);
    // With no context there is no calling block, so its number is -1.
    myEveryRa4 = 0;
    EXPECT_EQ(myBlockNumber(), -1);
}

TEST_F(BlockMessagesTest, SendMsgToBlockRunsTheOtherBlocksCodeAndRestoresTheGlobals) {
    RunAs(a_);
    // Taken before the call, because the receiver's code runs on the same globals and the sender
    // must find them unchanged afterwards.
    const uint32_t ra3 = myEveryRa3;
    const uint32_t ret = saveReturn;
    SendMsgToBlock(2, SIMULATE);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].block, c_);
    EXPECT_EQ(gHeard[0].message, SIMULATE);
    // During the call the context is the receiver's; the next check shows that the sender's is
    // back once the call has returned.
    EXPECT_EQ(gHeard[0].context, arena::AddressOf(c_->BlockContext()));
    EXPECT_EQ(myEveryRa4, arena::AddressOf(a_->BlockContext()));
    EXPECT_EQ(myEveryRa3, ra3);
    EXPECT_EQ(saveReturn, ret);

    // No such object, or a message at the receiver's limit: nothing happens.
    gHeard.clear();
    SendMsgToBlock(3, SIMULATE);
    SendMsgToBlock(-1, SIMULATE);
    // 90 is the receiver's connector message base, so it is the first number that this way of
    // sending does not deliver.
    SendMsgToBlock(1, 90);
    SendMsgToHBlock(2, SIMULATE);   // not a hierarchical block
    EXPECT_TRUE(gHeard.empty());
    EXPECT_TRUE(dialogs::AlertLog().empty());   // nothing reported
}

TEST_F(BlockMessagesTest, CheckDataReachesItsHandlerLikeEveryOtherMessage) {
    RunAs(a_);
    SendMsgToBlock(2, CHECKDATA);
    // From here no block is calling: the messages go in through CallMod itself, with its last flag
    // both ways, and are expected to reach the same handler.
    myEveryRa4 = 0;
    EXPECT_FALSE(c_->CallMod(CHECKDATA, false, true));
    EXPECT_FALSE(b_->CallMod(CHECKDATA, false, false));
    const CBlock* receivers[] = {c_, c_, b_};
    ASSERT_EQ(gHeard.size(), 3u);
    for (size_t i = 0; i < gHeard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gHeard[i].block, receivers[i]);
        EXPECT_EQ(gHeard[i].message, CHECKDATA);
    }
}

TEST_F(BlockMessagesTest, RestrictedConnectorMessagesReportError221OutsidePhases045) {
    struct Case {
        int16_t phase;
        bool restricted;
        bool sent;
    };
    // With the restriction on, phases 0, 4 and 5 let the message through and 1 to 3 stop it. The
    // last row repeats phase 3 without the restriction, which shows that the phase alone stops
    // nothing.
    const Case cases[] = {{0, true, true},  {1, true, false}, {2, true, false}, {3, true, false},
                          {4, true, true},  {5, true, true},  {3, false, true}};
    runtime::test::ErrorRecorder errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " restricted " << c.restricted);
        gHeard.clear();
        errors.Clear();
        gSimulationPhase = c.phase;
        RestrictConnectorMsgs(c.restricted ? 1 : 0);
        RunAs(b_);
        // Connector 1 of the middle block is wired to connector 0 of the sink, so one message is
        // due. It arrives as 90, numbered by the receiver's connector 0 and not by the sender's
        // connector 1.
        SendMsgToInputs(1);
        EXPECT_EQ(gHeard.size(), c.sent ? 1u : 0u);
        if (c.sent && !gHeard.empty()) {
            EXPECT_EQ(gHeard[0].block, c_);
            EXPECT_EQ(gHeard[0].message, 90);
        }
        // The recorder answers -1 when no error was reported, so this line checks the quiet cases
        // as well as the refused ones.
        EXPECT_EQ(errors.Only(), c.sent ? -1 : kErrRestrictedConMsg);
    }
}

// The {block, connector} pairs in array 1 of `b`.
std::vector<std::pair<int32_t, int32_t>> Pairs(CBlock* b) {
    // Each array has an 8-byte entry in the context, its address at 12 and its size at 16 for
    // array 0. Array 1 is one entry further on, at 20 and 24.
    Ptr context = b->BlockContext();
    int32_t address, size;
    std::memcpy(&address, context + 12 + 8, 4);
    std::memcpy(&size, context + 16 + 8, 4);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The address is held in 32 bits. It goes through the unsigned type so that an address with
    // the top bit set is not sign-extended when it is widened to a pointer.
    const auto* data = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
    // The size is in bytes and a pair takes 8 of them, so i / 4 is the index of the pair's first
    // integer. A size of 16 gives data[0] with data[1], then data[2] with data[3].
    for (int32_t i = 0; i + 8 <= size; i += 8) pairs.push_back({data[i / 4], data[i / 4 + 1]});
    return pairs;
}

TEST_F(BlockMessagesTest, GetConBlocksListsTheOutputFirst) {
    runtime::test::ErrorRecorder errors;
    RunAs(c_);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    // Asked from either end of each wire, the output connector leads.
    struct Case {
        int32_t block, con;
        P pairs;
    };
    const Case cases[] = {{1, 0, {{0, 0}, {1, 0}}}, {0, 0, {{0, 0}, {1, 0}}}, {2, 0, {{1, 1}, {2, 0}}},
                          {1, 1, {{1, 1}, {2, 0}}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "block " << k.block << " connector " << k.con);
        // The array passed in is empty, with no bytes and no data. The call has to size array 1 of
        // the calling block itself, which is why the result is read back from the sink's context.
        EXPECT_EQ(GetConBlocks(k.block, k.con, 1, runtime::kTypeInteger, 8, 0, nullptr),
                  static_cast<int32_t>(k.pairs.size()));
        EXPECT_EQ(Pairs(c_), k.pairs);
    }
    EXPECT_TRUE(errors.None());

    // Two inputs wired first and the output joined last: the output is moved to the front.
    CBlock* e = Place("Sink");
    CBlock* f = Place("Sink");
    CBlock* g = Place("Source");
    // The three new blocks are numbers 3, 4 and 5. The net starts as input to input, so the output
    // at number 5 is the last to join and yet must be listed first.
    ASSERT_EQ(Connect(e, 0, f, 0), 1);
    ASSERT_EQ(Connect(e, 0, g, 0), 1);
    EXPECT_EQ(GetConBlocks(3, 0, 1, runtime::kTypeInteger, 8, 0, nullptr), 3);
    const P pairs = Pairs(c_);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(5, 0));
    for (CBlock* x : {e, f, g}) x->Dispose();

    // A connector that does not exist or no object: the array is emptied.
    EXPECT_EQ(GetConBlocks(1, 2, 1, runtime::kTypeInteger, 8, 0, nullptr), 0);
    // The array still held three pairs from the call before, so an empty one shows that old
    // results are cleared and not left behind.
    EXPECT_TRUE(Pairs(c_).empty());
    EXPECT_EQ(GetConBlocks(9, 0, 1, runtime::kTypeInteger, 8, 0, nullptr), 0);

    // Not a dynamic two-column integer array: error 135.
    struct Bad {
        int16_t number, type;
        int32_t rowBytes;
    };
    // Each row breaks one condition: array 0 in place of array 1, real numbers in place of
    // integers, and rows of 4 bytes, which is one column in place of two.
    for (const Bad& b : {Bad{0, runtime::kTypeInteger, 8}, Bad{1, runtime::kTypeReal, 16}, Bad{1, runtime::kTypeInteger, 4}}) {
        SCOPED_TRACE(testing::Message() << "array " << b.number << " type " << b.type << " row " << b.rowBytes);
        errors.Clear();
        EXPECT_EQ(GetConBlocks(1, 0, b.number, b.type, b.rowBytes, 0, nullptr), 0);
        EXPECT_EQ(errors.Only(), kErrConBlocksArray);
    }
}

TEST_F(BlockMessagesTest, ConnectorValuesByIndexShareTheNet) {
    for (CBlock* x : {a_, b_, c_}) ASSERT_EQ(x->LoadMod(0), 0);   // links the connectors to their values
    RunAs(a_);
    // The value is written at the source's output and read at the pass-through's input. They are
    // the two ends of one wire, so no simulation step is needed to carry it over.
    SetIndexedConValue(0, 2.5);
    EXPECT_EQ(GetIndexedConValue2(1, 0), 2.5);
    // This is the second wire, from connector 1 of the pass-through to the sink. The sink then
    // reads it as its own connector 0.
    SetIndexedConValue2(1, 1, -4.0);
    RunAs(c_);
    EXPECT_EQ(GetIndexedConValue(0), -4.0);
    // No library block: the read gives 0 and the write changes nothing.
    EXPECT_EQ(GetIndexedConValue2(9, 0), 0.0);
    SetIndexedConValue2(9, 0, 1.0);
    // Undoes the LoadMod at the top before TearDown disposes of the blocks.
    for (CBlock* x : {a_, b_, c_}) x->UnloadMod(true);
}

TEST_F(BlockMessagesTest, ConnectorMessageSwitchesAndDirectDelivery) {
    runtime::test::ErrorRecorder errors;
    ws_->conMsgSimulation = 0;
    // The answer is the setting before the call, and a nonzero flag is stored as 1: passing 5
    // answers 0 and stores 1, and passing 0 then answers 1.
    EXPECT_EQ(SimulateConnectorMsgs(5), 0);
    EXPECT_EQ(ws_->conMsgSimulation, 1);
    EXPECT_EQ(SimulateConnectorMsgs(0), 1);
    EXPECT_EQ(ws_->conMsgSimulation, 0);

    // A block that turned SIMULATE off is not sent it.
    RunAs(c_);
    // The switch applies to the calling block, which is why the sink is made the caller before it
    // is turned off and again before it is turned on.
    GetSimulateMsgs(0);
    SendMsgToBlock(2, SIMULATE);
    EXPECT_TRUE(gHeard.empty());
    RunAs(c_);
    GetSimulateMsgs(1);
    SendMsgToBlock(2, SIMULATE);
    EXPECT_EQ(gHeard.size(), 1u);

    // Straight to a block's connector: its handler runs; a missing connector or block is an error.
    gHeard.clear();
    RunAs(a_);
    SendConnectorMsgToBlock(2, 0);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].block, c_);
    EXPECT_EQ(gHeard[0].message, 90);
    EXPECT_TRUE(errors.None());
    // The sink has connector 0 only, so 1 is the first number past its range. The recorder is
    // cleared before the next case because Only looks at a single error.
    SendConnectorMsgToBlock(2, 1);
    EXPECT_EQ(errors.Only(), kErrConnectorNumber);
    errors.Clear();
    SendConnectorMsgToBlock(7, 0);
    EXPECT_EQ(errors.Only(), kErrNoBlock);
    EXPECT_FALSE(gConMessageBreak);

    // The type of an unconnected or missing connector is 0.
    EXPECT_EQ(GetConnectedType2(2, 1), 0);
    EXPECT_EQ(GetConnectedType2(7, 0), 0);
    // Both connectors lie on the same wire and must report the same type, whatever its value is.
    EXPECT_EQ(GetConnectedType2(1, 0), GetConnectedType2(0, 0));
}

TEST_F(BlockMessagesTest, ConnectorNamesComeFromTheNameList) {
    struct Case {
        int32_t block, con;
        const char* name;
    };
    const Case cases[] = {{1, 0, "Input"}, {1, 1, "Output"}, {1, 2, ""}, {1, -1, ""}, {0, 0, ""}, {9, 0, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "block " << k.block << " connector " << k.con);
        // The buffer starts as a three-letter text, so a case that expects an empty name fails if
        // the call leaves the buffer untouched.
        Str255 dest = {3, 'x', 'y', 'z'};
        EXPECT_EQ(GetConName(dest, k.block, k.con), dest);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dest + 1), dest[0]), k.name);
    }
    struct Lookup {
        int32_t block;
        const char* name;
        int32_t number;
    };
    // Letter case is ignored but the whole name has to match: one letter more or one letter less
    // gives -1, and so does a block whose type has no name list.
    const Lookup lookups[] = {{1, "input", 0}, {1, "OUTPUT", 1}, {1, "Inputs", -1}, {1, "Inpu", -1}, {0, "Output", -1}};
    for (const Lookup& k : lookups) {
        SCOPED_TRACE(k.name);
        Str255 name;
        name[0] = static_cast<unsigned char>(std::strlen(k.name));
        std::memcpy(name + 1, k.name, name[0]);
        EXPECT_EQ(GetConNumber(k.block, name), k.number);
    }
}

TEST_F(BlockMessagesTest, KindsFramesAndTypesOfObjects) {
    runtime::test::ErrorRecorder errors;
    auto* text = new CTextBlock;
    const Rect textFrame = {10, 20, 30, 140};
    text->ITextBlock(&textFrame, ws_);
    text->PutInBlockLists(false);   // number 3
    // Four different sides, so that a swapped pair would show in the result.
    b_->modWhere = Rect{5, 6, 7, 8};

    struct Case {
        int32_t block, kind;
        std::vector<int32_t> frame;
    };
    const Case cases[] = {{1, kFrameBlock, {5, 6, 7, 8}}, {3, kFrameText, {10, 20, 30, 140}}, {8, 0, {0, 0, 0, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.block);
        // Filled with -1, so the case without an object proves that the frame is written as zeros
        // and not just skipped.
        int32_t r[4] = {-1, -1, -1, -1};
        EXPECT_EQ(GetBlockTypePosition(k.block, 1, runtime::kTypeInteger, 4, 16, r), k.kind);
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), k.frame);
    }
    EXPECT_TRUE(errors.None());
    // Four sides of 4 bytes need 16, and this array has 12. The call after it gives the right size
    // but no data, which is the same error.
    int32_t small[3] = {};
    EXPECT_EQ(GetBlockTypePosition(1, 1, runtime::kTypeInteger, 4, 12, small), 0);
    EXPECT_EQ(errors.Only(), kErrFrameArray);
    errors.Clear();
    EXPECT_EQ(GetBlockTypePosition(1, 1, runtime::kTypeInteger, 4, 16, nullptr), 0);
    EXPECT_EQ(errors.Only(), kErrFrameArray);

    // The block type string of a library block; nothing for a text block.
    Str255 expected = {0};
    Boolean star = false;
    b_->itsVocab->GetBlockTypeString(expected, &star);
    // Starts with two letters in it. The text block has no type string, so its call must set the
    // length to 0.
    Str255 dest = {2, 'x', 'y'};
    GetBlockType(dest, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dest + 1), dest[0]),
              std::string(reinterpret_cast<char*>(expected + 1), expected[0]));
    GetBlockType(dest, 3);
    EXPECT_EQ(dest[0], 0);

    RunAs(b_);
    // The flag is reduced to 0 or 1: passing 7 stores 1.
    MakeOptimizerBlock(7);
    EXPECT_EQ(b_->optimizer, 1);
    MakeOptimizerBlock(0);
    EXPECT_EQ(b_->optimizer, 0);
    text->Dispose();
}

// Builds a length-prefixed string from a C string for the calls that take one. The length has to
// fit in one byte, so the text may have 255 characters at most.
struct PText {
    Str255 s;
    explicit PText(const char* t) {
        s[0] = static_cast<unsigned char>(std::strlen(t));
        std::memcpy(s + 1, t, s[0]);
    }
};

TEST_F(BlockMessagesTest, FindBlockAndFindNextWalkTheMatches) {
    a_->SetLabel(PText("Queue A").s);
    b_->SetLabel(PText("my queue").s);
    c_->SetLabel(PText("Sink").s);
    auto* text = new CTextBlock;
    const Rect frame = {0, 0, 20, 100};
    text->ITextBlock(&frame, ws_);
    text->PutInBlockLists(false);   // number 3

    struct Case {
        const char* text;
        int32_t which, whole;
        std::vector<int32_t> found;   // FindBlock, then FindNext until -1
    };
    // A partial search ignores case and matches anywhere in the label, so "que" finds "Queue A"
    // and "my queue". A whole search compares the full label with its case: "Sink" is found,
    // "sink" is not, and "Queue" does not match "Queue A". An empty text and the unknown kind 9
    // find nothing.
    const Case cases[] = {
        {"que", kFindLabel, 0, {0, 1}},
        {"QUEUE", kFindLabel, 0, {0, 1}},
        {"Sink", kFindLabel, 1, {2}},
        {"sink", kFindLabel, 1, {}},
        {"Queue", kFindLabel, 1, {}},
        {"", kFindLabel, 0, {}},
        {"que", 9, 0, {}},
        {"que", kFindText, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::vector<int32_t> found;
        // The search text is a temporary that is gone before the first FindNext, so the search
        // cannot depend on the caller's string. The limit of 10 stops the loop if the search never
        // answers -1.
        for (int32_t n = FindBlock(PText(k.text).s, k.which, 1, k.whole, 1); n != -1 && found.size() < 10; n = FindNext())
            found.push_back(n);
        EXPECT_EQ(found, k.found);
        // A search that has run out keeps answering -1 and does not start again.
        EXPECT_EQ(FindNext(), -1);
    }
    text->Dispose();
}

TEST_F(BlockMessagesTest, SelectionFromBlockCode) {
    auto selection = [&] {
        std::vector<int> on;
        for (CBlock* x : {a_, b_, c_}) on.push_back(x->selected);
        return on;
    };
    RunAs(b_);
    // Has no block argument: it acts on the calling block, here number 1.
    SelectBlock(1);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 0}));
    AddBlockToSelection(2);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 1}));
    SelectBlock2(0, 1);   // the selection is replaced
    EXPECT_EQ(selection(), (std::vector<int>{1, 0, 0}));
    // Flag 0 only unselects, so nothing takes the place of block 0. The calls with number 9 then
    // find no object and must leave the selection empty; adding it still answers 0.
    SelectBlock2(0, 0);
    SelectBlock2(9, 1);
    EXPECT_EQ(AddBlockToSelection(9), 0);
    EXPECT_EQ(selection(), (std::vector<int>{0, 0, 0}));
}

TEST_F(BlockMessagesTest, GetConnectedTextBlockFollowsConnectingObjectsToTheLabel) {
    runtime::test::ErrorRecorder errors;
    const Rect frame = {0, 0, 20, 100};
    auto* label = new CTextBlock;
    label->ITextBlock(&frame, ws_);
    label->PutInBlockLists(false);   // 3
    auto* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{50, 50});
    dot->PutInBlockLists(false);     // 4
    // The sink's input reaches the label through the dot; the first net has none.
    ASSERT_EQ(Connect(c_, 0, dot, 0), 1);
    ASSERT_EQ(Connect(dot, 0, label, 0), 1);
    struct Case {
        int32_t block, con, found, error;
    };
    // From the sink the wire runs to the dot and on to the label, number 3. The rows with an error
    // name a connector or a block that does not exist; a connector that simply has no label
    // answers -1 with no error.
    const Case cases[] = {
        {2, 0, 3, -1}, {0, 0, -1, -1}, {1, 0, -1, -1},
        {1, 1, -1, -1},   // the label hangs on the sink's side: only wires that touch the block count
        {2, 1, -1, kErrTextBlockConnector}, {9, 0, -1, kErrTextBlockConnector}, {2, -1, -1, kErrTextBlockConnector},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "block " << k.block << " connector " << k.con);
        errors.Clear();
        EXPECT_EQ(GetConnectedTextBlock(k.block, k.con), k.found);
        EXPECT_EQ(errors.Only(), k.error);
    }
    dot->Dispose();
    label->Dispose();
}

// A connector text inside a stand-in hierarchical block leads out to the net of the
// block's connector it stands for, where the label hangs.
TEST_F(BlockMessagesTest, GetConnectedTextBlockLeavesHierarchicalBlocksThroughConnectorTexts) {
    CBlock* h = Place("Pass");   // 3
    h->objKind = kObjHBlock;
    const Rect frame = {0, 0, 20, 100};
    auto* label = new CTextBlock;
    label->ITextBlock(&frame, ws_);
    label->PutInBlockLists(false);   // 4
    ASSERT_EQ(Connect(h, 0, label, 0), 1);

    auto* inner = new CWorkSht;
    // The inner worksheet shares the value store, the node records and the global list with the
    // outer one, so numbering carries on across both: the connector text is 5 and the inner block
    // 6.
    inner->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
    inner->parentBlock = reinterpret_cast<CHBlock*>(h);
    auto* conText = new CConTextBlock;
    conText->ITextBlock(&frame, inner);
    // Counted from 1, since 0 means that the text stands for no connector.
    conText->parentCon = 1;   // the block's connector 0
    conText->PutInBlockLists(false);   // 5
    auto* x = new CBlock;
    x->IBlock(Type("Sink"), inner, Point{0, 0});
    x->PutInBlockLists(false);   // 6
    NetRec2 w = {kPlainConnection, x, conText, 0, 0, 0};
    ASSERT_EQ(inner->MakeCon(&w, false), 1);

    // The way out goes from block 6 to the connector text, from there to connector 0 of the
    // enclosing block, and along its wire to the label, number 4.
    EXPECT_EQ(GetConnectedTextBlock(6, 0), 4);
    conText->parentCon = 0;   // stands for no connector
    EXPECT_EQ(GetConnectedTextBlock(6, 0), -1);
    inner->parentBlock = nullptr;
    EXPECT_EQ(GetConnectedTextBlock(6, 0), -1);   // no enclosing block to leave to
    inner->Dispose();
    label->Dispose();
    h->Dispose();
}

TEST_F(BlockMessagesTest, HidingABlockAndAddingItToTheScrap) {
    EXPECT_EQ(MakeBlockInvisible(1, 1), 0);
    EXPECT_EQ(b_->invisible, 1);
    b_->SelectWkObj(true, false);   // an invisible block is not selected by a click
    EXPECT_EQ(b_->selected, 0);
    EXPECT_EQ(MakeBlockInvisible(1, 0), 0);
    EXPECT_EQ(b_->invisible, 0);
    EXPECT_EQ(MakeBlockInvisible(7, 1), -1);

    // A scrap being built: the block is added to it, the selection stays.
    gScrapHandle = NewHandle(0);
    a_->SelectWkObj(false, false);
    EXPECT_EQ(AddBlockToClipboard(2), 0);
    EXPECT_GT(GetHandleSize(gScrapHandle), 0);
    EXPECT_EQ(a_->selected, 1);
    DisposeHandle(gScrapHandle);
    gScrapHandle = nullptr;

    // No scrap: the block alone becomes the selection and the worksheet's copy runs.
    static CWorkSht* copied = nullptr;
    copied = nullptr;
    SetWorksheetCopyCommand([](CWorkSht* ws) { copied = ws; });
    EXPECT_EQ(AddBlockToClipboard(2), 0);
    // Taken out again so that no later test runs this lambda.
    SetWorksheetCopyCommand(nullptr);
    EXPECT_EQ(copied, ws_);
    EXPECT_EQ(a_->selected, 0);
    EXPECT_EQ(c_->selected, 1);
    EXPECT_EQ(AddBlockToClipboard(9), 1);
}

}  // namespace
