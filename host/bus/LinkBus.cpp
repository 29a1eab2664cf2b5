// host/bus/LinkBus.cpp
#include "host/bus/LinkBus.h"

#include "host/bus/AutomationBus.h"
#include "host/bus/BusConnection.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <vector>

namespace host::bus {

namespace {

// Served and client conversations draw their numbers from one counter, so an id stands in at most
// one of the two maps and 0 stays free for "refused" or "not found".
constexpr int32_t kFirstConversation = 0x100;   // numbers up to 32 mean "none" to callers

// A client holds at most one of these per topic, since FindServed is asked before a new one is
// made.
struct ServedConversation {
    std::string client;   // the client's unique bus name
    std::string topic;
};

// Calls go to `owner`, the unique name found at Connect, so a later owner of the service's name is
// never mistaken for this partner. `path` is kept in escaped form because arriving signals are
// matched against it as they stand.
struct ClientConversation {
    std::string service;
    std::string topic;
    std::string owner;    // the unique name of the service's connection
    std::string path;
};

// `item` keeps the client's own spelling, which is sent back in the Advise signal; only the map
// key is folded.
struct AdviseLoop {
    int32_t conversation;
    std::string topic;
    std::string item;
};

// The one state of the process. Nothing here takes a lock, so the functions of this file must be
// called from a single thread, though they may re-enter each other while a reply is awaited.
struct State {
    DBusConnection* connection = nullptr;
    LinkServer* server = nullptr;
    bool serving = false;
    std::string busName;
    int32_t nextConversation = kFirstConversation;
    std::map<int32_t, ServedConversation> served;
    std::map<int32_t, ClientConversation> clients;
    // The advise loops by their item folded to lower case (items are compared without
    // regard to ASCII case): a post, a start or a stop looks at the loops of its own item,
    // however many others there are.
    std::map<std::string, std::vector<AdviseLoop>> loops;
    // Each entry holds a reference taken in Filter and given back by HandleInbox or, for what was
    // never handled, by Stop.
    std::deque<DBusMessage*> inbox;   // what arrived, handled outside libdbus's dispatch
};

State& S() {
    static State state;
    return state;
}

// Bytes above 0x7F must match exactly, so "Ä" and "ä" differ. Folded has to fold the same range,
// or a loop would be filed under a key its equals do not find.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// Makes any text fit for a bus name or path element. The underscore is escaped too, which keeps
// the result reversible: "a b" becomes "a_20b" and "a_b" becomes "a_5Fb".
std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that the shift below gives 0 to 15 for bytes above 0x7F as well: the
    // byte C3 gives "_C3".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Lower-case digits are taken as well, although Escape writes upper case, so a path another
// program escaped either way is understood. The result is -1 for anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The steady clock does not move when the system time is set, so the deadlines in AwaitReply hold.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- Server side --------------------------------------------------------------------------------------

constexpr const char* kLinkBusIntrospection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"org.korvan.Link1\">\n"
    "  <method name=\"Connect\"><arg type=\"b\" direction=\"out\"/></method>\n"
    "  <method name=\"Disconnect\"><arg type=\"b\" direction=\"out\"/></method>\n"
    "  <method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>\n"
    "  <method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"text\" type=\"s\" direction=\"in\"/></method>\n"
    "  <method name=\"Execute\"><arg name=\"text\" type=\"s\" direction=\"in\"/></method>\n"
    "  <method name=\"StartAdvise\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg type=\"b\" direction=\"out\"/></method>\n"
    "  <method name=\"StopAdvise\"><arg name=\"item\" type=\"s\" direction=\"in\"/></method>\n"
    "  <signal name=\"Advise\"><arg name=\"item\" type=\"s\"/><arg name=\"text\" type=\"s\"/></signal>\n"
    "  <signal name=\"Disconnected\"/>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n"
    " </interface>\n"
    "</node>\n";

constexpr const char* kIntrospectionHead =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

// The objects on the way down to the served ones, each with the names of its children:
// a client that walks the tree from "/" finds the link topics and the automation object.
// The topics below the link root are the program's open models, asked for each time.
bool ParentIntrospection(const std::string& path, std::string* xml) {
    std::vector<std::string> children;
    if (path == "/") children = {"org"};
    else if (path == "/org") children = {"korvan"};
    else if (path == "/org/korvan") children = {"Link", "Application"};
    else if (path == kTopicRoot) {
        // Named as their objects' paths name them (an unnamed model is "_"), each once: two
        // models of one name, or one named System, are one object.
        children.push_back("System");
        if (S().server != nullptr)
            for (const std::string& topic : S().server->Topics()) {
                // Cuts the root and its slash off the object path, leaving the escaped element: a
                // topic "a b" is listed as "a_20b".
                const std::string child = TopicPathOf(topic).substr(std::strlen(kTopicRoot) + 1);
                if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
            }
    } else {
        // Tells HandleCall that the path is no parent, and `*xml` is left as it was.
        return false;
    }
    *xml = kIntrospectionHead;
    *xml += "<node>\n <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
            "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n </interface>\n";
    // The names need no XML escaping: they are fixed words or come from TopicPathOf, which leaves
    // letters, digits and underscores.
    for (const std::string& child : children) *xml += " <node name=\"" + child + "\"/>\n";
    *xml += "</node>\n";
    return true;
}

// Consumes `message`. Null is accepted so that the result of a libdbus constructor, null when
// memory ran out, can be passed straight in. The message is only queued here; code that needs it
// out at once flushes afterwards.
void Send(DBusMessage* message) {
    if (message == nullptr) return;
    dbus_connection_send(S().connection, message, nullptr);
    dbus_message_unref(message);
}

void ReplyError(DBusMessage* call, const char* name, const char* text) {
    Send(dbus_message_new_error(call, name, text));
}

void ReplyBool(DBusMessage* call, bool value) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply == nullptr) return;
    // libdbus reads a boolean through a pointer to its own, wider type, so the address of a C++
    // bool must not be passed.
    dbus_bool_t v = value ? TRUE : FALSE;
    dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &v, DBUS_TYPE_INVALID);
    Send(reply);
}

