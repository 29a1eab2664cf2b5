// host/clipboard/x11/XClipboard.cpp
#include "host/clipboard/x11/XClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace host {

namespace {

constexpr int kAnswerWaitMs = 2000;     // another client answering a request
constexpr int kServePollMs = 20;        // how soon the serving thread sees queued events

// Names under which other programs ask for the text item.
bool IsTextTarget(const std::string& name) {
    return name == kTextFormat || name == "text/plain;charset=utf-8" || name == "TEXT";
}

}  // namespace

// Two connections to the X server, so that the caller can wait up to two seconds for another
// program on `ask` while the thread goes on answering requests on `serve`.
struct XClipboard::X {
    // The serving side: its connection is used under `lock` only.
    Display* serve = nullptr;
    Window self = 0;
    std::mutex lock;
    ClipboardItems items;
    // Guarded by `lock`. While it is true, Formats and Get answer from `items` without asking the
    // X server.
    bool owner = false;
    int fixesEvent = 0;
    // Atomic because OutsideChanges reads it without the lock.
    std::atomic<uint32_t> outside{0};
    std::thread thread;
    // The destructor writes a byte here to end the thread's poll early.
    int wake[2] = {-1, -1};
    std::atomic<bool> stop{false};

    // The asking side, used from the caller's thread only.
    Display* ask = nullptr;
    Window askWindow = 0;

    Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

