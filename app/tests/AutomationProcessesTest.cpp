// Automation on a private session bus between processes: an outside client (gdbus,
// dbus-send) that introspects the program's object and runs Execute, Request and Poke on
// the tank model; the registration that has the bus start the program to answer a call;
// and block code of another program process that drives an object of a service played
// by this test: a method with text, integer, real and array arguments, a property put
// and read, the members listed through the type-information functions, and the errors
// of an object that does not exist and a member that does not.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/OneBlockModel.h"
#include "app/tests/ServedTankModel.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "host/bus/AutomationBus.h"
#include "host/bus/LinkBus.h"
#include "model/blocks/CBlock.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

namespace {

// Builds the argument list for one call on the automation object. The args follow the method name
// as separate words. gdbus lets a string argument go without quotes, so script text and plain
// words are handed over as they stand.
std::vector<std::string> Gdbus(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"gdbus", "call", "--session", "--dest", host::bus::BusNameOf("Korvan"),
                                     "--object-path", host::bus::kAutomationPath, "--method",
                                     std::string(host::bus::kAutomationInterface) + "." + method};
    // gdbus takes the method's arguments after all its options, so they have to come last.
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Reads a script global inside the test's own process, which is also the process serving the
// calls, so a value set by an outside client can be checked without another bus call.
std::string AutomationGlobal(const char* name) {
    // Both are Pascal strings: byte 0 holds the length and the text starts at byte 1 with no
    // ending zero. The name must therefore fit in 255 characters. The zeroed value reads as empty
    // text if nothing is filled in.
    Str255 n, value = {};
    n[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    scriptGlobal(0, n, value);
    return std::string(reinterpret_cast<char*>(value + 1), value[0]);
}

// The steps build on each other: Execute sets the level to 3.5, Request reads that 3.5 back, Poke
// makes it 4.25, and the refused calls at the end must leave 4.25 in place. The model lives in the
// test's process, so each change is also checked on the block directly.
TEST(AutomationServer, AnOutsideClientSeesTheMethodsAndRunsExecuteRequestAndPokeOnTheModel) {
    const testsupport::TempFolder folder("automation-server");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());
    // Declared after the bus, so it is destroyed before the bus and the folder are.
    ServedTankModel model;
    ASSERT_TRUE(model.Ready());
    ASSERT_TRUE(host::bus::Serving());
    CBlock* tank = model.tank;
    const int32_t number = model.tankNumber;
    // The same item text serves Request and Poke below, so the value read and the value written
    // belong to one variable.
    const std::string item = model.TankItem("InitialLevel");

    const std::string description =
        RunWhileServing(folder, {"gdbus", "introspect", "--session", "--dest", host::bus::BusNameOf("Korvan"),
                            "--object-path", host::bus::kAutomationPath})
            .output;
    // The two spaces after "in" are gdbus's own column alignment with "out". Each fragment is
    // looked for separately, so one missing member does not hide the others.
    for (const char* expected :
         {"interface org.korvan.Application1", "Execute(in  s script)", "Request(in  s topic,", "in  s item,",
          "out s data)", "Poke(in  s topic,", "in  s data)", "@org.korvan.HelpString(\"Execute string as VORL code\")",
          "@org.korvan.HelpString(\"Request Data\")", "@org.korvan.HelpString(\"Poke Data\")"})
        EXPECT_NE(description.find(expected), std::string::npos) << expected << "\n" << description;

    // Member names are matched by what they contain, as the program always has.
    const std::string dest = "--dest=" + host::bus::BusNameOf("Korvan");
    // MyExecute is no declared member; it works because it contains "Execute". With --print-reply,
    // dbus-send waits for the answer and exits with a nonzero status on an error reply, so status
    // 0 means the call was accepted.
    EXPECT_EQ(RunWhileServing(folder, {"dbus-send", "--session", "--print-reply", dest, host::bus::kAutomationPath,
                                  "org.korvan.Application1.MyExecute", "string:GLOBAL3 = 6;"})
                  .status,
              0);
    EXPECT_EQ(AutomationGlobal("GLOBAL3"), "6");
    // gdbus prints a reply as a tuple, so "()" is a successful answer that carries no value.
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Execute", {"SetDialogVariable(" + std::to_string(number) +
                                                       ", \"InitialLevel\", \"3.5\", 0, 0);"}))
                  .output,
              "()");
    EXPECT_EQ(sample::Number(tank, "InitialLevel"), 3.5) << "the Vorl text changed the model";
    // The next text runs, after one whose work opened a block's dialog and after one that a
    // run-time error ended (error 112: no such array), whose caller hears the error.
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Execute", {"GLOBAL3 = 7;"})).output, "()");
    EXPECT_EQ(AutomationGlobal("GLOBAL3"), "7");
    // The text becomes a call with fourteen arguments: ten empty strings from the loop, then "y",
    // "y = 1;", 0 and 99. The 99 stands where a dynamic array is needed, so the statement parses
    // but fails while it runs.
    std::string noArray = "__x__ = EquationCompile(";
    for (int label = 0; label < 10; ++label) noArray += "\"\", ";
    noArray += "\"y\", \"y = 1;\", 0, 99);";
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Execute", {noArray})).output,
              "Error: GDBus.Error:org.korvan.Application1.Error.Exception: The statements failed: EquationCompile "
              "needs a dynamic array.");
    // A failed text must not block the next one: the global moves from 7 to 8 only if this
    // statement really ran.
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Execute", {"GLOBAL3 = 8;"})).output, "()");
    EXPECT_EQ(AutomationGlobal("GLOBAL3"), "8");
    // A reply with one string prints as a one-element tuple, hence the trailing comma in the
    // expected text.
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Request", {"System", item})).output, "('3.5',)");
    EXPECT_EQ(RunWhileServing(folder, Gdbus("Poke", {"System", item, "4.25"})).output, "()");
    EXPECT_EQ(sample::Number(tank, "InitialLevel"), 4.25);

    // Each row pairs a command with a fragment its output must contain; the tools add text of
    // their own around the message, so the whole output is not compared. ExecutePoke contains two
    // known names and gets one text, which would have suited Execute, yet it is refused for its
    // argument count. Lower-case poke matches nothing, so the matching respects case. The
    // dbus-send rows are there because that tool sends an argument with exactly the type written,
    // here an integer where text is due.
    const struct {
        std::vector<std::string> argv;
        const char* error;
    } refusals[] = {
        {Gdbus("ExecutePoke", {"'x'"}), "org.freedesktop.DBus.Error.InvalidArgs: Wrong number of arguments."},
        {Gdbus("poke", {"'a'", "'b'", "'c'"}), "org.freedesktop.DBus.Error.UnknownMethod"},
        {Gdbus("Request", {"Nowhere.mok", "NoSuchItem:#0:0:0"}),
         "org.korvan.Application1.Error.Exception: No data was returned from Korvan."},
        {{"dbus-send", "--session", "--print-reply", "--dest=" + host::bus::BusNameOf("Korvan"),
          host::bus::kAutomationPath, "org.korvan.Application1.Execute", "int32:5"},
         "Expecting string parameter"},
        {{"dbus-send", "--session", "--print-reply", "--dest=" + host::bus::BusNameOf("Korvan"),
          host::bus::kAutomationPath, "org.korvan.Application1.Request", "string:System", "int32:5"},
         "Expecting string parameter."},
    };
    for (const auto& r : refusals) {
        const std::string answer = RunWhileServing(folder, r.argv).output;
        EXPECT_NE(answer.find(r.error), std::string::npos) << r.argv[r.argv.size() - 1] << ": " << answer;
    }
    EXPECT_EQ(sample::Number(tank, "InitialLevel"), 4.25) << "nothing refused changed the model";
}

