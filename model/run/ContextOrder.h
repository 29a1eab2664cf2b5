// model/run/ContextOrder.h
#pragma once
// The block contexts of a large model side by side in the simulation order: a step reads
// each block's context in turn, and one stretch read in order comes from memory far faster
// than the same contexts scattered between the blocks' other data.
#include <cstdint>

class CList;

// A step of at least this many calls outgrows the caches: its contexts are laid in order,
// and the step fetches what its later calls read ahead of them.
constexpr int32_t kLargeStep = 512;

// Moves data handle 0 of the plain library blocks at positions 1..count of `order` side by
// side, in that order, where there are at least kLargeStep positions. For a run that has
// loaded its blocks and sent them nothing yet: their handles are locked as loading left
// them and the addresses their headers hold follow the move, as after a move before the
// lock. Nothing moves where they already lie so, or where the memory cannot be had, or
// while block code is under way (a run that block code started); nor does a context whose
// address may be kept where the move cannot follow it (machine::KeptInPlace).
void LayContextsInOrder(CList* order, int32_t count);
