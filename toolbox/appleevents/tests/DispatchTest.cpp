#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/appleevents/AESingleInstance.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "testsupport/TempPath.h"

namespace {

// What the handlers saw.
struct Seen {
    std::vector<std::string> calls;          // "class/id/refCon"
    std::vector<std::string> documents;      // paths of the direct object's files
    OSErr interaction = 1;
};
Seen gSeen;
std::vector<std::pair<AEEventClass, AEEventID>> gPosted;

std::string Code(OSType c) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(c >> shift);
    return s;
}

OSErr Record(const AppleEvent* event, AppleEvent* /*reply*/, int32_t refCon) {
    OSType cls = 0, id = 0;
    AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    gSeen.calls.push_back(Code(cls) + "/" + Code(id) + "/" + std::to_string(refCon));
    return refCon == 99 ? OSErr{errAEEventNotHandled} : OSErr{noErr};
}

// The open-documents handler as the program writes it: the direct object as a list of
// FSSpec records.
OSErr OpenDocuments(const AppleEvent* event, AppleEvent* /*reply*/, int32_t /*refCon*/) {
    AEDescList list{};
    if (OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list)) return err;
    int32_t count = 0;
    AECountItems(&list, &count);
    for (int32_t i = 1; i <= count; ++i) {
        FSSpec fsSpec{};
        AEKeyword key = 0;
        DescType type = 0;
        Size size = 0;
        if (OSErr err = AEGetNthPtr(&list, i, typeFSS, &key, &type, &fsSpec, sizeof fsSpec, &size)) return err;
        std::string path;
        FSSpecToPath(&fsSpec, &path);
        gSeen.documents.push_back(path);
    }
    AEDisposeDesc(&list);
    gSeen.interaction = AEInteractWithUser(60, nullptr, nullptr);
    return noErr;
}

void Poster(AEEventClass cls, AEEventID id) { gPosted.emplace_back(cls, id); }

int gBroughtToFront = 0;
void CountBringToFront() { ++gBroughtToFront; }

// Handles every waiting event the way the program's switchboard does on a high-level event.
void ProcessAll() {
    while (AEWaitingEventCount() > 0) {
        EventRecord e{};
        e.what = kHighLevelEvent;
        e.message = 0;
        AEProcessAppleEvent(&e);
    }
}

class AppleEventDispatch : public testing::Test {
protected:
    void SetUp() override {
        gSeen = Seen{};
        gPosted.clear();
        ProcessAll();
        AESetEventPoster(Poster);
        for (const char* name : {"b.wks", "a.wks", "c.wks"}) {
            const std::string path = dir_ + "/" + name;
            std::ofstream(path) << "x";
            files_.push_back(path);
        }
        folder_ = dir_ + "/run";
        AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, OpenDocuments, 0, kFalse);
    }
    void TearDown() override {
        AEStopListening();
        AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, nullptr, kFalse);
        AESetEventPoster(nullptr);
    }

    // A second start in a child process hands the files over; the parent serves until it
    // ends. Answers the child's hand-off result.
    AEHandOffResult SecondStart(const std::vector<std::string>& docs) {
        const pid_t child = fork();
        if (child == 0) _exit(static_cast<int>(AEHandOffAt(folder_, docs, false)));
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
            AECheckIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return static_cast<AEHandOffResult>(WEXITSTATUS(status));
    }

    const testsupport::TempFolder temp_{"ae"};
    const std::string dir_ = temp_.Path();
    std::string folder_;
    std::vector<std::string> files_;
};

}  // namespace

