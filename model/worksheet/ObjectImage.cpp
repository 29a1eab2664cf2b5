// model/worksheet/ObjectImage.cpp
#include "model/worksheet/ObjectImage.h"

#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"

using namespace stored;

// Moves an object's common fields to and from a 56-byte image, and writes the wires that begin at
// the object. Offsets are fixed and some are unaligned (a long sits at 6), so fields go through
// byte copies instead of a struct overlay. Writing uses this machine's order; only reading may
// swap, and it does so inside the caller's buffer.
void WriteObjImage(const CWorkShtObj* o, uint8_t* image) {
    Put32(image, 0, 0);                              //  0 owning worksheet (replaced on reading)
    Put16(image, 4, o->objVersion);                  //  4
    Put32(image, 6, o->globalIndex);                 //  6 block number
    Put32(image, 10, o->objIndex);                   // 10 object number
    image[14] = o->selected;                         // 14
    image[15] = o->numCons;                          // 15
    image[16] = o->invisible;                        // 16
    image[17] = o->objKind;                          // 17
    PutRect(image, 18, o->modWhere);                 // 18
    Put32(image, 26, int32_t(o->createdStamp));      // 26
    Put32(image, 30, int32_t(o->modifiedStamp));     // 30
    Put16(image, 34, o->wireCount);                  // 34
    Put32(image, 36, 0);                             // 36 get-info window (cleared on reading)
    image[40] = o->conState;                         // 40
    image[41] = o->showLabel;                        // 41
    Put32(image, 42, o->oldGlobalIndex);             // 42
    Put32(image, 46, o->simIndex);                   // 46
    image[50] = o->animateOn;                        // 50
    image[51] = 0;                                   // 51 object flag
    // Bytes 52 to 55 complete the 56; ReadObjImage does not take this mark back.
    Put32(image, 52, Mark(o->dynTableList));         // 52
}

void ReadObjImage(CWorkShtObj* o, uint8_t* image, bool swap) {
    if (swap) {
        // Only fields taken below are swapped. The wire count at 34 and the longs at 0, 36 and 52
        // stay in file order, so a field newly read from there needs its swap added here.
        ByteSwapShort(image + 4);
        for (int32_t at : {6, 10, 26, 30, 42, 46}) ByteSwapLong(image + at);
        ByteSwapRect(image + 18);
    }
    o->objVersion = Get16(image, 4);
    o->globalIndex = Get32(image, 6);
    o->objIndex = Get32(image, 10);
    o->numCons = image[15];
    o->invisible = image[16];
    o->objKind = image[17];
    o->modWhere = GetRect(image, 18);
    o->createdStamp = uint32_t(Get32(image, 26));
    o->modifiedStamp = uint32_t(Get32(image, 30));
    o->conState = image[40];
    o->showLabel = image[41];
    o->oldGlobalIndex = Get32(image, 42);
    o->simIndex = Get32(image, 46);
    o->animateOn = image[50];
}

void WriteObjectWires(CWorkShtObj* obj, CKorvanFile* file, Boolean selectedOnly) {
    for (int32_t c = 0; c < obj->numCons; ++c) {
        // Wires to a block whose type is missing wait in its stand-in text and are written
        // where they stood.
        WriteMissingBlockWires(obj, uint8_t(c), file, selectedOnly);
        CNetList* net = obj->GetNetList(uint8_t(c));
        if (net == nullptr)
            continue;
        for (int32_t w = 1; w <= net->GetNumItems(); ++w) {
            NetRec2 wire;
            net->GetNet(w, &wire);
            // A wire met from its B end is skipped: one from object 3 to object 5 is written while
            // 3 is scanned, not 5. The null test also protects the use of objB below.
            if (wire.objA != obj || wire.conA != c || wire.objB == nullptr)
                continue;
            // Only the B end is tested; whether `obj` itself belongs to the selection is the
            // caller's choice.
            if (selectedOnly && !wire.objB->selected)
                continue;
            uint8_t bytes[kStoredWireSize];
            // Pointers become object numbers here, so both objects must already carry the objIndex
            // the reader will resolve.
            WriteStoredWire(wire, obj->objIndex, wire.objB->objIndex, bytes);
            PutInFile(file, 'WIRE', kStoredWireSize, bytes);
        }
    }
}
