// dialogs/CDialogTextKorvan.cpp
#include "dialogs/CDialogTextKorvan.h"

#include <algorithm>
#include <cstring>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CDialogTextKorvan, CDialogText)

namespace {
constexpr unsigned char kEnter = 3, kTab = 9, kReturn = 13, kEscape = 27, kBackspace = 8, kDelete = 127;
constexpr int16_t kCommandModifier = 0x0100;
constexpr int16_t kTallTextField = 24;

// The field's text, at most 255 characters.
void FieldText(CEditText* field, Str255 text) {
    text[0] = 0;
    Handle h = field->GetTextHandle();
    if (h == nullptr || *h == nullptr) return;
    const int32_t n = std::min<int32_t>(GetHandleSize(h), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, n);
}

bool NumberKey(unsigned char c) {
    return (c >= 28 && c <= 31) || (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '.' || c == ',' ||
           c == '-' || c == '+' || c == kReturn || c == kBackspace || c == kDelete;
}
}  // namespace

void CDialogTextKorvan::IDialogTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, int16_t aLineWidth, CBlock* block,
                                          int16_t message, int32_t offset, ConstStr255Param name) {
    IDialogText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    itsBlock = block;
    dataOffset = offset;
    itemMessage = message;
    tabNumber = 0;
    dValue = 0;
    valueFormat = kUnboundFormat;
    SetHorizontalScroll(true);
    const size_t n = name != nullptr ? std::min<size_t>(name[0], 31) : 0;
    msgName[0] = static_cast<unsigned char>(n);
    if (n > 0) std::memcpy(msgName + 1, name + 1, n);
}

void CDialogTextKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CDialogText::Dispose();
}

void CDialogTextKorvan::ShowStoredValue() {
    if (itsBlock == nullptr || valueFormat == kUnboundFormat) return;
    if (valueFormat == kTextFieldFormat) {
        Str255 text;
        ReadStoredText(DialogValueAt(itsBlock, dataOffset, storage), storage, text);
        SetTextString(text);
        return;
    }
    if (const unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(&dValue, at, 8);
    Str255 text;
    Prepare();
    Rect field{0, 0, height, width};
    myFormatter(dValue, valueFormat, text, &field, 0, 0);
    SetTextString(text);
}

void CDialogTextKorvan::SetPValue(const void* value) {
    if (value == nullptr) return;
    if (valueFormat == kTextFieldFormat) {
        Str255 text;
        ReadStoredText(static_cast<const unsigned char*>(value), storage, text);
        SetTextString(text);
        return;
    }
    std::memcpy(&dValue, value, 8);
    Str255 text;
    Prepare();
    Rect field{0, 0, height, width};
    myFormatter(dValue, valueFormat, text, &field, 0, 0);
    SetTextString(text);
}

void CDialogTextKorvan::UpdateVariable() {
    if (itsBlock == nullptr) return;
    MarkWorksheetChanged(itsBlock);
    if (valueFormat == kUnboundFormat) return;
    Str255 text;
    FieldText(this, text);
    int16_t kind = kMstaNumber;
    if (valueFormat == kTextFieldFormat) {
        kind = kMstaText;
        WriteStoredText(DialogValueAt(itsBlock, dataOffset, storage), storage, text);
    } else {
        testNoValueAndConvert(text, &dValue, nullptr);
        if (unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(at, &dValue, 8);
    }
    itsBlock->MakeDirtyNow();
    RunItemAction(itsBlock, this, dmItem1, kind, dataOffset, kind == kMstaText ? storage : 8);
}

void CDialogTextKorvan::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const bool command = macEvent != nullptr && (macEvent->modifiers & kCommandModifier) != 0;
    const bool tallText = valueFormat == kTextFieldFormat && height > kTallTextField;
    if (command || theChar == kEnter || theChar == kTab || theChar == kEscape ||
        (theChar == kReturn && !tallText)) {
        if (supervisor != nullptr) supervisor->DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    if (displayOnly) {
        NoteAlert(kDisplayOnlyAlert, nullptr);
        return;
    }
    if (itsBlock != nullptr && valueFormat <= 3 && !NumberKey(theChar)) {
        NoteAlert(kNotANumberKeyAlert, nullptr);
        return;
    }
    CDialogText::DoKeyDown(theChar, keyCode, macEvent);   // typed, and the change broadcast
    if (gSimulation) gSimPauseAtMCOD = true;
    UpdateVariable();
}

Boolean CDialogTextKorvan::BecomeGopher(Boolean becoming) {
    if (!becoming && itsBlock != nullptr && valueFormat != kUnboundFormat) {
        CBlock* block = itsBlock;
        const Boolean inAbort = gInAbort;
        gInAbort = true;
        globals.abortCountdown = gResetCmdAbort;
        SendItemMessage(block, itemMessage);
        gInAbort = inAbort;
        // A number field that is left shows its value in its format again.
        if (valueFormat != kTextFieldFormat) ShowStoredValue();
    }
    return CDialogText::BecomeGopher(becoming);
}
