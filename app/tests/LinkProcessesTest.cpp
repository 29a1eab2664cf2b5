// Two program processes on a private session bus: this one serves the sample tank model;
// the other, run without windows, is a block whose code opens a conversation with it and
// requests, pokes, executes, requests and pokes a string array, and meets a partner that
// never answers. What it learnt comes back as pokes into this process's globals. A generic
// client (Python's D-Bus binding) that knows no path finds the served objects by walking
// introspection from "/" and works on the tank model through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/tests/OneBlockModel.h"
#include "app/tests/ServedTankModel.h"
#include "examples/BlockValues.h"
#include "host/bus/AutomationBus.h"
#include "host/bus/LinkBus.h"
#include "model/blocks/CBlock.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "testsupport/MuteLinkService.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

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
    std::string item;
    {
        const ServedTankModel reader;
        ASSERT_TRUE(reader.Ready());
        item = reader.TankItem("InitialLevel");
    }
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
    ServedTankModel model;
    ASSERT_TRUE(model.Ready());
    ASSERT_TRUE(host::bus::Serving());
    CBlock* block = model.tank;
    const double initial = sample::Number(block, "InitialLevel");
    SetGlobal("GLOBALSTR3", "a\rb\n\rc\r");
    testsupport::MuteLinkService mute(bus.Address());

    setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    const OutsideOutcome client = RunWhileServing(folder, {KORVAN_PROGRAM, "--headless", folder.Path("Client.mok")}, 30);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(client.status, 0) << client.output;

    char shown[16];
    std::snprintf(shown, sizeof shown, "%g", initial);
    EXPECT_EQ(LinkGlobal("GLOBALSTR1"), std::string(shown) + "|0|0|3|b|-2|1")
        << "the level requested, the poke's and the execute's results, the rows read, a cell of them, "
           "the time-out, the conversation";
    EXPECT_EQ(sample::Number(block, "InitialLevel"), 12.5);
    EXPECT_EQ(LinkGlobal("GLOBAL2"), "77");
    EXPECT_EQ(LinkGlobal("GLOBALSTR4"), "a,\rb,\rc,\r,\r") << "three rows read, and room for a fourth";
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
    ServedTankModel model;
    ASSERT_TRUE(model.Ready());
    ASSERT_TRUE(host::bus::Serving());
    const unsigned char name[] = "\x08Tank.mok";   // as its window names it
    model.worksheet->SetName(name);
    CBlock* block = model.tank;
    ASSERT_TRUE(sample::SetNumber(block, "InitialLevel", 3.0));

    // Debian's own interpreter, which the binding is packaged for.
    const OutsideOutcome client =
        RunWhileServing(folder, {"/usr/bin/python3", "-c", kWalkingClient, model.TankItem("InitialLevel")}, 60);
    const std::string& said = client.output;
    EXPECT_EQ(client.status, 0) << said;

    const std::string topic = host::bus::TopicPathOf("Tank.mok");
    for (const std::string& line :
         {"found " + topic + " org.korvan.Link1", "found " + std::string(host::bus::kTopicRoot) + "/System org.korvan.Link1",
          "found " + std::string(host::bus::kAutomationPath) + " org.korvan.Application1",
          "request " + topic + " 3\n", "after " + topic + " 12.5\n", std::string("automation 12.5")})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
    EXPECT_EQ(sample::Number(block, "InitialLevel"), 12.5);
    EXPECT_EQ(LinkGlobal("GLOBAL2"), "78");
}

}  // namespace
