// devtools/debugger/CBreakCondition.cpp
#include "devtools/debugger/CBreakCondition.h"

#include <algorithm>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "devtools/debugger/CVariablesPane.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CControl.h"
#include "framework/core/CKorvanArray.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/fastedit/EditorUtilities.h"
#include "framework/text/CAbstractText.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "shell/PStringOps.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"

// Runs the dialog that edits the condition of one breakpoint record. Build fills the controls from
// the record and keeps a copy of it. While the dialog runs, DoCommand and ProviderChanged write
// each choice straight into the record, and DrawExpression then makes the condition text anew from
// it. OK therefore has little left to store, while Cancel copies the saved record back. The record
// belongs to the caller and must outlive the dialog.
DEFINE_CLASS_INFO(CBreakCondition, CDLOGParserDir)

namespace {

// The operator buttons' command numbers are also the codes stored in the record's compare byte, so
// the two must stay in one range.
constexpr int32_t kFirstOperator = breakpoint::kLess, kLastOperator = breakpoint::kLeftHasNoValue;

uint8_t* Bytes(Handle h) { return reinterpret_cast<uint8_t*>(*h); }

// Looks the list up through the top worksheet of the active model. The result can be null, and
// callers check for that.
CBreakPointList* ActiveList() {
    CObject* doc = gActiveModelWorkSht != nullptr ? reinterpret_cast<CObject*>(gActiveModelWorkSht->TopWorkSht()->modelDoc)
                                                  : nullptr;
    return TheModelDocuments().BreakpointsOf(doc, false);
}

CBlock* ActiveBlock(Handle record) {
    if (gActiveModelWorkSht == nullptr || record == nullptr || *record == nullptr) return nullptr;
    CKorvanArray* blocks = gActiveModelWorkSht->TopWorkSht()->globalBlocks;
    int32_t index;
    // Copied bytewise, since the record is addressed by byte offsets and not through a struct. The
    // index counts from 1.
    std::memcpy(&index, *record + breakpoint::kBlock, 4);
    if (blocks == nullptr || index < 1 || index > blocks->GetNumItems()) return nullptr;
    CObject* o = static_cast<CObject*>(blocks->NthItem(index));
    return o != nullptr && member(o, CBlock) ? static_cast<CBlock*>(o) : nullptr;
}

void BreakConditionSetName(uint8_t* field, ConstStr255Param name) {
    // The length byte comes first and at most 63 characters follow, so an 80-character name keeps
    // its first 63 and the field never takes more than 64 bytes.
    field[0] = std::min<uint8_t>(name[0], 63);
    std::memcpy(field + 1, name + 1, field[0]);
}

}  // namespace

// Fills the dialog without running it. Each view is looked up by number and may be absent, so
// later code tests the pointers before it uses them.
void CBreakCondition::Build(Handle aRecord) {
    record = aRecord;
    savedCopy = aRecord;
    // Replaces the handle in savedCopy with a handle to a new copy; record keeps pointing to the
    // caller's.
    HandToHand(&savedCopy);
    itsBlock = ActiveBlock(aRecord);
    leftList = rightList = nullptr;
    constantField = thresholdField = nullptr;
    expressionView = nullptr;
    expression[0] = 0;
    IDLOGParserDir(kBreakConditionDLOG, gApplication);

    leftView = window->FindViewByID(kConditionLeftView);
    rightView = window->FindViewByID(kConditionRightView);
    CVariablesPane** lists[] = {&leftList, &rightList};
    CView* views[] = {leftView, rightView};
    const int16_t bases[] = {kLeftListBase, kRightListBase};
    for (int k = 0; k < 2; ++k) {
        if (views[k] == nullptr) continue;
        auto* list = new CVariablesPane;
        // The base number comes back in the list's commands and lets DoCommand tell left from
        // right.
        list->IVariablesPane(0, 0, 0, 0, this, views[k], bases[k]);
        list->UpdateDisplay(itsBlock, 0, nullptr, nullptr, record);
        *lists[k] = list;
    }
    CView* v = window->FindViewByID(kConditionConstant);
    constantField = v != nullptr && member(v, CDialogText) ? static_cast<CDialogText*>(v) : nullptr;
    expressionView = window->FindViewByID(kConditionExpression);
    v = window->FindViewByID(kConditionThreshold);
    thresholdField = v != nullptr && member(v, CDialogText) ? static_cast<CDialogText*>(v) : nullptr;

    uint8_t* r = Bytes(record);
    double threshold;
    std::memcpy(&threshold, r + breakpoint::kEarliest, 8);
    Str255 text;
    myFormatter(threshold, 0, text, nullptr, 0, 10);
    if (thresholdField != nullptr) thresholdField->SetTextString(text);
    Str255 constant;
    // Takes the length byte and at most 63 characters, whatever length the record holds.
    std::memcpy(constant, r + breakpoint::kRightLiteral, std::min<uint8_t>(r[breakpoint::kRightLiteral], 63) + 1u);
    constant[0] = std::min<uint8_t>(constant[0], 63);
    // A compare byte of 0 means that the record has no condition yet, so both lists and the
    // operators start with nothing chosen. The constant's text is still shown.
    if (r[breakpoint::kCompare] == 0) {
        if (leftList != nullptr) leftList->selection = 0;
        r[breakpoint::kLeft] = 0;
        SetOperatorButtons(0);
        if (rightList != nullptr) rightList->selection = 0;
        r[breakpoint::kRightVariable] = 0;
        SetCheck(kCmdConditionConstant, false);
        SetCheck(kCmdConditionShown, false);
        if (constantField != nullptr) constantField->SetTextString(constant);
        // The byte is the reverse of the button: 0 in the record means checked.
        if (r[breakpoint::kShown] == 0) SetCheck(kCmdConditionShown, true);
    } else {
        if (leftList != nullptr) leftList->selection = leftList->GetItemFromName(r + breakpoint::kLeft);
        SetOperatorButtons(r[breakpoint::kCompare]);
        if (constantField != nullptr) constantField->SetTextString(constant);
        // Fetched again, because the block of a handle may have moved during the calls above.
        r = Bytes(record);
        if (r[breakpoint::kRightKind] == breakpoint::kRightIsLiteral) {
            if (rightList != nullptr) rightList->selection = 0;
            SetCheck(kCmdConditionConstant, true);
        } else if (rightList != nullptr) {
            // The record keeps the variable's name and not its position, so the row is found by
            // name.
            rightList->selection = rightList->GetItemFromName(r + breakpoint::kRightVariable);
        }
        if (r[breakpoint::kShown] == 0) SetCheck(kCmdConditionShown, true);
    }
    DrawExpression();
    // Registered last, so that filling the fields above can't come back through ProviderChanged.
    if (constantField != nullptr) DependUpon(constantField);
    if (thresholdField != nullptr) DependUpon(thresholdField);
}

