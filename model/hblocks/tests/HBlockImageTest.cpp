// Hierarchical blocks in stored worksheet images: a nested model crosses the Macintosh
// form and comes back byte for byte, damaged private types and contents fail with the
// model's damage message, and nesting deeper than a model may hold is refused everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/SwapWKST.h"
#include "model/blocks/WorkShtImage.h"
#include "model/files/ModelFile.h"
#include "model/hblocks/tests/HBlockTestSupport.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/RecordFile.h"
#include "testsupport/Failures.h"
#include "toolbox/memory/Memory.h"

namespace {

using testsupport::FailureOf;

std::vector<uint8_t> HBlockImageBytes(Handle h) { return std::vector<uint8_t>(*h, *h + GetHandleSize(h)); }
Handle ToHandle(const std::vector<uint8_t>& b) {
    Handle h = NewHandle(static_cast<int32_t>(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}
size_t Find(const std::vector<uint8_t>& b, const char* four, size_t from = 0) {
    auto at = std::search(b.begin() + long(from), b.end(), four, four + 4);
    return at == b.end() ? std::string::npos : size_t(at - b.begin());
}
size_t Count(const std::vector<uint8_t>& b, const char* four) {
    size_t n = 0;
    for (size_t at = Find(b, four); at != std::string::npos; at = Find(b, four, at + 4)) ++n;
    return n;
}
void PutBig32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutLittle32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class HBlockImage : public blocktest_hb::HBlockFileFixture {
protected:
    void TearDown() override {
        for (CWorkSht*& ws : others_) __ForgetObject(ws);
        gLibLink = nullptr;
        HBlockFileFixture::TearDown();
    }
    CWorkSht* NewWorkSht() {
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        others_.push_back(ws);
        return ws;
    }
    // A source block wired into `levels` hierarchical blocks, each inside the one before.
    void BuildNested(int levels) {
        CBlock* source = new CBlock;
        source->IBlock(gain_, ws_, Point{40, 10});
        source->PutInBlockLists(false);
        CBlock* gain = nullptr;
        CHBlock* h = blocktest_hb::Nest(holder_, gain_, ws_, Point{40, 200}, levels - 1, &gain);
        NetRec2 wire = {kPlainConnection, source, h, 1, 0, 0};
        ASSERT_NE(ws_->MakeCon(&wire, false), 0);
        ChangedSimOrder(ws_, ws_, 0);
    }
    // The model as the program writes it once it has read it back (the model built here
    // has no block numbers yet), read again: its file's bytes and its worksheet.
    CWorkSht* Settled(const std::string& name, std::vector<uint8_t>* bytes) {
        const std::string first = folder_ + "/" + name + "-built.mok", second = folder_ + "/" + name + ".mok";
        WriteModelFile(first, ws_, doc_);
        CWorkSht* once = nullptr;
        EXPECT_EQ(FailureOf([&] { once = ReadModelFile(first, &doc_); }), 0);
        if (once == nullptr) return nullptr;
        WriteModelFile(second, once, doc_);
        others_.push_back(once);
        *bytes = blocktest_hb::FileBytes(second);
        return once;
    }
    ModelDocument doc_;
    std::vector<CWorkSht*> others_;
};

TEST_F(HBlockImage, AThreeDeepModelCrossesTheMacintoshFormAndComesBackByteForByte) {
    BuildNested(3);
    std::vector<uint8_t> model;
    CWorkSht* settled = Settled("three", &model);
    ASSERT_NE(settled, nullptr);
    Handle image = settled->GetWorkShtHandle();
    const std::vector<uint8_t> intel = HBlockImageBytes(image);
    DisposeHandle(image);
    EXPECT_EQ(Count(intel, "KLBH"), 3u) << "three hierarchical blocks, tags low byte first";

    // The big-endian twin of the same model.
    Handle mac = ToHandle(intel);
    int32_t message = 0;
    ASSERT_EQ(FailureOf([&] { swapWKST(kToMacForm, mac); }, &message), 0) << message % 65536;
    const std::vector<uint8_t> macBytes = HBlockImageBytes(mac);
    EXPECT_EQ(ImageVersionWord(mac), 2805u);
    EXPECT_EQ(Count(macBytes, "HBLK"), 3u);
    EXPECT_EQ(Count(macBytes, "VOCB"), 3u);
    // Each private type's resources are in library order: its 'PARM' starts with the
    // variable count, the block kind (hierarchical) and the version 2800 high byte first.
    size_t vocb = Find(macBytes, "VOCB");
    ASSERT_NE(vocb, std::string::npos);
    size_t parm = std::string::npos;
    for (size_t at = vocb; at + 4 < macBytes.size(); ++at)
        if (macBytes[at] == 1 && macBytes[at + 1] == parm::kHierarchical && macBytes[at + 2] == 0x0A &&
            macBytes[at + 3] == 0xF0) { parm = at; break; }
    EXPECT_NE(parm, std::string::npos) << "the private type's header in Macintosh order";

    // Back to this machine's form: the very image it came from.
    Handle back = ToHandle(macBytes);
    ASSERT_EQ(FailureOf([&] { swapWKST(kToIntelForm, back); }), 0);
    EXPECT_TRUE(HBlockImageBytes(back) == intel);
    DisposeHandle(back);

    // Expanded straight from the Macintosh form, the model saves and reads back as the
    // model it was. (The wires of an expanded worksheet have not yet worked out which of
    // their ends are entered in the simulation order; the model reader does that.)
    CWorkSht* copy = NewWorkSht();
    ASSERT_EQ(FailureOf([&] { copy->ExpandWKST(mac, true); }), 0);
    DisposeHandle(mac);
    const std::string expanded = folder_ + "/from-image.mok", path = folder_ + "/from-image-again.mok";
    WriteModelFile(expanded, copy, doc_);
    ModelDocument doc;
    CWorkSht* read = nullptr;
    ASSERT_EQ(FailureOf([&] { read = ReadModelFile(expanded, &doc); }), 0);
    ASSERT_NE(read, nullptr);
    others_.push_back(read);
    WriteModelFile(path, read, doc);
    const std::vector<uint8_t> again = blocktest_hb::FileBytes(path);
    EXPECT_EQ(std::mismatch(model.begin(), model.end(), again.begin(), again.end()).first - model.begin(),
              long(model.size()));
    EXPECT_EQ(again.size(), model.size());
}

TEST_F(HBlockImage, DamagedPrivateTypesAndContentsFailWithTheirMessage) {
    BuildNested(1);
    std::vector<uint8_t> model;
    CWorkSht* settled = Settled("one", &model);
    ASSERT_NE(settled, nullptr);
    Handle image = settled->GetWorkShtHandle();
    Handle macImage = ToHandle(HBlockImageBytes(image));
    swapWKST(kToMacForm, macImage);
    const std::vector<uint8_t> mac = HBlockImageBytes(macImage);
    DisposeHandle(image);
    DisposeHandle(macImage);
    const size_t vocb = Find(mac, "VOCB");
    ASSERT_NE(vocb, std::string::npos);
    const size_t firstResource = vocb + 8 + 132;
    const size_t contents = Find(mac, "WKST", firstResource);
    ASSERT_NE(contents, std::string::npos);

    constexpr int32_t kDamaged = 300 * 65536 + 85;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t message;
    };
    const Case cases[] = {
        {"private type one byte short", [&](auto& b) { PutBig32(b, vocb + 4, 131); }, kDamaged},
        {"private type one byte long", [&](auto& b) { PutBig32(b, vocb + 4, 133); }, kDamaged},
        {"no private type", [&](auto& b) { b[vocb] = 'X'; }, kDamaged},
        {"resource past the end", [&](auto& b) { PutBig32(b, firstResource, 0x7FFFFFF0); }, kDamaged},
        {"negative resource length", [&](auto& b) { PutBig32(b, firstResource, 0xFFFFFFF0); }, kDamaged},
        {"cut inside a resource", [&](auto& b) { b.resize(firstResource + 6); }, kDamaged},
        {"cut inside the contents", [&](auto& b) { b.resize(contents + 10); }, kDamaged},
        {"no contents after the resources", [&](auto& b) { b[contents] = 'X'; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = mac;
        c.damage(bytes);
        Handle h = ToHandle(bytes);
        CWorkSht* ws = NewWorkSht();
        int32_t message = -1;
        EXPECT_EQ(FailureOf([&] { ws->ExpandWKST(h, true); }, &message), kSilentCancel);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(ws->objects->GetNumItems(), 0);
        DisposeHandle(h);
    }

    // The same private type in a model file: its length is exact or the file is damaged.
    const size_t fileVocb = Find(model, "BCOV");
    ASSERT_NE(fileVocb, std::string::npos);
    const Case fileCases[] = {
        {"file private type one byte short", [&](auto& b) { PutLittle32(b, fileVocb + 4, 131); }, kDamaged},
        {"file private type one byte long", [&](auto& b) { PutLittle32(b, fileVocb + 4, 133); }, kDamaged},
        {"file resource past the end", [&](auto& b) { PutLittle32(b, fileVocb + 8 + 132, 0x7FFFFFF0); }, kDamaged},
    };
    for (const Case& c : fileCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = model;
        c.damage(bytes);
        const std::string path = folder_ + "/damaged.mok";
        WriteBytes(path, bytes);
        ModelDocument doc;
        CWorkSht* read = nullptr;
        int32_t message = -1;
        EXPECT_EQ(FailureOf([&] { read = ReadModelFile(path, &doc); }, &message), kSilentCancel);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(read, nullptr);
    }
}

// As deep as a model may go, and one level deeper, through the model file, the image in
// both forms and the clipboard's expansion.
TEST_F(HBlockImage, NestingDeeperThanAModelMayHoldIsRefusedEverywhere) {
    for (int levels : {kMaxHBlockDepth, kMaxHBlockDepth + 1}) {
        SCOPED_TRACE(testing::Message() << levels << " levels");
        __ForgetObject(ws_);
        ws_ = NewWorkSht();
        others_.pop_back();
        BuildNested(levels);
        const bool refused = levels > kMaxHBlockDepth;

        const std::string path = folder_ + "/deep.mok";
        WriteModelFile(path, ws_, doc_);
        ModelDocument doc;
        CWorkSht* read = nullptr;
        EXPECT_EQ(FailureOf([&] { read = ReadModelFile(path, &doc); }) != 0, refused);
        if (read != nullptr) others_.push_back(read);

        Handle image = ws_->GetWorkShtHandle();
        const std::vector<uint8_t> intel = HBlockImageBytes(image);
        int32_t message = 0;
        EXPECT_EQ(FailureOf([&] { swapWKST(kToMacForm, image); }, &message) != 0, refused);
        if (refused) {
            EXPECT_EQ(message, 300 * 65536 + 85);
        }
        DisposeHandle(image);

        Handle expand = ToHandle(intel);
        CWorkSht* copy = NewWorkSht();
        EXPECT_EQ(FailureOf([&] { copy->ExpandWKST(expand, true); }) != 0, refused);
        EXPECT_EQ(copy->objects->GetNumItems(), refused ? 0 : 2);
        DisposeHandle(expand);
    }
}

}  // namespace
