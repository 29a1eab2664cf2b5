// draw/AnimationLists.h
#pragma once
// A placed block's animation list: the animation objects of its block type's stored icon,
// copied with coordinates that count from the icon picture's corner, each one's home
// rectangle where the author drew it. The block (through its worksheet) owns the list.
#include "toolbox/quickdraw/QDTypes.h"

class CDrawList;
class CKorvanFile;
class CObject;
class CPane;

// A new scaled list for `block` holding the animation objects of a 'MOBJ' object list,
// moved by minus `iconCorner` (when given); null when there are none.
CDrawList* MakeAnimationList(CObject* block, Handle objects, const Point* iconCorner);
// Where the home rectangles of `fresh` differ from those of `old` (object by object), the
// old object takes the new home rectangle and bounds; everything else of it stays.
void TakeChangedRects(CDrawList* old, CDrawList* fresh);
// Draws the visible objects of the list in `pane` at the block's corner, clipped to `clip`.
void DrawAnimationList(CDrawList* list, CPane* pane, const Rect* clip, Point corner);
// The area the visible objects cover (empty when none is drawn).
void AnimationListArea(CDrawList* list, Rect* r, Boolean unscaled);
// A block's list as it is saved with the block, and read back (null when no record).
void WriteAnimationList(CDrawList* list, CKorvanFile* file);
CDrawList* ReadAnimationList(CObject* block, CKorvanFile* file);
