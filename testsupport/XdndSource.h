// testsupport/XdndSource.h
#pragma once
// For tests on the real display: another X client that drags data onto a window by the
// XDND protocol (version 5), as a file manager or an editor does. It runs on its own
// connection, so the test's own side goes on answering while it waits: it enters the
// target window with one type, moves the pointer to the drop point, drops, hands over
// its data when asked and waits for the target to finish. (The X headers stay in its
// .cpp: their names clash with the toolbox's.)
#include <memory>
#include <string>

namespace testsupport {

class XdndSource {
public:
    XdndSource();
    ~XdndSource();
    bool Open() const;
    // The first window below the root that says it takes XDND drops (the program's
    // frame); 0 when there is none.
    unsigned long FindDropWindow();
    // The middle of a window, as a point of the root; false when it cannot be told.
    bool Centre(unsigned long window, int* x, int* y);
    // Drags `data` of the MIME type onto `target`, dropping at the root point (x, y).
    // True once the target has finished the drop; false when a step goes unanswered for
    // `seconds`.
    bool Drop(unsigned long target, int x, int y, const std::string& type, const std::string& data,
              int seconds = 10);

private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

// Another X client that takes XDND drops on a window of its own, as an editor does: it
// accepts every drag, and on the drop asks for the first of the wanted types offered.
class XdndTarget {
public:
    // A window at (x, y) of the root, w by h pixels, shown at once.
    XdndTarget(int x, int y, int w, int h);
    ~XdndTarget();
    bool Open() const;
    // Answers the drag until a drop has been read (true) or `seconds` have passed.
    bool TakeOneDrop(int seconds = 10);
    // What the drop gave, in which type, and whether a drag entered at all.
    std::string data, type;
    bool entered = false;

private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

}  // namespace testsupport
