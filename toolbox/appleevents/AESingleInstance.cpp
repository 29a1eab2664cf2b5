// toolbox/appleevents/AESingleInstance.cpp
#include "toolbox/appleevents/AESingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolbox/files/Files.h"

namespace {

// A hand-off message, big-endian:
//   0 'KAEV'   4 version (2 bytes)   6 event id (4)   10 document count (2)
//   12 per document: path length (2), the path (UTF-8, absolute)
// The answer is one byte: 0 taken, 1 not.
constexpr uint32_t kMagic = 'KAEV';
constexpr uint16_t kVersion = 1;
constexpr uint16_t kMaxDocuments = 1024;
constexpr uint16_t kMaxPath = 4096;
constexpr int kIOTimeoutMs = 5000;
constexpr const char* kSocketPrefix = "instance";

// The longest hand-off: the header and the most documents with the longest paths.
constexpr size_t kMaxMessage = 12 + size_t{kMaxDocuments} * (2 + kMaxPath);
// Hand-offs being read at once: a start hands off in one connection, so more than a few
// at a time are not starts; each may hold up to kMaxMessage bytes until it is whole.
constexpr size_t kMaxPendingHandOffs = 8;

// A connection accepted from an allowed peer whose hand-off has not fully arrived. The
// event loop reads only what is ready, so a sender that stalls holds nobody up; it is
// dropped when its time runs out.
struct Pending {
    int fd = -1;
    pid_t sender = 0;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
};

struct Listener {
    int fd = -1;
    uid_t allowedUid = 0;
    std::string path;
    std::vector<Pending> pending;
};
Listener gListener;

void PutU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}
void InstancePutU32(std::string& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v >> 16));
    PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
}

// Reads exactly n bytes within the time limit.
bool ReadAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, kIOTimeoutMs) <= 0) return false;
        const ssize_t got = read(fd, p, n);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n) {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) {
            if (put < 0 && errno == EINTR) continue;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t U32(const unsigned char* p) { return static_cast<uint32_t>(U16(p)) << 16 | U16(p + 2); }

bool SocketAddress(const std::string& folder, sockaddr_un& addr) {
    const std::string path = folder + "/" + AEInstanceSocketName(std::getenv("DISPLAY"));
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

// What a connection has sent so far, read as a hand-off.
enum class HandOffState { incomplete, bad, complete };

HandOffState ParseHandOff(const std::string& bytes, AEEventID* id, std::vector<std::string>* paths) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12) return HandOffState::incomplete;
    *id = U32(p + 6);
    const uint16_t count = U16(p + 10);
    if (U32(p) != kMagic || U16(p + 4) != kVersion || count > kMaxDocuments) return HandOffState::bad;
    if (*id != kAEOpenApplication && *id != kAEOpenDocuments && *id != kAEPrintDocuments) return HandOffState::bad;
    paths->clear();
    size_t at = 12;
    for (uint16_t i = 0; i < count; ++i) {
        if (bytes.size() < at + 2) return HandOffState::incomplete;
        const uint16_t n = U16(p + at);
        if (n == 0 || n > kMaxPath) return HandOffState::bad;
        if (bytes.size() < at + 2 + n) return HandOffState::incomplete;
        std::string path = bytes.substr(at + 2, n);
        if (path[0] != '/' || path.find('\0') != std::string::npos) return HandOffState::bad;
        paths->push_back(std::move(path));
        at += 2 + n;
    }
    // A sender writes one message and waits for the answer: anything more is not ours.
    return bytes.size() == at ? HandOffState::complete : HandOffState::bad;
}

