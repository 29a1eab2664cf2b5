// model/blocks/BlockBinding.h
#pragma once
// Binding a block to its block type by name. What it asks of the user (a library for a
// missing block type, the block chooser) is in model/libraries/LibraryDialogs.h, and the
// active model's changed flag in model/worksheet/ModelDocuments.h.
#include "model/libraries/OpenLibraries.h"
#include "toolbox/MacTypes.h"

// The kind of block type a library block binds to: one with compiled code.
constexpr int16_t kCodeBlockKind = 0;