void ReplyString(DBusMessage* call, const std::string& text) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply == nullptr) return;
    // For a string, libdbus wants the address of a char pointer, hence the local variable.
    const char* s = text.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID);
    Send(reply);
}

// Topics match without regard to ASCII case, so a client that opened "Book" and then calls on
// "BOOK" gets the same conversation. The 0 for "none" cannot be a real id, as numbering starts at
// 0x100.
int32_t FindServed(const std::string& client, const std::string& topic) {
    for (const auto& [id, c] : S().served)
        if (c.client == client && SameText(c.topic, topic)) return id;
    return 0;
}

// The conversation of the caller on `topic`, opened on its first transaction when it did
// not ask for one first (the connect test decides either way); 0 when refused.
int32_t ServedFor(const std::string& client, const std::string& topic, std::string* why) {
    if (const int32_t id = FindServed(client, topic)) return id;
    const int32_t id = S().nextConversation++;
    // Entered before the server is asked, so that code the server runs while deciding already
    // finds the conversation. A refusal takes the entry out again, and its number is not reused.
    S().served[id] = ServedConversation{client, topic};
    if (S().server == nullptr || !S().server->Connect(id, topic, why)) {
        S().served.erase(id);
        return 0;
    }
    return id;
}

// The loops on `item`, without regard to ASCII case.
const std::vector<AdviseLoop>& LoopsOn(const std::string& item) {
    // Lets the function return a reference when the item has no loops. The reference is good only
    // until the loops change, so a caller that runs other code meanwhile needs a copy, as
    // PostAdvise makes.
    static const std::vector<AdviseLoop> none;
    const auto found = S().loops.find(Folded(item));
    return found != S().loops.end() ? found->second : none;
}

// Removes the loops of conversation `id` on `item` (every item when null) that `also` accepts.
template <typename Also>
void DropLoops(int32_t id, const std::string* item, Also also) {
    auto& loops = S().loops;
    // With an item the walk starts at that item's list and the break below ends it there; without
    // one it goes over all lists.
    for (auto entry = item != nullptr ? loops.find(Folded(*item)) : loops.begin(); entry != loops.end();) {
        std::vector<AdviseLoop>& list = entry->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const AdviseLoop& l) { return l.conversation == id && also(l); }),
                   list.end());
        // A list that became empty leaves the map, so the map does not grow with items nobody
        // advises on any more.
        entry = list.empty() ? loops.erase(entry) : std::next(entry);
        // `entry` already points at the list of another item here, which must stay untouched.
        if (item != nullptr) break;
    }
}

// Removes the conversation and its loops but does not tell the server; callers that need that call
// Disconnected themselves, after this.
void DropServed(int32_t id) {
    DropLoops(id, nullptr, [](const AdviseLoop&) { return true; });
    S().served.erase(id);
}

// The single string arguments of a call; false (after an error reply) when they are not
// `count` strings, or not valid text.
bool StringArgs(DBusMessage* call, const char** first, const char** second, int count) {
    DBusError err;
    dbus_error_init(&err);
    // The strings handed out belong to `call` and last as long as it does; HandleInbox keeps it
    // until the handler has returned.
    const bool ok = count == 1 ? dbus_message_get_args(call, &err, DBUS_TYPE_STRING, first, DBUS_TYPE_INVALID)
                               : dbus_message_get_args(call, &err, DBUS_TYPE_STRING, first, DBUS_TYPE_STRING,
                                                       second, DBUS_TYPE_INVALID);
    if (!ok) {
        ReplyError(call, DBUS_ERROR_INVALID_ARGS, err.message != nullptr ? err.message : "wrong arguments");
        dbus_error_free(&err);
    }
    return ok;
}