Boolean CBreakCondition::IBreakCondition(Handle aRecord, StringPtr destination) {
    Build(aRecord);
    BeginModalDialog();
    const int32_t ended = DoModalDialog(cmdOK);
    CView::ForceNextPrepare();
    // Copies the length byte and the text, up to 256 bytes, so the destination must have room for
    // a full Str255. This happens after Cancel as well.
    if (destination != nullptr) std::memcpy(destination, expression, expression[0] + 1u);
    return ended == cmdOK;
}

void CBreakCondition::SetOperatorButtons(int32_t on) {
    // Turns on the one button that matches and all the others off. With 0 none matches, which is
    // how a record without a comparison is shown.
    for (int32_t command = kFirstOperator; command <= kLastOperator; ++command)
        if (CButton* b = Dialog()->FindButton(command)) b->SetValue(command == on ? 1 : 0);
}

void CBreakCondition::SetCheck(int32_t command, Boolean on) {
    if (CButton* b = Dialog()->FindButton(command)) b->SetValue(on ? 1 : 0);
}

Boolean CBreakCondition::CheckOn(int32_t command) {
    CButton* b = Dialog()->FindButton(command);
    // A button that isn't in the dialog counts as off.
    return b != nullptr && b->GetValue() != 0;
}

// Works from the record alone, so callers must store their change before they call it. Without a
// breakpoint list the old text stays.
void CBreakCondition::DrawExpression() {
    CBreakPointList* list = ActiveList();
    if (list == nullptr) return;
    list->GetExpressionString(record, expression);
    if (expressionView != nullptr && member(expressionView, CAbstractText))
        static_cast<CAbstractText*>(expressionView)->SetTextString(expression);
}

