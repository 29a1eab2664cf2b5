// host/display/sdl/XdndDragOut.cpp
#include "host/display/sdl/XdndDragOut.h"

#if KORVAN_HAVE_X11
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

namespace host {

namespace {

// Acts as the XDND source for a drag that has left the frame. Over turns the mouse place into root
// coordinates, picks the aware window there and exchanges messages with it; Drop finishes with the
// target Over chose, and Leave breaks off. The target and its answers are kept in X between these
// calls. Incoming messages are read only inside Pump, so the other client gets its data only while
// Over or Drop is waiting. Without X11 support the same methods are stubs and For gives null.
constexpr long kXdndVersion = 5;
// How long a drag waits for the other client: its answer to a move, and the end of a drop.
constexpr int kStatusWaitMs = 500;
constexpr int kDropWaitMs = 3000;
// Windows nested deeper than this under the root are not searched for a drop target.
constexpr int kMaxDepth = 8;

}  // namespace

// The X connection and the state of the drag in progress. Send addresses whatever target holds, so
// target is set before a message goes out and cleared only after the last one.
struct XdndDragOut::X {
    Display* d = nullptr;
    Window root = 0, frame = 0, self = 0;
    Window target = 0;            // the client's window the drag is over; 0 when none
    bool accepted = false;        // its last answer
    bool answered = false;        // it answered the last move
    bool finished = false;        // it finished the drop

    Atom Intern(const char* name) { return XInternAtom(d, name, False); }