// Sorts a call by path, then interface, then topic, and only then looks for the caller's
// conversation. Introspection and calls that fail one of these tests are thus answered without
// opening one.
void HandleCall(DBusMessage* call) {
    const char* member = dbus_message_get_member(call);
    const char* iface = dbus_message_get_interface(call);
    const char* sender = dbus_message_get_sender(call);
    const char* pathText = dbus_message_get_path(call);
    // Without a sender there is no client to tie a conversation to, and no one to answer.
    if (member == nullptr || sender == nullptr || pathText == nullptr) return;
    if (std::strcmp(pathText, kAutomationPath) == 0) {
        detail::HandleAutomationCall(call);
        return;
    }
    // Paths that ParentIntrospection does not know get the link interface's description, without a
    // test whether the topic exists.
    if (iface != nullptr && std::strcmp(iface, DBUS_INTERFACE_INTROSPECTABLE) == 0) {
        std::string parent;
        if (std::strcmp(member, "Introspect") != 0) ReplyError(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        else if (ParentIntrospection(pathText, &parent)) ReplyString(call, parent.c_str());
        else ReplyString(call, kLinkBusIntrospection);
        return;
    }
    // The bus allows a call to leave out its interface; such a call passes here and is judged by
    // its member name.
    if (iface != nullptr && std::strcmp(iface, kInterface) != 0) {
        ReplyError(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
        return;
    }
    std::string topic;
    if (!TopicOfPath(pathText, &topic)) {
        ReplyError(call, DBUS_ERROR_UNKNOWN_OBJECT, "no topic at this path");
        return;
    }
    LinkServer* server = S().server;
    const std::string m = member;
    // Handled before ServedFor, which would otherwise open a conversation just to end it. The
    // answer is true even when there was none.
    if (m == "Disconnect") {
        if (const int32_t id = FindServed(sender, topic)) {
            // The conversation is gone before the server hears of it, so what the server asks in
            // its handler, such as AdvisingConversations, no longer counts it.
            DropServed(id);
            if (server != nullptr) server->Disconnected(id);
        }
        ReplyBool(call, true);
        return;
    }
    if (m == "StopAdvise" && FindServed(sender, topic) == 0) {
        // Nothing advises on a conversation that has ended; asking must not open one.
        Send(dbus_message_new_method_return(call));
        return;
    }
    std::string why;
    // Every member that gets this far goes through the connect test on first contact, so a client
    // may send Request without Connect. A repeated Connect finds the id it already has and is
    // answered true again.
    const int32_t id = ServedFor(sender, topic, &why);
    if (m == "Connect") {
        // A refusal with a reason goes back as an error carrying that reason, one without as a
        // plain false.
        if (id == 0 && !why.empty()) ReplyError(call, kNotProcessedError, why.c_str());
        else ReplyBool(call, id != 0);
        return;
    }
    // Past this test a server has accepted the conversation, which is why the branches below use
    // `server` without testing it for null.
    if (id == 0) {
        ReplyError(call, kNotProcessedError, why.empty() ? "the topic names no open model" : why.c_str());
        return;
    }
    const char* first = nullptr;
    const char* second = nullptr;
    if (m == "Request") {
        if (!StringArgs(call, &first, nullptr, 1)) return;
        std::string text, refused;
        // `refused` is the server's own reason; the fixed text stands in when it gave none.
        if (server->Request(topic, first, &text, &refused)) ReplyString(call, text);
        else ReplyError(call, kNotProcessedError, refused.empty() ? "no data for this item" : refused.c_str());
    } else if (m == "Poke") {
        if (!StringArgs(call, &first, &second, 2)) return;
        std::string refused;
        if (server->Poke(topic, first, second, &refused)) Send(dbus_message_new_method_return(call));
        else ReplyError(call, kNotProcessedError, refused.empty() ? "the item did not take the value" : refused.c_str());
    } else if (m == "Execute") {
        if (!StringArgs(call, &first, nullptr, 1)) return;
        std::string why;
        // The server gets the command text alone. The topic served only to find or open the
        // conversation.
        if (server->Execute(first, &why)) Send(dbus_message_new_method_return(call));
        else ReplyError(call, kNotProcessedError, why.c_str());
    } else if (m == "StartAdvise") {
        if (!StringArgs(call, &first, nullptr, 1)) return;
        const std::string item = first;
        // A second start on an item already advised keeps its one loop: the program reuses
        // the item's slot and only sends the present value again.
        std::vector<AdviseLoop>& loops = S().loops[Folded(item)];
        // Within the folded list the exact spelling counts: a client that starts "Price" and then
        // "PRICE" has two loops in one list. The topic needs no comparison, since the conversation
        // id settles it.
        const bool advised = std::any_of(loops.begin(), loops.end(), [&](const AdviseLoop& l) {
            return l.conversation == id && l.item == item;
        });
        // Entered before the server is asked, so a PostAdvise made while it accepts already
        // reaches this client. `loops` must not be used after that call, as the list may have been
        // erased by then.
        if (!advised) loops.push_back(AdviseLoop{id, topic, item});
        const bool accepted = server->StartAdvise(id, topic, item);
        // (The list is looked up again: accepting may have started or stopped other loops.)
        if (!accepted && !advised) DropLoops(id, &item, [&](const AdviseLoop& l) { return l.item == item; });
        ReplyBool(call, accepted);
    } else if (m == "StopAdvise") {
        if (!StringArgs(call, &first, nullptr, 1)) return;
        const std::string item = first;
        // Ends just the loop with this exact spelling; one the same client started as "PRICE"
        // outlives a stop of "Price". It goes before the server is told, so the server sees the
        // item as it stands afterwards.
        DropLoops(id, &item, [&](const AdviseLoop& l) { return l.item == item; });
        server->StopAdvise(id, topic, item);
        Send(dbus_message_new_method_return(call));
    } else {
        ReplyError(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
}

void HandleSignal(DBusMessage* signal) {
    LinkServer* server = S().server;
    if (dbus_message_is_signal(signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
        if (!dbus_message_get_args(signal, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                   DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID))
            return;
        // Keeps departures only: the new owner is empty and the old one is not. A client leaving
        // arrives as ":1.7", ":1.7", ""; a name newly taken has an empty old owner and is passed
        // over.
        if (newOwner[0] != 0 || oldOwner[0] == 0) return;
        // A connection left the bus: its conversations end on both sides.
        std::vector<int32_t> gone;
        // The ids are collected first because erasing from the map during the walk would
        // invalidate its iterator.
        for (const auto& [id, c] : S().served)
            if (c.client == oldOwner) gone.push_back(id);
        for (int32_t id : gone) DropServed(id);
        std::vector<int32_t> lost;
        for (const auto& [id, c] : S().clients)
            if (c.owner == oldOwner) lost.push_back(id);
        for (int32_t id : lost) S().clients.erase(id);
        // The server is told after both maps are up to date, since its handlers may call back into
        // this file.
        if (server != nullptr) {
            for (int32_t id : gone) server->Disconnected(id);
            for (int32_t id : lost) server->Disconnected(id);
        }
        return;
    }
    if (dbus_message_is_signal(signal, kInterface, "Disconnected")) {
        // The server ended the conversation: every conversation with it on that topic ends.
        const char* sender = dbus_message_get_sender(signal);
        // The signal names its topic by object path alone, so it is compared with the escaped path
        // stored at Connect.
        const char* path = dbus_message_get_path(signal);
        if (sender == nullptr || path == nullptr) return;
        // There can be several: Connect gives a new id each time, even for a service and topic
        // already connected, while the partner keeps one conversation per client and topic.
        std::vector<int32_t> ended;
        for (const auto& [id, c] : S().clients)
            if (c.owner == sender && c.path == path) ended.push_back(id);
        for (int32_t id : ended) S().clients.erase(id);
        if (server != nullptr)
            for (int32_t id : ended) server->Disconnected(id);
        return;
    }
    if (dbus_message_is_signal(signal, kInterface, "Advise")) {
        const char* sender = dbus_message_get_sender(signal);
        const char* path = dbus_message_get_path(signal);
        const char *item = nullptr, *text = nullptr;
        if (sender == nullptr || path == nullptr ||
            !dbus_message_get_args(signal, nullptr, DBUS_TYPE_STRING, &item, DBUS_TYPE_STRING, &text,
                                   DBUS_TYPE_INVALID))
            return;
        // The first match takes the value and the walk ends. The map is ordered by id, so with
        // conversations 0x101 and 0x104 on one topic it is reported once, for 0x101.
        for (const auto& [id, c] : S().clients) {
            if (c.owner != sender || c.path != path) continue;
            if (server != nullptr) server->AdviseArrived(id, c.topic, item, text);
            // Leaving at once also matters because the handler may have changed the map being
            // walked.
            return;
        }
    }
}

// Handles what is waiting, one message at a time: a handler may wait for a transaction of
// its own, which handles further messages in turn.
void HandleInbox() {
    while (!S().inbox.empty()) {
        DBusMessage* message = S().inbox.front();
        // Taken out before it is handled: a handler that waits for a reply runs this function
        // again, and that inner run must go on with the next message, not repeat this one.
        S().inbox.pop_front();
        // Filter queues calls and signals only, so what is not a call is a signal.
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) HandleCall(message);
        else HandleSignal(message);
        dbus_message_unref(message);
    }
}

// Runs inside libdbus's dispatch and therefore only queues. The handlers run later from
// HandleInbox, where they may wait for replies of their own.
DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void*) {
    const int type = dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        const char* path = dbus_message_get_path(message);
        // The parent paths have no object of their own, so only their introspection is taken.
        const bool parent = path != nullptr &&
                            dbus_message_is_method_call(message, DBUS_INTERFACE_INTROSPECTABLE, "Introspect") &&
                            (std::strcmp(path, "/") == 0 || std::strcmp(path, "/org") == 0 ||
                             std::strcmp(path, "/org/korvan") == 0);
        // The prefix test is deliberately coarse: it lets the root itself and everything that
        // begins like it through, and TopicOfPath sorts out later what is no topic. Calls on other
        // paths go back to libdbus, which answers them with an error.
        if (path == nullptr || (!parent && std::strncmp(path, kTopicRoot, std::strlen(kTopicRoot)) != 0 &&
                                std::strcmp(path, kAutomationPath) != 0))
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    } else if (type != DBUS_MESSAGE_TYPE_SIGNAL) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    // The extra reference keeps the message alive after libdbus drops its own at the end of the
    // dispatch.
    S().inbox.push_back(dbus_message_ref(message));
    return DBUS_HANDLER_RESULT_HANDLED;
}

// --- Client side --------------------------------------------------------------------------------------

int32_t ErrorOfReply(DBusMessage* reply, int32_t timeoutError) {
    // Turns an error reply into the code callers know. `timeoutError` differs by transaction, so
    // the same missing answer reads as kPokeTimedOut from Poke and kDataTimedOut from Request.
    const char* name = dbus_message_get_error_name(reply);
    if (name == nullptr) return kSystemError;
    const std::string n = name;
    if (n == kNotProcessedError) return kNotProcessed;
    if (n == DBUS_ERROR_NO_REPLY || n == DBUS_ERROR_TIMEOUT || n == DBUS_ERROR_TIMED_OUT) return timeoutError;
    if (n == DBUS_ERROR_INVALID_ARGS) return kInvalidParameter;
    // All of these mean that nobody is there to talk to: no such service, no object at the path,
    // or one without this interface.
    if (n == DBUS_ERROR_SERVICE_UNKNOWN || n == DBUS_ERROR_NAME_HAS_NO_OWNER || n == DBUS_ERROR_UNKNOWN_OBJECT ||
        n == DBUS_ERROR_UNKNOWN_METHOD || n == DBUS_ERROR_UNKNOWN_INTERFACE)
        return kNoConversation;
    if (n == DBUS_ERROR_DISCONNECTED) return kServerDied;
    return kSystemError;
}

// Sends `call` (consumed) and waits at most `timeoutMs` for its answer while serving what
// else arrives; the reply, or null with `*error` set.
DBusMessage* Transact(DBusMessage* call, int32_t timeoutMs, int32_t timeoutError, int32_t* error) {
    *error = kNoError;
    // The message constructors return null when memory ran out; taking that here spares the
    // callers a test.
    if (call == nullptr) {
        *error = kSystemError;
        return nullptr;
    }
    bool timedOut = false;
    DBusMessage* reply = detail::AwaitReply(call, timeoutMs, &timedOut);
    if (reply == nullptr) {
        *error = timedOut ? timeoutError : kServerDied;
        return nullptr;
    }
    // An error reply counts as a failure: its code is kept, its message text dropped. A reply that
    // is returned belongs to the caller.
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        *error = ErrorOfReply(reply, timeoutError);
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

DBusMessage* NewCall(const ClientConversation& c, const char* member) {
    return dbus_message_new_method_call(c.owner.c_str(), c.path.c_str(), kInterface, member);
}

// The pointer leads into the map and holds only until the conversation is erased, which can happen
// during any wait for a reply. Use it to build the call and not after Transact.
const ClientConversation* Client(int32_t conversation, int32_t* error) {
    if (S().connection == nullptr) {
        *error = kNotRunning;
        return nullptr;
    }
    auto found = S().clients.find(conversation);
    if (found == S().clients.end()) {
        *error = kNoConversation;
        return nullptr;
    }
    return &found->second;
}

// A null `b` means a single string. False leaves `call` with the caller, who must release it.
bool AppendStrings(DBusMessage* call, const std::string& a, const std::string* b) {
    if (call == nullptr) return false;
    // Text that is not valid UTF-8 would make libdbus end the program.
    if (!dbus_validate_utf8(a.c_str(), nullptr) || (b != nullptr && !dbus_validate_utf8(b->c_str(), nullptr)))
        return false;
    const char* s1 = a.c_str();
    if (b == nullptr) return dbus_message_append_args(call, DBUS_TYPE_STRING, &s1, DBUS_TYPE_INVALID);
    const char* s2 = b->c_str();
    return dbus_message_append_args(call, DBUS_TYPE_STRING, &s1, DBUS_TYPE_STRING, &s2, DBUS_TYPE_INVALID);
}

// A call with string arguments, its reply, or null with `*error` set.
DBusMessage* StringCall(int32_t conversation, const char* member, const std::string* a, const std::string* b,
                        int32_t timeoutMs, int32_t timeoutError, int32_t* error) {
    const ClientConversation* c = Client(conversation, error);
    if (c == nullptr) return nullptr;
    DBusMessage* call = NewCall(*c, member);
    if (a != nullptr && !AppendStrings(call, *a, b)) {
        // Transact has not taken the call over yet, so it is released here. A call that could not
        // be created ends here too when there are arguments, with the same error.
        if (call != nullptr) dbus_message_unref(call);
        *error = kInvalidParameter;
        return nullptr;
    }
    return Transact(call, timeoutMs, timeoutError, error);
}

// Consumes `reply`. An answer that carries no boolean counts as false.
bool ReplyIsTrue(DBusMessage* reply) {
    dbus_bool_t value = FALSE;
    const bool ok = dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    return ok && value;
}

}  // namespace

namespace detail {

DBusConnection* Connection() { return S().connection; }

void SendMessage(DBusMessage* message) { Send(message); }

DBusMessage* AwaitReply(DBusMessage* call, int32_t timeoutMs, bool* timedOut) {
    *timedOut = false;
    // The call is released on this path too, so callers never have to ask whether it was sent.
    if (S().connection == nullptr) {
        dbus_message_unref(call);
        return nullptr;
    }
    DBusPendingCall* pending = nullptr;
    // libdbus's own timer is switched off because the deadline below decides; otherwise its error
    // reply could come before `timeoutMs` has passed.
    const bool sent = dbus_connection_send_with_reply(S().connection, call, &pending, DBUS_TIMEOUT_INFINITE);
    dbus_message_unref(call);
    // libdbus reports success with a null `pending` when the connection is already closed.
    if (!sent || pending == nullptr) return nullptr;
    // An absolute deadline, so time spent in handlers during the wait counts as well. A negative
    // timeout is taken as 0.
    const int64_t deadline = NowMs() + std::max<int32_t>(timeoutMs, 0);
    // Completion is tested before the time, so a reply that came in while a long handler ran is
    // still accepted after the deadline.
    while (!dbus_pending_call_get_completed(pending)) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            // Cancelled so that a late answer is dropped instead of completing a call nobody waits
            // for.
            dbus_pending_call_cancel(pending);
            dbus_pending_call_unref(pending);
            *timedOut = true;
            return nullptr;
        }
        // The connection is tested on each round because a handler run below may have called Stop.
        // One wait is at most 50 ms: with 120 ms left and nothing arriving, the rounds last about
        // 50, 50 and 20.
        if (S().connection == nullptr ||
            !dbus_connection_read_write_dispatch(S().connection, static_cast<int>(std::min<int64_t>(left, 50)))) {
            // `*timedOut` stays false, which Transact reports as kServerDied.
            dbus_pending_call_unref(pending);
            return nullptr;
        }
        // Calls and signals are handled while waiting, so two programs that call each other at the
        // same time both get their answers.
        HandleInbox();
    }
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    return reply;
}

}  // namespace detail

