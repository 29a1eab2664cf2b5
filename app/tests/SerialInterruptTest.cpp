// app/tests/SerialInterruptTest.cpp
// A run without windows whose block writes to a serial device that takes nothing (the
// other end of a pseudo-terminal that never reads, named in the user's INI file): an
// interrupt ends the waiting write and the run at once, long before the write's time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/tests/OneBlockModel.h"
#include "testsupport/TempPath.h"

namespace {

std::string SerialReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SerialInterrupt, AnInterruptEndsAHeadlessRunWaitingOnAFullSerialQueue) {
    const testsupport::TempFolder folder("serialstuck");
    WriteOneBlockModel(folder, "Talker",
                       "STRING s;\ron simulate\r{\r    serialReset(2, 9600, 1, 0, 8, 0);\r"
                       "    s = \"0123456789012345678901234567890123456789\";\r"
                       "    while (1)\r        serialWrite(2, s);\r}\r");
    if (HasFatalFailure()) return;
    int master = -1, slave = -1;
    char device[256] = {};
    ASSERT_EQ(openpty(&master, &slave, device, nullptr, nullptr), 0);
    close(slave);   // the program opens the device itself
    std::filesystem::create_directories(folder.Path("config/korvan"));
    std::ofstream(folder.Path("config/korvan/Korvan.INI")) << "[Serial]\nCOM2=" << device << "\n";

    const std::string output = folder.Path("out.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
        const std::string model = folder.Path("Talker.mok");
        execl(KORVAN_PROGRAM, KORVAN_PROGRAM, "--headless", model.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The queue fills at once; then the block waits in its write.
    for (int i = 0; i < 200 && SerialReadAll(output).find("running") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, WNOHANG), 0) << "still waiting on the device: " << SerialReadAll(output);
    kill(child, SIGINT);
    const auto sent = std::chrono::steady_clock::now();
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
    close(master);
    const std::string out = SerialReadAll(output);
    SCOPED_TRACE(out);
    ASSERT_TRUE(ended);
    EXPECT_LT(took, std::chrono::seconds(1)) << "well before the write's own time-out";
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(WEXITSTATUS(raw), 0);
    EXPECT_EQ(out.find("timed out"), std::string::npos);
}

}  // namespace
