// A partner connects with the path of a file: a model file opens and is served under its
// path; a file that is no model (a text, a file of no kind the program knows, an empty or
// damaged model file) is refused in words and puts nothing on the user's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/tests/ServedTankModel.h"
#include "blockcall/Trampoline.h"
#include "host/bus/LinkBus.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

// Named: the test programs build several files as one unit.
namespace partner_topics {

// Starts the program without a display on a bus of its own and speaks to it from outside: Call
// runs gdbus as a separate process, and the tests judge the text it prints. The program has to
// answer while that process waits, so the call goes through RunWhileServing. SetUp needs the bus
// ready before the program starts, and the application made last. The test first tries four files
// that must be refused, comparing the window count each time, then connects to a copied sample
// model and asks it for a value.
class PartnerTopics : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Ready());
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        ASSERT_TRUE(host::bus::Serving());
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        gInitializing = 0;
    }
    void TearDown() override {
        myEveryRa4 = 0;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        // TearDown also runs when an ASSERT has ended SetUp early, and app_ is still null then.
        if (app_ != nullptr) app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    static int Windows() {
        int count = 0;
        // Walks the window list by its links. The count serves for comparison with an earlier one,
        // so windows that were there from the start do no harm.
        for (WindowPeek w = LMGetWindowList(); w != nullptr; w = w->nextWindow) ++count;
        return count;
    }
    std::string Call(const std::string& topic, const std::string& method, std::vector<std::string> args = {}) {
        std::vector<std::string> argv = {"gdbus", "call", "--session", "--dest", host::bus::BusNameOf("Korvan"),
                                         "--object-path", host::bus::TopicPathOf(topic), "--method",
                                         std::string(host::bus::kInterface) + "." + method};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunWhileServing(folder_, std::move(argv)).output;
    }

    testsupport::TempFolder config_{"partner-config"};
    // Declared before bus_, whose initializer takes this folder's path. Members are destroyed in
    // reverse order, so the folder outlasts the bus.
    testsupport::TempFolder folder_{"partner-topics"};
    testsupport::PrivateBus bus_{folder_.Path()};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(PartnerTopics, OnlyAModelFileOpensForAPartner) {
    std::ofstream(folder_.Path("note.txt")) << "a note\r";
    std::ofstream(folder_.Path("passwd")) << "root:x:0:0:root:/root:/bin/bash\n";
    // Opening the stream is what creates the file; it stays zero bytes long.
    std::ofstream(folder_.Path("empty.mok")).flush();
    {
        std::ofstream junk(folder_.Path("junk.mok"), std::ios::binary);
        // A fixed seed gives the same 5000 bytes in each run, so a failure can be repeated.
        std::mt19937 random(6);
        for (int i = 0; i < 5000; ++i) junk.put(static_cast<char>(random()));
    }
    const int windows = Windows();
    const struct {
        const char* file;
        const char* said;
    } refused[] = {
        {"note.txt", "is not a model file"},
        {"passwd", "is not a model file"},
        {"empty.mok", "could not be opened"},
        {"junk.mok", "could not be opened"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        const std::string path = folder_.Path(c.file);
        const std::string answer = Call(path, "Connect");
        EXPECT_NE(answer.find("org.korvan.Link1.Error.NotProcessed"), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.said), std::string::npos) << answer;
        EXPECT_NE(answer.find(path), std::string::npos) << answer;
        EXPECT_EQ(Windows(), windows) << "nothing opened on the user's screen";
        // A refused Connect must leave no topic behind, so a Request under the same path has to
        // fail as well.
        EXPECT_NE(Call(path, "Request", {"GLOBAL0"}).find("NotProcessed"), std::string::npos) << "nothing is served";
    }

    // A model file opens and is served under its path.
    const std::string model = folder_.Path("Tank.mok");
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model);
    EXPECT_EQ(Call(model, "Connect"), "(true,)");
    ASSERT_NE(gActiveModelDoc, nullptr);
    // The name is a Pascal string: byte 0 is the length, here 8, and the characters start at byte
    // 1.
    const unsigned char* name = gActiveModelDoc->worksheet->name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Tank.mok");
    EXPECT_EQ(Call(model, "Request", {"GLOBAL0"}), "('0',)");
}

}  // namespace partner_topics