// An empty service is escaped as the text "_" and so ends in "_5F", unlike an empty topic, which
// becomes a bare underscore.
std::string BusNameOf(const std::string& service) { return kServicePrefix + Escape(service.empty() ? "_" : service); }

std::string TopicPathOf(const std::string& topic) {
    // A bare "_" cannot come out of Escape, which puts two hex digits after each underscore, so it
    // is free to stand for the empty topic. A topic that really is "_" becomes "_5F".
    return std::string(kTopicRoot) + "/" + (topic.empty() ? std::string("_") : Escape(topic));
}

// The inverse of TopicPathOf. `*topic` is written only on success.
bool TopicOfPath(const std::string& path, std::string* topic) {
    const std::string root = std::string(kTopicRoot) + "/";
    if (path.compare(0, root.size(), root) != 0) return false;
    const std::string escaped = path.substr(root.size());
    if (escaped == "_") {
        topic->clear();
        return true;
    }
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '_') {
            // Two characters must follow the underscore. In "a_2" it stands at 1 and 1 + 2 reaches
            // the length 3, so the path is refused; "a_20" has length 4 and gives "a ".
            if (i + 2 >= escaped.size()) return false;
            const int hi = HexDigit(escaped[i + 1]), lo = HexDigit(escaped[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            // This covers a further slash as well, so objects deeper than one level below the root
            // are no topics.
            return false;
        }
    }
    // Refuses the root with nothing after its slash, and an escaped zero byte ("_00"), which would
    // cut the topic short wherever it is handed on as a C string.
    if (out.empty() || out.find('\0') != std::string::npos) return false;
    *topic = out;
    return true;
}

