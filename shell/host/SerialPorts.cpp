// shell/host/SerialPorts.cpp
#include "shell/host/SerialPorts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Drives four serial ports through termios. A reset turns its arguments into termios flags with
// the small lookup functions, opens the device and applies the settings; reads and writes then use
// the descriptor it left in gPorts and fail while that is -1. Neither blocks on the descriptor
// itself: a read takes what is already queued, and a write into a full queue polls against a
// deadline. Values are checked before the device is touched, so refused ones leave an open port as
// it was.
struct Port {
    std::string device;
    int fd = -1;
};
Port gPorts[kSerialPorts] = {{"/dev/ttyS0"}, {"/dev/ttyS1"}, {"/dev/ttyS2"}, {"/dev/ttyS3"}};

// Port 4 gives gPorts[3]; 0 and 5 give null, so callers test the pointer instead of the range.
Port* PortOf(int16_t port) { return port >= 1 && port <= kSerialPorts ? &gPorts[port - 1] : nullptr; }

struct Speed {
    int32_t baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Only an exact match counts: 9600 gives B9600, while 12345 answers false and leaves `code`
// unwritten.
bool SpeedCode(int32_t baud, speed_t* code) {
    for (const Speed& s : kSpeeds)
        if (s.baud == baud) return *code = s.code, true;
    return false;
}

bool SizeFlag(int16_t byteSize, tcflag_t* flag) {
    switch (byteSize) {
        case 5: *flag = CS5; return true;
        case 6: *flag = CS6; return true;
        case 7: *flag = CS7; return true;
        case 8: *flag = CS8; return true;
        default: return false;
    }
}

// termios has one and two stop bits; a UART sends one and a half where two are asked
// for with 5-bit bytes, so 1.5 sets the two-stop-bit flag. Any other value is refused
// rather than passed to the port.
bool StopFlag(double stopBits, tcflag_t* flag) {
    if (stopBits == 1.0) return *flag = 0, true;
    if (stopBits == 1.5 || stopBits == 2.0) return *flag = CSTOPB, true;
    return false;
}

bool ParityFlags(int16_t parity, tcflag_t* flags) {
    switch (parity) {
        case kNoParity: *flags = 0; return true;
        case kOddParity: *flags = PARENB | PARODD; return true;
        case kEvenParity: *flags = PARENB; return true;
        // CMSPAR makes the parity bit constant, and PARODD then picks its level: set for mark,
        // clear for space.
        case kMarkParity: *flags = PARENB | PARODD | CMSPAR; return true;
        case kSpaceParity: *flags = PARENB | CMSPAR; return true;
        default: return false;
    }
}

}  // namespace

bool SetSerialDevice(int16_t port, const std::string& devicePath) {
    Port* p = PortOf(port);
    if (p == nullptr) return false;
    // An open port keeps its descriptor; the new path is first used by the next reset.
    p->device = devicePath;
    return true;
}

const std::string& SerialDevice(int16_t port) {
    static const std::string none;
    const Port* p = PortOf(port);
    return p ? p->device : none;
}

void CloseSerialPorts() {
    for (Port& p : gPorts) {
        if (p.fd >= 0) close(p.fd);
        p.fd = -1;
    }
}

bool SerialSettings(termios* t, int32_t baud, int16_t byteSize, int16_t parity, double stopBits, int16_t handshake) {
    speed_t speed;
    tcflag_t size, stop, parityFlags;
    if (!SpeedCode(baud, &speed) || !SizeFlag(byteSize, &size) || !StopFlag(stopBits, &stop) ||
        !ParityFlags(parity, &parityFlags))
        return false;
    // Changes gather in a copy, which reaches *t only after the speeds too have been accepted.
    termios n = *t;
    cfmakeraw(&n);
    // cfmakeraw has chosen 8 bits without parity, so the requested size and parity must be put in
    // after it, over cleared fields.
    n.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    // CLOCAL ignores the modem's carrier line, and CREAD turns the receiver on.
    n.c_cflag |= CLOCAL | CREAD | size | stop | parityFlags;
    n.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (handshake == 0) n.c_cflag |= CRTSCTS;
    else n.c_iflag |= IXON | IXOFF;
    n.c_cc[VMIN] = 0;
    n.c_cc[VTIME] = 0;
    if (cfsetispeed(&n, speed) != 0 || cfsetospeed(&n, speed) != 0) return false;
    *t = n;
    return true;
}