TEST_F(AppleEventDispatch, HandlersChosenExactBeforeWildcards) {
    AEInstallEventHandler(typeWildCard, typeWildCard, Record, 1, kFalse);
    AEInstallEventHandler('KORV', typeWildCard, Record, 2, kFalse);
    AEInstallEventHandler('KORV', 'exac', Record, 3, kFalse);
    AEInstallEventHandler('KORV', 'pass', Record, 99, kFalse);   // declines: the system's handler follows
    AEInstallEventHandler(typeWildCard, typeWildCard, Record, 4, kTrue);
    struct Case { AEEventClass cls; AEEventID id; const char* call; OSErr result; };
    const Case cases[] = {
        {'KORV', 'exac', "KORV/exac/3", noErr},
        {'KORV', 'othr', "KORV/othr/2", noErr},
        {'misc', 'othr', "misc/othr/1", noErr},
        {'KORV', 'pass', "KORV/pass/4", noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        gSeen.calls.clear();
        AppleEvent event{};
        AECreateAppleEvent(c.cls, c.id, nullptr, kAutoGenerateReturnID, 0, &event);
        AEQueueAppleEvent(&event);
        EXPECT_EQ(event.dataHandle, nullptr);                 // the queue owns it
        EventRecord e{};
        e.what = kHighLevelEvent;
        e.message = c.cls;
        EXPECT_EQ(AEProcessAppleEvent(&e), c.result);
        ASSERT_FALSE(gSeen.calls.empty());
        EXPECT_EQ(gSeen.calls.back(), c.call);
    }
    EXPECT_EQ(gPosted.size(), 4u);                            // each arrival was announced
    for (auto [cls, id] : std::vector<std::pair<AEEventClass, AEEventID>>{
             {typeWildCard, typeWildCard}, {'KORV', typeWildCard}, {'KORV', 'exac'}, {'KORV', 'pass'}})
        EXPECT_EQ(AERemoveEventHandler(cls, id, Record, kFalse), noErr);
    EXPECT_EQ(AERemoveEventHandler(typeWildCard, typeWildCard, Record, kTrue), noErr);
    EXPECT_EQ(AERemoveEventHandler('KORV', 'exac', Record, kFalse), errAEHandlerNotFound);

    AppleEvent event{};
    AECreateAppleEvent('none', 'none', nullptr, 0, 0, &event);
    AEQueueAppleEvent(&event);
    EventRecord e{};
    EXPECT_EQ(AEProcessAppleEvent(&e), errAEEventNotHandled);  // nobody handles it
    EXPECT_EQ(AEProcessAppleEvent(&e), errAEEventNotHandled);  // and nothing waits
}

TEST_F(AppleEventDispatch, CommandLineDocumentsReachHandlerInOrder) {
    ASSERT_EQ(AEPostStartupEvents(files_, false), noErr);
    ASSERT_EQ(gPosted.size(), 1u);
    EXPECT_EQ(gPosted[0].second, static_cast<AEEventID>(kAEOpenDocuments));
    ProcessAll();
    EXPECT_EQ(gSeen.documents, files_);
    EXPECT_EQ(gSeen.interaction, noErr);

    // No documents: open application.
    AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, Record, 7, kFalse);
    ASSERT_EQ(AEPostStartupEvents({}, false), noErr);
    ProcessAll();
    ASSERT_EQ(gSeen.calls.size(), 1u);
    EXPECT_EQ(gSeen.calls[0], "aevt/oapp/7");
    AERemoveEventHandler(kCoreEventClass, kAEOpenApplication, nullptr, kFalse);
}

TEST_F(AppleEventDispatch, SecondStartHandsDocumentsToTheFirst) {
    EXPECT_EQ(AEHandOffAt(folder_, files_, false), AEHandOffResult::noInstance);   // nobody listens yet
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    struct stat st{};
    ASSERT_EQ(stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);   // its own socket is taken over after a stop

    gBroughtToFront = 0;
    AESetBringToFrontProc(CountBringToFront);
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::handedOff);
    EXPECT_EQ(gBroughtToFront, 1) << "the running program comes forward";
    ProcessAll();
    EXPECT_EQ(gSeen.documents, files_);
    AESetBringToFrontProc(nullptr);
    // An event from another process may interact only when the program allows it.
    AESetInteractionAllowed(kAEInteractWithSelf);
    gSeen.documents.clear();
    EXPECT_EQ(SecondStart({files_[0]}), AEHandOffResult::handedOff);
    ProcessAll();
    EXPECT_EQ(gSeen.interaction, errAENoUserInteraction);
    AESetInteractionAllowed(kAEInteractWithLocal);
}