    // A missing property leaves type at None, which is how an unaware window is told from an aware
    // one. The property's value, the version, is not looked at.
    bool Aware(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        const bool aware = XGetWindowProperty(d, w, Intern("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                                              &format, &items, &after, &value) == Success &&
                           type != None;
        // Xlib allocates the value, so it is freed here whatever the result.
        if (value != nullptr) XFree(value);
        return aware;
    }

    // The XDND-aware window under the root point, going down from the top-level window
    // there; the frame itself is none of them.
    Window AwareWindowAt(int rx, int ry) {
        // Each step asks for the child of w under the same root point, so no coordinates are
        // carried down. A window manager's decoration is usually not aware itself, and the
        // client's window is then found a level or more below it.
        Window w = root;
        for (int depth = 0; depth < kMaxDepth; ++depth) {
            Window child = None;
            int x = 0, y = 0;
            if (!XTranslateCoordinates(d, root, w, rx, ry, &x, &y, &child) || child == None) return 0;
            if (child == frame) return 0;
            if (Aware(child)) return child;
            w = child;
        }
        return 0;
    }

    // An X client message of format 32 has room for five longs, so callers pass at most five
    // words; those left out stay 0.
    void Send(const char* message, std::initializer_list<long> words) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = target;
        e.xclient.message_type = Intern(message);
        e.xclient.format = 32;
        int i = 0;
        for (long word : words) e.xclient.data.l[i++] = word;
        XSendEvent(d, target, False, NoEventMask, &e);
        // Leave returns without pumping, so without the flush its message could sit in Xlib's
        // buffer.
        XFlush(d);
    }

    // Owning the selection and writing the type list both come before XdndEnter, because the
    // target may ask for either as soon as it has the message.
    void Enter(DragOffer& offer) {
        XSetSelectionOwner(d, Intern("XdndSelection"), self, CurrentTime);
        std::vector<Atom> types;
        for (const std::string& t : offer.Types()) types.push_back(Intern(t.c_str()));
        // More than three types go in a list on our window.
        if (types.size() > 3)
            XChangeProperty(d, self, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        // Padding with None makes the first three elements exist for an offer of one or two types.
        // A longer list keeps its length, so the test for more than three still holds below.
        types.resize(std::max<size_t>(types.size(), 3), None);
        // The version sits in the top byte and bit 0 says that a type list exists: 0x05000000 for
        // two types, 0x05000001 for four.
        Send("XdndEnter", {static_cast<long>(self), kXdndVersion << 24 | (types.size() > 3 ? 1 : 0),
                           static_cast<long>(types[0]), static_cast<long>(types[1]), static_cast<long>(types[2])});
    }

    // Hands the data over in the type asked for (or the list of types), or refuses.
    void Answer(const XSelectionRequestEvent& r, DragOffer& offer) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        // None means refusal, and it stays unless data is really written below. The reply goes out
        // in either case, so the requestor is not left waiting.
        reply.xselection.property = None;
        // Older clients may name no property; by convention the target atom then serves as its
        // name.
        const Atom property = r.property != None ? r.property : r.target;
        if (r.target == Intern("TARGETS")) {
            std::vector<Atom> types;
            for (const std::string& t : offer.Types()) types.push_back(Intern(t.c_str()));
            XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
            reply.xselection.property = property;
        } else if (char* name = XGetAtomName(d, r.target)) {
            std::string data;
            // The name of the requested atom is the type string the offer knows, the reverse of
            // the Intern calls that announced the types.
            if (offer.Data(name, data)) {
                XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = property;
            }
            XFree(name);
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    }

    // Takes the other client's messages for up to `ms`, or until `done` says so.
    template <class Done>
    void Pump(DragOffer& offer, int ms, Done done) {
        // The deadline is checked only when no event is pending, so messages already queued are
        // still handled after it. An empty queue is polled every 2 ms.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (XPending(d) == 0) {
                if (std::chrono::steady_clock::now() >= end) return;
                struct timespec pause {0, 2000000};
                nanosleep(&pause, nullptr);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionRequest) {
                // Requests for data are answered during any wait, since a target may look at the
                // data while the drag is still moving.
                Answer(e.xselectionrequest, offer);
            } else if (e.type == ClientMessage && static_cast<Window>(e.xclient.data.l[0]) == target &&
                       target != 0) {
                if (e.xclient.message_type == Intern("XdndStatus")) {
                    // Bit 0 of the status flags says whether the target would take a drop at this
                    // place.
                    accepted = (e.xclient.data.l[1] & 1) != 0;
                    answered = true;
                } else if (e.xclient.message_type == Intern("XdndFinished")) {
                    finished = true;
                }
            }
        }
    }
};

std::unique_ptr<XdndDragOut> XdndDragOut::For(SDL_Window* frame) {
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query, which fails without it.
    SDL_VERSION(&info.version);
    if (frame == nullptr || !SDL_GetWindowWMInfo(frame, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto x = std::make_unique<X>();
    x->d = XOpenDisplay(nullptr);
    if (x->d == nullptr) return nullptr;
    x->root = DefaultRootWindow(x->d);
    // Window ids belong to the server, not to a connection, so SDL's window can be named on this
    // one.
    x->frame = info.info.x11.window;
    // Never mapped, so never seen: it is the drag's source in the messages, the selection's owner
    // and the holder of the type list.
    x->self = XCreateSimpleWindow(x->d, x->root, 0, 0, 1, 1, 0, 0, 0);
    return std::unique_ptr<XdndDragOut>(new XdndDragOut(std::move(x)));
}

XdndDragOut::XdndDragOut(std::unique_ptr<X> x) : x_(std::move(x)) {}

// For constructs the object only once the connection is open, so both handles exist here.
XdndDragOut::~XdndDragOut() {
    XDestroyWindow(x_->d, x_->self);
    XCloseDisplay(x_->d);
}

bool XdndDragOut::Over(DragOffer& offer, int h, int v) {
    X& x = *x_;
    int rx = 0, ry = 0;
    Window child = None;
    XTranslateCoordinates(x.d, x.frame, x.root, h, v, &rx, &ry, &child);
    const Window under = x.AwareWindowAt(rx, ry);
    if (under != x.target) {
        // Leave has to run before target changes, as it sends to the old window. It also clears
        // accepted, so the new window starts as refusing.
        Leave();
        x.target = under;
        if (under != 0) x.Enter(offer);
    }
    if (x.target == 0) return false;
    // Only answered is reset, so when no status comes in time the target's previous answer is
    // returned.
    x.answered = false;
    // The root point is packed into one word, x above y: 300, 40 becomes 300 * 65536 + 40 =
    // 19660840.
    x.Send("XdndPosition", {static_cast<long>(x.self), 0, static_cast<long>(rx) << 16 | (ry & 0xFFFF), CurrentTime,
                            static_cast<long>(x.Intern("XdndActionCopy"))});
    x.Pump(offer, kStatusWaitMs, [&] { return x.answered; });
    return x.accepted;
}

bool XdndDragOut::Drop(DragOffer& offer) {
    X& x = *x_;
    if (x.target == 0) return false;
    // The last move may have timed out without a status, so the target gets one more wait before
    // its answer counts.
    if (!x.answered) x.Pump(offer, kStatusWaitMs, [&] { return x.answered; });
    if (!x.accepted) {
        Leave();
        return false;
    }
    x.finished = false;
    x.Send("XdndDrop", {static_cast<long>(x.self), 0, CurrentTime, 0, 0});
    // The target normally fetches the data during this wait, through Answer, and then reports that
    // it has finished.
    x.Pump(offer, kDropWaitMs, [&] { return x.finished; });
    // A drop ends the exchange by itself, so the target is forgotten without an XdndLeave.
    x.target = 0;
    x.accepted = false;
    return x.finished;
}

void XdndDragOut::Leave() {
    X& x = *x_;
    if (x.target != 0) x.Send("XdndLeave", {static_cast<long>(x.self), 0, 0, 0, 0});
    x.target = 0;
    x.accepted = false;
}

}  // namespace host

#else

namespace host {

// Defined though empty, because destroying the unique_ptr needs a complete type.
struct XdndDragOut::X {};
std::unique_ptr<XdndDragOut> XdndDragOut::For(SDL_Window*) { return nullptr; }
XdndDragOut::XdndDragOut(std::unique_ptr<X> x) : x_(std::move(x)) {}
XdndDragOut::~XdndDragOut() = default;
bool XdndDragOut::Over(DragOffer&, int, int) { return false; }
bool XdndDragOut::Drop(DragOffer&) { return false; }
void XdndDragOut::Leave() {}

}  // namespace host

#endif
