// model/worksheet/WorkShtClipboard.h
#pragma once
// What the worksheet's copy, paste and clear share with the objects that take part in
// them: the maker of block objects (which live in a later folder), the copy of an
// object's wires, and passing over records that no object here reads.
#include "toolbox/MacTypes.h"

class CWorkSht;
class CWorkShtObj;

// Makes a fresh object for a block record tag of the scrap ('BLOK' ...) with no block
// type on `worksheet`, or answers null for a tag it cannot make. Installed by the blocks.
using ScrapBlockMaker = CWorkShtObj* (*)(int32_t tag, CWorkSht* worksheet);
extern ScrapBlockMaker gScrapBlockMaker;

// Appends a 'WIRE' item (16 bytes, object references as object numbers) for every wire
// that leaves `obj` at its A end, connector by connector; with `selectedOnly` only those
// whose B end is selected, which also go into gCopiedWires when it exists.
void CopyObjectNets(CWorkShtObj* obj, Boolean selectedOnly);
// Cuts every wire at every connector of `obj`.
void DisconnectObject(CWorkShtObj* obj);
// Passes over a run of 'DRAW' records of the scrap (each tag, length, 44-byte draw
// object, and the 'BLKD' chunks its two data handles announce) and steps back over the
// first other tag.
void SkipDrawRecords();
