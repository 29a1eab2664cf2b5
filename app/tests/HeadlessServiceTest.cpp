// The program started without windows to serve the session bus, as the bus starts it for
// a client: statements that never end are stopped by an interrupt, their caller gets an
// error reply and the service goes on; a partner naming a model the program cannot open
// is refused at once, in words where the program could have opened it with its windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/bus/AutomationBus.h"
#include "host/bus/LinkBus.h"
#include "testsupport/OutsideProgram.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

extern char** environ;

namespace {

// Output and status of a process that was given `seconds` to end (killed after).
struct Ended {
    std::string output;
    int status = -1;
    bool timedOut = false;
};

class HeadlessService : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Ready());
        setenv("XDG_CONFIG_HOME", folder_.Path("config").c_str(), 1);
        program_ = Start({KORVAN_PROGRAM, "--headless", "-Embedding"}, "korvan.txt");
        ASSERT_GT(program_, 0);
        // Ready once it holds the service's name.
        for (int i = 0; i < 200 && !Serving(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(Serving()) << Output("korvan.txt");
    }
    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGTERM);
            Wait(program_, "korvan.txt", 20);
        }
        unsetenv("XDG_CONFIG_HOME");
    }

    bool Serving() {
        const Ended e = Run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                             host::bus::BusNameOf("Korvan")},
                            10);
        return e.output == "(true,)";
    }
    pid_t Start(std::vector<std::string> argv, const std::string& out) {
        return testsupport::StartOutside(std::move(argv), folder_.Path(out));
    }
    std::string Output(const std::string& out) {
        std::ifstream in(folder_.Path(out));
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    Ended Wait(pid_t pid, const std::string& out, int seconds) {
        Ended e;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                e.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid == program_) program_ = -1;
        e.output = Output(out);
        e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return e;
    }
    Ended Run(std::vector<std::string> argv, int seconds) {
        const pid_t pid = Start(std::move(argv), "outside.txt");
        if (pid <= 0) return Ended{"not started"};
        return Wait(pid, "outside.txt", seconds);
    }
    static std::vector<std::string> Gdbus(const std::string& topic, const std::string& method,
                                          const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"gdbus", "call", "--session", "--timeout", "60", "--dest",
                                         host::bus::BusNameOf("Korvan"), "--object-path",
                                         host::bus::TopicPathOf(topic), "--method",
                                         std::string(host::bus::kInterface) + "." + method};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    testsupport::TempFolder folder_{"headless-service"};
    testsupport::PrivateBus bus_{folder_.Path()};
    pid_t program_ = -1;
};

TEST_F(HeadlessService, AnEndlessExecuteStopsAtAnInterruptAndTheServiceGoesOn) {
    const pid_t caller =
        Start(Gdbus("System", "Execute", {"GLOBAL0 = 0;\rWHILE (1) {GLOBAL0 = GLOBAL0 + 1;}"}), "caller.txt");
    ASSERT_GT(caller, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(program_, SIGINT), 0);
    const Ended stopped = Wait(caller, "caller.txt", 30);
    EXPECT_FALSE(stopped.timedOut) << "the caller got no reply";
    EXPECT_NE(stopped.output.find("NotProcessed: The statements were stopped before their end."), std::string::npos)
        << stopped.output;

    // The program still serves: the loop ran, and later calls are answered.
    const Ended count = Run(Gdbus("System", "Request", {"GLOBAL0"}), 20);
    ASSERT_EQ(count.output.substr(0, 2), "('") << count.output;
    EXPECT_GT(std::stod(count.output.substr(2)), 0.0) << count.output;
    EXPECT_EQ(Run(Gdbus("System", "Execute", {"GLOBAL1 = 5;"}), 20).output, "()") << "the stop was not left over";
    EXPECT_EQ(Run(Gdbus("System", "Request", {"GLOBAL1"}), 20).output, "('5',)");

    // With nothing running, an interrupt ends the service as usual.
    ASSERT_EQ(kill(program_, SIGINT), 0);
    const Ended end = Wait(program_, "korvan.txt", 20);
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.status, 0) << end.output;
}

TEST_F(HeadlessService, AConnectNamingAModelItCannotOpenIsRefusedAtOnce) {
    const std::string model = folder_.Path("Tank.mok");
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model);
    // A model file that a program with windows would open: refused, saying why.
    const Ended file = Run(Gdbus(model, "Connect", {}), 20);
    EXPECT_NE(file.output.find("runs without windows and opens no model for a partner"), std::string::npos)
        << file.output;
    EXPECT_NE(file.output.find(model), std::string::npos) << file.output;
    // Nothing by that name, and no one to ask where it is: refused in words, not a wait.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_NE(Run(Gdbus("Nowhere.mok", "Connect", {}), 20).output.find("No model \"Nowhere.mok\" is open"),
              std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
    EXPECT_NE(Run(Gdbus("Nowhere.mok", "Request", {"GLOBAL0"}), 20).output.find("No model \"Nowhere.mok\" is open"),
              std::string::npos);
    EXPECT_EQ(Run(Gdbus("System", "Connect", {}), 20).output, "(true,)");
}

// A caller's text: one of 300,000 statements (3.9 MB) is compiled and run without the
// compiler running out of stack; a syntax error and items that take nothing are refused
// in words, and the service goes on.
TEST_F(HeadlessService, ACallersTextIsAnsweredInWordsWhateverItHolds) {
    std::string statements;
    for (int i = 0; i < 300000; ++i) statements += "GLOBAL0 = 1; ";
    std::ofstream(folder_.Path("long.txt")) << statements;
    const std::string client =
        "import dbus, sys\n"
        "o = dbus.SessionBus().get_object(sys.argv[1], sys.argv[2])\n"
        "try:\n"
        "    o.Execute(open(sys.argv[3]).read(), dbus_interface=sys.argv[4], timeout=240)\n"
        "    print('done')\n"
        "except dbus.DBusException as e:\n"
        "    print('refused', e.get_dbus_message())\n";
    const Ended ran = Run({"/usr/bin/python3", "-c", client, host::bus::BusNameOf("Korvan"),
                           host::bus::TopicPathOf("System"), folder_.Path("long.txt"), host::bus::kInterface},
                          300);
    EXPECT_EQ(ran.output, "done");
    EXPECT_EQ(Run(Gdbus("System", "Request", {"GLOBAL0"}), 20).output, "('1',)") << "the program is alive";

    const struct {
        const char* method;
        std::vector<std::string> args;
        const char* said;
    } refusals[] = {
        {"Execute", {"GLOBAL0 = ;"}, "Found ;, expecting"},
        {"Poke", {"NoSuchGlobal", "5"}, "\"NoSuchGlobal\" is no predefined global and names no block's item"},
        {"Poke", {"Value:#3:0:0", "5"}, "No model is open"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.method);
        const Ended e = Run(Gdbus("System", r.method, r.args), 20);
        EXPECT_NE(e.output.find(r.said), std::string::npos) << e.output;
    }
    // The automation object's Poke refuses alike.
    const Ended automation = Run({"gdbus", "call", "--session", "--dest", host::bus::BusNameOf("Korvan"),
                                  "--object-path", host::bus::kAutomationPath, "--method",
                                  std::string(host::bus::kAutomationInterface) + ".Poke", "No.mok", "Value:#3:0:0", "5"},
                                 20);
    EXPECT_NE(automation.output.find("No model \"No.mok\" is open"), std::string::npos) << automation.output;
    EXPECT_EQ(Run(Gdbus("System", "Execute", {"GLOBAL1 = 5;"}), 20).output, "()");
}

}  // namespace