std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != 0)
        return address;
    // Started by the bus to answer a call: the bus that started it.
    if (const char* address = std::getenv("DBUS_STARTER_ADDRESS"); address != nullptr && address[0] != 0)
        return address;
    // Without the variable, only the standard socket of the user's runtime folder: libdbus's
    // own fallback would start a bus of its own.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != 0) {
        // The file must exist and be a socket; otherwise the result is empty, and Start fails
        // without trying to connect.
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
    }
    return {};
}

// True means connected to the bus, not that the service's name was obtained: without the name the
// program can still act as a client, and Serving tells the difference.
bool Start(const std::string& service, LinkServer* server) {
    if (S().connection != nullptr) Stop();
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    DBusError err;
    dbus_error_init(&err);
    // A private connection is not shared with other libdbus users in the process, so the filter
    // sees only this program's link traffic and Stop may close it.
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &err);
    if (connection == nullptr) {
        dbus_error_free(&err);
        return false;
    }
    // Losing the bus must not end the process; ServeBus notices the loss and calls Stop instead.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_register(connection, &err)) {
        dbus_error_free(&err);
        // A private connection has to be closed before its last reference is given up.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return false;
    }
    // Set before the filter is added, as whatever arrives from then on is handled through this
    // state.
    S().connection = connection;
    S().server = server;
    dbus_connection_add_filter(connection, Filter, nullptr, nullptr);
    // Only this broadcast needs a match rule. Advise and Disconnected are addressed to their
    // client by name and arrive without one. With no error argument the call does not wait for the
    // bus to answer.
    dbus_bus_add_match(connection,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged'",
                       nullptr);
    S().busName = BusNameOf(service);
    S().serving = false;
    // Asking for a malformed name is a misuse of libdbus, so a service whose escaped name is not
    // valid, for instance too long, simply does not serve.
    if (dbus_validate_bus_name(S().busName.c_str(), nullptr)) {
        // Without queueing, a second program of the same service name is told so at once and does
        // not slip into the role when the first one leaves.
        const int answer =
            dbus_bus_request_name(connection, S().busName.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
        if (dbus_error_is_set(&err)) dbus_error_free(&err);
        S().serving = answer == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    return true;
}

void Stop() {
    State& s = S();
    if (s.connection == nullptr) return;
    // Messages not yet handled are dropped unanswered; only the references held on them are given
    // back.
    for (DBusMessage* m : s.inbox) dbus_message_unref(m);
    s.inbox.clear();
    // Sends out replies and signals still queued, which closing would lose.
    dbus_connection_flush(s.connection);
    dbus_connection_close(s.connection);
    dbus_connection_unref(s.connection);
    s.connection = nullptr;
    s.server = nullptr;
    s.serving = false;
    // The server gets no Disconnected for the conversations dropped here. The counter is not
    // reset, so an id kept from before a restart does not name a new conversation.
    s.served.clear();
    s.clients.clear();
    s.loops.clear();
}

bool Running() { return S().connection != nullptr; }
bool Serving() { return S().connection != nullptr && S().serving; }

// The descriptor stays libdbus's own: it may be watched but not closed, and it is valid only until
// Stop.
int Descriptor() {
    int fd = -1;
    if (S().connection == nullptr || !dbus_connection_get_unix_fd(S().connection, &fd)) return -1;
    return fd;
}

void ServeBus(int32_t milliseconds) {
    if (S().connection == nullptr) return;
    // Drain what has arrived without waiting, then wait once when asked to.
    while (dbus_connection_get_dispatch_status(S().connection) == DBUS_DISPATCH_DATA_REMAINS)
        dbus_connection_dispatch(S().connection);
    // Waits only when nothing is queued; with a message in the inbox the time is 0, so it is
    // handled without delay. False means the connection is gone.
    if (!dbus_connection_read_write_dispatch(S().connection, S().inbox.empty() ? milliseconds : 0)) {
        // Handled before Stop, which would throw the inbox away; this way the server still hears
        // of what arrived last.
        HandleInbox();
        Stop();
        return;
    }
    // The call above dispatches at most one message, so the rest of what it read is moved to the
    // inbox here.
    while (dbus_connection_get_dispatch_status(S().connection) == DBUS_DISPATCH_DATA_REMAINS)
        dbus_connection_dispatch(S().connection);
    HandleInbox();
}

int32_t Connect(const std::string& service, const std::string& topic, int32_t timeoutMs, int32_t* error) {
    int32_t ignored;
    if (error == nullptr) error = &ignored;
    if (S().connection == nullptr) {
        *error = kNotRunning;
        return 0;
    }
    ClientConversation c{service, topic, {}, TopicPathOf(topic)};
    const std::string busName = BusNameOf(service);
    // Tested first because building a message with a malformed name or path is a misuse of
    // libdbus, not an error it reports.
    if (!dbus_validate_bus_name(busName.c_str(), nullptr) || !dbus_validate_path(c.path.c_str(), nullptr)) {
        *error = kNoConversation;
        return 0;
    }
    // Asks the bus who owns the name. This does not start the service, and the unique name it
    // yields is what later signals and departures are matched with.
    DBusMessage* ask = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                    "GetNameOwner");
    const char* name = busName.c_str();
    if (ask != nullptr) dbus_message_append_args(ask, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = Transact(ask, timeoutMs, kNoConversation, error);
    if (reply == nullptr) {
        *error = kNoConversation;
        return 0;
    }
    const char* owner = nullptr;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID)) c.owner = owner;
    dbus_message_unref(reply);
    if (c.owner.empty()) {
        *error = kNoConversation;
        return 0;
    }
    // This wait has the full time again, so with 1000 ms the whole function can take about 2000.
    reply = Transact(NewCall(c, "Connect"), timeoutMs, kNoConversation, error);
    if (reply == nullptr || !ReplyIsTrue(reply)) {
        // A null reply has already set its error; a reply that says false has not, and would
        // otherwise look like success.
        if (*error == kNoError) *error = kNoConversation;
        return 0;
    }
    const int32_t id = S().nextConversation++;
    S().clients[id] = c;
    return id;
}

