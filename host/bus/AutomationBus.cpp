// host/bus/AutomationBus.cpp
#include "host/bus/AutomationBus.h"

#include <dbus/dbus.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "host/bus/BusConnection.h"

namespace host::bus {

namespace {

// Borrowed pointer: nothing here deletes it, and while it is null HandleAutomationCall still
// answers introspection but refuses other calls.
AutomationServer* sServer = nullptr;

// Nesting counts from 0 at a message's top-level values. ReadValue stops descending at this depth
// and keeps what it has; AppendValue refuses to send anything deeper.
constexpr int kMaxDepth = 32;   // the bus's own limit on nested containers
constexpr int kMaxSignatureDepth = 64;   // the bus's limit on a signature's nesting, arrays and structures together

// Only a description for callers: HandleAutomationCall passes the member name on without checking
// it against this text, so a method added to the server must be added here too to be discoverable.
constexpr const char* kIntrospection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"org.korvan.Application1\">\n"
    "  <annotation name=\"org.korvan.HelpString\" value=\"Korvan Application IDispatch\"/>\n"
    "  <method name=\"Execute\">\n"
    "   <annotation name=\"org.korvan.HelpString\" value=\"Execute string as VORL code\"/>\n"
    "   <arg name=\"script\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    "  <method name=\"Request\">\n"
    "   <annotation name=\"org.korvan.HelpString\" value=\"Request Data\"/>\n"
    "   <arg name=\"topic\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"item\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"data\" type=\"s\" direction=\"out\"/>\n"
    "  </method>\n"
    "  <method name=\"Poke\">\n"
    "   <annotation name=\"org.korvan.HelpString\" value=\"Poke Data\"/>\n"
    "   <arg name=\"topic\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"item\" type=\"s\" direction=\"in\"/>\n"
    "   <arg name=\"data\" type=\"s\" direction=\"in\"/>\n"
    "  </method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>\n"
    " </interface>\n"
    "</node>\n";

// strchr also finds the terminating zero, so without the second test a zero character would count
// as a type. 'h' is listed so that signatures holding it can be measured, though AppendBasic
// refuses to send one.
bool IsBasic(char c) { return std::strchr("ybnqiuxtdsogh", c) != nullptr && c != 0; }

// --- Reading values ---------------------------------------------------------------------------------

// An integer of the bus's type T as the value's integer.
template <class T>
BusValue Integer(DBusMessageIter* it, BusValue v) {
    // T must have exactly the width of the bus type, since libdbus writes that many bytes through
    // the pointer.
    T x = 0;
    dbus_message_iter_get_basic(it, &x);
    v.kind = BusValue::kInteger;
    // Every T used here fits in 64 signed bits, so an unsigned 4294967295 stays positive. The
    // signature already in v is left as it came.
    v.integer = x;
    return v;
}

// Turns the value under the iterator into a BusValue that owns copies of everything, so it
// outlives the message. It does not advance the iterator; the caller does that.
BusValue ReadValue(DBusMessageIter* it, int depth) {
    BusValue v;
    // libdbus allocates this string, so it is copied and given back with dbus_free. It is kept
    // because the kind alone loses the width: a byte and an int64 are both kInteger.
    char* sig = dbus_message_iter_get_signature(it);
    if (sig != nullptr) {
        v.signature = sig;
        dbus_free(sig);
    }
    const int type = dbus_message_iter_get_arg_type(it);
    switch (type) {
    case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(it, &b);
        v.kind = BusValue::kBool;
        v.integer = b ? 1 : 0;
        break;
    }
    case DBUS_TYPE_BYTE: v = Integer<uint8_t>(it, std::move(v)); break;
    case DBUS_TYPE_INT16: v = Integer<int16_t>(it, std::move(v)); break;
    case DBUS_TYPE_UINT16: v = Integer<uint16_t>(it, std::move(v)); break;
    case DBUS_TYPE_INT32: v = Integer<int32_t>(it, std::move(v)); break;
    case DBUS_TYPE_UINT32: v = Integer<uint32_t>(it, std::move(v)); break;
    case DBUS_TYPE_INT64: v = Integer<int64_t>(it, std::move(v)); break;
    case DBUS_TYPE_UINT64: {
        uint64_t x = 0;
        dbus_message_iter_get_basic(it, &x);
        // Beyond the signed range the value is kept as a real.
        if (x > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            // A double holds 53 significant bits, so large values are rounded:
            // 18446744073709551615 becomes 18446744073709551616. The signature stays "t".
            v.kind = BusValue::kReal;
            v.real = static_cast<double>(x);
        } else {
            v.kind = BusValue::kInteger;
            v.integer = static_cast<int64_t>(x);
        }
        break;
    }
    case DBUS_TYPE_DOUBLE: {
        double x = 0;
        dbus_message_iter_get_basic(it, &x);
        v.kind = BusValue::kReal;
        v.real = x;
        break;
    }
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_SIGNATURE:
    case DBUS_TYPE_OBJECT_PATH: {
        const char* s = nullptr;
        // The pointer leads into the message's own memory, so the text must be copied before the
        // message is released.
        dbus_message_iter_get_basic(it, &s);
        v.kind = type == DBUS_TYPE_OBJECT_PATH ? BusValue::kPath : BusValue::kText;
        v.text = s != nullptr ? s : "";
        break;
    }
    case DBUS_TYPE_VARIANT: {
        // A variant at the limit is not opened: it keeps the signature "v" and has no content.
        if (depth >= kMaxDepth) {
            v.kind = BusValue::kOther;
            break;
        }
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        // The inner value replaces v completely, signature included, so the variant layer
        // disappears: a variant holding the int32 7 comes back as kInteger 7 with signature "i".
        // Variants within variants unwrap the same way.
        v = ReadValue(&inner, depth + 1);
        break;
    }
    case DBUS_TYPE_ARRAY:
    case DBUS_TYPE_STRUCT:
    case DBUS_TYPE_DICT_ENTRY: {
        // The kind is set before the depth test, so a container that is too deep comes back as an
        // empty list. A dictionary becomes a list of entries, each itself a list of key and value.
        v.kind = BusValue::kList;
        if (depth >= kMaxDepth) break;
        DBusMessageIter inner;
        dbus_message_iter_recurse(it, &inner);
        // An empty array ends the loop at once; its element type then survives only in
        // v.signature, for example "as".
        while (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID) {
            v.items.push_back(ReadValue(&inner, depth + 1));
            dbus_message_iter_next(&inner);
        }
        break;
    }
    default:
        // A file descriptor (not taken: it would stay open) or a type this reader does not know.
        v.kind = BusValue::kOther;
        break;
    }
    return v;
}

std::vector<BusValue> ReadArgs(DBusMessage* message) {
    std::vector<BusValue> values;
    DBusMessageIter it;
    // False here means the message has no arguments, which is an empty result and not a failure.
    if (!dbus_message_iter_init(message, &it)) return values;
    while (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INVALID) {
        values.push_back(ReadValue(&it, 0));
        dbus_message_iter_next(&it);
    }
    return values;
}

// --- Writing values -----------------------------------------------------------------------------------

bool FitsInteger(const BusValue& v, int64_t low, int64_t high, int64_t* out) {
    // Only whole numbers and booleans (as 0 or 1) pass; a real is refused, not rounded. On failure
    // *out is left alone. For a byte, 255 passes and 256 is refused.
    if (v.kind != BusValue::kInteger && v.kind != BusValue::kBool) return false;
    if (v.integer < low || v.integer > high) return false;
    *out = v.integer;
    return true;
}

bool AppendValue(DBusMessageIter* it, const BusValue& v, const std::string& signature, int depth);

// The type code decides what is sent, and the value must convert to it without loss of range.
// False means a wrong kind, a number out of range, text that is not valid for the type, or libdbus
// running out of memory.
bool AppendBasic(DBusMessageIter* it, const BusValue& v, char code) {
    int64_t n = 0;
    switch (code) {
    case 'y': {
        if (!FitsInteger(v, 0, 255, &n)) return false;
        const uint8_t x = static_cast<uint8_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_BYTE, &x);
    }
    case 'b': {
        if (v.kind != BusValue::kBool && v.kind != BusValue::kInteger) return false;
        // libdbus accepts only 0 or 1 as a boolean, so any other nonzero integer, such as 5, is
        // sent as TRUE.
        const dbus_bool_t x = v.integer != 0 ? TRUE : FALSE;
        return dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &x);
    }
    case 'n': {
        if (!FitsInteger(v, INT16_MIN, INT16_MAX, &n)) return false;
        const int16_t x = static_cast<int16_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_INT16, &x);
    }
    case 'q': {
        if (!FitsInteger(v, 0, UINT16_MAX, &n)) return false;
        const uint16_t x = static_cast<uint16_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_UINT16, &x);
    }
    case 'i': {
        if (!FitsInteger(v, INT32_MIN, INT32_MAX, &n)) return false;
        const int32_t x = static_cast<int32_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_INT32, &x);
    }
    case 'u': {
        if (!FitsInteger(v, 0, UINT32_MAX, &n)) return false;
        const uint32_t x = static_cast<uint32_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &x);
    }
    case 'x': {
        if (!FitsInteger(v, INT64_MIN, INT64_MAX, &n)) return false;
        return dbus_message_iter_append_basic(it, DBUS_TYPE_INT64, &n);
    }
    case 't': {
        // The value is held as a signed 64-bit integer, so the upper bound is INT64_MAX and not
        // the full unsigned range; negative numbers are refused.
        if (!FitsInteger(v, 0, INT64_MAX, &n)) return false;
        const uint64_t x = static_cast<uint64_t>(n);
        return dbus_message_iter_append_basic(it, DBUS_TYPE_UINT64, &x);
    }
    case 'd': {
        double x = 0;
        // Integers are accepted for a double too, so 3 can be given where a real is expected.
        // Beyond 53 bits the conversion rounds.
        if (v.kind == BusValue::kReal) x = v.real;
        else if (v.kind == BusValue::kInteger || v.kind == BusValue::kBool) x = static_cast<double>(v.integer);
        else return false;
        return dbus_message_iter_append_basic(it, DBUS_TYPE_DOUBLE, &x);
    }
    case 's':
    case 'o':
    case 'g': {
        // Text and paths are interchangeable here: what counts is whether the characters are valid
        // for the requested type, so plain text such as "/a/b" can go out as an object path.
        if (v.kind != BusValue::kText && v.kind != BusValue::kPath) return false;
        // Text that is not valid would make libdbus end the program.
        if (code == 's' && !dbus_validate_utf8(v.text.c_str(), nullptr)) return false;
        if (code == 'o' && !dbus_validate_path(v.text.c_str(), nullptr)) return false;
        if (code == 'g' && !dbus_signature_validate(v.text.c_str(), nullptr)) return false;
        // The validators and libdbus see a C string, which ends at the first zero byte. Without
        // this test, text with a zero inside would be cut short without notice.
        if (v.text.find('\0') != std::string::npos) return false;
        const char* s = v.text.c_str();
        const int type = code == 's' ? DBUS_TYPE_STRING : code == 'o' ? DBUS_TYPE_OBJECT_PATH : DBUS_TYPE_SIGNATURE;
        return dbus_message_iter_append_basic(it, type, &s);
    }
    default:
        return false;   // file descriptors are not sent
    }
}

