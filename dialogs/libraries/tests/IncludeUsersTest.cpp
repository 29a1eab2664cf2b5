// After an include file changed, the block types compiled with it are compiled again, and
// only those.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <cstring>
#include <fstream>

#include "devtools/driver/IncludeFiles.h"
#include "dialogs/libraries/BlockTypeCompile.h"
#include "dialogs/libraries/IncludeUsers.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace libwindowtest;

// A null handle, or one that holds no data after LoadResource, gives an empty vector. Otherwise
// the bytes are copied out, so a later compile cannot change a result the test has kept for
// comparison.
std::vector<char> IncludeUserBytesOf(Handle h) {
    if (h == nullptr) return {};
    LoadResource(h);
    return *h == nullptr ? std::vector<char>{} : std::vector<char>(*h, *h + GetHandleSize(h));
}

class IncludeUsers : public ProgramWithSample {
protected:
    // Includes are looked up in a temporary folder for the length of a test. The global is
    // switched after the base setup and put back before the base teardown, so no later test sees
    // this folder.
    void SetUp() override {
        ProgramWithSample::SetUp();
        saved_ = vorl::gExtensionsFolder;
        vorl::gExtensionsFolder = extensions_.Path();
    }
    void TearDown() override {
        vorl::gExtensionsFolder = saved_;
        ProgramWithSample::TearDown();
    }
    void WriteInclude(const std::string& text) {
        std::ofstream(extensions_.Path() + "/Shared.h", std::ios::binary) << text;
    }
    CVocab* Named(const std::string& name) {
        for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i)
            if (Text(v->vocabName) == name) return v;
        return nullptr;
    }
    // The old text is copied out before the handle is resized, and *h is read again afterwards,
    // because SetHandleSize may move the block.
    static void PrependToSource(CVocab* v, const std::string& text) {
        Handle h = v->res[kVocabVORL];
        LoadResource(h);
        std::string source(*h, *h + GetHandleSize(h));
        source = text + source;
        SetHandleSize(h, static_cast<Size>(source.size()));
        std::memcpy(*h, source.data(), source.size());
    }
    static int32_t CompileDateOf(CVocab* v) { return parm::Get32(*v->blockHeader, parm::kCompileDate); }

    testsupport::TempFolder extensions_{"includeusers"};
    std::string saved_;
};

TEST_F(IncludeUsers, OnlyTheBlockTypesCompiledWithTheIncludeAreCompiledAgain) {
    WriteInclude("REAL sharedOne;\r");
    CVocab* user = Named("Constant");
    ASSERT_NE(user, nullptr);
    PrependToSource(user, "#include \"Shared.h\"\r");
    std::string problem;
    ASSERT_TRUE(RecompileBlockType(user, false, &problem)) << problem;
    // The source says "Shared.h" and the question says "shared.h", so this also holds the match to
    // ignoring case.
    ASSERT_TRUE(UsesInclude(user, "shared.h")) << "its debug information names the include";
    const std::vector<char> before = IncludeUserBytesOf(user->Res(kVocabMSTT));

    // With every date set to 0, a date other than 0 further down can only come from a compile
    // after this point.
    for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) parm::Put32(*v->blockHeader, parm::kCompileDate, 0);
    WriteInclude("REAL sharedOne;\rREAL sharedTwo[5];\r");
    EXPECT_EQ(RecompileIncludeUsers("Shared.h"), 1);
    EXPECT_NE(CompileDateOf(user), 0);
    EXPECT_NE(IncludeUserBytesOf(user->Res(kVocabMSTT)), before) << "the new variable is in its static table";
    for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) {
        if (v == user) continue;
        EXPECT_FALSE(UsesInclude(v, "Shared.h")) << Text(v->vocabName);
        EXPECT_EQ(CompileDateOf(v), 0) << Text(v->vocabName) << " is left alone";
    }
    // No block type was compiled with this name, so the count is 0.
    EXPECT_EQ(RecompileIncludeUsers("Other.h"), 0);
}

}  // namespace
