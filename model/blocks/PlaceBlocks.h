// model/blocks/PlaceBlocks.h
#pragma once
// The makers of the placed objects that other parts of the program own: hierarchical
// blocks and control blocks. Each is installed by its own part; until then a hierarchical
// block type or a control command places nothing.
#include "toolbox/MacTypes.h"

class CVocab;
class CWorkSht;
class CWorkShtObj;

// A new hierarchical block of `vocab` initialised on `ws` at `where`, not yet entered in
// the block lists.
extern CWorkShtObj* (*gHBlockPlacer)(CVocab* vocab, CWorkSht* ws, Point where);
// A new control block for command 1301 (slider), 1302 (switch) or 1303 (meter),
// initialised with no block type on `ws` at `where`, not yet entered in the block lists.
extern CWorkShtObj* (*gControlMaker)(int32_t command, CWorkSht* ws, Point where);
// A new control block for the record or scrap tag 'BLK1', 'BLK2' or 'BLK3' on `ws`, about
// to be read or pasted; null for another tag.
extern CWorkShtObj* (*gControlReader)(int32_t tag, CWorkSht* ws);
// A new worksheet OLE object on `ws` for the record tag '*OLB', about to be read; null
// without the embedded objects.
extern CWorkShtObj* (*gContainerReader)(CWorkSht* ws);