// Writes v as the one complete type that `signature` names, calling itself for what variants,
// arrays and structures contain. After false the message may be partly filled and must be dropped.
bool AppendValue(DBusMessageIter* it, const BusValue& v, const std::string& signature, int depth) {
    if (depth > kMaxDepth) return false;
    // With no signature given, the value's kind and contents choose one.
    const std::string sig = signature.empty() ? NaturalSignature(v) : signature;
    // The signature must be exactly one complete type. "ii" measures 1 of 2 characters and is
    // refused; an empty one means that no type could be found for the value, as for kOther.
    if (sig.empty() || FirstTypeLength(sig) != sig.size()) return false;
    const char code = sig[0];
    if (IsBasic(code)) return AppendBasic(it, v, code);
    if (code == 'v') {
        // The content of a variant needs a type of its own. If "v" were used for it, each level
        // would open another variant around the same value until the depth limit refused it. An
        // integer 7 without a signature goes in as "i".
        const std::string inner = v.signature.empty() || v.signature == "v" ? NaturalSignature(v) : v.signature;
        if (inner.empty() || FirstTypeLength(inner) != inner.size()) return false;
        DBusMessageIter sub;
        if (!dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, inner.c_str(), &sub)) return false;
        if (!AppendValue(&sub, v, inner, depth + 1)) {
            // libdbus wants every opened container closed or abandoned before the message is used
            // again or released. Each failure below does the same at its own level, so nested
            // containers unwind from the inside out.
            dbus_message_iter_abandon_container(it, &sub);
            return false;
        }
        return dbus_message_iter_close_container(it, &sub);
    }
    if (code == 'a') {
        if (v.kind != BusValue::kList) return false;
        // The length test above has already refused a lone "a", so there is at least one character
        // here.
        const std::string element = sig.substr(1);
        if (element[0] == '{') return false;   // dictionaries are not sent
        DBusMessageIter sub;
        if (!dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, element.c_str(), &sub)) return false;
        // An empty list writes no elements, but the container is still opened and closed, so the
        // receiver gets an array of the right type with nothing in it.
        for (const BusValue& item : v.items) {
            if (!AppendValue(&sub, item, element, depth + 1)) {
                dbus_message_iter_abandon_container(it, &sub);
                return false;
            }
        }
        return dbus_message_iter_close_container(it, &sub);
    }
    if (code == '(') {
        if (v.kind != BusValue::kList) return false;
        DBusMessageIter sub;
        // A structure takes no signature on opening: libdbus builds it from the fields appended.
        if (!dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &sub)) return false;
        // Walks the field types between the parentheses alongside the items. For "(ias)", at goes
        // from 1 ("i", length 1) to 2 ("as", length 2) to 4, the closing parenthesis, so exactly
        // two items are needed.
        size_t at = 1, field = 0;
        while (at < sig.size() - 1) {
            const size_t n = FirstTypeLength(sig.substr(at));
            if (n == 0 || field >= v.items.size() || !AppendValue(&sub, v.items[field], sig.substr(at, n), depth + 1)) {
                dbus_message_iter_abandon_container(it, &sub);
                return false;
            }
            at += n;
            ++field;
        }
        // Items left over are refused, just as missing ones are in the loop.
        if (field != v.items.size()) {
            dbus_message_iter_abandon_container(it, &sub);
            return false;
        }
        return dbus_message_iter_close_container(it, &sub);
    }
    return false;
}

