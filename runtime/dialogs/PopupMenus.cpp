// runtime/dialogs/PopupMenus.cpp
#include "runtime/dialogs/PopupMenus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "framework/text/RightClickPopup.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/VocabTables.h"
#include "model/globalarrays/GAError.h"
#include "model/globalarrays/KvDB.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "shell/FrameBridges.h"

namespace {

// Shows popup menus made from block code's strings and sets the labels of popup items in dialogs.
// The menu functions gather up to ten string pointers, from arguments, a string array or the cells
// of a global array, and meet in internalPopupMenu. The label functions look the item up by name
// and pass the text to the dialog view. GAPopupMenu takes either way, by its mode.
constexpr int32_t kStringBytes = 256;

// Answers 0 without a running library block or with a null argument, and 1 after reporting an item
// that is no popup; otherwise the view's own answer goes back.
int32_t LabelPanes(const unsigned char* name, const unsigned char* labels, Boolean append) {
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr || name == nullptr || labels == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind != kMstaPopup) {
        postError(kErrNotAPopup, nullptr);   // shown; the block's code goes on
        return 1;
    }
    return TheBlockDialogView().SetItemLabels(b, item.number, labels, append);
}

}  // namespace

int32_t internalPopupMenu(const unsigned char* const strings[10], int32_t current) {
    if (gRightMouse != 0) return 0;   // a right click's own menu is being handled
    return LiteralLabelsPopup(strings, current);
}

int32_t CreatePopupMenu(const unsigned char* s0, const unsigned char* s1, int32_t current) {
    // The eight pointers not named here are null.
    const unsigned char* strings[10] = {s0, s1};
    return internalPopupMenu(strings, current);
}

int32_t PopupMenuArray(KORVAN_ARRAY_PARAMS(labels), int32_t current) {
    const runtime::ArrayArg a = KORVAN_ARRAY_ARG(labels);
    // The rows are handed on as strings in place, so only a string array with rows of exactly 256
    // bytes will do.
    if (a.type != runtime::kTypeString || a.rowBytes != kStringBytes || a.data == nullptr) return 0;
    // 768 bytes give 3 strings; 5120 bytes would give 20 and are held to the 10 pointers there
    // are.
    const int32_t count = std::min(a.byteSize / kStringBytes, 10);
    const unsigned char* strings[10] = {};
    for (int32_t i = 0; i < count; ++i) strings[i] = static_cast<const unsigned char*>(a.data) + i * kStringBytes;
    return internalPopupMenu(strings, current);
}

int32_t GAPopupMenu(int32_t index, const unsigned char* name, int32_t n, int32_t current, int32_t mode) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return -1;
    KvDBArray* array = GAArrayInUse(database, index, "GAPopupMenu", true);
    if (array == nullptr) return -2;
    // The loop below reads cells of 16 bytes, a length and up to 15 characters, which fits this
    // type alone.
    if (array->type != kGAString15) {
        GAError(kErrGAArrayType, "GAPopupMenu", array->name, index);
        return -7;
    }
    // With n at 0 or below, missing storage is no error: no cell is read and the list of labels
    // stays empty.
    if (array->storage == nullptr && n > 0) {
        GAError(kErrGANoStorage, "GAPopupMenu", array->name, index);
        return -12;
    }
    if (n > array->rows) {
        GAError(kErrGABadCell, "GAPopupMenu", array->name, index);
        return -3;
    }
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr || name == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    // Mode 0 changes the item's own labels and so needs a popup; the other modes accept any item
    // that exists.
    if (item.kind < 0 || (mode == 0 && item.kind != kMstaPopup)) {
        postError(kErrNotAPopup, nullptr);
        return 1;
    }
    // The first n cells in storage order; empty cells are left out.
    std::vector<std::string> cells;
    constexpr int32_t kCell = 16;
    for (int32_t i = 0; i < n && array->storage != nullptr; ++i) {
        const unsigned char* cell = reinterpret_cast<const unsigned char*>(*array->storage) + i * kCell;
        const int length = std::min<int>(cell[0], kCell - 1);
        if (length > 0) cells.emplace_back(reinterpret_cast<const char*>(cell + 1), static_cast<size_t>(length));
    }
    BlockDialogView& view = TheBlockDialogView();
    const bool open = view.DialogOpen(b);
    if (mode != 0) {
        // A menu needs the open dialog, whereas mode 0 goes on to the view with the dialog closed
        // as well.
        if (!open) return -9;
        // Labels of at most 14 characters and a ';', packed into strings of under 240.
        Str255 strings[10] = {};
        for (std::string text : cells) {
            // Each piece is at most 15 bytes: a cell of 14 characters gains the ';', while in one
            // of 15 the last character gives way to it.
            if (text.size() < 15) text += ';'; else text[14] = ';';
            // A string takes another piece only below 240 bytes, so it ends at 239 + 15 = 254 at
            // most, within the 255 a Str255 holds.
            int k = 0;
            while (k < 10 && strings[k][0] >= 240) ++k;
            // All ten strings are full and the remaining cells are left out. With 15-byte pieces a
            // string fills after 16, so that happens after 160 cells.
            if (k == 10) break;
            std::memcpy(strings[k] + 1 + strings[k][0], text.data(), text.size());
            strings[k][0] = static_cast<unsigned char>(strings[k][0] + text.size());
        }
        const unsigned char* labels[10];
        for (int k = 0; k < 10; ++k) labels[k] = strings[k];
        return internalPopupMenu(labels, current);
    }
    // Mode 0: the item's panes (the open dialog's and the clones) show the cells as labels.
    static const unsigned char kEmpty[1] = {0};
    // Setting empty text without appending replaces the old labels, so the calls in the loop can
    // all append.
    view.SetItemLabels(b, item.number, kEmpty, false);
    for (const std::string& text : cells) {
        Str255 label;
        // The added byte is the ';'. Here a cell keeps all 15 characters, for a label of 16 bytes,
        // unlike in the menu above.
        label[0] = static_cast<unsigned char>(text.size() + 1);
        std::memcpy(label + 1, text.data(), text.size());
        label[text.size() + 1] = ';';
        view.SetItemLabels(b, item.number, label, true);
    }
    return 0;
}

int32_t SetPopupLabels(const unsigned char* name, const unsigned char* labels) {
    // Any answer other than 1 becomes 0 here, while AppendPopupLabels passes the answer on
    // unchanged.
    const int32_t result = LabelPanes(name, labels, false);
    return result == 1 ? 1 : 0;
}

int32_t AppendPopupLabels(const unsigned char* name, const unsigned char* labels) {
    return LabelPanes(name, labels, true);
}