Boolean winSerialReset(int16_t port, int32_t baud, int16_t byteSize, int16_t parity, double stopBits,
                       int16_t handshake) {
    Port* p = PortOf(port);
    if (p == nullptr) return true;
    // A trial on a blank termios refuses bad values before the device is opened.
    termios check{};
    if (!SerialSettings(&check, baud, byteSize, parity, stopBits, handshake)) return true;

    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full queue answer EAGAIN,
    // which SerialWriteSome relies on.
    const int fd = open(p->device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        if (ioctl(fd, TIOCEXCL) != 0) {   // not shared, like the port it stands for
            close(fd);
            return true;
        }
        // The old descriptor goes only once the new one is held exclusively. When the old one's
        // own exclusive hold makes the open fail, it stays and takes the new settings below.
        if (p->fd >= 0) close(p->fd);
        p->fd = fd;
    }
    if (p->fd < 0) return true;

    termios t{};
    if (tcgetattr(p->fd, &t) != 0) return true;
    if (!SerialSettings(&t, baud, byteSize, parity, stopBits, handshake)) return true;
    return tcsetattr(p->fd, TCSANOW, &t) != 0;
}

Boolean winSerialRead(Str255 dest, int16_t port) {
    // Emptied first, so that a failed read also leaves a valid string.
    dest[0] = 0;
    const Port* p = PortOf(port);
    if (p == nullptr || p->fd < 0) return true;
    int waiting = 0;
    if (ioctl(p->fd, FIONREAD, &waiting) != 0) return true;
    // The length byte holds no more than 255: with 300 bytes waiting, 45 stay queued for the next
    // call.
    if (waiting > 255) waiting = 255;
    if (waiting == 0) return false;
    const ssize_t got = read(p->fd, dest + 1, static_cast<size_t>(waiting));
    // EAGAIN only means that nothing was there after all, which counts as an empty read.
    if (got < 0) return errno != EAGAIN;
    dest[0] = static_cast<unsigned char>(got);
    return false;
}

SerialWriteState SerialWriteSome(int16_t port, const unsigned char* bytes, size_t n, size_t* done, int waitMs) {
    const Port* p = PortOf(port);
    if (p == nullptr || p->fd < 0) return SerialWriteState::kFailed;
    // One deadline serves the whole call and is looked at only when the queue is full; with
    // `waitMs` 0 the first full queue answers kWaiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (*done < n) {
        const ssize_t put = write(p->fd, bytes + *done, n - *done);
        if (put >= 0) {
            *done += static_cast<size_t>(put);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return SerialWriteState::kFailed;
        // The output queue is full: wait for room, but only so long, since nothing may
        // ever raise the ready line.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return SerialWriteState::kWaiting;
        pollfd room{p->fd, POLLOUT, 0};
        const int ready = poll(&room, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return SerialWriteState::kFailed;
        if (ready > 0 && (room.revents & (POLLERR | POLLNVAL)) != 0) return SerialWriteState::kFailed;
        // A device may say it is ready and still take nothing: do not spin on it.
        if (ready > 0) usleep(1000);
    }
    return SerialWriteState::kDone;
}

Boolean winSerialWrite(ConstStr255Param text, int16_t port) {
    size_t done = 0;
    const SerialWriteState state = SerialWriteSome(port, text + 1, text[0], &done, kSerialWriteTimeoutMs);
    return state != SerialWriteState::kDone;
}
