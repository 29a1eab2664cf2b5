// runtime/dialogs/FindInHierarchy.h
#pragma once
// Finding the library block that block code means by name, label or dialog value, looking
// first in the caller's own hierarchical block and then outward.
#include <cstdint>

// Candidates taken into account; further matching blocks are not looked at.
constexpr int32_t kMaxHierarchyCandidates = 2000;

// `itemValue` is an item name, a colon and a value. Mode 0 compares labels, 1 the item's
// value as text, 2 both. Answers the global number found, -1 for none or several at the
// nearest level, -2 for another mode. Slot 1525.
int32_t FindInHierarchy(unsigned char* name, unsigned char* label, unsigned char* itemValue, int32_t mode);
