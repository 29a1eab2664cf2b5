// runtime/messages/BlockNumbers.h
#pragma once
// Block numbers for block code: the global number of an object is its position in the
// model's global block list (from 0), its local number the position in the block list
// of the worksheet it lies in.
#include <cstdint>

class CWorkShtObj;

namespace runtime {

// Object n of the active model's global block list; null without a model or object.
CWorkShtObj* BlockObject(int32_t n);
// The hierarchical block whose inner worksheet holds `obj`, and its global number; null
// and -1 for an object of the top worksheet (or a parent not in the global list).
CWorkShtObj* EnclosingHBlock(CWorkShtObj* obj);
int32_t EnclosingHBlockNumber(CWorkShtObj* obj);

}  // namespace runtime

// Highest used global number + 1 (deleted blocks inside the range still count); 0
// without a model.
int32_t getNumBlocks();
// The current block's global and local numbers; -1 outside block code.
int32_t myBlockNumber();
int32_t MyLocalBlockNumber();
// The number of entries of the local block list the current block lies in.
int32_t LocalNumBlocks();
// The entries of the local block list that library block n lies in; 0 for other objects.
int32_t LocalNumBlocks2(int32_t n);
// The global number of local object k of the current block's worksheet, or -1.
int32_t __LocalToGlobal(int32_t k);
// Slot 1517: the global number of local object k of hierarchical block h's inner
// worksheet; -1 when that entry is empty or h is not a hierarchical block.
int32_t LocalToGlobal2(int32_t h, int32_t k);

// The global number of the current block's enclosing hierarchical block, or of object
// n's; -1 at the top level and for no object.
int32_t GetEnclosingHBlockNum();
int32_t GetEnclosingHBlockNum2(int32_t n);
// Open and close the window of the current block's enclosing hierarchical block, or of
// library block n's; nothing at the top level.
void OpenEnclosingHBlock();
void CloseEnclosingHBlock();
void OpenEnclosingHBlock2(int32_t n);
void CloseEnclosingHBlock2(int32_t n);
