// toolbox/appleevents/AESingleInstance.h
#pragma once
// The required events from outside: the documents named on the command line, and those a
// later start of the program hands to the running one through a Unix socket in a folder
// only this user can enter ($XDG_RUNTIME_DIR/korvan, else /tmp/korvan-<uid>, mode 0700).
// There is one running program per user and display: the socket is named after $DISPLAY.
// The running program accepts a connection only when the peer's credentials
// (SO_PEERCRED) are this user's.
#include <string>
#include <sys/types.h>
#include <vector>

#include "toolbox/appleevents/AppleEvents.h"

// An open- or print-documents event (id kAEOpenDocuments or kAEPrintDocuments) whose
// direct object is the list of the files as 'fss ' items (FSSpec records), in order.
// sender is the sending process (0 for the program itself). A path that names no place
// the File Manager can describe answers its error, and the event is not made.
OSErr AEMakeDocumentsEvent(AEEventID eventID, const std::vector<std::string>& paths, int32_t sender,
                           AppleEvent* result);
// Queues what a start asks for: open application without documents, else open (or print)
// documents.
OSErr AEPostStartupEvents(const std::vector<std::string>& documents, bool print);

// The folder of the socket; created with mode 0700 when missing. A folder that is not
// this user's own, or that others may enter, is refused (permErr).
std::string AEInstanceFolder();
// The socket's name in that folder for a display ("instance-:0"; "instance" without one).
// Screens of one display share it; characters other than letters, digits, ':', '.' and
// '-' become '_'.
std::string AEInstanceSocketName(const char* display);
OSErr AEPrepareInstanceFolder(const std::string& folder, uid_t owner);

enum class AEHandOffResult {
    handedOff,      // a running program took the documents: this start ends
    noInstance,     // nobody listens: this start carries on
    refused,        // a program listens but refused the documents
};
// A later start hands its documents (or just "open application") to the running program.
AEHandOffResult AEHandOffToRunningInstance(const std::vector<std::string>& documents, bool print);
AEHandOffResult AEHandOffAt(const std::string& folder, const std::vector<std::string>& documents, bool print);

// The running program listens; AECheckIncoming (from the event loop, or when the listening
// descriptor is readable) turns each accepted hand-off into a queued Apple event and
// answers how many came. Connections whose peer is not allowedUid are closed unread. It
// never waits: it reads only what each connection has ready, keeps a connection whose
// message is incomplete for the next call, and drops one that sends more than the
// longest hand-off, sends something else, or has not finished within 5 seconds. At most 8
// hand-offs are read at once: a connection beyond them is closed unread.
OSErr AEStartListening();
OSErr AEStartListeningAt(const std::string& folder, uid_t allowedUid);
void AEStopListening();
int AEListeningDescriptor();
int32_t AECheckIncoming();
// Connections accepted whose hand-off has not fully arrived.
int AEPendingHandOffs();
