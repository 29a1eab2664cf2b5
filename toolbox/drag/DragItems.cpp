// toolbox/drag/DragItems.cpp
// Drags and the flavoured items they carry.
#include <algorithm>
#include <cstring>
#include <map>

#include "toolbox/drag/DragState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace drag {

namespace {

// The one table of live drags, reached by number through Find. A std::map keeps each record at a
// fixed address while others are added or erased, so a pointer to a DragRecord holds until that
// very drag is disposed of.
struct Drags {
    std::map<DragReference, DragRecord> records;
    DragReference next = 1;
};

// The static is built at the first call, so the table exists even for a caller that runs during
// static initialisation.
Drags& D() {
    static Drags d;
    return d;
}

// At most one flavour can match, because AddDragItemFlavor refuses a second one of the same type
// in an item.
Flavor* FindFlavor(Item& item, FlavorType type) {
    for (Flavor& f : item.flavors)
        if (f.type == type) return &f;
    return nullptr;
}

}  // namespace

// Uses find rather than operator[], which would make an empty record for an unknown number. Code
// that has called handlers must look the drag up again, since a handler may have disposed of it.
DragRecord* Find(DragReference ref) {
    auto it = D().records.find(ref);
    return it == D().records.end() ? nullptr : &it->second;
}

// The pointer leads into the items vector, so adding a new item to the drag can leave it stale.
Item* FindItem(DragRecord& d, ItemReference ref) {
    for (Item& item : d.items)
        if (item.ref == ref) return &item;
    return nullptr;
}

}  // namespace drag

using namespace drag;

// Numbers rise from 1 and 0 is skipped when they wrap, so 0 never names a drag. After drag 1 is
// disposed of, the next one is still 2.
OSErr NewDrag(DragReference* theDrag) {
    if (theDrag == nullptr) return paramErr;
    Drags& d = D();
    // Numbers are not given out again while a drag still holds them.
    while (d.next == 0 || d.records.count(d.next)) ++d.next;
    *theDrag = d.next++;
    d.records[*theDrag] = DragRecord{};
    return noErr;
}

OSErr DisposeDrag(DragReference theDrag) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    // This has to come before the erase: the record holds the band and its port, and without them
    // the highlight could no longer be inverted away or its region disposed of.
    RemoveHilite(*d);
    D().records.erase(theDrag);
    return noErr;
}

OSErr AddDragItemFlavor(DragReference theDrag, ItemReference theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    // A null dataPtr is allowed with a size of 0, which makes a flavour that is present but empty.
    // The check comes before the item is made, so refused data adds nothing to the drag.
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) {
        d->items.push_back(Item{theItemRef, Rect{}, {}});
        // Fetched after push_back, which may move the whole vector.
        item = &d->items.back();
    }
    // Only an item that was there before can fail here, since a new one has no flavours yet; a
    // refusal therefore leaves no empty item behind.
    if (FindFlavor(*item, theType) != nullptr) return duplicateFlavorErr;
    Flavor f;
    f.type = theType;
    f.flags = theFlags;
    const char* bytes = static_cast<const char*>(dataPtr);
    if (dataSize > 0) f.data.assign(bytes, bytes + dataSize);
    item->flavors.push_back(std::move(f));
    return noErr;
}