    // Hands one item over (or the list of targets), or refuses.
    void Answer(const XSelectionRequestEvent& r) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = serve;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        // None means refused. It stays so unless the data has been stored on the requestor's
        // window, so every path that finds nothing to give ends as a refusal.
        reply.xselection.property = None;
        // Older clients may leave the property out; by convention the target's name then serves as
        // the property.
        const Atom property = r.property != None ? r.property : r.target;
        // Xlib gives request sizes in units of four bytes, and the extended size is 0 when the
        // server has no big requests. 1024 bytes are left for the request itself: 65535 units give
        // 262140 - 1024 = 261116 bytes.
        const long maxBytes = XExtendedMaxRequestSize(serve) > 0 ? XExtendedMaxRequestSize(serve) * 4 - 1024
                                                                : XMaxRequestSize(serve) * 4 - 1024;
        if (owner && r.target == Intern(serve, "TARGETS")) {
            std::vector<Atom> targets{Intern(serve, "TARGETS")};
            for (const auto& item : items) {
                targets.push_back(Intern(serve, item.first.c_str()));
                if (item.first == kTextFormat) {
                    targets.push_back(Intern(serve, "text/plain;charset=utf-8"));
                    targets.push_back(Intern(serve, "TEXT"));
                }
            }
            // For format 32 Xlib expects an array of longs, whatever their size, and Atom is an
            // unsigned long.
            XChangeProperty(serve, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
            reply.xselection.property = property;
        } else if (char* name = owner ? XGetAtomName(serve, r.target) : nullptr) {
            // The other names for text all lead to the one text item; any other target has to
            // match its format exactly.
            const std::string wanted = IsTextTarget(name) ? std::string(kTextFormat) : std::string(name);
            XFree(name);
            for (const auto& [format, data] : items) {
                // An item too large for one request is passed over, which leaves the refusal in
                // place.
                if (format != wanted || static_cast<long>(data.size()) > maxBytes) continue;
                // Text is typed UTF8_STRING whichever name it was asked by; other items carry
                // their target as type, such as "image/png".
                const Atom type = IsTextTarget(wanted) ? Intern(serve, kTextFormat) : r.target;
                XChangeProperty(serve, r.requestor, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = property;
                break;
            }
        }
        // Sent after the property is written, since the requestor reads it as soon as this event
        // arrives.
        XSendEvent(serve, r.requestor, False, NoEventMask, &reply);
        XFlush(serve);
    }

    void Handle(XEvent& e) {
        if (e.type == SelectionRequest) {
            Answer(e.xselectionrequest);
        } else if (e.type == SelectionClear) {
            owner = false;
            items.clear();
        } else if (e.type == fixesEvent + XFixesSelectionNotify) {
            const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
            // Put causes this event too, with the program's own window as owner; only other owners
            // count as outside changes.
            if (n.owner != self) {
                owner = false;
                ++outside;
            }
        }
    }

    void Serve() {
        while (!stop) {
            {
                // Held while events are handled but not during the poll below, so Put, Get and
                // Formats need not wait for a quiet connection.
                std::lock_guard<std::mutex> guard(lock);
                while (XPending(serve) > 0) {
                    XEvent e;
                    XNextEvent(serve, &e);
                    Handle(e);
                }
            }
            pollfd fds[2] = {{ConnectionNumber(serve), POLLIN, 0}, {wake[0], POLLIN, 0}};
            // The time limit matters: a call such as Put's, waiting for its reply on this
            // connection, can read events into Xlib's queue, where poll does not see them. The
            // next round finds them after 20 ms at most.
            poll(fds, 2, kServePollMs);
        }
    }

    // Waits for the answer to a conversion on the asking connection.
    bool AwaitNotify(XEvent& e) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        while (std::chrono::steady_clock::now() < end) {
            // Takes only the SelectionNotify for this window out of the queue and does not block,
            // so the deadline holds.
            if (XCheckTypedWindowEvent(ask, askWindow, SelectionNotify, &e)) return true;
            pollfd fd{ConnectionNumber(ask), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return false;
    }

    bool AwaitNewValue(Atom property) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        XEvent e;
        while (std::chrono::steady_clock::now() < end) {
            while (XCheckTypedWindowEvent(ask, askWindow, PropertyNotify, &e))
                if (e.xproperty.atom == property && e.xproperty.state == PropertyNewValue) return true;
            pollfd fd{ConnectionNumber(ask), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return false;
    }

    // Takes the whole property off the asking window; its type in `type`.
    bool TakeProperty(Atom property, Atom& type, std::string& data) {
        data.clear();
        long offset = 0;
        for (;;) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* bytes = nullptr;
            // Reads up to 1 << 20 units of four bytes, 4 MiB, at a turn. A text of 5 MiB takes
            // two: the first leaves 1 MiB in `after` and moves the offset to 1048576.
            if (XGetWindowProperty(ask, askWindow, property, offset, 1 << 20, False, AnyPropertyType, &type, &format,
                                   &count, &after, &bytes) != Success)
                return false;
            // Xlib hands out format 32 as longs, so each atom takes sizeof(long) bytes in `data`;
            // Formats counts on that.
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            if (bytes != nullptr) {
                data.append(reinterpret_cast<const char*>(bytes), count * unit);
                XFree(bytes);
            }
            if (after == 0) break;
            offset += static_cast<long>(count * unit / 4);
        }
        XDeleteProperty(ask, askWindow, property);
        XFlush(ask);
        return true;
    }

    // Another client's item `target`, read whole, also when it comes in increments.
    bool Convert(const char* target, Atom& type, std::string& data) {
        const Atom property = Intern(ask, "KORVAN_CLIPBOARD");
        // Clears what an earlier conversion that was given up may have left under this name.
        XDeleteProperty(ask, askWindow, property);
        XConvertSelection(ask, Intern(ask, "CLIPBOARD"), Intern(ask, target), property, askWindow, CurrentTime);
        XFlush(ask);
        XEvent e;
        // A property of None means that the owner refused the target or that nobody owns the
        // clipboard.
        if (!AwaitNotify(e) || e.xselection.property == None) return false;
        if (!TakeProperty(property, type, data)) return false;
        if (type != Intern(ask, "INCR")) return true;
        std::string whole;
        for (;;) {
            if (!AwaitNewValue(property)) return false;
            std::string chunk;
            if (!TakeProperty(property, type, chunk)) return false;
            if (chunk.empty()) break;
            whole += chunk;
        }
        data.swap(whole);
        return true;
    }
};

// Gives null when a display connection, the XFixes extension or the pipe is not to be had; each of
// these exits closes the connections opened so far.
std::unique_ptr<XClipboard> XClipboard::Open() {
    auto x = std::make_unique<X>();
    x->serve = XOpenDisplay(nullptr);
    if (x->serve == nullptr) return nullptr;
    int error = 0;
    if (!XFixesQueryExtension(x->serve, &x->fixesEvent, &error)) {
        XCloseDisplay(x->serve);
        return nullptr;
    }
    x->ask = XOpenDisplay(nullptr);
    if (x->ask == nullptr || pipe(x->wake) != 0) {
        if (x->ask != nullptr) XCloseDisplay(x->ask);
        XCloseDisplay(x->serve);
        return nullptr;
    }
    const Window root = DefaultRootWindow(x->serve);
    // Never mapped: the window only stands as owner of the selection.
    x->self = XCreateSimpleWindow(x->serve, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = x->Intern(x->serve, "CLIPBOARD");
    XFixesSelectSelectionInput(x->serve, x->self, clipboard, XFixesSetSelectionOwnerNotifyMask);
    // What another program left on the clipboard before the start counts as its change.
    if (XGetSelectionOwner(x->serve, clipboard) != None) x->outside = 1;
    x->askWindow = XCreateSimpleWindow(x->ask, DefaultRootWindow(x->ask), 0, 0, 1, 1, 0, 0, 0);
    // Without this mask the window would get no PropertyNotify events.
    XSelectInput(x->ask, x->askWindow, PropertyChangeMask);
    XFlush(x->serve);
    XFlush(x->ask);
    // The struct stays at its address when the unique_ptr is moved below, so the thread may keep
    // this pointer. It is started last, when all it uses is set up.
    X* raw = x.get();
    x->thread = std::thread([raw] { raw->Serve(); });
    return std::unique_ptr<XClipboard>(new XClipboard(std::move(x)));
}

XClipboard::XClipboard(std::unique_ptr<X> x) : x_(std::move(x)) {}

XClipboard::~XClipboard() {
    // Set before the byte is written, so that the woken thread sees it. The pipe and the
    // connections are closed only after the join, because Serve uses them until it ends.
    x_->stop = true;
    const char byte = 0;
    (void)!write(x_->wake[1], &byte, 1);
    x_->thread.join();
    close(x_->wake[0]);
    close(x_->wake[1]);
    XDestroyWindow(x_->ask, x_->askWindow);
    XCloseDisplay(x_->ask);
    XDestroyWindow(x_->serve, x_->self);
    XCloseDisplay(x_->serve);
}

bool XClipboard::Put(const ClipboardItems& items) {
    X& x = *x_;
    std::lock_guard<std::mutex> guard(x.lock);
    const Atom clipboard = x.Intern(x.serve, "CLIPBOARD");
    XSetSelectionOwner(x.serve, clipboard, x.self, CurrentTime);
    // XSetSelectionOwner reports nothing back, so the owner is asked for. On failure `items` and
    // `owner` stay as they were.
    if (XGetSelectionOwner(x.serve, clipboard) != x.self) return false;
    // Still under the lock, so the thread cannot answer a request between the new ownership and
    // the new items.
    x.items = items;
    x.owner = true;
    XFlush(x.serve);
    return true;
}

std::vector<std::string> XClipboard::Formats() {
    X& x = *x_;
    {
        // Released before Convert, which may wait long. The program's own formats are listed as
        // they were put; another program's list holds every target it names.
        std::lock_guard<std::mutex> guard(x.lock);
        if (x.owner) {
            std::vector<std::string> formats;
            for (const auto& item : x.items) formats.push_back(item.first);
            return formats;
        }
    }
    Atom type = None;
    std::string data;
    std::vector<std::string> formats;
    if (!x.Convert("TARGETS", type, data) || type != XA_ATOM) return formats;
    // One long for each atom: with longs of 8 bytes, 16 bytes of data are two atoms.
    const size_t count = data.size() / sizeof(long);
    for (size_t i = 0; i < count; ++i) {
        long atom;
        std::memcpy(&atom, data.data() + i * sizeof(long), sizeof(long));
        if (char* name = XGetAtomName(x.ask, static_cast<Atom>(atom))) {
            formats.emplace_back(name);
            XFree(name);
        }
    }
    return formats;
}

bool XClipboard::Get(const std::string& format, std::string& data) {
    X& x = *x_;
    {
        std::lock_guard<std::mutex> guard(x.lock);
        if (x.owner) {
            for (const auto& [f, d] : x.items)
                if (f == format) {
                    data = d;
                    return true;
                }
            // As owner the program has all there is, so a format not among its items is not asked
            // for elsewhere.
            return false;
        }
    }
    Atom type = None;
    return x.Convert(format.c_str(), type, data);
}

uint32_t XClipboard::OutsideChanges() { return x_->outside; }

}  // namespace host
