// Two program processes on a private session bus: this one serves the sample tank model;
// the other, run without windows, is a block whose code opens a conversation with it and
// requests, pokes, executes, requests and pokes a string array, and meets a partner that
// never answers. What it learnt comes back as pokes into this process's globals. A generic
// client (Python's D-Bus binding) that knows no path finds the served objects by walking
// introspection from "/" and works on the tank model through them.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/tests/OneBlockModel.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/UrgentChores.h"
#include "host/bus/AutomationBus.h"
#include "host/bus/LinkBus.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "runtime/links/DDELinks.h"
#include "testsupport/MuteLinkService.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

extern char** environ;

namespace {

std::string LinkGlobal(const char* name) {
    Str255 n, value = {};
    n[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    scriptGlobal(0, n, value);
    return std::string(reinterpret_cast<char*>(value + 1), value[0]);
}

void SetGlobal(const char* name, const std::string& text) {
    Str255 n, value;
    n[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    value[0] = static_cast<unsigned char>(text.size());
    std::memcpy(value + 1, text.data(), text.size());
    scriptGlobal(1, n, value);
}

TEST(LinkProcesses, BlockCodeOfAnotherProcessWorksOnThisProcesssTankModel) {
    const testsupport::TempFolder folder("link-processes");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());

    // The tank block's number is the same in both processes: the client's code names it.
    const std::string programFolder = BuiltProgramFolder(KORVAN_BUILD_DIR);
    const std::string tankModel = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";
    int32_t tank = -1;
    {
        const auto reader = Program::Start(programFolder);
        ASSERT_NE(reader, nullptr);
        sample::OpenSampleLibrary(programFolder + "/Sample.lik");
        ModelDocument doc;
        CWorkSht* ws = ReadModelFile(tankModel, &doc);
        ASSERT_NE(ws, nullptr);
        CBlock* block = sample::FindBlock(ws, "Tank");
        ASSERT_NE(block, nullptr);
        for (int32_t i = 1; i <= ws->globalBlocks->GetNumItems(); ++i)
            if (ws->globalBlocks->NthItem(i) == static_cast<void*>(block)) tank = i - 1;
        ws->Dispose();
        sample::CloseLibraries();
    }
    ASSERT_GE(tank, 0);
    const std::string item = "InitialLevel:#" + std::to_string(tank) + ":0:0";
    WriteOneBlockModel(
        folder, "Client",
        "INTEGER c, m, r, e, n, t;\rSTRING level, grid[];\r"
        "on initsim\r{\r"
        "    c = IPCConnect(\"Korvan\", \"System\");\r"
        "    level = IPCRequest(c, \"" + item + "\");\r"
        "    r = IPCPoke(c, \"12.5\", \"" + item + "\");\r"
        "    e = IPCExecute(c, \"GLOBAL2 = 77;\", \"\");\r"
        "    MakeArray(grid, 1);\r"
        "    n = IPCRequestArray(c, \"GLOBALSTR3\", \"\", grid);\r"
        "    IPCPokeArray(c, \"GLOBALSTR4\", \",\", grid);\r"
        "    IPCSetTimeOut(400);\r"
        "    m = IPCConnect(\"Mute\", \"System\");\r"
        "    t = IPCExecute(m, \"GLOBAL0 = 1;\", \"\");\r"
        "    IPCSetTimeOut(10000);\r"
        "    IPCPoke(c, level + \"|\" + r + \"|\" + e + \"|\" + n + \"|\" + grid[1] + \"|\" + t + \"|\""
        " + IPCCheckConversation(c), \"GLOBALSTR1\");\r"
        "    IPCDisconnect(m);\r"
        "    IPCDisconnect(c);\r"
        "}\r");

    // This process serves the tank model.
    const auto program = Program::Start(programFolder);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(host::bus::Serving());
    sample::OpenSampleLibrary(programFolder + "/Sample.lik");
    ModelDocument doc;
    CWorkSht* ws = ReadModelFile(tankModel, &doc);
    ASSERT_NE(ws, nullptr);
    gActiveModelWorkSht = ws;
    CBlock* block = sample::FindBlock(ws, "Tank");
    ASSERT_NE(block, nullptr);
    const double initial = sample::Number(block, "InitialLevel");
    SetGlobal("GLOBALSTR3", "a\rb\n\rc\r");
    testsupport::MuteLinkService mute(bus.Address());

    std::string config = folder.Path("config");
    std::vector<std::string> args = {KORVAN_PROGRAM, "--headless", folder.Path("Client.mok")};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, folder.Path("client.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KORVAN_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the client process did not end";
        }
        runtime::ServeLinks(10);
        PerformUrgentChores();
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    char shown[16];
    std::snprintf(shown, sizeof shown, "%g", initial);
    EXPECT_EQ(LinkGlobal("GLOBALSTR1"), std::string(shown) + "|0|0|3|b|-2|1")
        << "the level requested, the poke's and the execute's results, the rows read, a cell of them, "
           "the time-out, the conversation";
    EXPECT_EQ(sample::Number(block, "InitialLevel"), 12.5);
    EXPECT_EQ(LinkGlobal("GLOBAL2"), "77");
    EXPECT_EQ(LinkGlobal("GLOBALSTR4"), "a,\rb,\rc,\r,\r") << "three rows read, and room for a fourth";
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    sample::CloseLibraries();
}

// A generic client: it knows only that it wants objects with a Request method. It walks every
// well-known name's objects from "/" by introspection, prints what it finds, then requests,
// pokes, executes and requests again on each model topic it found (argv[1] is the item)
// and requests the item through the automation object found.
constexpr const char* kWalkingClient = R"PY(
import sys
import xml.etree.ElementTree as ET
import dbus

bus = dbus.SessionBus()
item = sys.argv[1]
found = []   # (name, path, interface)

def walk(name, path, depth=0):
    obj = bus.get_object(name, path, introspect=False)
    xml = dbus.Interface(obj, "org.freedesktop.DBus.Introspectable").Introspect()
    node = ET.fromstring(str(xml))
    for iface in node.findall("interface"):
        methods = [m.get("name") for m in iface.findall("method")]
        if "Request" in methods:
            found.append((name, path, iface.get("name")))
    for child in node.findall("node"):
        if depth < 8:
            walk(name, path.rstrip("/") + "/" + child.get("name"), depth + 1)

for name in bus.list_names():
    if not name.startswith(":") and name != "org.freedesktop.DBus":
        walk(str(name), "/")
for name, path, iface in found:
    print("found", path, iface)
for name, path, iface in found:
    obj = dbus.Interface(bus.get_object(name, path, introspect=False), iface)
    if path.endswith("/System"):
        continue
    if "Link" in iface:
        print("request", path, obj.Request(item))
        obj.Poke(item, "12.5")
        obj.Execute("GLOBAL2 = 78;")
        print("after", path, obj.Request(item))
    else:
        print("automation", obj.Request("System", item))
)PY";

TEST(LinkProcesses, AGenericClientFindsTheServedObjectsByIntrospectionAndWorksOnTheTankModel) {
    const testsupport::TempFolder folder("link-walk");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());
    const std::string programFolder = BuiltProgramFolder(KORVAN_BUILD_DIR);
    const auto program = Program::Start(programFolder);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(host::bus::Serving());
    sample::OpenSampleLibrary(programFolder + "/Sample.lik");
    ModelDocument doc;
    CWorkSht* ws = ReadModelFile(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", &doc);
    ASSERT_NE(ws, nullptr);
    gActiveModelWorkSht = ws;
    const unsigned char name[] = "\x08Tank.mok";   // as its window names it
    ws->SetName(name);
    CBlock* block = sample::FindBlock(ws, "Tank");
    ASSERT_NE(block, nullptr);
    int32_t tank = -1;
    for (int32_t i = 1; i <= ws->globalBlocks->GetNumItems(); ++i)
        if (ws->globalBlocks->NthItem(i) == static_cast<void*>(block)) tank = i - 1;
    ASSERT_TRUE(sample::SetNumber(block, "InitialLevel", 3.0));

    // Debian's own interpreter, which the binding is packaged for.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", kWalkingClient,
                                     "InitialLevel:#" + std::to_string(tank) + ":0:0"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = folder.Path("client.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        runtime::ServeLinks(10);
        PerformUrgentChores();
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string said = text.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;

    const std::string topic = host::bus::TopicPathOf("Tank.mok");
    for (const std::string& line :
         {"found " + topic + " org.korvan.Link1", "found " + std::string(host::bus::kTopicRoot) + "/System org.korvan.Link1",
          "found " + std::string(host::bus::kAutomationPath) + " org.korvan.Application1",
          "request " + topic + " 3\n", "after " + topic + " 12.5\n", std::string("automation 12.5\n")})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
    EXPECT_EQ(sample::Number(block, "InitialLevel"), 12.5);
    EXPECT_EQ(LinkGlobal("GLOBAL2"), "78");
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    sample::CloseLibraries();
}

}  // namespace