// Appends the values, each as its own signature or as the one `as` gives at its position
// (an empty one: its own).
bool AppendArgs(DBusMessage* message, const std::vector<BusValue>& args, const std::vector<std::string>& as = {}) {
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    for (size_t i = 0; i < args.size(); ++i) {
        // `as` may be shorter than args or hold empty entries; those values go out under their own
        // signature, or under a natural one if that is empty too.
        const std::string& sig = i < as.size() && !as[i].empty() ? as[i] : args[i].signature;
        if (!AppendValue(&it, args[i], sig, 0)) return false;
    }
    return true;
}

void Fail(BusFailure* failure, const std::string& name, const std::string& text) {
    // Callers may pass null when they do not want the reason.
    if (failure == nullptr) return;
    failure->name = name;
    failure->text = text;
}

// The reply's values, or false with the failure.
bool Finish(DBusMessage* reply, bool timedOut, std::vector<BusValue>* results, BusFailure* failure) {
    // There is no reply either because the wait ran out or because the connection is gone;
    // timedOut tells the two apart. When there is one, both paths below release it.
    if (reply == nullptr) {
        Fail(failure, timedOut ? DBUS_ERROR_NO_REPLY : DBUS_ERROR_DISCONNECTED,
             timedOut ? "The object did not answer in time." : "The session bus is not running.");
        return false;
    }
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        const char* name = dbus_message_get_error_name(reply);
        // Stays null if the error carries no string, which gives an empty text. Otherwise it
        // points into the reply, so Fail has to copy it before the unref.
        const char* text = nullptr;
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        Fail(failure, name != nullptr ? name : DBUS_ERROR_FAILED, text != nullptr ? text : "");
        dbus_message_unref(reply);
        return false;
    }
    // The earlier contents of *results are replaced. A null pointer means the caller needs only
    // success or failure, as SetProperty does.
    if (results != nullptr) *results = ReadArgs(reply);
    dbus_message_unref(reply);
    return true;
}