bool Disconnect(int32_t conversation) {
    int32_t error;
    const ClientConversation* c = Client(conversation, &error);
    if (c == nullptr) {
        // Not one of our client conversations, so it may be one that a client holds with this
        // program.
        auto served = S().served.find(conversation);
        if (S().connection == nullptr || served == S().served.end()) return false;
        // A conversation this program serves: its loops end and its client is told.
        const ServedConversation ended = served->second;
        DropServed(conversation);
        if (DBusMessage* signal = dbus_message_new_signal(TopicPathOf(ended.topic).c_str(), kInterface, "Disconnected")) {
            // Addressed to the one client, so others on the same topic keep their conversations.
            dbus_message_set_destination(signal, ended.client.c_str());
            Send(signal);
            dbus_connection_flush(S().connection);
        }
        return true;
    }
    // Told without waiting: the partner may be gone already.
    if (DBusMessage* call = NewCall(*c, "Disconnect")) {
        // Spares the partner an answer, which nobody here would wait for.
        dbus_message_set_no_reply(call, TRUE);
        Send(call);
        dbus_connection_flush(S().connection);
    }
    // `c` points into this entry and must not be used from here on.
    S().clients.erase(conversation);
    return true;
}

bool IsClientConversation(int32_t conversation) { return S().clients.count(conversation) != 0; }

