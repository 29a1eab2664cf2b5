// toolbox/Memory.h
#pragma once
// The Memory Manager: relocatable handles with master pointers, non-relocatable
// pointers, handle states and the grow-zone procedure, all inside the low arena.
#include <cstddef>

#include "toolbox/MacTypes.h"

// Handle state bits as HGetState answers them.
constexpr SignedByte kHandleLockedBit = static_cast<SignedByte>(0x80);
constexpr SignedByte kHandlePurgeableBit = 0x40;
constexpr SignedByte kHandleResourceBit = 0x20;

// A grow-zone procedure frees memory when an allocation cannot be met; it answers the
// number of bytes it freed (0 when it could free nothing).
using GrowZoneProcPtr = int32_t (*)(Size bytesNeeded);

OSErr MemError();

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewEmptyHandle();
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void ReallocateHandle(Handle h, Size byteCount);
void EmptyHandle(Handle h);
Handle RecoverHandle(Ptr p);

void HLock(Handle h);
void HUnlock(Handle h);
void HLockHi(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
SignedByte HGetState(Handle h);
void HSetState(Handle h, SignedByte flags);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
void MoveHHi(Handle h);
// Moves the contents of `handles` side by side into one fresh stretch, in the order given,
// so that code walking them in that order reads memory in order; null, empty, locked and
// repeated handles stay where they are. Moves nothing where they already lie so. False,
// with nothing moved (memFullErr), when the stretch cannot be had.
bool MoveHandlesTogether(const Handle* handles, size_t count);

OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, int32_t size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, int32_t size);
OSErr HandAndHand(Handle hand1, Handle hand2);
OSErr PtrAndHand(const void* ptr1, Handle hand2, int32_t size);

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
void BlockZero(void* destPtr, Size byteCount);

void SetGrowZone(GrowZoneProcPtr growZone);
GrowZoneProcPtr GetGrowZone();
// The handle the grow-zone procedure must not purge or move (the one being resized).
Handle GZSaveHnd();
int32_t FreeMem();
int32_t MaxMem(Size* grow);
Size CompactMem(Size cbNeeded);
void PurgeMem(Size cbNeeded);
void MoreMasters();
void MaxApplZone();

// The heap budget, so that tests can run the program out of memory (-108).
void SetHeapBudget(size_t bytes);
size_t HeapBudget();

// True when p is a live handle of the Memory Manager (for checks at trust boundaries).
bool IsValidHandle(Handle h);
