// toolbox/drag/Drag.h
#pragma once
// The Drag Manager: drags of flavoured items between the program's windows, followed by
// an outline of the drag region, with the tracking handlers of the windows under the
// mouse told as the drag enters, moves in and leaves them, and the receive handlers of the
// window under the mouse given the drop. Text dropped on the frame by other programs
// arrives the same way, as one item with a 'TEXT' flavour.
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QDTypes.h"
#include "toolbox/windows/Windows.h"

// A drag is named by a number; a number that names no drag answers badDragRefErr.
using DragReference = uint32_t;
// Items are named by the sender: pointer-sized, since the program names them by its ports.
using ItemReference = uintptr_t;
using FlavorType = OSType;
using FlavorFlags = uint32_t;
using DragAttributes = uint32_t;
using DragTrackingMessage = int16_t;

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,     // the drag enters the windows of a handler
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,         // sent again as the mouse moves inside the window
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 1u << 0,
    kDragInsideSenderApplication = 1u << 1,
    kDragInsideSenderWindow = 1u << 2,
};

enum : FlavorFlags {
    flavorSenderOnly = 1u << 0,
    flavorSenderTranslated = 1u << 1,
    flavorNotSaved = 1u << 2,
    flavorSystemTranslated = 1u << 8,
};

enum : OSErr {
    userCanceledErr = -128,
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

// The handlers. A handler installed for a null window serves every window.
using DragTrackingHandlerUPP = OSErr (*)(DragTrackingMessage message, WindowPtr theWindow, void* handlerRefCon,
                                         DragReference theDrag);
using DragReceiveHandlerUPP = OSErr (*)(WindowPtr theWindow, void* handlerRefCon, DragReference theDrag);

// --- Drags and their items -----------------------------------------------------------------------
OSErr NewDrag(DragReference* theDrag);
OSErr DisposeDrag(DragReference theDrag);
// Adds a flavour to the item named itemRef, making the item when it is new. The data is
// copied.
OSErr AddDragItemFlavor(DragReference theDrag, ItemReference theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags);
OSErr CountDragItems(DragReference theDrag, UInt16* numItems);
// index counts from 1.
OSErr GetDragItemReferenceNumber(DragReference theDrag, UInt16 index, ItemReference* theItemRef);
OSErr CountDragItemFlavors(DragReference theDrag, ItemReference theItemRef, UInt16* numFlavors);
OSErr GetFlavorType(DragReference theDrag, ItemReference theItemRef, UInt16 index, FlavorType* theType);
OSErr GetFlavorDataSize(DragReference theDrag, ItemReference theItemRef, FlavorType theType, Size* dataSize);
// Copies at most *dataSize bytes from dataOffset on; *dataSize becomes the count copied.
OSErr GetFlavorData(DragReference theDrag, ItemReference theItemRef, FlavorType theType, void* dataPtr,
                    Size* dataSize, UInt32 dataOffset);
// Item bounds are global.
OSErr SetDragItemBounds(DragReference theDrag, ItemReference theItemRef, const Rect* itemBounds);
OSErr GetDragItemBounds(DragReference theDrag, ItemReference theItemRef, Rect* itemBounds);

// --- Tracking ------------------------------------------------------------------------------------
// Follows the mouse from the mouse-down of theEvent until the button comes up, showing
// theRegion (global) as a gray outline that moves with it. noErr when a receive handler
// of the window under the mouse took the drop; userCanceledErr when nobody did.
OSErr TrackDrag(DragReference theDrag, const EventRecord* theEvent, RgnHandle theRegion);
// The mouse now and the mouse pinned to the drag's limits (no limits here), global.
OSErr GetDragMouse(DragReference theDrag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragOrigin(DragReference theDrag, Point* initialMouse);
OSErr GetDragModifiers(DragReference theDrag, SInt16* modifiers, SInt16* mouseDownModifiers,
                       SInt16* mouseUpModifiers);
OSErr GetDragAttributes(DragReference theDrag, DragAttributes* flags);

// --- Handlers ------------------------------------------------------------------------------------
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowPtr theWindow, void* handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowPtr theWindow, void* handlerRefCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowPtr theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowPtr theWindow);

// --- Highlighting the place of a drop ------------------------------------------------------------
// Frames hiliteFrame (local to the current port, a window's) with a 2-pixel band, outside it unless
// inside; the band stays until HideDragHilite, which takes it away again.
OSErr ShowDragHilite(DragReference theDrag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragReference theDrag);