// The common path of all outgoing calls: check the connection and the names, build the message,
// append the arguments, wait, and let Finish turn the reply into values or a failure. Where `as`
// has an entry for an argument, it overrides that argument's signature.
bool Call(const std::string& busName, const std::string& path, const char* interface, const char* member,
          const std::vector<BusValue>& args, int32_t timeoutMs, std::vector<BusValue>* results, BusFailure* failure,
          const std::vector<std::string>& as = {}) {
    if (detail::Connection() == nullptr) {
        Fail(failure, DBUS_ERROR_DISCONNECTED, "The session bus is not running.");
        return false;
    }
    // libdbus treats malformed names as a programming error and may end the process, so they are
    // checked before the message is built. A null interface is allowed and means that the call
    // names none.
    if (!dbus_validate_bus_name(busName.c_str(), nullptr) || !dbus_validate_path(path.c_str(), nullptr) ||
        (interface != nullptr && !dbus_validate_interface(interface, nullptr)) ||
        !dbus_validate_member(member, nullptr)) {
        Fail(failure, DBUS_ERROR_INVALID_ARGS, "The object's bus name, path, interface or member is not valid.");
        return false;
    }
    DBusMessage* call = dbus_message_new_method_call(busName.c_str(), path.c_str(), interface, member);
    if (call == nullptr) {
        Fail(failure, DBUS_ERROR_NO_MEMORY, "Out of memory.");
        return false;
    }
    if (!AppendArgs(call, args, as)) {
        // The message has not been handed on yet, so it is released here.
        dbus_message_unref(call);
        Fail(failure, DBUS_ERROR_INVALID_ARGS, "An argument does not fit the type the member takes.");
        return false;
    }
    bool timedOut = false;
    DBusMessage* reply = detail::AwaitReply(call, timeoutMs, &timedOut);
    return Finish(reply, timedOut, results, failure);
}

