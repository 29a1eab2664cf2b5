// app/tests/HostileBlocksTest.cpp
// The program binary on models whose block code fails or never ends: every run-time
// error reaches the user with the block, the message and the time, the program exits
// with a failure, and the report says that the run stopped and where; an interrupt
// stops a block that loops for ever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/BuiltProgram.h"
#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/TempPath.h"
#include "tools/vorlc/LibraryWriter.h"

#include "app/tests/OneBlockModel.h"

namespace {

std::string HostileReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Hostile {
    const char* name;
    const char* source;
    const char* message;   // what the error says
    const char* when;      // the message and the time it names
};

// Each fails at time 2, in its SIMULATE message.
const Hostile kHostile[] = {
    {"Divide", "INTEGER i, d;\ron simulate\r{\r    d = 2 - currentTime;\r    i = 7 / d;\r}\r",
     "Integer division by zero.", "SIMULATE"},
    {"Index", "REAL a[5];\rINTEGER i;\ron simulate\r{\r    i = 4;\r    if (currentTime >= 2.0) i = 9;\r"
              "    a[i] = 1.0;\r}\r",
     "Array index out of range.", "SIMULATE"},
    {"Recurse",
     "REAL Deeper(REAL x)\r{\r    REAL pad[8];\r    pad[0] = x;\r    return(Deeper(x + 1.0) + pad[0]);\r}\r"
     "REAL r;\ron simulate\r{\r    if (currentTime >= 2.0) r = Deeper(1.0);\r}\r",
     "Stack overflow", "SIMULATE"},
    {"Huge", "REAL big[];\ron simulate\r{\r    if (currentTime >= 2.0) MakeArray(big, 2000000000);\r}\r",
     "Not enough memory for the array", "SIMULATE"},
    {"Connector", "REAL v;\ron simulate\r{\r    if (currentTime >= 2.0) v = GetIndexedConValue2(myBlockNumber(), 57);\r}\r",
     "The connector number to read is outside the block's connectors.", "SIMULATE"},
    // What the menus dim during a run, asked for by the running code.
    {"SecondRun", "on simulate\r{\r    if (currentTime >= 2.0) ExecuteMenuCommand(6000);\r}\r",
     "A simulation is already running.", "SIMULATE"},
    {"CloseRunning", "on simulate\r{\r    if (currentTime >= 2.0) ExecuteMenuCommand(4);\r}\r",
     "The model cannot be changed while it runs", "SIMULATE"},
    // Misused numeric functions: the message names the function or the range it wants.
    {"FftRows", "REAL z[][2];\ron simulate\r{\r    MakeArray(z, 6);\r    if (currentTime >= 2.0) FFT(z, 0);\r}\r",
     "The number of rows must be a power of two for FFT", "SIMULATE"},
    {"QueueSizes", "on simulate\r{\r    if (currentTime >= 2.0) queSetAlloc(4, 100);\r}\r",
     "must be from 5 to 1000000", "SIMULATE"},
    {"QueueFixed", "REAL a[5];\ron simulate\r{\r    if (currentTime >= 2.0) queInit(a);\r}\r",
     "A queue needs a dynamic array", "SIMULATE"},
    {"PoissonMean", "REAL x;\ron simulate\r{\r    if (currentTime >= 2.0) x = dPoisson(0.00005);\r}\r",
     "must be 0 or at least 0.0001", "SIMULATE"},
    {"EigenSize", "REAL m[][101];\rREAL r[202];\rINTEGER k;\ron simulate\r{\r    MakeArray(m, 101);\r"
                  "    if (currentTime >= 2.0) k = Eigenvalues(r, m, 101);\r}\r",
     "larger than 100 by 100 for Eigenvalues", "SIMULATE"},
    {"SortCount", "REAL v[];\ron simulate\r{\r    MakeArray(v, 3);\r    SortArray(v, 0, 0, 1, 0);\r"
                  "    if (currentTime >= 2.0) SortArray(v, -1, 0, 1, 0);\r}\r",
     "The number of rows to sort must be from 0 to", "SIMULATE"},
    {"DelayTime", "REAL d[];\ron simulate\r{\r    if (currentTime >= 2.0) DelayInit(d, -2.0 * DELTATIME);\r}\r",
     "The delay must be a number of 0 or more steps", "SIMULATE"},
};

class HostileBlock : public testing::TestWithParam<Hostile> {};

TEST_P(HostileBlock, StopsTheRunAndSaysWhereInTheReport) {
    const Hostile& h = GetParam();
    const testsupport::TempFolder folder(h.name);
    WriteOneBlockModel(folder, h.name, h.source);
    if (HasFatalFailure()) return;
    int status = 0;
    const std::string out = RunProgramOnModel(folder.Path(std::string(h.name) + ".mok"), &status);
    SCOPED_TRACE(out);
    EXPECT_NE(status, 0);
    EXPECT_EQ(out.find("ended\n"), std::string::npos);
    for (const std::string& part : {std::string(h.message), "[0]" + std::string(h.name), std::string(h.when), std::string("time 2")})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    const std::string report = HostileReadAll(folder.Path(std::string(h.name) + " Report.txt"));
    SCOPED_TRACE(report);
    const size_t stopped = report.find("The run was stopped");
    ASSERT_NE(stopped, std::string::npos);
    // One line of the report: its fragments joined by spaces, ended by the report's CR LF.
    const std::string line = report.substr(stopped, report.find("\r\n", stopped) - stopped);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_NE(line.find(h.message), std::string::npos) << line;
    EXPECT_NE(line.find(" Block [0]" + std::string(h.name)), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Sources, HostileBlock, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// A block that loops for ever: SIGINT stops the run at the next poll, well within a second.
TEST(InterruptedRun, StopsAtTheNextPollAndSaysSoInTheReport) {
    const testsupport::TempFolder folder("loop");
    WriteOneBlockModel(folder, "Forever", "REAL x;\ron simulate\r{\r    while (1)\r        x = x + 1.0;\r}\r");
    if (HasFatalFailure()) return;
    const std::string output = folder.Path("out.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string model = folder.Path("Forever.mok");
        setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
        execl(KORVAN_PROGRAM, KORVAN_PROGRAM, model.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the block's loop runs: the run's start is written before the steps.
    for (int i = 0; i < 200 && HostileReadAll(output).find("running") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGINT);
    const auto sent = std::chrono::steady_clock::now();
    int raw = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
        ended = waitpid(child, &raw, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto took = std::chrono::steady_clock::now() - sent;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &raw, 0);
    }
    const std::string out = HostileReadAll(output);
    SCOPED_TRACE(out);
    ASSERT_TRUE(ended);
    EXPECT_LT(took, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(WEXITSTATUS(raw), 0);
    EXPECT_NE(out.find("[0]Forever"), std::string::npos);
    EXPECT_NE(out.find("Stopped by an interrupt"), std::string::npos) << "the log says what happened";
    EXPECT_EQ(out.find("Do you want"), std::string::npos) << "nobody is there to answer";
    const std::string report = HostileReadAll(folder.Path("Forever Report.txt"));
    SCOPED_TRACE(report);
    EXPECT_NE(report.find("The run was stopped"), std::string::npos);
    EXPECT_NE(report.find("[0]Forever"), std::string::npos);
}

// A program ended at once by a signal (a quit, or a second interrupt or hang-up before
// the first was served) leaves no hidden part of its report beside the model.
TEST(InterruptedRun, EndingAtOnceLeavesNoHiddenReportBehind) {
    const testsupport::TempFolder folder("endnow");
    WriteOneBlockModel(folder, "Forever", "REAL x;\ron simulate\r{\r    while (1)\r        x = x + 1.0;\r}\r");
    if (HasFatalFailure()) return;
    const std::vector<std::vector<int>> cases = {{SIGQUIT}, {SIGINT, SIGINT}, {SIGHUP, SIGHUP}};
    for (const std::vector<int>& signals : cases) {
        SCOPED_TRACE(testing::Message() << "first signal " << signals[0] << ", " << signals.size() << " sent");
        const std::string output = folder.Path("out.txt");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string model = folder.Path("Forever.mok");
            execl(KORVAN_PROGRAM, KORVAN_PROGRAM, model.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && HostileReadAll(output).find("running") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int signal : signals) kill(child, signal);
        int raw = 0;
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = waitpid(child, &raw, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(raw)) << "the program ended by its own exit";
        std::vector<std::string> hidden;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path().filename().string());
        EXPECT_TRUE(hidden.empty()) << hidden.front();
        std::filesystem::remove(folder.Path("Forever Report.txt"));
        std::filesystem::remove(output);
    }
}

// Runs the program on `model` as the user nobody when `asNobody` (and this is root);
// answers stdout and stderr together and the exit status.
std::string RunProgramAs(const std::string& model, bool asNobody, int* status) {
    const std::string output = testsupport::TempPath("korvan-messages.txt");
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        execl(KORVAN_PROGRAM, KORVAN_PROGRAM, "--headless", model.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::string out = HostileReadAll(output);
    std::remove(output.c_str());
    return out;
}

// Each message names the file at fault and what is wrong with it: the library a model
// needs (missing, empty, a pipe, unreadable) is named, not only its blocks, and a model
// that is a pipe is said to be one.
TEST(FilesAtFault, AreNamedWithWhatIsWrong) {
    struct Case {
        const char* what;
        void (*spoil)(const testsupport::TempFolder& folder);
        bool asNobody;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a missing library", [](const testsupport::TempFolder& f) { std::filesystem::remove(f.Path("Named.lik")); }, false,
         {"Named.lik", "found neither", "has no block type", "was not started"}},
        {"an empty library", [](const testsupport::TempFolder& f) { std::filesystem::resize_file(f.Path("Named.lik"), 0); },
         false, {"Named.lik", "could not be opened", "was not started"}},
        {"a library that is a pipe",
         [](const testsupport::TempFolder& f) {
             std::filesystem::remove(f.Path("Named.lik"));
             mkfifo(f.Path("Named.lik").c_str(), 0644);
         },
         false, {"Named.lik", "could not be opened", "pipe", "was not started"}},
        {"a library its user may not read",
         [](const testsupport::TempFolder& f) {
             chmod(f.Path().c_str(), 0777);
             chmod(f.Path("Named.mok").c_str(), 0666);
             chmod(f.Path("Named.lik").c_str(), 0600);
         },
         true, {"Named.lik", "could not be opened", "permission", "was not started"}},
        {"a model that is a pipe",
         [](const testsupport::TempFolder& f) {
             std::filesystem::remove(f.Path("Named.mok"));
             mkfifo(f.Path("Named.mok").c_str(), 0644);
         },
         false, {"Named.mok", "could not be read", "pipe"}},
        {"a model that is a folder",
         [](const testsupport::TempFolder& f) {
             std::filesystem::remove(f.Path("Named.mok"));
             std::filesystem::create_directory(f.Path("Named.mok"));
         },
         false, {"Named.mok", "could not be read", "a folder, not a model file"}},
        {"a model that is a device",
         [](const testsupport::TempFolder& f) {
             std::filesystem::remove(f.Path("Named.mok"));
             std::filesystem::create_symlink("/dev/zero", f.Path("Named.mok"));
         },
         false, {"Named.mok", "could not be read", "a device, not a model file"}},
        {"a model behind a link that loops",
         [](const testsupport::TempFolder& f) {
             std::filesystem::remove(f.Path("Named.mok"));
             std::filesystem::create_symlink(f.Path("Loop.mok"), f.Path("Named.mok"));
             std::filesystem::create_symlink(f.Path("Named.mok"), f.Path("Loop.mok"));
         },
         false, {"Named.mok", "could not be read", "leads back to itself"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempFolder folder("named");
        WriteOneBlockModel(folder, "Named", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
        if (HasFatalFailure()) return;
        c.spoil(folder);
        int status = 0;
        const std::string out = RunProgramAs(folder.Path("Named.mok"), c.asNobody, &status);
        SCOPED_TRACE(out);
        // A failure status: a crash ends by its signal (-1 here), and its report says that
        // no block code was running, which a bare search for "running" took for a run.
        EXPECT_GT(status, 0) << "the program ended with a failure status, not by a signal";
        EXPECT_EQ(out.find("Korvan: running "), std::string::npos) << "the run was not started";
        // Library names are kept in capitals in the model.
        std::string lower = out;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (std::string part : c.said) {
            for (char& ch : part) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_NE(lower.find(part), std::string::npos) << part;
        }
    }
}

// A library whose resource map cannot be read is named as damaged, and the model that
// needs it is not run at all.
TEST(DamagedLibrary, IsNamedAndTheRunDoesNotStart) {
    const testsupport::TempFolder folder("damaged");
    WriteOneBlockModel(folder, "Damaged", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
    if (HasFatalFailure()) return;
    {
        std::fstream lib(folder.Path("Damaged.lik"), std::ios::in | std::ios::out | std::ios::binary);
        lib.seekp(4);
        lib.write("\x7F\xFF\xFF\xF0", 4);   // the map lies past the end of the file
    }
    int status = 0;
    const std::string out = RunProgramOnModel(folder.Path("Damaged.mok"), &status);
    SCOPED_TRACE(out);
    EXPECT_NE(status, 0);
    std::string lower = out;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("damaged.lik"), std::string::npos);
    EXPECT_NE(out.find("damaged and cannot be opened"), std::string::npos);
    EXPECT_NE(out.find("(-199)"), std::string::npos);
    EXPECT_NE(out.find("was not started"), std::string::npos);
    EXPECT_EQ(out.find("running"), std::string::npos);
}

// A model whose library is named like the sample library beside the program uses its
// own: its block types are found where the model recorded them.
TEST(ModelLibraries, AreFoundWhereTheModelRecordedThemBeforeTheProgramsOwn) {
    const testsupport::TempFolder folder("ownsample");
    WriteOneBlockModel(folder, "Sample", "REAL x;\ron simulate\r{\r    x = 1.0;\r}\r");
    if (HasFatalFailure()) return;
    int status = 0;
    const std::string out = RunProgramOnModel(folder.Path("Sample.mok"), &status);
    SCOPED_TRACE(out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("no block type"), std::string::npos);
    EXPECT_NE(out.find("ended"), std::string::npos);
}

}  // namespace
