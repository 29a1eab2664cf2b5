// app/tests/HeadlessInputTest.cpp
// What a run without windows makes of input that is not what it should be: a model that
// lost part of itself as it was read is not run, and says so on stderr with a failure
// status; a library given on the command line opens for the models after it; no model, a
// "--" before the files, a model named as a folder and an output that cannot be written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/BuiltProgram.h"
#include "app/tests/OneBlockModel.h"
#include "testsupport/TempPath.h"

namespace {

std::string HeadlessReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct HeadlessEnd {
    int status = -1;
    std::string out, err;
};

// The program run to its end without a display on `args`, its configuration in `folder`,
// stdout and stderr kept apart (stdout to `outTo` when given).
HeadlessEnd RunHeadlessApart(const testsupport::TempFolder& folder, const std::vector<std::string>& args,
                       const std::string& outTo = "") {
    const std::string out = folder.Path("stdout.txt"), err = folder.Path("stderr.txt");
    std::string command = "env -u DISPLAY XDG_CONFIG_HOME='" + folder.Path("config") + "' timeout 60 '" +
                          std::string(KORVAN_PROGRAM) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " > '" + (outTo.empty() ? out : outTo) + "' 2> '" + err + "'";
    const int raw = std::system(command.c_str());
    HeadlessEnd e;
    e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    e.out = HeadlessReadAll(out);
    e.err = HeadlessReadAll(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return e;
}

// The sample tank model copied into `folder` as `name`, with the byte `delta` past the
// first occurrence of `tag` set to `value`.
std::string SpoiledTank(const testsupport::TempFolder& folder, const std::string& name, const std::string& tag,
                        size_t delta, char value) {
    std::string model = HeadlessReadAll(kTank);
    const size_t at = model.find(tag);
    if (at == std::string::npos || at + delta >= model.size()) return "";
    model[at + delta] = value;
    std::ofstream(folder.Path(name), std::ios::binary) << model;
    return folder.Path(name);
}

// Each model lost a part of itself as it was read: its error is on stderr, the run is not
// started, no report is written, and the file is as it was.
TEST(HeadlessInput, AModelReadWithErrorsIsNotRun) {
    const testsupport::TempFolder folder("readerrors");
    struct Case {
        const char* what;
        std::string model;
        const char* said;
    };
    // A wire record ('WIRE', stored little end first): its tag, length and two words, then
    // the index of the block it leaves, which a high byte sends past the model's blocks.
    // A block record's type name ('BLOK' ... the name at a fixed place): a length over 31.
    std::vector<Case> cases = {
            {"a connection whose block is not in the model", SpoiledTank(folder, "Wire.mok", "ERIW", 19, '\x01'),
             "connections of the model could not be restored"},
    };
    // A library the model names that is gone, while the sample library beside the program
    // has a block type of the same name: not run with that library's code instead.
    WriteOneBlockModel(folder, "Constant", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
    if (HasFatalFailure()) return;
    std::filesystem::remove(folder.Path("Constant.lik"));
    cases.push_back({"a library that is gone", folder.Path("Constant.mok"), "found neither in the folder the model names"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.model.empty()) << "the sample model holds no such record";
        const std::string before = HeadlessReadAll(c.model);
        const HeadlessEnd e = RunHeadlessApart(folder, {"--headless", c.model});
        SCOPED_TRACE("stdout: " + e.out + "\nstderr: " + e.err);
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.err.find(c.said), std::string::npos);
        EXPECT_NE(e.err.find("was not started"), std::string::npos);
        EXPECT_EQ(e.out.find("running"), std::string::npos);
        const std::string report = c.model.substr(0, c.model.size() - 4) + " Report.txt";
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_EQ(HeadlessReadAll(c.model), before);
    }
}

// A type name too long to be one is damage: the model is refused as damaged, not run with
// a block named by whatever follows the name.
TEST(HeadlessInput, ABlockTypeNameLongerThanANameIsDamage) {
    const testsupport::TempFolder folder("longname");
    std::string model = HeadlessReadAll(kTank);
    const std::string name = "\x04Tank";   // the tank block's type name, stored as a Pascal string
    size_t at = model.find(name);
    ASSERT_NE(at, std::string::npos);
    model[at] = '\x84';
    std::ofstream(folder.Path("Long.mok"), std::ios::binary) << model;
    const HeadlessEnd e = RunHeadlessApart(folder, {"--headless", folder.Path("Long.mok")});
    SCOPED_TRACE("stdout: " + e.out + "\nstderr: " + e.err);
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("damaged or incomplete"), std::string::npos);
    EXPECT_EQ(e.out.find("running"), std::string::npos);
}

// A library named on the command line is open for the models after it: a model whose
// library is not where it recorded it (nor below it) finds its block type there.
TEST(HeadlessInput, ALibraryGivenOpensForTheModelsAfterIt) {
    const testsupport::TempFolder folder("givenlib"), elsewhere("givenlibelsewhere");
    WriteOneBlockModel(folder, "Given", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
    if (HasFatalFailure()) return;
    const std::string library = elsewhere.Path("Given.lik");
    std::filesystem::rename(folder.Path("Given.lik"), library);

    const HeadlessEnd without = RunHeadlessApart(folder, {"--headless", folder.Path("Given.mok")});
    EXPECT_EQ(without.status, 1) << without.out << without.err;
    EXPECT_NE(without.err.find("was not started"), std::string::npos) << without.err;

    const HeadlessEnd with = RunHeadlessApart(folder, {"--headless", library, folder.Path("Given.mok")});
    SCOPED_TRACE("stdout: " + with.out + "\nstderr: " + with.err);
    EXPECT_EQ(with.status, 0);
    EXPECT_NE(with.out.find("is open for the models after it"), std::string::npos);
    EXPECT_NE(with.out.find("the run of " + folder.Path("Given.mok") + " ended"), std::string::npos);
}

TEST(HeadlessInput, NoModelOptionsEndAndAnOutputThatCannotBeWritten) {
    const testsupport::TempFolder folder("cmdline");
    std::filesystem::copy_file(kTank, folder.Path("Tank.mok"));

    const HeadlessEnd none = RunHeadlessApart(folder, {"--headless"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no model was given"), std::string::npos) << none.err;

    // After "--" a file may begin with a dash.
    std::filesystem::copy_file(kTank, folder.Path("-Tank.mok"));
    const HeadlessEnd dashed = RunHeadlessApart(folder, {"--headless", "--", folder.Path("-Tank.mok")});
    EXPECT_EQ(dashed.status, 0) << dashed.out << dashed.err;
    EXPECT_NE(dashed.out.find("-Tank.mok ended"), std::string::npos) << dashed.out;

    // A model named as a folder is not the model the name would be without the slash.
    const HeadlessEnd slashed = RunHeadlessApart(folder, {"--headless", folder.Path("Tank.mok") + "/"});
    EXPECT_EQ(slashed.status, 1);
    EXPECT_NE(slashed.err.find("could not be read: The file was not found."), std::string::npos) << slashed.err;
    EXPECT_EQ(slashed.out.find("running"), std::string::npos) << slashed.out;

    // The report's path that never reached the terminal.
    const HeadlessEnd full = RunHeadlessApart(folder, {"--headless", folder.Path("Tank.mok")}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("could not be written"), std::string::npos) << full.err;
}

}  // namespace