BusValue AutomationBusText(const std::string& s) {
    BusValue v;
    v.kind = BusValue::kText;
    v.text = s;
    v.signature = "s";
    return v;
}

// --- Reading introspection data ----------------------------------------------------------------------

struct Tag {
    std::string name;          // without '/'
    bool closing = false;      // </name>
    bool empty = false;        // <name ... />
    // In the order written, with entities already decoded. Attribute takes the first one of a
    // given name.
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Decodes the five named XML entities and numeric ones. An '&' with no ';' after it is kept as it
// stands, and an unknown entity is copied whole.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t end = s.find(';', i);
        if (end == std::string::npos) {
            out += s[i];
            continue;
        }
        const std::string entity = s.substr(i + 1, end - i - 1);
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // The number is hexadecimal after "#x" and decimal after "#": "&#x41;" and "&#65;"
            // both give 'A'.
            const long code = entity[1] == 'x' ? std::strtol(entity.c_str() + 2, nullptr, 16)
                                               : std::strtol(entity.c_str() + 1, nullptr, 10);
            // Only ASCII is produced. Zero, unreadable digits and larger codes become '?', for
            // example "&#233;".
            if (code > 0 && code < 128) out += static_cast<char>(code);
            else out += '?';
        } else {
            out += s.substr(i, end - i + 1);
        }
        // Leaves i on the ';', which the loop's own step then passes.
        i = end;
    }
    return out;
}

// The tags of the text in order; comments, declarations and text between tags are skipped.
// False when a tag is not closed.
bool Tags(const std::string& xml, std::vector<Tag>* tags) {
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        // Must be tested before the other '!' forms: a comment may contain '>', so it ends only at
        // "-->".
        if (xml.compare(at, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", at + 4);
            if (end == std::string::npos) return false;
            at = end + 3;
            continue;
        }
        if (at + 1 < xml.size() && (xml[at + 1] == '!' || xml[at + 1] == '?')) {
            // A declaration or processing instruction is taken to end at the first '>'.
            const size_t end = xml.find('>', at);
            if (end == std::string::npos) return false;
            at = end + 1;
            continue;
        }
        Tag tag;
        size_t i = at + 1;
        if (i < xml.size() && xml[i] == '/') {
            tag.closing = true;
            ++i;
        }
        // The name also stops at '/', so "<node/>" gives the name "node" and leaves the slash to
        // mark the tag as empty below.
        while (i < xml.size() && !std::isspace(static_cast<unsigned char>(xml[i])) && xml[i] != '>' && xml[i] != '/')
            tag.name += xml[i++];
        for (;;) {
            while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
            if (i >= xml.size()) return false;
            if (xml[i] == '>') {
                ++i;
                break;
            }
            if (xml[i] == '/') {
                tag.empty = true;
                ++i;
                continue;
            }
            std::string key;
            while (i < xml.size() && xml[i] != '=' && xml[i] != '>' && !std::isspace(static_cast<unsigned char>(xml[i])))
                key += xml[i++];
            while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
            // Every attribute needs '=' and a quoted value; one without them makes the whole text
            // fail.
            if (i >= xml.size() || xml[i] != '=') return false;
            ++i;
            while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return false;
            const char quote = xml[i++];
            // The search is for the same quote that opened the value, so '>', '/' and the other
            // kind of quote may stand inside it.
            const size_t end = xml.find(quote, i);
            if (end == std::string::npos) return false;
            tag.attributes.emplace_back(key, Unescape(xml.substr(i, end - i)));
            i = end + 1;
        }
        tags->push_back(std::move(tag));
        at = i;
    }
    return true;
}

