// The links on a private session bus: names of services and topics, a program that is its
// own client (served while it waits), refusals and malformed calls, a partner that never
// answers, and a machine without a session bus.
#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/bus/LinkBus.h"
#include "testsupport/MuteLinkService.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

namespace {

using namespace host::bus;

// A program's side of the links, recording what it was asked.
class FakeServer : public LinkServer {
public:
    // "Nowhere" is the one topic it turns down, so the tests have a service that runs but does not
    // take the topic.
    bool Connect(int32_t, const std::string& topic, std::string*) override { return topic != "Nowhere"; }
    // A refusal returns before `text` is written. Otherwise the answer is made of what was asked:
    // topic "System" and item "Level" give "System/Level", so a test sees that both came through.
    bool Request(const std::string& topic, const std::string& item, std::string* text, std::string*) override {
        if (item == "Missing") return false;
        *text = topic + "/" + item;
        return true;
    }
    // Keeps the first 40 bytes of the text but its full size, so a poke of megabytes can be
    // checked without holding it. The poke is recorded before "ReadOnly" is refused.
    bool Poke(const std::string&, const std::string& item, const std::string& text, std::string*) override {
        pokes.push_back(item + "=" + text.substr(0, 40));
        pokedBytes = text.size();
        return item != "ReadOnly";
    }
    bool Execute(const std::string& text, std::string* why) override {
        executed.push_back(text);
        if (text == "refuse") *why = "refused: " + text;
        return text != "refuse";
    }
    bool StartAdvise(int32_t, const std::string&, const std::string& item) override { return item != "Missing"; }
    void StopAdvise(int32_t, const std::string&, const std::string& item) override { stopped.push_back(item); }
    // Reads `value` at the moment of the call; a test changes it between two posts to tell their
    // Advises apart.
    bool AdviseData(int32_t, const std::string&, const std::string& item, std::string* text) override {
        *text = item + " is " + std::to_string(value);
        return true;
    }
    // The client's end of a hot link. The conversation's number differs from run to run, so only
    // whether it is nonzero is recorded, as "1" or "0".
    void AdviseArrived(int32_t conversation, const std::string& topic, const std::string& item,
                       const std::string& text) override {
        arrived.push_back(std::to_string(conversation != 0) + " " + topic + " " + item + " " + text);
    }
    void Disconnected(int32_t) override { ++disconnected; }

    std::vector<std::string> pokes, executed, stopped, arrived;
    size_t pokedBytes = 0;
    int value = 1;
    int disconnected = 0;
};

class LinkBus : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Ready());
        ASSERT_TRUE(Start("Fake", &server_));
        ASSERT_TRUE(Serving());
    }
    // Runs while `server_` and the bus still exist; the links were given the address of `server_`
    // in SetUp.
    void TearDown() override { Stop(); }
    // Lets signals sent to this program arrive.
    void Serve() {
        // A signal has no reply that could be waited for, so the bus simply gets ten short turns.
        for (int i = 0; i < 10; ++i) ServeBus(10);
    }
    // Makes `calls` on a connection of another program's, on a thread of its own, while
    // this one serves the bus.
    void FromOutside(const std::function<void(DBusConnection*)>& calls) {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is shared with nobody, so this function has to close it itself.
        // Opening it does not say hello to the bus daemon; the register call below does, and
        // without it the daemon would not pass calls on. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        DBusConnection* outside = dbus_connection_open_private(bus_.Address().c_str(), &err);
        ASSERT_NE(outside, nullptr);
        ASSERT_TRUE(dbus_bus_register(outside, &err));
        std::atomic<bool> done{false};
        std::thread caller([&] {
            calls(outside);
            done = true;
        });
        // Three blocking calls of 20 seconds each, as the test of refusals makes, take at most 60.
        // Past the limit the bus is served no more, and the join waits until the calls have run
        // out by themselves.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(70);
        while (!done && std::chrono::steady_clock::now() < until) ServeBus(10);
        // The thread uses `outside` and the caller's variables by reference, so it has to end
        // before the connection is closed and before the results are read.
        caller.join();
        dbus_connection_close(outside);
        dbus_connection_unref(outside);
    }

    // Order matters: the bus is made with the folder's path, and members go in reverse order, so
    // the bus is gone before its folder is.
    testsupport::TempFolder folder_{"linkbus"};
    testsupport::PrivateBus bus_{folder_.Path()};
    FakeServer server_;
};

