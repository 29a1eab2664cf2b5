// runtime/dialogs/DraggedClones.cpp
#include "runtime/dialogs/DraggedClones.h"

#include <algorithm>
#include <cstring>

#include "blockcall/ErrorContext.h"
#include "framework/core/CList.h"
#include "framework/views/CView.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/messages/BlockNumbers.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

namespace {
// Tells block code which dialog items are being dragged, by turning each pane of the drag list
// into a block number and a message name. GetDraggedCloneList sizes both dynamic arrays before it
// writes to either, then fills them row by row, while ItemName reads each name from the item list
// of the block's type. The arrow tool is selected only after the arrays are filled; an empty list
// or a failed resize answers 0 before that.
constexpr int16_t kResizeMessages = 219;
constexpr int16_t kArrowTool = 1;

// The message name of the item whose record lies at `position` in `block`'s type.
void ItemName(CWorkShtObj* obj, int16_t position, Str255 name) {
    // Set first, so that every early return below leaves a valid empty string.
    name[0] = 0;
    if (obj == nullptr || obj->objKind != kObjLibraryBlock || position < 1) return;
    auto* block = static_cast<CBlock*>(obj);
    if (block->itsVocab == nullptr) return;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    // A purged resource keeps its handle but loses its data, so it is loaded again, and the next
    // line tests whether that worked.
    if (msta != nullptr && *msta == nullptr) LoadResource(msta);
    if (msta == nullptr || *msta == nullptr) return;
    const unsigned char* record = nullptr;
    int32_t length = 0;
    if (GetMstaItem(msta, static_cast<int16_t>(-position), &record, &length, nullptr) == 0 || record == nullptr) return;
    // The copy takes the length byte along, and the capped length then replaces it: a stored
    // length of 40 copies 32 bytes and leaves a name of 31 characters.
    const int n = std::min<int>(record[kMstaNameOffset], 31);
    std::memcpy(name, record + kMstaNameOffset, static_cast<size_t>(n) + 1);
    name[0] = static_cast<unsigned char>(n);
}
}  // namespace

int32_t GetDraggedCloneList(KORVAN_ARRAY_PARAMS(blocks), KORVAN_ARRAY_PARAMS(names)) {
    auto* dragged = static_cast<CList*>(gDragCloneSelectedList);
    if (dragged == nullptr || dragged->GetNumItems() == 0) return 0;
    const ArrayArg B = KORVAN_ARRAY_ARG(blocks);
    const ArrayArg N = KORVAN_ARRAY_ARG(names);
    const int32_t count = dragged->GetNumItems();
    // The product is taken in 64 bits, so a large count cannot overflow before the resize sees it.
    Handle numbers = ResizeDynArray(CurrentBlock(), B.number, static_cast<int64_t>(count) * B.rowBytes, kResizeMessages);
    if (numbers == nullptr) return 0;
    Handle texts = ResizeDynArray(CurrentBlock(), N.number, static_cast<int64_t>(count) * N.rowBytes, kResizeMessages);
    if (texts == nullptr) return 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* pane = static_cast<CView*>(dragged->NthItem(i + 1));
        // The pane counts blocks from 1 and block code from 0: itemIndex 5 is block 4.
        const int32_t number = pane->itemIndex - 1;
        // The handle is dereferenced anew in each round, because ItemName can load a resource
        // between rounds and loading may move memory. Rows too narrow for a 4-byte integer are
        // left unwritten.
        if (B.rowBytes >= 4) std::memcpy(*numbers + i * B.rowBytes, &number, 4);
        Str255 name;
        ItemName(BlockObject(number), pane->dmItem2, name);
        if (N.rowBytes >= 1) {
            unsigned char* slot = reinterpret_cast<unsigned char*>(*texts) + i * N.rowBytes;
            // One byte of the row goes to the length: with 16-byte rows a name of 20 characters is
            // cut to 15.
            const int n = std::min<int>(name[0], N.rowBytes - 1);
            slot[0] = static_cast<unsigned char>(n);
            std::memcpy(slot + 1, name + 1, static_cast<size_t>(n));
        }
    }
    TheWorksheetView().SelectTool(kArrowTool);
    return count;
}

}  // namespace runtime