void CBreakCondition::DoCommand(int32_t theCommand) {
    if (theCommand < 0) {
        // A list sends the negative of base * 65536 plus a smaller part. For -655360005 the
        // division gives 10000, the left list.
        const int32_t base = -theCommand / 65536;
        CVariablesPane* list = base == kLeftListBase ? leftList : base == kRightListBase ? rightList : nullptr;
        if (list == nullptr) {
            CDLOGParserDir::DoCommand(theCommand);
            return;
        }
        int16_t kind, font, size, face;
        RGBColor colour;
        Str255 name;
        // The return value is the group the chosen name belongs to. It is stored as the operand's
        // kind next to the name.
        const int16_t group = list->GetStringFromItem(list->selection, &kind, name, &font, &size, &face, &colour);
        uint8_t* r = Bytes(record);
        if (list == leftList) {
            r[breakpoint::kLeftKind] = static_cast<uint8_t>(group);
            BreakConditionSetName(r + breakpoint::kLeft, name);
        } else {
            r[breakpoint::kRightKind] = static_cast<uint8_t>(group);
            BreakConditionSetName(r + breakpoint::kRightVariable, name);
            // Choosing a variable on the right takes the place of the constant, so the box must
            // not stay checked.
            SetCheck(kCmdConditionConstant, false);
        }
        DrawExpression();
        return;
    }
    uint8_t* r = Bytes(record);
    switch (theCommand) {
    case cmdOK: {
        if (thresholdField != nullptr) {
            Str255 text;
            thresholdField->GetTextString(text);
            // Read once more from the field, so the stored time is the one shown when OK is
            // pressed.
            const double threshold = str2numKor(text);
            std::memcpy(Bytes(record) + breakpoint::kEarliest, &threshold, 8);
        }
        // Both fields are detached before the dialog ends, so no late change reaches the record.
        if (constantField != nullptr) CancelDependency(constantField);
        if (thresholdField != nullptr) CancelDependency(thresholdField);
        EndDialog(cmdOK, false);
        return;
    }
    case cmdCancel:
        // Copies the saved bytes into the same handle, so other holders of the record keep a valid
        // handle and see the old condition.
        HandToXHand(savedCopy, record);
        if (constantField != nullptr) CancelDependency(constantField);
        if (thresholdField != nullptr) CancelDependency(thresholdField);
        EndDialog(cmdCancel, false);
        return;
    case kCmdConditionShown:
        r[breakpoint::kShown] = CheckOn(kCmdConditionShown) ? 0 : 1;
        return;
    case kCmdConditionConstant:
        // Checked, the right side becomes the literal and the list loses its selection. Unchecked,
        // the kind is taken again from the item selected in the right list.
        if (CheckOn(kCmdConditionConstant)) {
            r[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
            if (rightList != nullptr) {
                rightList->selection = 0;
                rightList->Refresh();
            }
        } else if (rightList != nullptr) {
            int16_t kind, font, size, face;
            RGBColor colour;
            Str255 name;
            r[breakpoint::kRightKind] = static_cast<uint8_t>(
                rightList->GetStringFromItem(rightList->selection, &kind, name, &font, &size, &face, &colour));
        }
        DrawExpression();
        return;
    // Empties the condition but stays in the dialog. The threshold time is left alone, and Cancel
    // can still bring everything back.
    case kCmdConditionClear:
        if (leftList != nullptr) {
            leftList->selection = 0;
            leftList->Refresh();
        }
        SetOperatorButtons(0);
        r[breakpoint::kCompare] = 0;
        if (rightList != nullptr) {
            rightList->selection = 0;
            rightList->Refresh();
        }
        SetCheck(kCmdConditionConstant, false);
        SetCheck(kCmdConditionShown, false);
        if (constantField != nullptr) constantField->SetTextString(reinterpret_cast<const unsigned char*>(""));
        if (expressionView != nullptr && member(expressionView, CAbstractText))
            static_cast<CAbstractText*>(expressionView)->SetTextString(reinterpret_cast<const unsigned char*>(""));
        r = Bytes(record);
        // 1 goes with the unchecked button set above, since the byte is its reverse.
        r[breakpoint::kShown] = 1;
        r[breakpoint::kLeft] = 0;
        r[breakpoint::kRightVariable] = 0;
        DrawExpression();
        return;
    default:
        // The cases above come first, so this range test sees only commands that none of them
        // handled.
        if (theCommand >= kFirstOperator && theCommand <= kLastOperator) {
            SetOperatorButtons(theCommand);
            r[breakpoint::kCompare] = static_cast<uint8_t>(theCommand);
            DrawExpression();
            return;
        }
        CDLOGParserDir::DoCommand(theCommand);
    }
}

// Follows typing in the two fields, so the condition text keeps up with each change. Other reasons
// and other senders go on to the base class.
void CBreakCondition::ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) {
    if (reason == kDialogTextTyping && aProvider != nullptr) {
        Str255 text;
        if (aProvider == constantField) {
            constantField->GetTextString(text);
            uint8_t* field = Bytes(record) + breakpoint::kRightLiteral;
            // Only the constant's text is stored; whether it is used depends on the kind set by
            // the constant button.
            field[0] = std::min<uint8_t>(text[0], 63);
            std::memcpy(field + 1, text + 1, field[0]);
            DrawExpression();
            return;
        }
        if (aProvider == thresholdField) {
            thresholdField->GetTextString(text);
            const double threshold = str2numKor(text);
            std::memcpy(Bytes(record) + breakpoint::kEarliest, &threshold, 8);
            DrawExpression();
            return;
        }
    }
    CDLOGParserDir::ProviderChanged(aProvider, reason, info);
}

// Frees only the saved copy; the record stays with its owner.
void CBreakCondition::Dispose() {
    if (savedCopy != nullptr) DisposeHandle(savedCopy);
    savedCopy = nullptr;
    constantField = nullptr;
    CDLOGParserDir::Dispose();
}
