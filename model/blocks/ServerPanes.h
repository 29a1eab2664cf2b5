// model/blocks/ServerPanes.h
#pragma once
// The client panes of a block's items (its clones on worksheets and notebooks) as a list
// to walk: a copy, so that a walk that changes the block's list stays sound.
#include <vector>

class CBlock;
class CObject;

std::vector<CObject*> ServerPanes(const CBlock* block);

// One of them goes: it leaves the block's list and its clone record, and is disposed.
void DisposeServerPane(CBlock* block, CObject* pane);