OSErr CountDragItems(DragReference theDrag, UInt16* numItems) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (numItems == nullptr) return paramErr;
    *numItems = static_cast<UInt16>(d->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragReference theDrag, UInt16 index, ItemReference* theItemRef) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (theItemRef == nullptr) return paramErr;
    // Items keep the order in which they were added. With three items, 1 to 3 are answered from
    // slots 0 to 2, while 0 and 4 give badDragItemErr.
    if (index < 1 || index > d->items.size()) return badDragItemErr;
    *theItemRef = d->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragReference theDrag, ItemReference theItemRef, UInt16* numFlavors) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    if (numFlavors == nullptr) return paramErr;
    *numFlavors = static_cast<UInt16>(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragReference theDrag, ItemReference theItemRef, UInt16 index, FlavorType* theType) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    if (theType == nullptr) return paramErr;
    if (index < 1 || index > item->flavors.size()) return badDragFlavorErr;
    *theType = item->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorDataSize(DragReference theDrag, ItemReference theItemRef, FlavorType theType, Size* dataSize) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    if (dataSize == nullptr) return paramErr;
    const Flavor* f = FindFlavor(*item, theType);
    if (f == nullptr) return badDragFlavorErr;
    *dataSize = static_cast<Size>(f->data.size());
    return noErr;
}

OSErr GetFlavorData(DragReference theDrag, ItemReference theItemRef, FlavorType theType, void* dataPtr,
                    Size* dataSize, UInt32 dataOffset) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    // On entry *dataSize is the room at dataPtr, so a null dataPtr is accepted only with room for
    // 0 bytes.
    if (dataSize == nullptr || *dataSize < 0 || (dataPtr == nullptr && *dataSize > 0)) return paramErr;
    const Flavor* f = FindFlavor(*item, theType);
    if (f == nullptr) return badDragFlavorErr;
    // The comparison keeps the unsigned subtraction from wrapping when the offset is past the end.
    // For 10 bytes, an offset of 8 and room for 5, available is 2 and 2 bytes are copied; an
    // offset of 10 copies 0 and still answers noErr.
    const size_t available = dataOffset < f->data.size() ? f->data.size() - dataOffset : 0;
    const size_t count = std::min(available, static_cast<size_t>(*dataSize));
    if (count > 0) std::memcpy(dataPtr, f->data.data() + dataOffset, count);
    *dataSize = static_cast<Size>(count);
    return noErr;
}

// TrackDrag does not read these bounds; its outline comes from the region it is given.
OSErr SetDragItemBounds(DragReference theDrag, ItemReference theItemRef, const Rect* itemBounds) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    if (itemBounds == nullptr) return paramErr;
    item->bounds = *itemBounds;
    return noErr;
}

// An item whose bounds were never set answers an all-zero rectangle.
OSErr GetDragItemBounds(DragReference theDrag, ItemReference theItemRef, Rect* itemBounds) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    Item* item = FindItem(*d, theItemRef);
    if (item == nullptr) return badDragItemErr;
    if (itemBounds == nullptr) return paramErr;
    *itemBounds = item->bounds;
    return noErr;
}

// Answers the position last recorded in the drag, without asking the mouse itself. Either pointer
// may be null.
OSErr GetDragMouse(DragReference theDrag, Point* mouse, Point* globalPinnedMouse) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (mouse) *mouse = d->mouse;
    if (globalPinnedMouse) *globalPinnedMouse = d->mouse;
    return noErr;
}

OSErr GetDragOrigin(DragReference theDrag, Point* initialMouse) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (initialMouse == nullptr) return paramErr;
    *initialMouse = d->origin;
    return noErr;
}

// Each pointer may be null. During TrackDrag the mouse-up value keeps its earlier contents, 0 in a
// new drag, until the tracking loop has ended.
OSErr GetDragModifiers(DragReference theDrag, SInt16* modifiers, SInt16* mouseDownModifiers,
                       SInt16* mouseUpModifiers) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (modifiers) *modifiers = d->modifiers;
    if (mouseDownModifiers) *mouseDownModifiers = d->downModifiers;
    if (mouseUpModifiers) *mouseUpModifiers = d->upModifiers;
    return noErr;
}

// The flags are 0 until TrackDrag sets them. They also stay 0 for text dropped by another program,
// so a handler can see that the drag did not start here.
OSErr GetDragAttributes(DragReference theDrag, DragAttributes* flags) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (flags == nullptr) return paramErr;
    *flags = d->attributes;
    return noErr;
}