// One running program per user and display: the socket is named after the display,
// screens of one display share it, and a display name never makes a path.
TEST(InstanceSocket, IsNamedAfterTheDisplay) {
    struct Case {
        const char* display;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "instance"},           {"", "instance"},
        {":0", "instance-:0"},           {":0.1", "instance-:0"},
        {"unix:0", "instance-:0"},       {":1", "instance-:1"},
        {"localhost:10.0", "instance-localhost:10"},
        {"../../x:2", "instance-.._.._x:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display != nullptr ? c.display : "(none)");
        EXPECT_EQ(AEInstanceSocketName(c.display), c.name);
    }
}

// A start on another display does not reach the program listening on this one; one on
// another screen of the same display does.
TEST_F(AppleEventDispatch, EachDisplayHasItsOwnInstance) {
    setenv("DISPLAY", ":71", 1);
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    setenv("DISPLAY", ":72", 1);
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::noInstance);
    setenv("DISPLAY", ":71.0", 1);
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::handedOff);
    unsetenv("DISPLAY");
}

TEST_F(AppleEventDispatch, ConnectionFromAnotherUserIsRefused) {
    // The listener expects a user other than the one the child runs as.
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid() + 1), noErr);
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::refused);
    EXPECT_EQ(AEWaitingEventCount(), 0);
    EXPECT_TRUE(gSeen.documents.empty());
}

TEST_F(AppleEventDispatch, RealOtherUserIsRefusedByCredentials) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as nobody";
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    // Open the way to the socket so that only the credential check stands between.
    chmod(dir_.c_str(), 0711);
    chmod(folder_.c_str(), 0711);
    const std::string socketPath = folder_ + "/instance";
    chmod(socketPath.c_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(11);
        // A well-formed open-application hand-off.
        const unsigned char message[] = {'K', 'A', 'E', 'V', 0, 1, 'o', 'a', 'p', 'p', 0, 0};
        if (write(fd, message, sizeof message) != static_cast<ssize_t>(sizeof message)) _exit(12);
        unsigned char answer = 0;
        _exit(read(fd, &answer, 1) == 1 ? 13 : 0);     // closed unanswered (end or reset): refused
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        AECheckIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(AEWaitingEventCount(), 0);
}

TEST_F(AppleEventDispatch, FolderOthersCanEnterIsNotUsed) {
    ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
    EXPECT_EQ(AEPrepareInstanceFolder(folder_, geteuid()), permErr);
    EXPECT_EQ(AEStartListeningAt(folder_, geteuid()), permErr);
    EXPECT_EQ(AEPrepareInstanceFolder(folder_, geteuid() + 1), permErr);   // not that user's
    chmod(folder_.c_str(), 0700);
    EXPECT_EQ(AEPrepareInstanceFolder(folder_, geteuid()), noErr);
}

TEST_F(AppleEventDispatch, SenderCanForbidInteraction) {
    AppleEvent event{};
    ASSERT_EQ(AEMakeDocumentsEvent(kAEOpenDocuments, {files_[0]}, 0, &event), noErr);
    const int16_t never = kAENeverInteract;
    AEPutAttributePtr(&event, keyInteractLevelAttr, typeShortInteger, &never, sizeof never);
    AEQueueAppleEvent(&event);
    ProcessAll();
    EXPECT_EQ(gSeen.interaction, errAENoUserInteraction);
}

