// testsupport/LinkPartner.h
#pragma once
// A partner program on the link bus, played by a test on its own connection: it opens
// conversations with the program's service, advises items, and notes the advises it is
// sent and the conversations the program ends. It runs on the test's thread: while it
// waits for an answer it lets the test serve the program.
#include <dbus/dbus.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/bus/LinkBus.h"

namespace testsupport {

class LinkPartner {
public:
    // `serve` lets the program handle what reached it; called while the partner waits.
    explicit LinkPartner(std::function<void()> serve, const std::string& service = "Korvan")
        : serve_(std::move(serve)), destination_(host::bus::BusNameOf(service)) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        DBusError err;
        dbus_error_init(&err);
        connection_ = address != nullptr ? dbus_connection_open_private(address, &err) : nullptr;
        if (connection_ != nullptr && !dbus_bus_register(connection_, &err)) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
            connection_ = nullptr;
        }
        dbus_error_free(&err);
        if (connection_ != nullptr) dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    }
    ~LinkPartner() {
        if (connection_ == nullptr) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    LinkPartner(const LinkPartner&) = delete;
    LinkPartner& operator=(const LinkPartner&) = delete;

    bool Ready() const { return connection_ != nullptr; }

    // A method of the topic's object with the item as its argument (none when empty);
    // true when the program answered with success (and, for a yes-or-no answer, yes).
    bool Call(const std::string& topic, const char* method, const std::string& item = {}) {
        return item.empty() ? CallWith(topic, method, {}) : CallWith(topic, method, {item});
    }
    bool Advise(const std::string& topic, const std::string& item) {
        return Call(topic, "Connect") && Call(topic, "StartAdvise", item);
    }
    bool Poke(const std::string& topic, const std::string& item, const std::string& text) {
        return CallWith(topic, "Poke", {item, text});
    }
    // A method with these string arguments, answered as Call's.
    bool CallWith(const std::string& topic, const char* method, const std::vector<std::string>& args) {
        if (connection_ == nullptr) return false;
        DBusMessage* call = dbus_message_new_method_call(destination_.c_str(), host::bus::TopicPathOf(topic).c_str(),
                                                         host::bus::kInterface, method);
        if (call == nullptr) return false;
        for (const std::string& arg : args) {
            const char* text = arg.c_str();
            dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        }
        dbus_uint32_t serial = 0;
        dbus_connection_send(connection_, call, &serial);
        dbus_message_unref(call);
        dbus_connection_flush(connection_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answers_.count(serial) == 0 && std::chrono::steady_clock::now() < until) {
            serve_();
            Pump();
        }
        return answers_.count(serial) != 0 && answers_[serial];
    }

    // Reads what has arrived.
    void Pump() {
        dbus_connection_read_write(connection_, 0);
        while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
            const int type = dbus_message_get_type(m);
            if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
                dbus_bool_t yes = TRUE;
                if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN)
                    dbus_message_get_args(m, nullptr, DBUS_TYPE_BOOLEAN, &yes, DBUS_TYPE_INVALID);
                answers_[dbus_message_get_reply_serial(m)] = type == DBUS_MESSAGE_TYPE_METHOD_RETURN && yes;
            } else if (dbus_message_is_signal(m, host::bus::kInterface, "Advise")) {
                const char *item = nullptr, *text = nullptr;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &item, DBUS_TYPE_STRING, &text,
                                          DBUS_TYPE_INVALID))
                    advises_.push_back(std::string(item) + "=" + text);
            } else if (dbus_message_is_signal(m, host::bus::kInterface, "Disconnected")) {
                std::string topic;
                if (host::bus::TopicOfPath(dbus_message_get_path(m), &topic)) ended_.push_back(topic);
            }
            dbus_message_unref(m);
        }
    }

    // "item=text" of every advise received, in order.
    const std::vector<std::string>& Advises() const { return advises_; }
    // The topics of the conversations the program ended.
    const std::vector<std::string>& Ended() const { return ended_; }

private:
    std::function<void()> serve_;
    std::string destination_;
    DBusConnection* connection_ = nullptr;
    std::map<dbus_uint32_t, bool> answers_;
    std::vector<std::string> advises_;
    std::vector<std::string> ended_;
};

}  // namespace testsupport
