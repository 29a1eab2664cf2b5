// toolbox/drag/DragState.h
#pragma once
// The Drag Manager's own records, shared by its files.
#include <string>
#include <vector>

#include "toolbox/drag/Drag.h"
#include "toolbox/drag/DragOutside.h"

namespace drag {

struct Flavor {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<char> data;
};

struct Item {
    ItemReference ref = 0;
    Rect bounds{};
    std::vector<Flavor> flavors;
};

// The band a ShowDragHilite drew, kept so that HideDragHilite inverts exactly it again.
struct Hilite {
    GrafPtr port = nullptr;
    RgnHandle band = nullptr;         // local to the port as it was
    Point origin{};                   // the port's origin then
};

struct DragRecord {
    std::vector<Item> items;
    Point origin{};                   // where the drag began, global
    Point mouse{};                    // where the mouse is now, global
    int16_t modifiers = 0;
    int16_t downModifiers = 0;
    int16_t upModifiers = 0;
    DragAttributes attributes = 0;
    Hilite hilite;
    DragOutsideHooks outside;
};

// The drag named by ref, or null.
DragRecord* Find(DragReference ref);
Item* FindItem(DragRecord& d, ItemReference ref);

// Removes a shown highlight of d (drawn again inverted); nothing when none is shown.
void RemoveHilite(DragRecord& d);

// Gives text dropped on the frame by another program (Mac Roman, CR line ends) to the
// receive handlers of the window under `where`.
void DeliverHostDrop(Point where, const std::string& text);
// Takes drops from the display from now on (once).
void ListenForHostDrops();

}  // namespace drag
