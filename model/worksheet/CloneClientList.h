// model/worksheet/CloneClientList.h
#pragma once
// The clone list that a worksheet keeps of the dialog items cloned onto it: a handle in
// the layout that model files store as the 'CLPN' record (a 16-byte header, 38-byte
// records, then 256-byte name slots), in this machine's byte order. Every operation that
// can create, grow, shrink or dispose a list takes the owner's handle by reference; a
// list whose last record goes is disposed and the reference becomes null.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CObject;

constexpr int32_t kCloneListMagic = -2805;
constexpr int32_t kCloneHeaderSize = 16;
constexpr int32_t kCloneRecordSize = 38;
constexpr int32_t kCloneNameSize = 256;
// Kinds that only clones use: a plotter's graph and its table (the item number is the
// plotter slot), and the placeholder of an item that no longer exists.
constexpr int16_t kClonePlotKind = 14;
constexpr int16_t kClonePlotTableKind = 15;
constexpr int16_t kClonePlaceholderKind = 18;
// A pane whose right edge lies left of this is parked by a zoomed worksheet.
constexpr int16_t kParkedRight = -100;
constexpr int16_t kParkShift = 32000;

struct CloneClientRec {
    int32_t blockIndex = 0;    // 1-based in the model's global block array; 0: dead
    int16_t item = 0;          // item-list number (plotter slot for kinds 14 and 15)
    int16_t record = 0;        // 1-based item-record number; 0: not known yet
    int16_t kind = 0;
    int16_t nameIndex = -1;    // -1: none
    int16_t tab = 0;
    uint32_t created = 0;      // the owning block's creation stamp
    Rect rect{};               // at 100 %, unparked
    CObject* pane = nullptr;   // the live pane; never stored
};

// The number of records; 0 for a null list.
int32_t GetClientCount(Handle list);
// Size in bytes; 0 for a null list.
int32_t GetClientSize(Handle list);
// False when the index is outside the list.
bool GetClientRecord(Handle list, int32_t index, CloneClientRec* rec);
void PutClientRecord(Handle list, int32_t index, const CloneClientRec& rec);
// Appends `rec` (and `name` into a new slot when given), making the list when the
// reference is null; answers the record's index.
int16_t AppendClientRecord(Handle* list, const CloneClientRec& rec, ConstStr255Param name);
// Removes record `index` and its name slot; later name indexes fall by one.
void RemoveClientItem(Handle* list, int16_t index);
// The index of the record whose live pane is `pane`; -1 when none.
int16_t GetClientIndex(Handle list, const CObject* pane);
// Copies record `index`'s name and answers its name index; -1 (nothing copied) without one.
int32_t GetCloneString(Handle list, int32_t index, Str255 name);
void SetCloneString(Handle list, int32_t index, ConstStr255Param name);
// Gives record `index` a new name slot holding `name` when it has none yet; answers the
// record's name index.
int32_t NameClientRecord(Handle list, int32_t index, ConstStr255Param name);
// Appends every record of `source`, with its name, to `destination` (made when null).
Handle AppendClientLists(Handle destination, Handle source);
// The record of a clone whose block went away: block, item, kind and live pane cleared.
void ForgetClientPane(Handle list, const CObject* pane);
// Clears every record's live pane (a list just read, pasted or no longer shown).
void ClearClientPanes(Handle list);

// True when `bytes` hold a current-layout list whose counts and name offset stay inside
// them; older layouts and damaged lists answer false.
bool IsSoundCloneList(const uint8_t* bytes, int32_t size);
// A handle holding a copy of a sound list of `size` bytes, its live panes cleared; fails
// (damaged record) when the list is not sound.
Handle CloneListFromBytes(const uint8_t* bytes, int32_t size);