TEST(LinkBusNames, ServicesAndTopicsBecomeBusNamesAndPathsAndBack) {
    EXPECT_EQ(BusNameOf("Korvan"), "org.korvan.Link.Korvan");
    EXPECT_EQ(BusNameOf("123W"), "org.korvan.Link.123W");
    // A byte that an object path cannot hold becomes "_" and two hex digits: "." is 2E, so
    // "Tank.mok" gives "Tank_2Emok". The underscore itself is written "_5F", which keeps the way
    // back unambiguous. A path may not have an empty element, so the empty topic is a lone "_".
    const struct {
        std::string topic, path;
    } cases[] = {
        {"System", "/org/korvan/Link/System"},
        {"Tank.mok", "/org/korvan/Link/Tank_2Emok"},
        {"My model_2", "/org/korvan/Link/My_20model_5F2"},
        {"", "/org/korvan/Link/_"},
        {"\xC3\xA9t\xC3\xA9", "/org/korvan/Link/_C3_A9t_C3_A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TopicPathOf(c.topic), c.path) << c.topic;
        // Starts with other text, or the empty topic would seem to come back even if nothing had
        // been written.
        std::string back = "unchanged";
        EXPECT_TRUE(TopicOfPath(c.path, &back)) << c.path;
        EXPECT_EQ(back, c.topic);
    }
    // In order: no topic at all, a prefix that only begins alike, an escape cut short, one that is
    // not hex, an escaped zero byte, and a foreign path.
    for (const char* bad : {"/org/korvan/Link", "/org/korvan/LinkX/a", "/org/korvan/Link/_4", "/org/korvan/Link/_ZZ",
                            "/org/korvan/Link/_00", "/elsewhere/System"}) {
        std::string topic;
        EXPECT_FALSE(TopicOfPath(bad, &topic)) << bad;
    }
}

// No second thread serves here: each transaction's answer has to come from the very thread that is
// waiting for it.
TEST_F(LinkBus, AProgramIsServedWhileItWaitsForItsOwnTransactions) {
    int32_t error = -1;
    const int32_t conversation = Connect("Fake", "System", 2000, &error);
    ASSERT_GT(conversation, 32);
    EXPECT_EQ(error, kNoError);
    EXPECT_TRUE(IsClientConversation(conversation));
    std::string service, topic;
    ASSERT_TRUE(ConversationInfo(conversation, &service, &topic));
    EXPECT_EQ(service + "|" + topic, "Fake|System");

    std::string text;
    ASSERT_TRUE(Request(conversation, "Level:#0:0:0", 2000, &text, &error));
    EXPECT_EQ(text, "System/Level:#0:0:0");
    // The literal is split before "C" because C is a hex digit too: in one piece the escape would
    // read on and take it in.
    EXPECT_TRUE(Poke(conversation, "Level", "12,5 \xC2\xB0" "C", 2000, &error));
    EXPECT_TRUE(Execute(conversation, "GLOBAL0 = 1;", 2000, &error));
    EXPECT_EQ(server_.pokes, std::vector<std::string>{"Level=12,5 \xC2\xB0" "C"});
    EXPECT_EQ(server_.executed, std::vector<std::string>{"GLOBAL0 = 1;"});

    // A hot link: every post reaches the client until it stops advising.
    ASSERT_TRUE(StartAdvise(conversation, "Level", 2000, &error));
    // The Advise still carries "System" and "Level", the spelling the link was started with, as
    // the expected list below shows.
    EXPECT_TRUE(PostAdvise("SYSTEM", "level"));   // topic and item without regard to case
    // Served before `value` changes, so the first Advise is sure to say 1.
    Serve();
    server_.value = 2;
    PostAdvise("System", "Level");
    // No link was started on this item, so it adds nothing to the list.
    PostAdvise("System", "Other");
    Serve();
    EXPECT_EQ(server_.arrived, (std::vector<std::string>{"1 System Level Level is 1", "1 System Level Level is 2"}));
    ASSERT_TRUE(StopAdvise(conversation, "Level", 2000, &error));
    // Checked without serving first: the server's side has been told by the time StopAdvise
    // returns. After Disconnect below, the bus is given turns before the count is looked at.
    EXPECT_EQ(server_.stopped, std::vector<std::string>{"Level"});
    PostAdvise("System", "Level");
    Serve();
    EXPECT_EQ(server_.arrived.size(), 2u);

    EXPECT_TRUE(Disconnect(conversation));
    Serve();
    EXPECT_FALSE(IsClientConversation(conversation));
    EXPECT_EQ(server_.disconnected, 1);
    // The number is dead after the disconnect, and a transaction on it fails as one without a
    // conversation.
    EXPECT_FALSE(Request(conversation, "Level", 2000, &text, &error));
    EXPECT_EQ(error, kNoConversation);
}

// Starting the advise of one item many times keeps one hot link: a change then brings one
// Advise, not one for every start.
TEST_F(LinkBus, RepeatedAdviseStartsOnOneItemKeepOneLink) {
    int32_t error = -1;
    const int32_t conversation = Connect("Fake", "System", 2000, &error);
    ASSERT_GT(conversation, 32);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(StartAdvise(conversation, "Level", 2000, &error));
    Serve();
    // Drops whatever the 200 starts themselves may have brought, so that only the post below is
    // counted.
    server_.arrived.clear();
    server_.value = 7;
    PostAdvise("System", "Level");
    Serve();
    EXPECT_EQ(server_.arrived, std::vector<std::string>{"1 System Level Level is 7"});
    ASSERT_TRUE(StopAdvise(conversation, "Level", 2000, &error));
    PostAdvise("System", "Level");
    Serve();
    // The list was not cleared again, so the one entry is the Advise from before the stop.
    EXPECT_EQ(server_.arrived.size(), 1u) << "one stop ends the link";
    EXPECT_TRUE(Disconnect(conversation));
    Serve();
}

TEST_F(LinkBus, RefusalsAndMalformedCallsGetTheirAnswers) {
    int32_t error = 0;
    // A topic the server refuses and a service nobody runs give the client the same answer:
    // conversation 0 and kNoConversation.
    EXPECT_EQ(Connect("Fake", "Nowhere", 2000, &error), 0);
    EXPECT_EQ(error, kNoConversation);
    EXPECT_EQ(Connect("Absent", "System", 2000, &error), 0);
    EXPECT_EQ(error, kNoConversation);

    const int32_t conversation = Connect("Fake", "System", 2000, &error);
    ASSERT_GT(conversation, 32);
    // A failed request has to leave the caller's text as it was.
    std::string text = "kept";
    EXPECT_FALSE(Request(conversation, "Missing", 2000, &text, &error));
    EXPECT_EQ(error, kNotProcessed);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(Poke(conversation, "ReadOnly", "1", 2000, &error));
    EXPECT_EQ(error, kNotProcessed);
    EXPECT_FALSE(Execute(conversation, "refuse", 2000, &error));
    EXPECT_EQ(error, kNotProcessed);
    EXPECT_FALSE(StartAdvise(conversation, "Missing", 2000, &error));
    // Text that is no UTF-8 is not sent at all.
    EXPECT_FALSE(Poke(conversation, "Level", "\xFF\xFE", 2000, &error));
    EXPECT_EQ(error, kInvalidParameter);
    // A large poke arrives whole; what the item keeps of it is the program's to decide. It
    // crosses the bus daemon twice, which a crowded machine may take many seconds for.
    EXPECT_TRUE(Poke(conversation, "Table", std::string(10 * 1024 * 1024, '7'), 60000, &error));
    // All 10485760 bytes are counted, though FakeServer keeps only the first 40.
    EXPECT_EQ(server_.pokedBytes, 10u * 1024 * 1024);

    // Calls from outside that the interface does not know.
    const std::string name = BusNameOf("Fake");
    std::string answers;
    FromOutside([&](DBusConnection* outside) {
        const char* item = "x";
        // The first path holds a topic that cannot be decoded, so there is no such object. The
        // second decodes, and FakeServer::Request would have answered for it, so the expected
        // NotProcessed has to arise before that method is reached. The third is a good topic
        // called with a wrong argument.
        for (const char* path : {"/org/korvan/Link/_ZZ", "/org/korvan/Link/Nowhere", "/org/korvan/Link/System"}) {
            DBusMessage* call = dbus_message_new_method_call(name.c_str(), path, kInterface, "Request");
            if (std::string(path).find("System") != std::string::npos) {
                // The wrong arguments: a number where a text belongs.
                dbus_int32_t n = 5;
                dbus_message_append_args(call, DBUS_TYPE_INT32, &n, DBUS_TYPE_INVALID);
            } else {
                // libdbus takes the address of the value; for a string that is the address of the
                // char pointer.
                dbus_message_append_args(call, DBUS_TYPE_STRING, &item, DBUS_TYPE_INVALID);
            }
            DBusError e;
            dbus_error_init(&e);
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(outside, call, 20000, &e);
            dbus_message_unref(call);
            // The name belongs to the error, so it is copied before dbus_error_free.
            answers += std::string(e.name != nullptr ? e.name : "ok") + ";";
            if (reply != nullptr) dbus_message_unref(reply);
            dbus_error_free(&e);
        }
    });
    EXPECT_EQ(answers, "org.freedesktop.DBus.Error.UnknownObject;org.korvan.Link1.Error.NotProcessed;"
                       "org.freedesktop.DBus.Error.InvalidArgs;");
}

// A generic client reads from introspection what each method gives back: the replies hold
// just that.
TEST_F(LinkBus, EachReplyHoldsWhatIntrospectionDeclares) {
    const std::string name = BusNameOf("Fake");
    const std::string path = TopicPathOf("System");
    std::string xml;
    std::vector<std::string> replies;   // a reply's signature, or the error's name
    FromOutside([&](DBusConnection* outside) {
        // Hands the reply to the caller, who has to unref it, or null when the call failed or
        // timed out.
        const auto call = [&](const char* interface, const char* method, const char* item) {
            DBusMessage* m = dbus_message_new_method_call(name.c_str(), path.c_str(), interface, method);
            if (item != nullptr) dbus_message_append_args(m, DBUS_TYPE_STRING, &item, DBUS_TYPE_INVALID);
            DBusError e;
            dbus_error_init(&e);
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(outside, m, 20000, &e);
            dbus_message_unref(m);
            dbus_error_free(&e);
            return reply;
        };
        if (DBusMessage* r = call("org.freedesktop.DBus.Introspectable", "Introspect", nullptr)) {
            const char* text = nullptr;
            // `text` points into the message, so it is copied before the message is let go.
            if (dbus_message_get_args(r, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) xml = text;
            dbus_message_unref(r);
        }
        for (const char* method : {"Connect", "StartAdvise", "StopAdvise", "Disconnect"}) {
            const bool takesItem = std::string(method).find("Advise") != std::string::npos;
            DBusMessage* r = call(kInterface, method, takesItem ? "Level" : nullptr);
            // A failed call is recorded as "no reply", while a method missing from the XML gives
            // "undeclared": two failures cannot pass for a match.
            replies.push_back(r == nullptr ? "no reply" : dbus_message_get_signature(r));
            if (r != nullptr) dbus_message_unref(r);
        }
    });
    // The out arguments' types of each method, as declared.
    const auto declared = [&](const std::string& method) {
        const size_t from = xml.find("<method name=\"" + method + "\"");
        if (from == std::string::npos) return std::string("undeclared");
        // The method ends at its closing tag or at the next method, whichever comes first, which
        // also covers a method written as a single empty tag. A search that finds nothing gives
        // npos, the largest size_t, so min takes the other one.
        const size_t to = std::min(xml.find("</method>", from), xml.find("<method ", from + 1));
        std::string types;
        // Also ends when no further argument is found, as npos is never below `to`.
        for (size_t at = xml.find("<arg ", from); at < to; at = xml.find("<arg ", at + 1)) {
            const std::string arg = xml.substr(at, xml.find('>', at) - at);
            if (arg.find("direction=\"out\"") == std::string::npos) continue;
            // Skips the six characters of type=" and takes what stands before the closing quote,
            // such as "b".
            const size_t type = arg.find("type=\"") + 6;
            types += arg.substr(type, arg.find('"', type) - type);
        }
        return types;
    };
    const std::vector<std::string> methods = {"Connect", "StartAdvise", "StopAdvise", "Disconnect"};
    ASSERT_EQ(replies.size(), methods.size());
    for (size_t i = 0; i < methods.size(); ++i) EXPECT_EQ(replies[i], declared(methods[i])) << methods[i];
    // Pins the signatures themselves, so that declaration and reply cannot change together
    // unnoticed: "b" is a boolean, and StopAdvise gives back nothing.
    EXPECT_EQ(replies, (std::vector<std::string>{"b", "b", "", "b"}));
}

TEST_F(LinkBus, APartnerThatNeverAnswersTimesOutWithinTheTimeOut) {
    testsupport::MuteLinkService mute(bus_.Address());
    int32_t error = 0;
    int32_t conversation = 0;
    // Tried up to 50 times, so that a failure while the partner is not on the bus yet does not end
    // the test.
    for (int i = 0; i < 50 && conversation == 0; ++i) conversation = Connect("Mute", "System", 2000, &error);
    ASSERT_GT(conversation, 32);
    // Each kind of transaction reports a time-out with an error of its own.
    const struct {
        const char* what;
        int32_t expected;
    } cases[] = {{"request", kDataTimedOut}, {"poke", kPokeTimedOut}, {"execute", kExecuteTimedOut}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        std::string text;
        const std::string what = c.what;
        const bool ok = what == "request" ? Request(conversation, "A", 300, &text, &error)
                        : what == "poke"  ? Poke(conversation, "A", "1", 300, &error)
                                          : Execute(conversation, "x", 300, &error);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_FALSE(ok) << what;
        EXPECT_EQ(error, c.expected) << what;
        EXPECT_GE(ms.count(), 290) << what;   // the clock's steps
        // Far above the 300 asked for, to leave a busy machine room, yet below the 2000 given to
        // Connect.
        EXPECT_LT(ms.count(), 1500) << what;
    }
}

// Not a test of the fixture, whose SetUp would bring up a bus.
TEST(LinkBusWithoutBus, EverythingFailsAtOnce) {
    const testsupport::TempFolder folder("linkbus-none");
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied, because changing the environment may invalidate what getenv gave; from here on `old`
    // only tells whether the variable was set.
    const std::string saved = old != nullptr ? old : "";
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = oldRuntime != nullptr ? oldRuntime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A session bus is commonly found through the runtime folder as well, so that is pointed at a
    // fresh folder.
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    FakeServer server;
    EXPECT_EQ(SessionBusAddress(), "");
    EXPECT_FALSE(Start("Fake", &server));
    EXPECT_FALSE(Running());
    int32_t error = 0;
    EXPECT_EQ(Connect("Fake", "System", 10000, &error), 0);
    EXPECT_EQ(error, kNotRunning);
    EXPECT_FALSE(PostAdvise("System", "A"));
    ServeBus(1000);   // returns at once
    // Needs no else: the test unset this variable itself. The runtime folder was set above, so it
    // has to be unset again if there was none.
    if (old != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    if (oldRuntime != nullptr) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
