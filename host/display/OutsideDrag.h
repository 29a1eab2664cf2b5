// host/display/OutsideDrag.h
#pragma once
// Dragging data of the program's out of the frame onto another program's window: the
// display tells the program under the mouse of the drag, and hands the data over when it
// is dropped there. A display without other programs (the headless one) has none.
#include <string>
#include <vector>

namespace host {

// What a drag offers another program.
class DragOffer {
public:
    virtual ~DragOffer() = default;
    // The types offered (MIME names), the most wanted first.
    virtual std::vector<std::string> Types() = 0;
    // The data in one of those types; false when it cannot be given.
    virtual bool Data(const std::string& type, std::string& out) = 0;
};

class OutsideDrags {
public:
    virtual ~OutsideDrags() = default;
    // The drag's mouse is at (h, v) in screen coordinates, outside the frame: the program
    // whose window is there (if any) is told. True when it would take the drop.
    virtual bool Over(DragOffer& offer, int h, int v) = 0;
    // Drops on that program and hands it the data it asks for; true once it took the
    // drop. Either way the drag is over for it.
    virtual bool Drop(DragOffer& offer) = 0;
    // The drag came back into the frame or was cancelled: the program is told it left.
    virtual void Leave() = 0;
};

// Drags out of the frame, or null where the display has no other programs.
OutsideDrags* TheOutsideDrags();
void SetOutsideDrags(OutsideDrags* drags);

}  // namespace host
