// host/display/sdl/XdndDragOut.h
#pragma once
// Drags out of the frame under X11, by the XDND protocol (version 5): the X client whose
// window is under the mouse is told of the drag with the offered types and where it is,
// answers whether it takes it, and on the drop asks for the data, which is handed over
// through the XdndSelection. It has an X connection of its own, so that it answers
// the other client while SDL's connection goes on as before.
#include <memory>

#include "host/display/OutsideDrag.h"

struct SDL_Window;

namespace host {

class XdndDragOut : public OutsideDrags {
public:
    // Null when the frame is no X11 window or the X server cannot be reached.
    static std::unique_ptr<XdndDragOut> For(SDL_Window* frame);
    ~XdndDragOut() override;

    bool Over(DragOffer& offer, int h, int v) override;
    bool Drop(DragOffer& offer) override;
    void Leave() override;

    struct X;

private:
    explicit XdndDragOut(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};

}  // namespace host
