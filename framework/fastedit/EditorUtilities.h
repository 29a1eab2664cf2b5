// framework/fastedit/EditorUtilities.h
#pragma once
// Free functions that the fast text view and the program's panes, dialogs, libraries and
// extension loading share. (The search of a folder tree for a file, FindFileInVol, lives
// with the file services in framework/docs/FindFile.h.)
#include "framework/core/LongCoords.h"
#include "framework/views/PaneSizing.h"   // AdjustPaneSize, shared with the resize boxes
#include "toolbox/MacTypes.h"

class CPane;
class CView;

// Outlines the items of a Size menu whose sizes the font has as real sizes; the others
// are plain.
void RealSizeMenuStyles(int16_t menuID, int16_t fontNumber);
// The default volume and directory, saved and given back around file and extension work.
OSErr SetDefault(int16_t vRefNum, int32_t dirID);
OSErr GetDefault(int16_t* vRefNum, int32_t* dirID);
// Copies the contents of `source` into `destination`, which takes its size.
OSErr HandToXHand(Handle source, Handle destination);
// Prepares the pane's enclosure for drawing in it.
void PrepareEnclosure(CPane* pane);