bool Poke(int32_t conversation, const std::string& item, const std::string& text, int32_t timeoutMs,
          int32_t* error) {
    // As in the other transactions below, `error` must not be null here; only Connect and
    // PostAdvise accept that.
    DBusMessage* reply = StringCall(conversation, "Poke", &item, &text, timeoutMs, kPokeTimedOut, error);
    if (reply == nullptr) return false;
    dbus_message_unref(reply);
    return true;
}

bool Execute(int32_t conversation, const std::string& text, int32_t timeoutMs, int32_t* error) {
    DBusMessage* reply = StringCall(conversation, "Execute", &text, nullptr, timeoutMs, kExecuteTimedOut, error);
    if (reply == nullptr) return false;
    dbus_message_unref(reply);
    return true;
}

bool Request(int32_t conversation, const std::string& item, int32_t timeoutMs, std::string* text, int32_t* error) {
    DBusMessage* reply = StringCall(conversation, "Request", &item, nullptr, timeoutMs, kDataTimedOut, error);
    if (reply == nullptr) return false;
    const char* s = nullptr;
    const bool ok = dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID);
    // Copied before the reply is released, since `s` points into it.
    if (ok) *text = s;
    else *error = kSystemError;
    dbus_message_unref(reply);
    return ok;
}

// Nothing is recorded on this side: the partner keeps the loop, and its values arrive as Advise
// signals that HandleSignal hands to the server object.
bool StartAdvise(int32_t conversation, const std::string& item, int32_t timeoutMs, int32_t* error) {
    DBusMessage* reply = StringCall(conversation, "StartAdvise", &item, nullptr, timeoutMs, kAdviseTimedOut, error);
    if (reply == nullptr) return false;
    if (ReplyIsTrue(reply)) return true;
    *error = kNotProcessed;
    return false;
}

