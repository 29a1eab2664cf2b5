// model/blocks/BlockBinding.h
#pragma once
// What binding a block to its block type by name asks of the user and of the model
// besides the libraries handler's prompt for a missing library: the block chooser and
// the active model's changed flag.
#include "model/libraries/OpenLibraries.h"
#include "toolbox/MacTypes.h"

class CLibrary;

struct BindingHooks {
    // In place of the libraries handler's prompt naming the missing block and its file
    // dialog: the library opened, or null.
    CLibrary* (*OpenLibraryForBlock)(ConstStr255Param blockName) = nullptr;
    // The block chooser with `*library` preselected and `name` proposed: on OK sets both
    // to the user's choice; on Cancel changes neither.
    void (*ChooseBlock)(CLibrary** library, Str255 name) = nullptr;
    // Marks the active model document changed, when there is one.
    void (*MarkActiveModelChanged)() = nullptr;
};

void SetBindingHooks(const BindingHooks& hooks);
const BindingHooks& GetBindingHooks();

// The kind of block type a library block binds to: one with compiled code.
constexpr int16_t kCodeBlockKind = 0;
