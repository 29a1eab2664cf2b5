// testsupport/MuteLinkService.h
#pragma once
// A link service on the bus, "Mute", that takes conversations and then answers nothing:
// a partner whose transactions can only time out. It runs on a thread of its own.
#include <dbus/dbus.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/bus/LinkBus.h"

namespace testsupport {

// The constructor joins the bus, takes the name and starts the thread, which alone uses the
// connection until the destructor has joined it. That thread says yes to each Connect and drops
// whatever else it pops, so a caller waiting for any other answer runs into its own timeout.
class MuteLinkService {
public:
    explicit MuteLinkService(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        connection_ = dbus_connection_open_private(address.c_str(), &err);
        // On failure no thread starts; the destructor still closes a connection that opened but
        // did not register.
        if (connection_ == nullptr || !dbus_bus_register(connection_, &err)) return;
        dbus_bus_request_name(connection_, host::bus::BusNameOf("Mute").c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
        thread_ = std::thread([this] {
            while (!stop_) {
                // Waits at most 20 ms for traffic, so a set stop_ is soon noticed; it also writes
                // out replies still queued.
                dbus_connection_read_write(connection_, 20);
                while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
                    if (dbus_message_is_method_call(m, host::bus::kInterface, "Connect")) {
                        DBusMessage* reply = dbus_message_new_method_return(m);
                        dbus_bool_t yes = TRUE;
                        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &yes, DBUS_TYPE_INVALID);
                        dbus_connection_send(connection_, reply, nullptr);
                        dbus_message_unref(reply);
                    }
                    dbus_message_unref(m);
                }
            }
        });
    }
    ~MuteLinkService() {
        stop_ = true;
        // Joined before the close below, since the loop still uses the connection.
        if (thread_.joinable()) thread_.join();
        if (connection_ != nullptr) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }

private:
    DBusConnection* connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace testsupport