// Queues the event of a complete hand-off.
bool QueueHandOff(AEEventID id, const std::vector<std::string>& paths, pid_t sender) {
    AppleEvent event{typeNull, nullptr};
    OSErr err = id == kAEOpenApplication
                    ? AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, kAutoGenerateReturnID,
                                         kAnyTransactionID, &event)
                    : AEMakeDocumentsEvent(id, paths, static_cast<int32_t>(sender), &event);
    if (err == noErr && id == kAEOpenApplication) {
        const int32_t from = static_cast<int32_t>(sender);
        err = AEPutAttributePtr(&event, keyOriginalAddressAttr, typeLongInteger, &from, sizeof from);
    }
    if (err != noErr) {
        AEDisposeDesc(&event);
        return false;
    }
    AEQueueAppleEvent(&event);
    // The user started the program again: the one running comes forward to show it.
    AEBringToFront();
    return true;
}

}  // namespace

OSErr AEMakeDocumentsEvent(AEEventID eventID, const std::vector<std::string>& paths, int32_t sender,
                           AppleEvent* result) {
    if (result == nullptr) return paramErr;
    *result = AEDesc{typeNull, nullptr};
    AEDescList list{typeNull, nullptr};
    OSErr err = AECreateList(nullptr, 0, kFalse, &list);
    for (size_t i = 0; err == noErr && i < paths.size(); ++i) {
        FSSpec fsSpec{};
        err = PathToFSSpec(Absolute(paths[i]), &fsSpec);
        if (err == fnfErr) err = noErr;     // opening it will tell the user it is gone
        if (err == noErr) err = AEPutPtr(&list, 0, typeFSS, &fsSpec, sizeof fsSpec);
    }
    if (err == noErr)
        err = AECreateAppleEvent(kCoreEventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, result);
    if (err == noErr) err = AEPutParamDesc(result, keyDirectObject, &list);
    if (err == noErr) err = AEPutAttributePtr(result, keyOriginalAddressAttr, typeLongInteger, &sender, sizeof sender);
    AEDisposeDesc(&list);
    if (err != noErr) AEDisposeDesc(result);
    return err;
}

OSErr AEPostStartupEvents(const std::vector<std::string>& documents, bool print) {
    AppleEvent event{typeNull, nullptr};
    const OSErr err = documents.empty()
                          ? AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, kAutoGenerateReturnID,
                                               kAnyTransactionID, &event)
                          : AEMakeDocumentsEvent(print ? kAEPrintDocuments : kAEOpenDocuments, documents, 0, &event);
    if (err != noErr) return err;
    AEQueueAppleEvent(&event);
    return noErr;
}

std::string AEInstanceSocketName(const char* display) {
    std::string name = kSocketPrefix;
    if (display == nullptr || display[0] == 0) return name;
    std::string key = display;
    // ":0" and ":0.1" are screens of one display, "unix:0" the same display as ":0".
    const size_t colon = key.rfind(':');
    if (colon != std::string::npos) {
        const size_t dot = key.find('.', colon);
        if (dot != std::string::npos) key.resize(dot);
        if (key.compare(0, colon, "unix") == 0) key.erase(0, colon);
    }
    // A display name is the user's text: only its plain characters reach the file name.
    for (char& c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '.' && c != '-') c = '_';
    if (key.size() > 64) key.resize(64);
    return name + "-" + key;
}

std::string AEInstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/korvan";
    return "/tmp/korvan-" + std::to_string(geteuid());
}

OSErr AEPrepareInstanceFolder(const std::string& folder, uid_t owner) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ioErr;
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0) return ioErr;
    // Someone else's folder, a link, or one others can enter could hand us their socket.
    if (!S_ISDIR(st.st_mode) || st.st_uid != owner || (st.st_mode & 077) != 0) return permErr;
    return noErr;
}

