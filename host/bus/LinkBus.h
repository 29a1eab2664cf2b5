// host/bus/LinkBus.h
#pragma once
// Data links between programs on the user's D-Bus session bus. A program offers its data
// under a service name: the bus name kServicePrefix + the service, one object per topic
// below kTopicRoot, each with the methods of kInterface (Request, Poke, Execute, Connect,
// Disconnect, StartAdvise, StopAdvise), the Advise signal that carries a linked item's
// new text to the client that asked for it and the Disconnected signal that tells a client
// the server ended their conversation. As a client, the program opens conversations
// with any service of that shape and runs transactions on them, each waiting at most its
// time-out while incoming calls are still served (so a program may link to itself).
//
// Text crosses as UTF-8. Conversations are 32-bit numbers above 32, the same space for
// both sides. Without a session bus everything here answers failure at once.
#include <cstdint>
#include <string>
#include <vector>

namespace host::bus {

inline constexpr const char* kServicePrefix = "org.korvan.Link.";
inline constexpr const char* kInterface = "org.korvan.Link1";
inline constexpr const char* kTopicRoot = "/org/korvan/Link";
inline constexpr const char* kNotProcessedError = "org.korvan.Link1.Error.NotProcessed";

// Failures of a transaction, numbered as the exchange's error codes the callers report.
enum Error : int32_t {
    kNoError = 0,
    kAdviseTimedOut = 0x4000,
    kDataTimedOut = 0x4002,
    kNotRunning = 0x4003,
    kExecuteTimedOut = 0x4005,
    kInvalidParameter = 0x4006,
    kNotProcessed = 0x4009,
    kNoConversation = 0x400A,
    kPokeTimedOut = 0x400B,
    kServerDied = 0x400E,
    kSystemError = 0x400F,
    kUnadviseTimedOut = 0x4010,
};

// What the program does with the transactions other programs send it. Every call comes
// from the program's own thread, from inside ServeBus or a waiting transaction.
class LinkServer {
public:
    virtual ~LinkServer() = default;
    // A client opens a conversation on `topic`: true accepts it. A refusal may give its
    // reason in words in `why`; the client then gets them as an error.
    virtual bool Connect(int32_t conversation, const std::string& topic, std::string* why) = 0;
    // The item's value as text; false when there is none, with the reason in words in `why`
    // when the item is the caller's mistake.
    virtual bool Request(const std::string& topic, const std::string& item, std::string* text, std::string* why) = 0;
    // True when the text was taken; false refuses it, with the reason in words in `why`.
    virtual bool Poke(const std::string& topic, const std::string& item, const std::string& text,
                      std::string* why) = 0;
    // True when the text was run (or queued to run); false refuses it, with the reason in
    // words in `why`.
    virtual bool Execute(const std::string& text, std::string* why) = 0;
    virtual bool StartAdvise(int32_t conversation, const std::string& topic, const std::string& item) = 0;
    virtual void StopAdvise(int32_t conversation, const std::string& topic, const std::string& item) = 0;
    // The text an advise loop sends now; false sends nothing.
    virtual bool AdviseData(int32_t conversation, const std::string& topic, const std::string& item,
                            std::string* text) = 0;
    // The topics served besides "System": the names of the open models.
    virtual std::vector<std::string> Topics() { return {}; }
    // New data of a hot link arrived on a client conversation.
    virtual void AdviseArrived(int32_t conversation, const std::string& topic, const std::string& item,
                               const std::string& text) = 0;
    // The partner of a conversation (either side) ended it or left the bus.
    virtual void Disconnected(int32_t conversation) = 0;
};

// The bus address of the user's session: the environment's, or the standard socket in
// the runtime folder; empty when there is none.
std::string SessionBusAddress();

// Connects to the session bus and offers `service`; false when there is no bus (the
// client side then fails too). Being second to offer the name leaves only the client side.
bool Start(const std::string& service, LinkServer* server);
void Stop();
bool Running();
// This program holds the service name.
bool Serving();

// Reads and handles what has arrived, waiting at most `milliseconds` for it.
void ServeBus(int32_t milliseconds);
// The bus connection's descriptor, -1 when not running.
int Descriptor();

// Client side. `timeoutMs` bounds each wait.
int32_t Connect(const std::string& service, const std::string& topic, int32_t timeoutMs, int32_t* error);
// Ends a conversation of either side: the server of a client conversation, or the client
// of a served one (whose advise loops end with it), is told. False when there is none.
bool Disconnect(int32_t conversation);
bool IsClientConversation(int32_t conversation);
bool Poke(int32_t conversation, const std::string& item, const std::string& text, int32_t timeoutMs, int32_t* error);
bool Execute(int32_t conversation, const std::string& text, int32_t timeoutMs, int32_t* error);
bool Request(int32_t conversation, const std::string& item, int32_t timeoutMs, std::string* text, int32_t* error);
bool StartAdvise(int32_t conversation, const std::string& item, int32_t timeoutMs, int32_t* error);
bool StopAdvise(int32_t conversation, const std::string& item, int32_t timeoutMs, int32_t* error);
// The service and topic a client conversation was opened with.
bool ConversationInfo(int32_t conversation, std::string* service, std::string* topic);

// Server side: sends the current text to every client advising `item` on `topic` (both
// compared without regard to ASCII case). False, with the reason in `error`, when the bus
// is not there (any more) or a signal could not be sent; true with nothing to send.
bool PostAdvise(const std::string& topic, const std::string& item, int32_t* error = nullptr);
// Server side: the served conversations with an advise loop on `item` of `topic` (both
// compared without regard to ASCII case).
std::vector<int32_t> AdvisingConversations(const std::string& topic, const std::string& item);
// Server side: the topics (each once, compared as above) on which `item` is advised; a
// partner may name one model by more than one topic.
std::vector<std::string> AdvisedTopics(const std::string& item);

// The names on the bus, exposed for tests and the README: letters and digits stay, every
// other byte becomes "_" and two hexadecimal digits.
std::string BusNameOf(const std::string& service);
std::string TopicPathOf(const std::string& topic);
// The topic a path names; false when the path is not below kTopicRoot or badly escaped.
bool TopicOfPath(const std::string& path, std::string* topic);

}  // namespace host::bus
