// testsupport/XdndSource.cpp
#include "testsupport/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

#include <chrono>
#include <initializer_list>

namespace testsupport {

// Plays both ends of an X11 drag and drop (the XDND protocol), each over a display connection of
// its own. The source owns the selection, announces the drag to a window, waits for its status,
// sends the drop and serves the data until the target reports that it has finished. The target
// marks its window as XDND-aware, answers those messages, fetches the selection and leaves the
// outcome in entered, type and data. Neither side has a thread: events are handled only while Drop
// or TakeOneDrop polls. Without a display d stays null, and the public calls answer false or 0.
struct XdndSource::Connection {
    Display* d = nullptr;
    Window root = 0;
    Window window = 0;

    Atom Intern(const char* name) { return XInternAtom(d, name, False); }

    // The call succeeds for a missing property too, so the type decides: it stays None when the
    // property does not exist. One unit of the value is enough to ask for.
    bool HasProperty(Window w, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        const bool has = XGetWindowProperty(d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                            &after, &value) == Success &&
                         type != None;
        if (value != nullptr) XFree(value);
        return has;
    }

    // The event holds five longs at most, so words must not be longer; those not given stay zero.
    void Send(Window target, const char* message, std::initializer_list<long> words) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = target;
        e.xclient.message_type = Intern(message);
        e.xclient.format = 32;
        int i = 0;
        for (long w : words) e.xclient.data.l[i++] = w;
        // With an empty event mask the event goes to the client that created the window, whatever
        // it selected. No answer is read here, so the flush is what gets it out.
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    }

    // Only the offered type is delivered. A request for another target is still answered, with
    // property None, which tells the requestor it was refused.
    void Answer(const XSelectionRequestEvent& r, Atom type, const std::string& data) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.target == type) {
            // A requestor may name no property; the target atom then serves as its name. The data
            // is stored before the notice goes out, so it is there when the requestor looks.
            const Atom property = r.property != None ? r.property : r.target;
            XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.xselection.property = property;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    }

    // Waits for the target's client message, answering requests for the data meanwhile.
    bool WaitFor(const char* message, Window target, Atom type, const std::string& data, int seconds) {
        const Atom wanted = Intern(message);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // XNextEvent blocks on an empty queue, which would keep the deadline from being
            // checked, so it is called only when an event is waiting.
            if (XPending(d) == 0) {
                struct timespec pause {0, 5000000};
                nanosleep(&pause, nullptr);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            // The first word of a status or finished message is the target's window; the same
            // message from another window is passed over.
            if (e.type == ClientMessage && e.xclient.message_type == wanted &&
                static_cast<Window>(e.xclient.data.l[0]) == target)
                return true;
            if (e.type == SelectionRequest) Answer(e.xselectionrequest, type, data);
        }
        return false;
    }
};

// The window is never mapped: it exists to own the selection and to receive the target's replies.
XdndSource::XdndSource() : c_(std::make_unique<Connection>()) {
    c_->d = XOpenDisplay(nullptr);
    if (c_->d == nullptr) return;
    c_->root = DefaultRootWindow(c_->d);
    c_->window = XCreateSimpleWindow(c_->d, c_->root, 0, 0, 1, 1, 0, 0, 0);
}

XdndSource::~XdndSource() {
    if (c_->d == nullptr) return;
    XDestroyWindow(c_->d, c_->window);
    XCloseDisplay(c_->d);
}

bool XdndSource::Open() const { return c_->d != nullptr; }

// Looks at the root's direct children only, from the bottom of the stacking order up, and answers
// the first that carries XdndAware, or 0.
unsigned long XdndSource::FindDropWindow() {
    if (c_->d == nullptr) return 0;
    Window rootOut, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(c_->d, c_->root, &rootOut, &parent, &children, &count) == 0) return 0;
    const Atom aware = c_->Intern("XdndAware");
    for (unsigned int i = 0; i < count && found == 0; ++i)
        if (c_->HasProperty(children[i], aware)) found = children[i];
    if (children != nullptr) XFree(children);
    return found;
}

// The answer is in root coordinates: an 800 by 600 window whose inside starts at (10, 20) gives
// (410, 320).
bool XdndSource::Centre(unsigned long window, int* x, int* y) {
    if (c_->d == nullptr) return false;
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(c_->d, window, &a) == 0) return false;
    return XTranslateCoordinates(c_->d, window, c_->root, a.width / 2, a.height / 2, x, y, &child) != 0;
}