AEHandOffResult AEHandOffAt(const std::string& folder, const std::vector<std::string>& documents, bool print) {
    sockaddr_un addr{};
    if (!SocketAddress(folder, addr)) return AEHandOffResult::noInstance;
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return AEHandOffResult::noInstance;     // never talk through a folder we cannot trust
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return AEHandOffResult::noInstance;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return AEHandOffResult::noInstance;
    }
    std::string message;
    InstancePutU32(message, kMagic);
    PutU16(message, kVersion);
    InstancePutU32(message, documents.empty() ? kAEOpenApplication : print ? kAEPrintDocuments : kAEOpenDocuments);
    const size_t count = std::min<size_t>(documents.size(), kMaxDocuments);
    PutU16(message, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        std::string path = Absolute(documents[i]);
        if (path.size() > kMaxPath) path.resize(kMaxPath);
        PutU16(message, static_cast<uint16_t>(path.size()));
        message += path;
    }
    unsigned char answer = 1;
    const bool sent = WriteAll(fd, message.data(), message.size()) && ReadAll(fd, &answer, 1);
    close(fd);
    return sent && answer == 0 ? AEHandOffResult::handedOff : AEHandOffResult::refused;
}

AEHandOffResult AEHandOffToRunningInstance(const std::vector<std::string>& documents, bool print) {
    return AEHandOffAt(AEInstanceFolder(), documents, print);
}

OSErr AEStartListeningAt(const std::string& folder, uid_t allowedUid) {
    AEStopListening();
    if (OSErr err = AEPrepareInstanceFolder(folder, geteuid())) return err;
    sockaddr_un addr{};
    if (!SocketAddress(folder, addr)) return bdNamErr;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ioErr;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket left by a program that ended is taken over; a live one is not.
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) close(probe);
        if (live || errno != ECONNREFUSED || unlink(addr.sun_path) != 0 ||
            bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return live ? fBsyErr : ioErr;
        }
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        unlink(addr.sun_path);
        return ioErr;
    }
    gListener = Listener{fd, allowedUid, addr.sun_path, {}};
    return noErr;
}

OSErr AEStartListening() { return AEStartListeningAt(AEInstanceFolder(), geteuid()); }

void AEStopListening() {
    if (gListener.fd < 0) return;
    for (Pending& p : gListener.pending) close(p.fd);
    close(gListener.fd);
    unlink(gListener.path.c_str());
    gListener = Listener{};
}

int AEListeningDescriptor() { return gListener.fd; }

namespace {

// Reads what the connection has ready; answers whether it is finished with (queued,
// refused, or gone) and adds to *queued when its event was queued.
bool Serve(Pending& p, int32_t* queued) {
    char chunk[4096];
    for (;;) {
        const ssize_t got = recv(p.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            p.bytes.append(chunk, static_cast<size_t>(got));
            if (p.bytes.size() > kMaxMessage) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        const bool closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        AEEventID id = 0;
        std::vector<std::string> paths;
        switch (ParseHandOff(p.bytes, &id, &paths)) {
        case HandOffState::bad: return true;
        case HandOffState::incomplete: return closed || std::chrono::steady_clock::now() >= p.deadline;
        case HandOffState::complete:
            if (QueueHandOff(id, paths, p.sender)) {
                const unsigned char taken = 0;
                WriteAll(p.fd, &taken, 1);
                ++*queued;
            }
            return true;
        }
    }
}

}  // namespace

int32_t AECheckIncoming() {
    int32_t queued = 0;
    if (gListener.fd < 0) return 0;
    for (;;) {
        const int fd = accept4(gListener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        ucred peer{};
        socklen_t len = sizeof peer;
        const bool allowed = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && len == sizeof peer &&
                             peer.uid == gListener.allowedUid;
        if (!allowed || gListener.pending.size() >= kMaxPendingHandOffs) {
            close(fd);   // unread: the sender hears that its hand-off was not taken
            continue;
        }
        gListener.pending.push_back(
            Pending{fd, peer.pid, {}, std::chrono::steady_clock::now() + std::chrono::milliseconds(kIOTimeoutMs)});
    }
    auto& pending = gListener.pending;
    for (size_t i = 0; i < pending.size();) {
        if (Serve(pending[i], &queued)) {
            close(pending[i].fd);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return queued;
}

int AEPendingHandOffs() { return static_cast<int>(gListener.pending.size()); }
