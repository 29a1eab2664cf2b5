// runtime/messages/Selection.cpp
#include "runtime/messages/Selection.h"

#include "model/blocks/CBlock.h"
#include "runtime/ErrorContext.h"
#include "runtime/messages/BlockNumbers.h"

namespace {

void Select(CWorkShtObj* obj, int32_t flag) {
    if (obj == nullptr) return;
    if (flag == 0)
        obj->UnselectWkObj(true);
    else
        obj->SelectAndScrollTo(true, true);
}

}  // namespace

void SelectBlock(int32_t flag) { Select(CurrentBlock(), flag); }

void SelectBlock2(int32_t n, int32_t flag) { Select(runtime::BlockObject(n), flag); }

int32_t AddBlockToSelection(int32_t n) {
    if (CWorkShtObj* obj = runtime::BlockObject(n)) obj->SelectWkObj(true, true);
    return 0;
}
