// dialogs/libraries/BlockTypeCompile.cpp
#include "dialogs/libraries/BlockTypeCompile.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "devtools/driver/Compile.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr uint32_t kMacEpochOffset = 2082844800u;   // 1904 to 1970
constexpr uint8_t kCompiledHere = 2;                 // machine flag of this program's code
constexpr uint8_t kConnectorNameEnd = 255;
constexpr int16_t kFirstNumber = 1024;

bool IsResource(Handle h) { return h != nullptr && HomeResFile(h) != -1; }

std::string NameOf(const CVocab* vocab) {
    return std::string(reinterpret_cast<const char*>(vocab->vocabName + 1), vocab->vocabName[0]);
}

// The resource's data in memory, or null when it is missing or cannot be read.
Handle Loaded(Handle h) {
    if (h == nullptr) return nullptr;
    if (IsResource(h)) LoadResource(h);
    return *h != nullptr ? h : nullptr;
}

// The connector names of a 'CLST': each a length byte, the name and an end byte, the
// list closed by a zero length. False when the list runs past its data.
bool ConnectorNames(Handle clst, std::vector<std::string>& names) {
    names.clear();
    if (clst == nullptr) return true;   // a block type without connectors
    const auto* p = reinterpret_cast<const uint8_t*>(*clst);
    const Size size = GetHandleSize(clst);
    Size at = 0;
    while (at < size) {
        const uint8_t length = p[at];
        if (length == 0) return true;
        if (at + 1 + length + 1 > size || p[at + 1 + length] != kConnectorNameEnd) return false;
        names.emplace_back(reinterpret_cast<const char*>(p + at + 1), length);
        at += 2 + length;
    }
    return false;
}

Handle CopyOf(Handle h) {
    Handle copy = h;
    if (HandToHand(&copy) != noErr) return nullptr;
    return copy;
}

// Puts `data` into the block type's resource `which`: the existing resource takes the
// new bytes, or a new one named after the block type is added to the library. Null data
// removes the resource. `data` is disposed of.
void Replace(CVocab* vocab, VocabRes which, Handle data) {
    Handle& held = vocab->res[which];
    if (data == nullptr || GetHandleSize(data) == 0) {
        if (data != nullptr) DisposeHandle(data);
        if (held != nullptr) {
            if (IsResource(held)) RemoveResource(held);
            DisposeHandle(held);
            held = nullptr;
        }
        return;
    }
    if (held != nullptr) {
        const SignedByte state = HGetState(held);
        HUnlock(held);
        SetHandleSize(held, GetHandleSize(data));
        FailMemError();
        // Through the Memory Manager, so that the machine decodes the new code afresh
        // rather than running what it decoded from the old bytes at the same place.
        BlockMoveData(*data, *held, GetHandleSize(data));
        HSetState(held, state);
        DisposeHandle(data);
        if (IsResource(held)) ChangedResource(held);
        FailResError();
        return;
    }
    int16_t id = Unique1ID(kVocabResTypes[which]);
    while (id < kFirstNumber) id = Unique1ID(kVocabResTypes[which]);
    AddResource(data, kVocabResTypes[which], id, vocab->vocabName);
    FailResError();
    held = data;
}

// The header fields a compile sets, in the header `p`.
void SetCompiledFields(uint8_t* p, const vorl::CompiledBlock& block, Boolean debugging) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr)) + kMacEpochOffset;
    p[parm::kNumDataHandles] = static_cast<uint8_t>(block.numDataHandles);
    parm::Put32(p, parm::kModifiedDate, static_cast<int32_t>(now));
    parm::Put16(p, parm::kConMsgBase, block.firstConnectorMsg);
    p[parm::kMachineFlags] = kCompiledHere;
    p[parm::kSysMsgCount] = vorl::kSystemMessages;
    p[parm::kDebugMsgs] = block.debugMsgs ? 1 : 0;
    parm::Put32(p, parm::kCodeCRC, block.sourceChecksum);
    parm::Put32(p, parm::kCompileDate, static_cast<int32_t>(now));
    p[parm::kDebugCode] = debugging ? 1 : 0;
    p[parm::kHasDragCloneMsg] = block.dragClone ? 1 : 0;
}

// Restores the current resource file when the compile ends, however it ends.
class ResFileKept {
public:
    ResFileKept() : saved_(CurResFile()) {}
    ~ResFileKept() {
        if (saved_ != 0) UseResFile(saved_);
    }
    ResFileKept(const ResFileKept&) = delete;
    ResFileKept& operator=(const ResFileKept&) = delete;

private:
    int16_t saved_;
};

}  // namespace

Boolean RecompileBlockType(CVocab* vocab, Boolean debugging, std::string* problem) {
    auto fail = [&](const std::string& what) {
        if (problem != nullptr) *problem = what;
        return false;
    };
    if (problem != nullptr) problem->clear();
    CLibrary* library = vocab->itsLibrary;
    if (library == nullptr) return fail("The block " + NameOf(vocab) + " belongs to no library.");
    ResFileKept kept;
    UseResFile(library->refNum);
    Handle source = Loaded(vocab->res[kVocabVORL]);
    Handle header = Loaded(vocab->res[kVocabPARM]);
    if (source == nullptr || header == nullptr || GetHandleSize(header) < parm::kHeaderSize)
        return fail("The block " + NameOf(vocab) + " has no source to compile.");
    std::vector<std::string> connectors;
    if (!ConnectorNames(Loaded(vocab->res[kVocabCLST]), connectors))
        return fail("The connector list of the block " + NameOf(vocab) + " is damaged.");

    // The compile writes the data sizes into the dialog-item table: into a copy, which
    // replaces the block type's only when the compile succeeds.
    Handle msta = nullptr;
    if (Handle stored = Loaded(vocab->res[kVocabMSTA])) {
        msta = CopyOf(stored);
        if (msta == nullptr) return fail("There is not enough memory to compile the block " + NameOf(vocab) + ".");
    }
    std::string text(static_cast<size_t>(GetHandleSize(source)), '\0');
    std::memcpy(text.data(), *source, text.size());
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.msta = msta;
    src.connectors = connectors;
    src.debugging = debugging;
    vorl::CompiledBlock block;
    if (vorl::Compile(src, block) != 0) {
        if (msta != nullptr) DisposeHandle(msta);
        return false;   // the compiler's alert said what and where
    }

    // The block's code must not be in use while it is replaced.
    if (vocab->loadCount > 0) vocab->MCODUnload(true);
    Replace(vocab, kVocabMCOD, block.code);
    Replace(vocab, kVocabMSTT, block.mstt);
    Replace(vocab, kVocabDBUG, block.dbug);
    block.code = block.mstt = block.dbug = nullptr;
    if (msta != nullptr) Replace(vocab, kVocabMSTA, msta);
    SetCompiledFields(reinterpret_cast<uint8_t*>(*header), block, debugging);
    ChangedResource(header);
    FailResError();
    if (vocab->blockHeader != nullptr && GetHandleSize(vocab->blockHeader) >= parm::kHeaderSize)
        SetCompiledFields(reinterpret_cast<uint8_t*>(*vocab->blockHeader), block, debugging);
    return true;
}
