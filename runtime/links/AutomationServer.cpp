// runtime/links/AutomationServer.cpp
#include "runtime/links/AutomationServer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/bus/AutomationBus.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "runtime/links/AutomationCalls.h"
#include "runtime/links/DDELinks.h"
#include "runtime/links/OutsideStatements.h"
#include "toolbox/text/MacRoman.h"

namespace runtime {

namespace {

using host::bus::BusFailure;
using host::bus::BusValue;

constexpr int32_t kExecute = 1, kRequest = 2, kPoke = 3;
// A Str255 has one length byte and 255 for characters, so a topic may fill it. An item is cut to
// 31 characters although its buffer is as large.
constexpr size_t kTopicChars = 255, kItemChars = 31;   // what the topic's and item's strings hold
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";

// The text is converted before it is measured, so `room` counts Mac Roman bytes and not UTF-8
// ones. Longer text is cut without an error. The buffer at `p` must hold room + 1 bytes, and
// `room` may not pass 255 because the length is a single byte.
void ServerToP(const std::string& utf8, size_t room, unsigned char* p) {
    const std::string mac = Utf8ToMacRoman(utf8);
    const size_t n = std::min(mac.size(), room);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, mac.data(), n);
}

// Returns false so that Call can fill in the failure and leave in one statement.
bool Refuse(BusFailure* failure, const char* name, const char* text) {
    failure->name = name;
    failure->text = text;
    return false;
}

class KorvanDispatch : public host::bus::AutomationServer {
public:
    bool Call(const std::string& member, const std::vector<BusValue>& args, std::vector<BusValue>* results,
              BusFailure* failure) override {
        const int32_t dispid = DispIdOfName(member);
        if (dispid == 0) return Refuse(failure, kUnknownMethod, "The object has no member of this name.");
        // Execute takes the code, Request a topic and an item, Poke a topic, an item and the data.
        // The exact count tested here is what lets the code below index `args` without asking
        // again.
        const size_t wanted = dispid == kExecute ? 1 : dispid == kRequest ? 2 : 3;
        if (args.size() != wanted) return Refuse(failure, kInvalidArgs, "Wrong number of arguments.");
        // Types are tested before anything is done; Request's text ends with a full stop.
        for (const BusValue& a : args)
            if (a.kind != BusValue::kText)
                return Refuse(failure, kInvalidArgs,
                              dispid == kRequest ? "Expecting string parameter." : "Expecting string parameter");
        if (dispid == kExecute) {
            const std::string mac = Utf8ToMacRoman(args[0].text);
            // A queued execute is answered with success before its code has run, so an error in
            // that code cannot reach the caller. Run at once, the code gives its error text back
            // as the failure.
            if (gDDEServerAsync != 0) {
                TheLinkChores().QueueExecute(mac);
                return true;
            }
            std::string why;
            if (RunOutsideStatements(mac, &why)) return true;
            const std::string words = MacRomanToUtf8(why);
            return Refuse(failure, host::bus::kAutomationExceptionError, words.c_str());
        }
        // Request and Poke both come here, as each starts with a topic and an item.
        Str255 topic, item;
        ServerToP(args[0].text, kTopicChars, topic);
        ServerToP(args[1].text, kItemChars, item);
        if (dispid == kRequest) {
            std::string mac;
            if (!getRequestData(topic, item, false, &mac))
                return Refuse(failure, host::bus::kAutomationExceptionError, "No data was returned from Korvan.");
            // The text up to its first zero character.
            mac = mac.substr(0, mac.find('\0'));
            BusValue text;
            text.kind = BusValue::kText;
            text.text = MacRomanToUtf8(mac);
            text.signature = "s";
            results->push_back(text);
            return true;
        }
        const std::string data = Utf8ToMacRoman(args[2].text);
        // The length counts the terminating zero, as the exchange's pokes do.
        std::vector<char> bytes(data.begin(), data.end());
        // The data "12" is handed over as three bytes, with a length of 3.
        bytes.push_back(0);
        // An item that takes nothing is refused in words: a caller must not think it was set.
        std::string why;
        if (pokeData(topic, item, bytes.data(), static_cast<int32_t>(bytes.size()), &why)) return true;
        const std::string words = MacRomanToUtf8(why);
        return Refuse(failure, host::bus::kAutomationExceptionError, words.c_str());
    }
};

KorvanDispatch* gAppDispatch = nullptr;

}  // namespace

int32_t DispIdOfName(const std::string& name) {
    // Only the first 255 bytes are looked at.
    const std::string n = name.substr(0, 255);
    // The order of the tests decides for a name with several of the words: "RequestPoke" gives 3.
    // The word must lie wholly within the first 255 bytes to be found.
    if (n.find("Poke") != std::string::npos) return kPoke;
    if (n.find("Request") != std::string::npos) return kRequest;
    if (n.find("Execute") != std::string::npos) return kExecute;
    return 0;
}

void AppInit() {
    // The object is made once and kept, so a later AppInit after AppUninit sets the same one
    // again.
    if (gAppDispatch == nullptr) gAppDispatch = new KorvanDispatch;
    host::bus::SetAutomationServer(gAppDispatch);
}

void AppUninit() {
    // The server is taken off the bus first, and then the table of held objects is emptied.
    host::bus::SetAutomationServer(nullptr);
    ForgetAutomationObjects();
}

}  // namespace runtime