bool StopAdvise(int32_t conversation, const std::string& item, int32_t timeoutMs, int32_t* error) {
    DBusMessage* reply = StringCall(conversation, "StopAdvise", &item, nullptr, timeoutMs, kUnadviseTimedOut, error);
    if (reply == nullptr) return false;
    dbus_message_unref(reply);
    return true;
}

// Knows client conversations only; for a served one it returns false and leaves both strings
// alone.
bool ConversationInfo(int32_t conversation, std::string* service, std::string* topic) {
    auto found = S().clients.find(conversation);
    if (found == S().clients.end()) return false;
    *service = found->second.service;
    *topic = found->second.topic;
    return true;
}

std::vector<int32_t> AdvisingConversations(const std::string& topic, const std::string& item) {
    std::vector<int32_t> conversations;
    // A conversation with loops on both "Price" and "PRICE" is found twice in this list but
    // returned once.
    for (const AdviseLoop& loop : LoopsOn(item))
        if (SameText(loop.topic, topic) &&
            std::find(conversations.begin(), conversations.end(), loop.conversation) == conversations.end())
            conversations.push_back(loop.conversation);
    return conversations;
}

std::vector<std::string> AdvisedTopics(const std::string& item) {
    std::vector<std::string> topics;
    // Topics that differ only in ASCII case count as one and are returned in the spelling met
    // first.
    for (const AdviseLoop& loop : LoopsOn(item))
        if (std::none_of(topics.begin(), topics.end(), [&](const std::string& t) { return SameText(t, loop.topic); }))
            topics.push_back(loop.topic);
    return topics;
}

bool PostAdvise(const std::string& topic, const std::string& item, int32_t* error) {
    int32_t ignored = 0;
    if (error == nullptr) error = &ignored;
    *error = kNoError;
    if (S().connection == nullptr || !dbus_connection_get_is_connected(S().connection)) {
        *error = kNotRunning;
        return false;
    }
    if (S().server == nullptr) return true;
    // A copy: answering may run code that starts or stops loops.
    const std::vector<AdviseLoop> loops = LoopsOn(item);
    for (const AdviseLoop& loop : loops) {
        if (!SameText(loop.topic, topic)) continue;
        // The list is a copy, so an earlier round may have ended this conversation; it is then
        // passed over.
        auto conv = S().served.find(loop.conversation);
        if (conv == S().served.end()) continue;
        // Copied, as the server's AdviseData below may end the conversation and take the entry
        // with it.
        const std::string client = conv->second.client;
        std::string text;
        // Asked separately for each loop, because the value may depend on the conversation. False
        // skips this loop and is not an error.
        if (!S().server->AdviseData(loop.conversation, loop.topic, loop.item, &text)) continue;
        if (S().connection == nullptr) {
            *error = kNotRunning;
            return false;
        }
        DBusMessage* signal = dbus_message_new_signal(TopicPathOf(loop.topic).c_str(), kInterface, "Advise");
        // Fails for a value that is not valid UTF-8. The error is kept but the remaining loops
        // still get theirs.
        if (signal == nullptr || !AppendStrings(signal, loop.item, &text)) {
            if (signal != nullptr) dbus_message_unref(signal);
            *error = kSystemError;
            continue;
        }
        // With a destination the bus delivers the signal to that client alone, which therefore
        // needs no match rule for it.
        dbus_message_set_destination(signal, client.c_str());
        if (!dbus_connection_send(S().connection, signal, nullptr)) *error = kSystemError;
        dbus_message_unref(signal);
    }
    dbus_connection_flush(S().connection);
    if (!dbus_connection_get_is_connected(S().connection)) *error = kNotRunning;
    // One failed loop makes the whole post report failure, even though the others were sent.
    return *error == kNoError;
}

}  // namespace host::bus