namespace {

// A client of this user that connects and then sends `bytes` (perhaps none) and waits.
int Connect(const std::string& folder, const std::string& bytes) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (folder + "/instance").c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST_F(AppleEventDispatch, SilentOrStallingSendersNeverHoldTheLoop) {
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    // Three that say nothing, one that stops in the middle of its header.
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(Connect(folder_, ""));
    silent.push_back(Connect(folder_, std::string("KAEV\0\1", 6)));
    for (int fd : silent) ASSERT_GE(fd, 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AECheckIncoming(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(AEPendingHandOffs(), 4);

    // A real hand-off is taken while they wait.
    gBroughtToFront = 0;
    AESetBringToFrontProc(CountBringToFront);
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::handedOff);
    EXPECT_EQ(gBroughtToFront, 1) << "the running program comes forward";
    ProcessAll();
    EXPECT_EQ(gSeen.documents, files_);
    AESetBringToFrontProc(nullptr);

    // A sender that closes before finishing is dropped.
    close(silent.back());
    silent.pop_back();
    AECheckIncoming();
    EXPECT_EQ(AEPendingHandOffs(), 3);
    for (int fd : silent) close(fd);
    AECheckIncoming();
    EXPECT_EQ(AEPendingHandOffs(), 0);
}

TEST_F(AppleEventDispatch, AHandOffBeyondItsLimitsIsRefusedAtOnce) {
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    // A header claiming one document whose path would be longer than any path may be.
    std::string message("KAEV\0\1odoc\0\1", 12);
    message += std::string("\xFF\xFF", 2);
    const int fd = Connect(folder_, message);
    ASSERT_GE(fd, 0);
    AECheckIncoming();
    unsigned char answer = 0;
    EXPECT_LE(read(fd, &answer, 1), 0) << "closed without the answer that takes it";
    EXPECT_EQ(AEPendingHandOffs(), 0);
    EXPECT_EQ(AEWaitingEventCount(), 0);
    close(fd);
}

// Each hand-off being read holds its bytes until it is whole; connections beyond a few at
// once are closed unread, so that many of them cannot take the program's memory.
TEST_F(AppleEventDispatch, ConnectionsBeyondAFewAtOnceAreClosedUnread) {
    ASSERT_EQ(AEStartListeningAt(folder_, geteuid()), noErr);
    std::vector<int> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(Connect(folder_, std::string("KAEV\0\1", 6)));
        ASSERT_GE(clients.back(), 0);
        AECheckIncoming();
    }
    EXPECT_EQ(AEPendingHandOffs(), 8);
    int closed = 0;
    for (int fd : clients) {
        pollfd p{fd, POLLIN, 0};
        unsigned char answer = 0;
        // Closed with the bytes it sent unread: an end of file, or a reset.
        if (poll(&p, 1, 0) == 1 && read(fd, &answer, 1) <= 0) ++closed;
    }
    EXPECT_EQ(closed, 12);
    for (int fd : clients) close(fd);
    AECheckIncoming();
    EXPECT_EQ(AEPendingHandOffs(), 0);
    // Once they have gone a start is taken again.
    EXPECT_EQ(SecondStart(files_), AEHandOffResult::handedOff);
    ProcessAll();
    EXPECT_EQ(gSeen.documents, files_);
}

// A high-level event names its Apple event by class and ID; one posted with no Apple
// event queued (the frame's close box) stands for that event without parameters.
TEST_F(AppleEventDispatch, HighLevelEventsFindTheirOwnAppleEvent) {
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, Record, 1, kFalse);
    ASSERT_EQ(AEPostStartupEvents({files_[0]}, false), noErr);
    auto record = [](AEEventID id) {
        EventRecord e{};
        e.what = kHighLevelEvent;
        e.message = kCoreEventClass;
        e.where = Point{static_cast<int16_t>(id >> 16), static_cast<int16_t>(id & 0xFFFF)};
        return e;
    };
    EventRecord quit = record(kAEQuitApplication);
    EXPECT_EQ(AEProcessAppleEvent(&quit), noErr);
    EXPECT_EQ(gSeen.calls, std::vector<std::string>{"aevt/quit/1"});
    EXPECT_TRUE(gSeen.documents.empty()) << "the waiting open-documents event is not taken for the quit";
    EXPECT_EQ(AEWaitingEventCount(), 1);
    EventRecord open = record(kAEOpenDocuments);
    EXPECT_EQ(AEProcessAppleEvent(&open), noErr);
    EXPECT_EQ(gSeen.documents, std::vector<std::string>{files_[0]});
    EventRecord unknown = record('none');
    EXPECT_EQ(AEProcessAppleEvent(&unknown), errAEEventNotHandled);
    AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, nullptr, kFalse);
}