std::string Attribute(const Tag& t, const char* key) {
    // A missing attribute and an empty one look the same to the caller.
    for (const auto& [k, v] : t.attributes)
        if (k == key) return v;
    return {};
}

}  // namespace

// --- The program's object ---------------------------------------------------------------------------

void SetAutomationServer(AutomationServer* server) { sServer = server; }
AutomationServer* CurrentAutomationServer() { return sServer; }
const char* AutomationIntrospection() { return kIntrospection; }

namespace detail {

// Answers one method call made on the program's object. Introspection is handled first, so it
// works even when no server is set; the rest goes to the server, whose results or failure become
// the reply.
void HandleAutomationCall(DBusMessage* call) {
    const char* member = dbus_message_get_member(call);
    const char* iface = dbus_message_get_interface(call);
    auto replyError = [call](const char* name, const std::string& text) {
        SendMessage(dbus_message_new_error(call, name, text.c_str()));
    };
    if (iface != nullptr && std::strcmp(iface, DBUS_INTERFACE_INTROSPECTABLE) == 0) {
        if (std::strcmp(member, "Introspect") != 0) return replyError(DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* xml = kIntrospection;
        if (reply != nullptr) dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
        return SendMessage(reply);
    }
    if (sServer == nullptr) return replyError(DBUS_ERROR_UNKNOWN_OBJECT, "the program offers no automation object");
    // A caller may leave out the interface, and the call then goes to the server by member name
    // alone.
    if (iface != nullptr && std::strcmp(iface, kAutomationInterface) != 0)
        return replyError(DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
    std::vector<BusValue> results;
    BusFailure failure;
    if (!sServer->Call(member, ReadArgs(call), &results, &failure)) {
        // An error message cannot be built with an invalid name, so an empty or malformed one from
        // the server is replaced by the general failure name.
        const char* name = dbus_validate_error_name(failure.name.c_str(), nullptr) ? failure.name.c_str()
                                                                                  : DBUS_ERROR_FAILED;
        return replyError(name, failure.text);
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    if (reply == nullptr) return;
    // A result that cannot be written leaves the reply half filled, so it is dropped and the
    // caller gets an error in its place.
    if (!AppendArgs(reply, results)) {
        dbus_message_unref(reply);
        return replyError(DBUS_ERROR_FAILED, "the answer could not be sent");
    }
    SendMessage(reply);
}

}  // namespace detail

// --- Introspection data ------------------------------------------------------------------------------

std::string BusMember::Annotation(const std::string& suffix) const {
    // Matches the end of the name, so "HelpString" finds "org.korvan.HelpString"; the first match
    // wins. The size test comes first because a shorter name would make the subtraction wrap
    // around.
    for (const auto& [name, value] : annotations)
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return value;
    return {};
}

// Reads the tags in one pass, with `current` and `member` as the open interface and member. On
// false, *interfaces may hold what was read up to then, so its contents should not be used.
bool ParseIntrospection(const std::string& xml, std::vector<BusInterface>* interfaces) {
    interfaces->clear();
    std::vector<Tag> tags;
    if (!Tags(xml, &tags)) return false;
    bool sawNode = false;
    // 0 outside the root node, 1 directly inside it and more inside child nodes. An empty
    // "<node/>" opens nothing and does not change it.
    int nodeDepth = 0;
    BusInterface* current = nullptr;
    BusMember* member = nullptr;
    for (const Tag& t : tags) {
        if (t.name == "node") {
            if (t.closing) --nodeDepth;
            else if (!t.empty) ++nodeDepth;
            sawNode = true;
            continue;
        }
        // Interfaces of child nodes belong to other objects.
        if (nodeDepth != 1) continue;
        if (t.name == "interface") {
            if (t.closing) {
                current = nullptr;
                member = nullptr;
            } else {
                interfaces->push_back(BusInterface{Attribute(t, "name"), {}});
                // The pointer is good until the next push_back on the vector, and that same step
                // replaces it. An empty interface tag has no closing tag, so nothing is left open.
                current = t.empty ? nullptr : &interfaces->back();
            }
            continue;
        }
        if (current == nullptr) continue;
        if (t.name == "method" || t.name == "signal" || t.name == "property") {
            if (t.closing) {
                member = nullptr;
                continue;
            }
            BusMember m;
            m.kind = t.name == "method" ? BusMember::kMethod : t.name == "signal" ? BusMember::kSignal
                                                                                    : BusMember::kProperty;
            m.name = Attribute(t, "name");
            if (m.kind == BusMember::kProperty) {
                m.type = Attribute(t, "type");
                const std::string access = Attribute(t, "access");
                // Without a known access value the property is neither readable nor writable.
                m.readable = access == "read" || access == "readwrite";
                m.writable = access == "write" || access == "readwrite";
            }
            current->members.push_back(std::move(m));
            // Points into the vector just grown, so it must be set after the push_back. For an
            // empty tag it is null, so a following arg or annotation is not attached to the wrong
            // member.
            member = t.empty ? nullptr : &current->members.back();
        } else if (t.name == "arg" && member != nullptr && !t.closing) {
            const std::string direction = Attribute(t, "direction");
            // A signal's arguments are what it sends; a method's are in unless said.
            member->args.push_back(BusArg{Attribute(t, "name"), Attribute(t, "type"),
                                          member->kind == BusMember::kMethod && direction == "out"});
        } else if (t.name == "annotation" && member != nullptr && !t.closing) {
            // Annotations directly under an interface are dropped, since no member is open. One
            // inside an arg element goes to the member, because arguments are not tracked as open.
            member->annotations.emplace_back(Attribute(t, "name"), Attribute(t, "value"));
        }
    }
    // There must be at least one node, and every opened one must be closed; a text cut off between
    // tags fails here.
    return sawNode && nodeDepth == 0;
}

namespace {

// The length of the complete type at `at`, nested at most `depth` more levels deep: a
// signature from another program's introspection data is bounded as the bus bounds its
// own (64 levels), so that no text, however long, runs the walk out of stack.
size_t TypeLengthAt(const std::string& signature, size_t at, int depth) {
    // 0 means that no complete type starts here, and each caller passes that on as a failure.
    if (at >= signature.size() || depth > kMaxSignatureDepth) return 0;
    const char c = signature[at];
    if (IsBasic(c) || c == 'v') return 1;
    if (c == 'a') {
        // An array is its 'a' plus one complete element type: "aai" measures 1 for "i", then 2,
        // then 3.
        const size_t n = TypeLengthAt(signature, at + 1, depth + 1);
        return n == 0 ? 0 : n + 1;
    }
    if (c == '(' || c == '{') {
        const char close = c == '(' ? ')' : '}';
        size_t end = at + 1;
        // Adds up the members until the closing bracket. For "(ias)", end goes 1, 2, 4 and the
        // length is 4 - 0 + 1 = 5. An unclosed or empty pair of brackets gives 0.
        while (end < signature.size() && signature[end] != close) {
            const size_t n = TypeLengthAt(signature, end, depth + 1);
            if (n == 0) return 0;
            end += n;
        }
        return end < signature.size() && end > at + 1 ? end - at + 1 : 0;
    }
    return 0;
}

}  // namespace

// Only the first type is measured, so "ii" gives 1. Comparing the result with the string's size
// tells whether a signature is a single type.
size_t FirstTypeLength(const std::string& signature) { return TypeLengthAt(signature, 0, 0); }

// Chooses a type for a value that came without one. An empty answer means there is none, and
// AppendValue then refuses the value.
std::string NaturalSignature(const BusValue& v) {
    switch (v.kind) {
    case BusValue::kBool: return "b";
    // The narrower type is used whenever the number fits: 2147483647 goes as "i", 2147483648 as
    // "x".
    case BusValue::kInteger: return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? "i" : "x";
    case BusValue::kReal: return "d";
    case BusValue::kText: return "s";
    case BusValue::kPath: return "o";
    case BusValue::kList: {
        // Without elements there is nothing to take a type from, so an array of variants is used.
        if (v.items.empty()) return "av";
        const std::string first = v.items[0].signature.empty() ? NaturalSignature(v.items[0]) : v.items[0].signature;
        for (const BusValue& item : v.items) {
            const std::string s = item.signature.empty() ? NaturalSignature(item) : item.signature;
            // An array has one element type, so a mixed list wraps each item in a variant. The
            // list 1, 2147483648 is already mixed, being "i" and "x".
            if (s != first) return "av";
        }
        return first.empty() ? "" : "a" + first;
    }
    default: return "";
    }
}

// --- Calls on other programs' objects ------------------------------------------------------------------

bool Introspect(const std::string& busName, const std::string& path, int32_t timeoutMs, std::string* xml,
                BusFailure* failure) {
    std::vector<BusValue> results;
    if (!Call(busName, path, DBUS_INTERFACE_INTROSPECTABLE, "Introspect", {}, timeoutMs, &results, failure))
        return false;
    // The other program decides what it answers, so the shape is checked before the first value is
    // used.
    if (results.empty() || results[0].kind != BusValue::kText) {
        Fail(failure, DBUS_ERROR_INVALID_SIGNATURE, "The object's description is not text.");
        return false;
    }
    *xml = results[0].text;
    return true;
}

bool CallMember(const std::string& busName, const std::string& path, const std::string& interface,
                const std::string& member, const std::vector<BusValue>& args, int32_t timeoutMs,
                std::vector<BusValue>* results, BusFailure* failure) {
    // An empty interface is passed as null, because an empty string is not a valid interface name
    // and Call would refuse it.
    return Call(busName, path, interface.empty() ? nullptr : interface.c_str(), member.c_str(), args, timeoutMs,
                results, failure);
}

bool GetProperty(const std::string& busName, const std::string& path, const std::string& interface,
                 const std::string& name, int32_t timeoutMs, BusValue* value, BusFailure* failure) {
    std::vector<BusValue> results;
    if (!Call(busName, path, DBUS_INTERFACE_PROPERTIES, "Get", {AutomationBusText(interface), AutomationBusText(name)}, timeoutMs, &results,
              failure))
        return false;
    // The answer arrives in a variant, which ReadValue has already unwrapped, so the first result
    // is the property's value itself, with its own signature.
    if (results.empty()) {
        Fail(failure, DBUS_ERROR_INVALID_SIGNATURE, "The object answered no value.");
        return false;
    }
    *value = results[0];
    return true;
}

bool SetProperty(const std::string& busName, const std::string& path, const std::string& interface,
                 const std::string& name, const BusValue& value, int32_t timeoutMs, BusFailure* failure) {
    // The new value travels inside a variant whose signature is the value's own.
    BusValue inner = value;
    if (inner.signature.empty()) inner.signature = NaturalSignature(value);
    // The "v" in the third place makes AppendValue open a variant, while inner.signature names
    // what goes in it: an integer 5 with no signature is sent as a variant holding "i". The
    // reply's values are not needed, hence the null.
    return Call(busName, path, DBUS_INTERFACE_PROPERTIES, "Set", {AutomationBusText(interface), AutomationBusText(name), inner}, timeoutMs,
                nullptr, failure, {"", "", "v"});
}

bool ReadMarshalledMessage(const char* bytes, int length, std::vector<BusValue>* values) {
    DBusError err;
    dbus_error_init(&err);
    // Takes the bytes as one complete message in the bus's wire format; if they are not one,
    // *values is left untouched.
    DBusMessage* message = dbus_message_demarshal(bytes, length, &err);
    if (message == nullptr) {
        dbus_error_free(&err);
        return false;
    }
    *values = ReadArgs(message);
    // The values are copies, so the message can be released before they are used.
    dbus_message_unref(message);
    return true;
}

}  // namespace host::bus
