// model/blocks/ErrorReporter.cpp
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/DebuggerEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/Failure.h"
#include "machine/Machine.h"
#include "machine/PerfMap.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/RunStop.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/MessageNames.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

constexpr int16_t kFragmentBlock = 54;     // before the block description
constexpr int16_t kFragmentMessage = 55;   // before the message name
constexpr int16_t kFragmentNoTime = 56;    // the end outside the simulate phase
constexpr int16_t kFragmentTime = 57;      // before the current time
constexpr const char* kUnknownBlock = "Unknown Block.";

std::string ReporterItem(int16_t list, int16_t index) {
    Str255 s;
    GetIndString(s, list, index);
    return FromPascal(s);
}

void UseProgramResources() {
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);
}

// The machine's and the library's errors: a number above 0 with a text is the message of
// that number followed by the text.
void ReportRuntimeError(int16_t number, const char* text) {
    if (number > 0 && text != nullptr) {
        UseProgramResources();
        Str255 whole;
        ToPascal(ReporterItem(kRuntimeErrorList, number) + text, whole);
        postErrorJmp(0, whole);
        return;
    }
    if (text == nullptr) return postErrorJmp(number, nullptr);
    Str255 p;
    ToPascal(text, p);
    postErrorJmp(number, p);
}

// What the error alert learns of the blocks: the one whose code runs and whether its
// block type was compiled for debugging.
class BlockErrorContext : public ErrorAlertContext {
public:
    CBlock* RunningBlock() override { return BlockAtFault(); }
    Boolean CompiledForDebugging(CBlock* block) override { return ::CompiledForDebugging(block); }
    void OpenLastDebuggerPoint() override { ::OpenLastDebuggerPoint(); }
    void StopDebugging() override { StopDebuggingAtError(); }
};

BlockErrorContext sBlockContext;

// "[global]" (and "[local]" for a block inside a hierarchical block), numbers from 0,
// followed by the name of the block's type.
std::string BlockDescription(CBlock* block) {
    Str255 index;
    block->GetIndexString(index);
    return FromPascal(index) + FromPascal(block->blockTypeName);
}

}  // namespace

void makeMsgNameStr(CBlock* block, int16_t message, Str255 dest) {
    dest[0] = 0;
    if (!gInBlock || block == nullptr) return;
    if (message < 0) return ToPascal("dialog operation", dest);
    CVocab* vocab = block->itsVocab;
    if (vocab == nullptr) return;
    NameMessage(message, block->msgLimit, block->conMsgBase, vocab->Res(kVocabMSTA), vocab->Res(kVocabCLST), dest);
}

unsigned char* makeErrStr(char* dest, size_t size, const char* message) {
    std::string text = message;
    if (gInBlock) {
        std::string description = kUnknownBlock;
        Str255 messageName;
        messageName[0] = 0;
        if (CBlock* block = BlockAtFault()) {
            makeMsgNameStr(block, block->currentMessage, messageName);
            description = BlockDescription(block);
        }
        text += ReporterItem(kRuntimeFragmentList, kFragmentBlock) + description +
                ReporterItem(kRuntimeFragmentList, kFragmentMessage) + FromPascal(messageName);
        if (gSimulateMsgsPhase) {
            char time[kFtoaBufferSize];
            ftoa(globals.CURRENTTIME, time, 10, kFtoaGeneral);
            text += ReporterItem(kRuntimeFragmentList, kFragmentTime) + time;
        } else {
            text += ReporterItem(kRuntimeFragmentList, kFragmentNoTime);
        }
    }
    // Bounded: the text is cut to the buffer and to a length byte.
    const size_t n = std::min({text.size(), size_t{255}, size > 0 ? size - 1 : 0});
    unsigned char* p = reinterpret_cast<unsigned char*>(dest);
    if (size == 0) return p;
    std::memcpy(p + 1, text.data(), n);
    p[0] = static_cast<unsigned char>(n);
    return p;
}

namespace {

// Shows the message with its block context. When it ends a block's call during a run,
// the run's stop reason is kept first: the alert may itself end the call.
void ShowError(int16_t number, ConstStr255Param text, bool endsTheCall) {
    UseProgramResources();
    const std::string message = text != nullptr ? FromPascal(text) : ReporterItem(kRuntimeErrorList, number);
    char buffer[256];
    unsigned char* shown = makeErrStr(buffer, sizeof buffer, message.c_str());
    if (endsTheCall && gInBlock && gSimulation) NoteRunStopped(FromPascal(shown));
    error(0, shown, false);
}

}  // namespace

void postError(int16_t number, ConstStr255Param text, int16_t) {
    if (number == 0 && text == nullptr) return;
    // The alert's Debug shows the debugger's stack as the code left it.
    machine::Machine::Get().MakeDeferredPush();
    ShowError(number, text, false);
}

void postErrorJmp(int16_t number, ConstStr255Param text, int16_t) {
    machine::Machine::Get().MakeDeferredPush();
    gAbortedBlock = BlockAtFault();
    if (number != 0 || text != nullptr) ShowError(number, text, true);
    if (gInBlock) Failure(kSilentCancel, 1);
}

bool checkArray(const void* data, const char* name) {
    if (data != nullptr) return true;
    Str255 text;
    ToPascal(std::string("Calling ") + name + " with an unallocated dynamic array", text);
    postErrorJmp(0, text);
    return false;
}

Boolean CompiledForDebugging(CBlock* block) {
    Handle header = block != nullptr && block->itsVocab != nullptr ? block->itsVocab->blockHeader : nullptr;
    return header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0;
}

ErrorAlertContext& TheBlockErrorContext() { return sBlockContext; }

std::string NameTranslatedUnit(uint32_t entry) {
    CBlock* block = BlockAtFault();
    if (block == nullptr || block->itsVocab == nullptr) return {};
    Handle code = block->itsVocab->Res(kVocabMCOD);
    if (code == nullptr || *code == nullptr) return {};
    const uint32_t start = arena::AddressOf(*code);
    const uint32_t size = static_cast<uint32_t>(GetHandleSize(code));
    if (entry < start || entry - start >= size) return {};   // another's code, called from this block's
    Str255 message;
    makeMsgNameStr(block, block->currentMessage, message);
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%x", entry - start);
    std::string name = FromPascal(block->blockTypeName);
    if (message[0] != 0) name += " " + FromPascal(message);
    return name + " " + offset;
}

void InstallRuntimeErrorReporting() {
    machine::SetErrorReporter(ReportRuntimeError);
    machine::SetUnitNamer(NameTranslatedUnit);
    SetErrorAlertContext(sBlockContext);
}

void RemoveRuntimeErrorReporting() {
    machine::SetErrorReporter(nullptr);
    machine::SetUnitNamer(nullptr);
    ResetErrorAlertContext();
}
