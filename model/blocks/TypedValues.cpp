// model/blocks/TypedValues.cpp
#include "model/blocks/TypedValues.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "model/blocks/Sensitivity.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

struct TypedValue {
    int32_t item;
    int32_t offset;
    uint8_t typed[8];
    uint8_t applied[8];
};

// Few blocks carry settings; the map lives only while a simulation applies them.
std::map<CBlock*, std::vector<TypedValue>>& Kept() {
    static std::map<CBlock*, std::vector<TypedValue>> kept;
    return kept;
}

// The 8 bytes at `offset` of the block's data handle 0, or null when they do not lie
// whole inside it.
Ptr ValueAt(CBlock* block, int32_t offset) {
    Handle data = block->DataHandle(0);
    if (data == nullptr || *data == nullptr || offset < 0 || offset > GetHandleSize(data) - 8) return nullptr;
    return *data + offset;
}

// The block is the current one while its dialog item is told (as in a block call); the
// caller's state comes back afterwards.
class AsCurrentBlock {
public:
    explicit AsCurrentBlock(CBlock* block) : inBlock_(gInBlock) {
        gInBlock = true;
        myEveryRa4 = arena::AddressOf(block->BlockContext());
    }
    ~AsCurrentBlock() { gInBlock = inBlock_; }

private:
    SavedBlockCall call_;
    Boolean inBlock_;
};

}  // namespace

void KeepTypedValue(CBlock* block, int32_t item, int32_t offset, const void* applied) {
    std::vector<TypedValue>& values = Kept()[block];
    auto it = std::find_if(values.begin(), values.end(), [&](const TypedValue& v) { return v.offset == offset; });
    if (it == values.end()) {
        const Ptr at = ValueAt(block, offset);
        if (at == nullptr) return;
        TypedValue v{item, offset, {}, {}};
        std::memcpy(v.typed, at, 8);
        values.push_back(v);
        it = values.end() - 1;
    }
    std::memcpy(it->applied, applied, 8);
}

void PutTypedValuesBack() {
    // Taken out first: telling an item may reach code that asks again.
    std::map<CBlock*, std::vector<TypedValue>> kept;
    kept.swap(Kept());
    for (auto& [block, values] : kept) {
        AsCurrentBlock current(block);
        for (const TypedValue& v : values) {
            Ptr at = ValueAt(block, v.offset);
            if (at == nullptr || std::memcmp(at, v.applied, 8) != 0) continue;
            std::memcpy(at, v.typed, 8);
            CallMstaAction(v.item, kMstaActionNumber, at);
        }
    }
}

void ForgetTypedValues(CBlock* block) { Kept().erase(block); }

bool TypedValuesOver(CBlock* block, uint8_t* data, int32_t size) {
    const auto found = Kept().find(block);
    if (found == Kept().end() || found->second.empty()) return false;
    for (const TypedValue& v : found->second)
        if (v.offset >= 0 && v.offset <= size - 8 && std::memcmp(data + v.offset, v.applied, 8) == 0)
            std::memcpy(data + v.offset, v.typed, 8);
    return true;
}
