// shell/host/MailSlots.h
#pragma once
// Mail slots on local datagram sockets. A slot named N is the socket N in the user's own
// mail-slot folder (mode 0700 in $XDG_RUNTIME_DIR, else in /tmp); messages travel as
// their characters and a NUL. Only this machine is reached, and a message is taken only
// from a sender of the same user: the kernel's credentials of each datagram are checked,
// and a stranger's message is thrown away unread.
#include <sys/types.h>

#include <string>

#include "toolbox/MacTypes.h"

// A message longer than this is discarded by the read that meets it, which reports
// kSlotTooLong.
constexpr int32_t kMaxSlotMessage = 400;
constexpr int32_t kSlotNoHandle = -1;
constexpr int32_t kSlotQueryFailed = -2;
constexpr int32_t kSlotTooLong = -5;

// The folder of the user's mail slots; created (0700) on first use. It must be a folder
// of this user that nobody else may enter, or no slot is made there.
std::string MailSlotFolder();
// Puts the slots in another folder ("" goes back to the default).
void SetMailSlotFolder(const std::string& folder);
// The user whose messages are taken (this process's user unless changed).
void SetMailSlotUser(uid_t uid);
uid_t MailSlotUser();

// A new slot of the name (no separators, not "." or ".."), its handle or 0 (the name is
// in use by a live slot, or refused).
int32_t myMakeSlot(const char* name);
// Closes the slot and removes its name.
void CloseMailSlot(int32_t handle);
// True when the message (at most 255 characters, a NUL added) was written to the slot of
// that name. The place must name this machine: ".", "localhost" or its host name.
Boolean SendMailSlotMsg(const char* slotName, const char* message, const char* place);
// Reads the next waiting message into `dest` (up to its first NUL, cut to 255): 0 (with
// `dest` empty when none waits), kSlotNoHandle, kSlotQueryFailed, kSlotTooLong (the
// message is discarded), or the system's error number of a failed read.
int32_t myReadSlot(int32_t handle, Str255 dest);
// True when a message of this user waits in the slot.
Boolean MailSlotHasMessage(int32_t handle);
