// model/globalarrays/GlobalArrayScrap.h
#pragma once
// Global arrays that come with pasted clipboard data: the '*DBS' record and its '*DBA'
// records in the private scrap (this machine's order, as they were copied) are read into
// a temporary database and moved into the active model's database.
#include "toolbox/MacTypes.h"

struct KvDB;

// Set when a paste brought global arrays; the worksheet pane's Paste clears it first and
// looks at it afterwards.
extern Boolean gGAPasteUndoable;

// Reads the records at the scrap's offset, which stands at the '*DBS' tag, into a new
// database that the caller owns (DisposeKvDB). Each descriptor in use with rows gets
// storage of its rows x columns x element size bytes from the scrap. Damaged records (a
// tag or length out of place, an element type, column count or cell count the data
// cannot hold) raise the silent error 1 with the clipboard message, with nothing kept.
KvDB* GAFromScrap();

// Moves the arrays of `pasted` into the active model's database: an array in use there
// with the same name is disposed first; the pasted one takes the lowest free index with
// its rows, cells, in-use, non-saving and initialising settings (keep-across-runs and the
// initial value start at 0). The storage moves; `pasted` keeps the rest. Without an
// active model nothing moves.
void MergeGAWithModel(KvDB* pasted);
