// shell/host/MailSlots.cpp
#include "shell/host/MailSlots.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

namespace {

// Passes short text messages between programs of one machine over Unix datagram sockets, one
// socket file per slot in a private folder. Sender and receiver derive the same path from the
// slot's name through SocketAddress, which makes the folder when missing. A slot's handle is its
// socket descriptor, and gSlotPaths remembers the file to remove when it closes. Reading and
// testing both go through NextOfUser, which drops messages of other users ahead of the next one
// wanted.
std::string gFolderOverride;
// User id 0 is a real user, so a flag of its own tells whether one was set.
bool gUserSet = false;
uid_t gUser = 0;
std::map<int32_t, std::string> gSlotPaths;   // handle -> socket path

// A folder of ours that nobody else may enter, made when missing.
bool PrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st{};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the test below.
    if (lstat(folder.c_str(), &st) != 0) return false;
    // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool ValidName(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || n > 63 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strchr(name, '/') == nullptr;
}

bool SocketAddress(const char* name, sockaddr_un* addr, std::string* path) {
    if (!ValidName(name)) return false;
    const std::string folder = MailSlotFolder();
    if (folder.empty() || !PrivateFolder(folder)) return false;
    *path = folder + "/" + name;
    // The address field must hold the final NUL as well, so a path that fills it exactly is
    // refused, not cut.
    if (path->size() >= sizeof addr->sun_path) return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, path->c_str(), path->size() + 1);
    return true;
}

bool LocalPlace(const char* place) {
    if (std::strcmp(place, ".") == 0 || strcasecmp(place, "localhost") == 0) return true;
    char host[256] = {};
    // gethostname may leave a cut name without a NUL; the last byte stays zero for that.
    return gethostname(host, sizeof host - 1) == 0 && strcasecmp(place, host) == 0;
}

// Looks at the next datagram without taking it: its full length and its sender's user.
// 0 when one waits, EAGAIN when none, else the error.
int PeekNext(int fd, ssize_t* length, bool* fromUser) {
    char one;
    iovec io{&one, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_TRUNC gives the datagram's full length although the buffer holds one byte, and MSG_PEEK
    // leaves it in the queue.
    const ssize_t n = recvmsg(fd, &msg, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0) return errno == EWOULDBLOCK ? EAGAIN : errno;
    *length = n;
    *fromUser = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
            ucred cred;
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            *fromUser = cred.uid == MailSlotUser();
        }
    }
    return 0;
}

void Discard(int fd) {
    char one;
    (void)recv(fd, &one, 1, MSG_DONTWAIT);   // a datagram is taken whole
}

// Throws away strangers' messages ahead of the next one of our user. 0 with its length
// when one waits, EAGAIN when none, else the error.
int NextOfUser(int fd, ssize_t* length) {
    for (;;) {
        bool fromUser = false;
        const int status = PeekNext(fd, length, &fromUser);
        // The accepted message stays in the queue for the caller to take.
        if (status != 0 || fromUser) return status;
        Discard(fd);
    }
}

}  // namespace

std::string MailSlotFolder() {
    if (!gFolderOverride.empty()) return gFolderOverride;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/korvan-mailslots";
    return "/tmp/korvan-mailslots-" + std::to_string(geteuid());
}

void SetMailSlotFolder(const std::string& folder) { gFolderOverride = folder; }

void SetMailSlotUser(uid_t uid) {
    gUser = uid;
    gUserSet = true;
}

uid_t MailSlotUser() { return gUserSet ? gUser : geteuid(); }

int32_t myMakeSlot(const char* name) {
    sockaddr_un addr;
    std::string path;
    if (!SocketAddress(name, &addr, &path)) return 0;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    const int on = 1;
    // The kernel hands over the sender's credentials only with this on. Without them PeekNext
    // takes a message for a stranger's, so it is set before bind lets messages in.
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return 0;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A name left by a program that ended without closing its slot is free again;
        // one that a live slot answers on is in use.
        const int probe = errno == EADDRINUSE ? socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
        const bool stale = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                           errno == ECONNREFUSED;
        if (probe >= 0) close(probe);
        if (!stale || unlink(path.c_str()) != 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return 0;
        }
    }
    // Descriptor 0 can come up when standard input is closed; the copy is numbered 1 or higher.
    const int32_t handle = fd == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 1) : fd;   // 0 means no slot
    if (handle != fd) close(fd);
    if (handle <= 0) {
        // bind has already made the file, so it goes when no handle can be given.
        unlink(path.c_str());
        return 0;
    }
    gSlotPaths[handle] = path;
    return handle;
}

void CloseMailSlot(int32_t handle) {
    auto it = gSlotPaths.find(handle);
    if (it == gSlotPaths.end()) return;
    unlink(it->second.c_str());
    close(handle);
    gSlotPaths.erase(it);
}

Boolean SendMailSlotMsg(const char* slotName, const char* message, const char* place) {
    if (!LocalPlace(place)) return false;
    sockaddr_un addr;
    std::string path;
    if (!SocketAddress(slotName, &addr, &path)) return false;
    // Up to 255 characters and the NUL go out, 256 bytes at most.
    std::string text(message, strnlen(message, 255));
    text.push_back('\0');
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A full queue makes the send fail instead of holding up the caller.
    const ssize_t sent =
        sendto(fd, text.data(), text.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    close(fd);
    return sent == static_cast<ssize_t>(text.size());
}

int32_t myReadSlot(int32_t handle, Str255 dest) {
    if (handle == 0) return kSlotNoHandle;
    dest[0] = 0;
    ssize_t length = 0;
    const int status = NextOfUser(handle, &length);
    // An empty slot returns 0 with an empty dest, the same as an empty message; MailSlotHasMessage
    // tells them apart beforehand.
    if (status == EAGAIN) return 0;
    if (status != 0) return kSlotQueryFailed;
    if (length > kMaxSlotMessage) {
        // Taken out of the slot unread, so that the messages behind it still arrive.
        char discard = 0;
        (void)recv(handle, &discard, 1, MSG_DONTWAIT | MSG_TRUNC);
        return kSlotTooLong;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    const ssize_t got = recv(handle, buffer.data(), static_cast<size_t>(length) + 1, MSG_DONTWAIT);
    if (got < 0) return errno;
    // The sender's NUL ends the count: gain arrives as 5 bytes and gives length 4.
    const size_t n = strnlen(buffer.data(), std::min<size_t>(static_cast<size_t>(got), 255));
    std::memcpy(dest + 1, buffer.data(), n);
    dest[0] = static_cast<unsigned char>(n);
    return 0;
}

// Testing has a side effect: strangers' messages ahead are thrown away. A message too long to read
// counts as waiting too.
Boolean MailSlotHasMessage(int32_t handle) {
    ssize_t length = 0;
    return handle != 0 && NextOfUser(handle, &length) == 0;
}
