// host/bus/BusConnection.h
#pragma once
// What the links' connection shares with the automation object and calls of this folder
// (not for use outside host/bus).
#include <dbus/dbus.h>

#include <cstdint>

namespace host::bus::detail {

// The connection; null when not running.
DBusConnection* Connection();
// Sends `message` (consumed).
void SendMessage(DBusMessage* message);
// Sends `call` (consumed) and waits at most `timeoutMs` for its reply while serving what
// else arrives: the reply (an error reply too), or null when it could not be sent, the
// connection went or the time ran out (`*timedOut` then true).
DBusMessage* AwaitReply(DBusMessage* call, int32_t timeoutMs, bool* timedOut);
// A call on the automation object's path (AutomationBus.cpp).
void HandleAutomationCall(DBusMessage* call);

}  // namespace host::bus::detail
