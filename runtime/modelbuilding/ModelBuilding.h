// runtime/modelbuilding/ModelBuilding.h
#pragma once
// Block code builds and edits the active model the way a user does with the mouse: it
// places library blocks and texts, moves, duplicates and clears blocks, makes, selects,
// colours and cuts connections, groups blocks into a hierarchical block, opens a model
// file, brings a model window forward and runs menu commands. Block numbers are places in
// the model's global block array, from 0; points are worksheet pixels (x across, y down).
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;
class CWorkShtObj;

constexpr int16_t kErrModelBusy = 211;   // the model is running or being read

enum : int32_t {
    kBuildRefused = -1,
    kBuildNotMade = -3,
};

// Where a new object goes relative to a reference block's frame.
enum PlaceWhere : int32_t { kLeftOf = 0, kAbove = 1, kRightOf = 2, kBelow = 3 };

// Slot 1302: a block of type `blockName` from every open library named `libraryName`
// (the last one placed is the answer), -1 refused, -3 none placed.
int32_t PlaceBlock(const unsigned char* blockName, const unsigned char* libraryName, int32_t x, int32_t y,
                   int32_t referenceBlock, int32_t where);
// Slot 1355: a text object in the current font, `width` pixels wide.
int32_t PlaceTextBlock(const unsigned char* content, int32_t x, int32_t y, int32_t referenceBlock, int32_t where,
                       int32_t width);
// Slot 1426: as PlaceBlock, at (x, y) inside hierarchical block `hierarchicalBlock`.
int32_t PlaceBlockInHBlock(const unsigned char* blockName, const unsigned char* libraryName, int32_t x, int32_t y,
                           int32_t hierarchicalBlock);
// Slots 1309 and 1311: 0, or -1 while a model file is read.
int32_t MoveBlock(int32_t block, int32_t dx, int32_t dy);
int32_t MoveBlockTo(int32_t block, int32_t x, int32_t y);
// Slot 1310: the frame of the pane that shows the block's worksheet (top, left, bottom,
// right) into a long array of at least four elements; -1 without one.
int32_t GetWorksheetFrame(int32_t block, KORVAN_ARRAY_PARAMS(rect));
// Slot 1313: 1 made, 0 not made, -1 refused.
int32_t MakeConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2);
// Slots 1514 and 1361: 1 when connections between the two connectors were found (and
// selected, or cut), else 0.
int32_t SelectConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2);
int32_t ClearConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2);
// Slots 1515 and 1516: the palette colour nearest to the HSV colour (each 0-65535) for
// the selected connections, or for one connection; 1 done, 0 nothing to colour.
int32_t SetSelectedConnectionColor(int32_t hue, int32_t saturation, int32_t value);
int32_t SetConnectionColor(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2, int32_t hue,
                           int32_t saturation, int32_t value);
// Slots 1341 and 1400: 0, or -1 (refused, or no such block); ClearBlockUndo clears only
// library blocks, after DELETEBLOCK, so that Undo brings them back.
int32_t ClearBlock(int32_t block);
int32_t ClearBlockUndo(int32_t block);
// Slot 1398: the number of the copy, or -1.
int32_t DuplicateBlock(int32_t block);
// Slot 1342: the selection becomes a hierarchical block; its number, -1 refused, -3 none.
int32_t createHBlock(const unsigned char* name);
// Slot 1346: 0 opened, else the File Manager's or the failure's error number;
// kOpenNeedsWindows for a file that exists when the program runs without its windows,
// where nothing opens a model document.
constexpr int32_t kOpenNeedsWindows = -1;
int32_t OpenKorvanFile(const unsigned char* path);
// The same for a file that must be a model (a link partner's topic): a text or any other
// document is not opened, and answers kNotAModelFile.
constexpr int32_t kNotAModelFile = -2;
int32_t OpenKorvanModelFile(const unsigned char* path);
// A link partner asked for a model that is not open (no slot): when `name` is the file
// name of one of the recent files, that file is opened by its command (1555 to 1557);
// otherwise the user is asked where the model is and the chosen file is opened. 0 when a
// model was opened, -1 when none was (no match and no one to ask, the user cancelled, or
// the file could not be opened).
int32_t ConnectOpenFile(const unsigned char* name);
// Slot 1308: 1 when an open model of that name was activated, else 0.
int32_t ActivateWorksheet(const unsigned char* modelName);
// Slot 1307: the model font commands 6100-6104, quitting (1), or the command sent to
// the current gopher.
void ExecuteMenuCommand(int32_t command);

namespace runtime {

// The palette index whose colour is nearest (sum of the component differences) to the
// HSV colour; the lower index on a tie.
int32_t FindColorIndex(int32_t hue, int32_t saturation, int32_t value);

}  // namespace runtime