bool XdndSource::Drop(unsigned long target, int x, int y, const std::string& type, const std::string& data,
                      int seconds) {
    Connection& c = *c_;
    if (c.d == nullptr) return false;
    const Atom typeAtom = c.Intern(type.c_str());
    // Ownership comes first, because the target may ask for the data as soon as it hears of the
    // drag.
    XSetSelectionOwner(c.d, c.Intern("XdndSelection"), c.window, CurrentTime);
    XWarpPointer(c.d, None, c.root, 0, 0, 0, 0, x, y);
    const long self = static_cast<long>(c.window);
    // The top byte is the protocol version, 5. The lowest bit stays clear: the types, at most
    // three, are all in this message.
    c.Send(target, "XdndEnter", {self, 5L << 24, static_cast<long>(typeAtom), 0, 0});
    // x goes in the upper 16 bits and y in the lower: (300, 200) becomes 19661000. A negative y
    // would overwrite x.
    c.Send(target, "XdndPosition",
           {self, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(c.Intern("XdndActionCopy"))});
    // Each of the two waits has the full time, so a drop can take up to twice `seconds`.
    if (!c.WaitFor("XdndStatus", target, typeAtom, data, seconds)) return false;
    c.Send(target, "XdndDrop", {self, 0, CurrentTime, 0, 0});
    return c.WaitFor("XdndFinished", target, typeAtom, data, seconds);
}

struct XdndTarget::Connection {
    Display* d = nullptr;
    Window window = 0;
    Atom Intern(const char* name) { return XInternAtom(d, name, False); }
    // Word 3 stays zero. What l1, l2 and l4 mean depends on the message: a status carries its
    // action in l4, a finished message in l2.
    void Reply(Window source, const char* message, long l1, long l2, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = source;
        e.xclient.message_type = Intern(message);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, source, False, NoEventMask, &e);
        XFlush(d);
    }
};

XdndTarget::XdndTarget(int x, int y, int w, int h) : c_(std::make_unique<Connection>()) {
    c_->d = XOpenDisplay(nullptr);
    if (c_->d == nullptr) return;
    c_->window = XCreateSimpleWindow(c_->d, DefaultRootWindow(c_->d), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 0, 0xFFFFFF);
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so this must
    // not be an int.
    const long version = 5;
    XChangeProperty(c_->d, c_->window, c_->Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XSelectInput(c_->d, c_->window, PropertyChangeMask);
    XMapWindow(c_->d, c_->window);
    // Waits until the server has handled it all, so a source that searches once the constructor
    // returns finds the window and its property.
    XSync(c_->d, False);
}

XdndTarget::~XdndTarget() {
    if (c_->d == nullptr) return;
    XDestroyWindow(c_->d, c_->window);
    XCloseDisplay(c_->d);
}

bool XdndTarget::Open() const { return c_->d != nullptr; }

// Ends at the first SelectionNotify, true if the data was handed over, or when the time for the
// whole exchange runs out.
bool XdndTarget::TakeOneDrop(int seconds) {
    Connection& c = *c_;
    if (c.d == nullptr) return false;
    const char* wanted[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
    Atom chosen = None;
    Window source = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (XPending(c.d) == 0) {
            struct timespec pause {0, 2000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent e;
        XNextEvent(c.d, &e);
        if (e.type == ClientMessage) {
            const Atom m = e.xclient.message_type;
            if (m == c.Intern("XdndEnter")) {
                entered = true;
                source = static_cast<Window>(e.xclient.data.l[0]);
                chosen = None;
                // The outer loop runs over our names, so our preference beats the source's order:
                // offered text/plain and then UTF8_STRING, it picks UTF8_STRING.
                for (const char* name : wanted)
                    for (int i = 2; i <= 4 && chosen == None; ++i)
                        if (static_cast<Atom>(e.xclient.data.l[i]) == c.Intern(name)) chosen = c.Intern(name);
            } else if (m == c.Intern("XdndPosition")) {
                c.Reply(source, "XdndStatus", chosen != None ? 1 : 0, 0, static_cast<long>(c.Intern("XdndActionCopy")));
            } else if (m == c.Intern("XdndDrop")) {
                // This only asks; the data comes later, as a SelectionNotify handled by a later
                // turn of the loop.
                XConvertSelection(c.d, c.Intern("XdndSelection"), chosen, c.Intern("KORVAN_TEST_DROP"), c.window,
                                  static_cast<Time>(e.xclient.data.l[2]));
                XFlush(c.d);
            }
        } else if (e.type == SelectionNotify) {
            if (e.xselection.property != None) {
                Atom actualType = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* value = nullptr;
                // The length counts 32-bit units, so up to 4 MiB is read; True deletes the
                // property once it has been read to its end.
                if (XGetWindowProperty(c.d, c.window, e.xselection.property, 0, 1 << 20, True, AnyPropertyType,
                                       &actualType, &format, &items, &after, &value) == Success &&
                    value != nullptr) {
                    data.assign(reinterpret_cast<const char*>(value), items);
                    XFree(value);
                }
                if (char* name = XGetAtomName(c.d, chosen)) {
                    type = name;
                    XFree(name);
                }
            }
            c.Reply(source, "XdndFinished", 1, static_cast<long>(c.Intern("XdndActionCopy")), 0);
            return e.xselection.property != None;
        }
    }
    return false;
}

}  // namespace testsupport