// The bus's answer to who owns a name: its process number, 0 when none.
pid_t OwnerProcess(const testsupport::TempFolder& folder) {
    // The question goes to the bus itself, not to the program. When the name has no owner the bus
    // answers with an error, which holds no "uint32 " and so gives 0.
    const std::string answer =
        RunWhileServing(folder, {"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                            host::bus::BusNameOf("Korvan")})
            .output;
    const size_t at = answer.find("uint32 ");
    // The answer looks like "(uint32 4321,)". The text "uint32 " is 7 characters long, so the
    // number starts at at + 7, and atol stops at the comma, giving 4321.
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(answer.c_str() + at + 7));
}

// Here the test process serves nothing. The answers come from a separate program that the bus
// starts from a service file, and the test follows that file from its creation to its removal and
// the program until it ends.
TEST(AutomationServer, RegServerHasTheBusStartTheProgramForACallAndUnregServerUndoesIt) {
    const testsupport::TempFolder folder("automation-activation");
    // The bus and the program it starts take the test's folders for the user's.
    const std::string data = folder.Path("data"), config = folder.Path("config");
    std::filesystem::create_directories(data);
    // Set before the bus is started, because a process takes its environment when it starts: the
    // bus inherits these values and hands them on to the program it launches.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string display;
    // The text is copied because the pointer from getenv need not stay valid once the variable is
    // removed.
    if (const char* d = std::getenv("DISPLAY")) display = d;
    unsetenv("DISPLAY");
    // Declared outside the inner block because the process is checked after the bus of that block
    // has been destroyed.
    pid_t started = 0;
    {
        testsupport::PrivateBus bus(folder.Path());
        ASSERT_TRUE(bus.Ready());
        const std::string file = data + "/dbus-1/services/org.korvan.Link.Korvan.service";
        // Registering leaves a service file in the data folder, and the bus reads it to learn
        // which program to start for the name.
        EXPECT_EQ(RunWhileServing(folder, {KORVAN_PROGRAM, "/RegServer"}).status, 0);
        ASSERT_TRUE(std::filesystem::exists(file));

        // Nobody serves the name: the call starts the program, which answers it.
        EXPECT_EQ(RunWhileServing(folder, Gdbus("Execute", {"GLOBALSTR1 = \"started\";"}), 30).output, "()");
        // The global set by the previous call is still there, so the same process answered both
        // calls and did not end after the first.
        EXPECT_EQ(RunWhileServing(folder, Gdbus("Request", {"System", "GLOBALSTR1"})).output, "('started',)");
        started = OwnerProcess(folder);
        EXPECT_GT(started, 0);

        // The switch is given with a dash and in capitals here, and with a slash and mixed case
        // above; both spellings are accepted.
        EXPECT_EQ(RunWhileServing(folder, {KORVAN_PROGRAM, "-UNREGSERVER"}).status, 0);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // With its bus gone the started program ends by itself.
    for (int i = 0; i < 500 && started > 0 && kill(started, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Signal 0 sends nothing and only tells whether the process exists. The loop above allows 500
    // rounds of 10 ms, about 5 seconds, for it to end; one still there is killed so that it does
    // not outlive the test, and the test fails.
    if (started > 0 && kill(started, 0) == 0) {
        kill(started, SIGKILL);
        ADD_FAILURE() << "the program started by the bus did not end with it";
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

// A service of this test on a thread of its own: "org.korvan.TestCalc" with a method that
// makes one line of its text, integer, real and array arguments, a method that records
// what block code reports, a text property that can be written and a count that cannot.
class CalcService {
public:
    static constexpr const char* kName = "org.korvan.TestCalc";
    static constexpr const char* kInterface = "org.korvan.TestCalc1";

    // The connection is private because this object's thread pumps it and the destructor closes
    // it; a shared one may not be closed by its users. If opening or registering fails the
    // constructor returns without a thread. The name is requested before the thread starts, so
    // that exchange is over when the constructor returns.
    explicit CalcService(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        connection_ = dbus_connection_open_private(address.c_str(), &err);
        if (connection_ == nullptr || !dbus_bus_register(connection_, &err)) return;
        dbus_bus_request_name(connection_, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
        // Started in the constructor body, not in the initializer list, so the members declared
        // after thread_, such as stop_ and mutex_, already exist when the thread uses them.
        thread_ = std::thread([this] {
            while (!stop_) {
                // Waits at most 20 ms for traffic and also writes out queued replies, so the loop
                // notices stop_ soon even on a silent bus.
                dbus_connection_read_write(connection_, 20);
                // One read can bring several messages, so the queue is emptied before waiting
                // again. Each popped message belongs to this loop and is released after use;
                // signals and other kinds are dropped unanswered.
                while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
                    if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(m);
                    dbus_message_unref(m);
                }
            }
        });
    }
    // The order matters: the thread must have ended before the connection it uses is closed, and a
    // private connection has to be closed before its last reference is given up.
    ~CalcService() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (connection_ != nullptr) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    // Called from the test's thread while the service thread may be adding a line, so it returns a
    // copy made under the lock.
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }

private:
    // Takes over the caller's reference to the reply. The send queue holds its own, so releasing
    // here is right, and the message goes out at the latest with the next round of the thread's
    // loop.
    void Send(DBusMessage* reply) {
        dbus_connection_send(connection_, reply, nullptr);
        dbus_message_unref(reply);
    }
    // Answers with one string, either bare, as a method result, or wrapped in a variant, the form
    // the standard Properties.Get demands.
    void ReplyText(DBusMessage* m, const std::string& text, bool inVariant) {
        DBusMessage* reply = dbus_message_new_method_return(m);
        const char* s = text.c_str();
        if (!inVariant) {
            dbus_message_append_args(reply, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID);
        } else {
            DBusMessageIter it, v;
            dbus_message_iter_init_append(reply, &it);
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
            dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &s);
            dbus_message_iter_close_container(&it, &v);
        }
        Send(reply);
    }
    // Runs on the service thread and sends exactly one reply on every path, be it a result or an
    // error, so no caller is left waiting for a timeout.
    void Answer(DBusMessage* m) {
        const std::string member = dbus_message_get_member(m);
        // The interface is optional in a method call and may be null; an empty string then matches
        // no branch and the call ends as an unknown method.
        const char* iface = dbus_message_get_interface(m);
        const std::string i = iface != nullptr ? iface : "";
        if (i == DBUS_INTERFACE_INTROSPECTABLE && member == "Introspect") {
            // 600 characters are too long for one string of 255, so the client must split the help
            // into 255 + 255 + 90.
            const std::string help(600, 'x');
            // The client numbers the members from this text, so their order counts. An argument
            // without a direction is an input, as the introspection format lays down for methods.
            // The signal stands between the methods and the properties to show that it takes no
            // number.
            return ReplyText(m,
                             "<node>\n <interface name=\"org.korvan.TestCalc1\">\n"
                             "  <method name=\"Describe\">\n"
                             "   <annotation name=\"org.korvan.HelpString\" value=\"Makes one line of its arguments\"/>\n"
                             "   <arg name=\"text\" type=\"s\" direction=\"in\"/><arg name=\"count\" type=\"i\"/>\n"
                             "   <arg name=\"factor\" type=\"d\"/><arg name=\"values\" type=\"ad\"/>\n"
                             "   <arg name=\"line\" type=\"s\" direction=\"out\"/>\n  </method>\n"
                             "  <method name=\"Report\"><annotation name=\"org.korvan.HelpString\" value=\"" + help +
                                 "\"/><arg name=\"line\" type=\"s\"/></method>\n"
                             "  <signal name=\"Changed\"><arg name=\"what\" type=\"s\"/></signal>\n"
                             "  <property name=\"Label\" type=\"s\" access=\"readwrite\"/>\n"
                             "  <property name=\"Count\" type=\"i\" access=\"read\"/>\n"
                             " </interface>\n"
                             " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                             "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n"
                             " </interface>\n</node>\n",
                             false);
        }
        if (i == DBUS_INTERFACE_PROPERTIES && (member == "Get" || member == "Set")) {
            DBusMessageIter it;
            const char *in = nullptr, *name = nullptr;
            // Both calls start with the interface name and the property name; Set adds the new
            // value as a third argument, which is read only in its own branch.
            dbus_message_iter_init(m, &it);
            dbus_message_iter_get_basic(&it, &in);
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &name);
            const std::string n = name;
            if (member == "Get" && n == "Label") return ReplyText(m, label_, true);
            if (member == "Get" && n == "Count") {
                DBusMessage* reply = dbus_message_new_method_return(m);
                DBusMessageIter out, v;
                dbus_message_iter_init_append(reply, &out);
                dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "i", &v);
                const int32_t count = calls_;
                dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &count);
                dbus_message_iter_close_container(&out, &v);
                return Send(reply);
            }
            if (member == "Set" && n == "Label") {
                dbus_message_iter_next(&it);
                DBusMessageIter v;
                // The new value arrives inside a variant, so its type is known only after stepping
                // in. It is checked before reading, because the basic getter trusts the caller to
                // pass a pointer of the fitting kind.
                dbus_message_iter_recurse(&it, &v);
                if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING) {
                    const char* s = nullptr;
                    dbus_message_iter_get_basic(&v, &s);
                    label_ = s;
                    return Send(dbus_message_new_method_return(m));
                }
                return Send(dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "Label takes text"));
            }
            // Reached by unknown names and also by a Set of Count, which has no branch above and
            // so stays read-only.
            return Send(dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property"));
        }
        if (i == kInterface && member == "Describe") {
            const char* text = nullptr;
            int32_t count = 0;
            double factor = 0, *values = nullptr;
            int n = 0;
            // The types must match this list exactly. The text and the array point into the
            // message, so they are not freed here and are valid only until the loop releases the
            // message.
            if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INT32, &count, DBUS_TYPE_DOUBLE,
                                       &factor, DBUS_TYPE_ARRAY, DBUS_TYPE_DOUBLE, &values, &n, DBUS_TYPE_INVALID))
                return Send(dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "Describe takes (s, i, d, ad)"));
            // Counted only after the arguments were accepted, so Count tells the number of good
            // Describe calls.
            ++calls_;
            double sum = 0;
            for (int k = 0; k < n; ++k) sum += values[k];
            std::ostringstream line;
            // For "abc", 7, 2.5 and the array 1, 2, 3.5 the sum is 6.5 over 3 values, which gives
            // "abc/7/2.5/6.5/3".
            line << text << "/" << count << "/" << factor << "/" << sum << "/" << n;
            return ReplyText(m, line.str(), false);
        }
        if (i == kInterface && member == "Report") {
            const char* line = nullptr;
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &line, DBUS_TYPE_INVALID)) {
                std::lock_guard<std::mutex> lock(mutex_);
                reports_.push_back(line);
            }
            return Send(dbus_message_new_method_return(m));
        }
        Send(dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method"));
    }

    // Stays null if the bus could not be reached, which the destructor checks for.
    DBusConnection* connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Guards reports_, the one container that both the service thread and the test's thread use.
    std::mutex mutex_;
    std::vector<std::string> reports_;
    // This and calls_ are touched only by the service thread once it runs, so they need no lock.
    std::string label_ = "calc";
    int32_t calls_ = 0;
};

// The block code runs in another process, so it cannot assert anything itself. It gathers its
// results into lines of text and sends them through the service's Report method, and the test
// compares those lines after the program has ended. Arguments are pushed last one first: the
// array, 2.5, 7 and then "abc" for Describe(text, count, factor, values).
TEST(AutomationProcesses, BlockCodeOfAnotherProcessDrivesAnObjectOfAServiceOnTheBus) {
    const testsupport::TempFolder folder("automation-client");
    testsupport::PrivateBus bus(folder.Path());
    ASSERT_TRUE(bus.Ready());
    // Members by number: Describe 1, Report 2, Label 3, Count 4 (the signal is no member).
    WriteOneBlockModel(
        folder, "Client",
        "INTEGER d, none, i, fi, k, n, r, p, g, c, bad, nd, nr, count;\r"
        "STRING line, s, label, tab, docs[], more[];\rSTR31 names[];\r"
        "on initsim\r{\r"
        "    none = OLECreateObject(\"org.korvan.Nobody\");\r"
        "    d = OLECreateObject(\"org.korvan.TestCalc\");\r"
        "    line = \"\";\r"
        "    for (i = 0; i < 8; i++)\r    {\r"
        "        fi = OLEDispatchGetFuncInfo(d, i, 0);\r"
        "        if (fi != -2)\r        {\r"
        "            k = OLEDispatchGetFuncInfo(d, i, 3);\r"
        "            MakeArray(names, 1);\r"
        "            n = OLEDispatchGetNames(d, names, k);\r"
        "            line = line + names[0] + \":\" + fi + \":\" + OLEDispatchGetFuncInfo(d, i, 1) + \":\" + "
        "OLEDispatchGetFuncInfo(d, i, 4) + \":\" + n + \";\";\r"
        "        }\r    }\r"
        "    MakeArray(names, 1);\r"
        "    OLEDispatchGetNames(d, names, 1);\r"
        "    MakeArray(docs, 1);\r    nd = OLEDispatchGetDoc(d, docs, 1, 1);\r"
        "    MakeArray(more, 1);\r    nr = OLEDispatchGetDoc(d, more, 2, 1);\r"
        "    tab = StrPutAscii(9);\r"
        "    OLEStringParam(\"1\" + tab + \"2\" + tab + \"3.5\");\r"
        "    OLERealParam(2.5);\r"
        "    OLELongParam(7);\r"
        "    OLEStringParam(\"abc\");\r"
        "    r = OLEDispatchInvoke(d, 1);\r"
        "    s = OLEStringResult();\r"
        "    OLEStringParam(\"renamed\");\r"
        "    p = OLEDispatchPropertyPut(d, 3);\r"
        "    g = OLEDispatchPropertyGet(d, 3);\r"
        "    label = OLEStringResult();\r"
        "    c = OLEDispatchPropertyGet(d, 4);\r"
        "    count = OLELongResult();\r"
        "    bad = OLEDispatchInvoke(d, 9);\r"
        "    OLEStringParam(line);\r    OLEDispatchInvoke(d, 2);\r"
        "    OLEStringParam(none + \"|\" + names[1] + \",\" + names[4] + \"|\" + nd + \"|\" + docs[0] + \"|\" + nr + "
        "\"|\" + more[2] + \"|\" + GetDimension(more));\r    OLEDispatchInvoke(d, 2);\r"
        "    OLEStringParam(r + \"|\" + s + \"|\" + p + \"|\" + g + \"|\" + label + \"|\" + c + \"|\" + count + \"|\" + "
        "bad + \"|\" + OLEAddRef(d));\r    OLEDispatchInvoke(d, 2);\r"
        "    OLERelease(d);\r    OLERelease(d);\r"
        "    OLEStringParam(\"after the last release\");\r    OLEDispatchInvoke(d, 2);\r"
        "}\r");
    // Has to own its name before the program starts, because the block code creates its object as
    // soon as the simulation initializes.
    CalcService service(bus.Address());
    setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    const OutsideOutcome run = RunWhileServing(folder, {KORVAN_PROGRAM, "--headless", folder.Path("Client.mok")}, 30);
    unsetenv("XDG_CONFIG_HOME");
    const std::vector<std::string> reports = service.Reports();
    // The block code calls Report four times. OLEAddRef raised the count to 2, so two releases let
    // the object go, and the fourth call no longer reaches the service.
    ASSERT_EQ(reports.size(), 3u) << run.output << "\nthe last report went to an object released";
    // "Describe:1:4:3:5" is kind 1, four parameters, return type 3 and five names, the method's
    // own plus its four arguments. Label appears twice, once as a read without parameters (kind 2)
    // and once as a put with one (kind 4), while read-only Count has just the read. The script
    // asks for indexes 0 to 7 and skips those answered with -2.
    EXPECT_EQ(reports[0], "Describe:1:4:3:5;Report:1:1:0:2;Label:2:0:3:1;Label:4:1:0:1;Count:2:0:1:1;")
        << "kind, parameters, return type and names of each function";
    // The arrays were made with one element, yet names[4] and more[2] are filled: the calls
    // enlarge them to fit. The final 3 is the new size of the array of help pieces.
    EXPECT_EQ(reports[1], "0|text,values|1|Makes one line of its arguments|3|" + std::string(90, 'x') + "|3")
        << "no object of a name nobody has; parameter names; the help strings, the long one in pieces of 255";
    // The zeros are the results of the calls that succeeded. Count is 1 because Describe ran once.
    // Member 9 does not exist and gives 0x80020003, the COM code for a member not found, which
    // reads as -2147352573 in a signed 32-bit integer, hence the cast.
    EXPECT_EQ(reports[2], "0|abc/7/2.5/6.5/3|0|0|renamed|0|1|" + std::to_string(int32_t(0x80020003)) + "|2")
        << "the call, the property put and read, the count read, the missing member and a second reference";
    // The failures reached the user in words.
    EXPECT_NE(run.output.find("Create Instance Not Successful"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The object has no member of that number"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The object is gone"), std::string::npos) << "a call on a released object";
}

}  // namespace
