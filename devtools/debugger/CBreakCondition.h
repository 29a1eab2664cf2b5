// devtools/debugger/CBreakCondition.h
#pragma once
// The modal dialog in which a breakpoint gets its condition: a variable of the block
// compared with another variable or a constant, or tested for NoValue, and a time from
// which the breakpoint stops. It writes into the breakpoint record as the user works and
// puts the record back as it was when the user cancels; the stop test reads the record.
#include "framework/dialogs/CDLOGParserDir.h"

class CBlock;
class CDialog;
class CDialogText;
class CVariablesPane;
class CView;

constexpr int16_t kBreakConditionDLOG = 492;
// The dialog's views and commands.
enum : int32_t {
    kConditionLeftView = 3, kConditionRightView = 4, kConditionConstant = 17, kConditionExpression = 21,
    kConditionThreshold = 22,
    kCmdConditionShown = 1000, kCmdConditionConstant = 1001, kCmdConditionClear = 1002,
};
constexpr int16_t kLeftListBase = 10000, kRightListBase = 11000;

class CBreakCondition : public CDLOGParserDir {
    DECLARE_CLASS_INFO(CBreakCondition)
public:
    // Runs the dialog for the record; true when it ended with OK. `expression`, when given,
    // receives the condition text last shown. The caller frees the dialog.
    virtual Boolean IBreakCondition(Handle aRecord, StringPtr expression);
    // Shows the record's condition as text.
    virtual void DrawExpression();

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) override;

    // Opens the dialog without running it (the modal run is IBreakCondition's last step).
    void Build(Handle aRecord);
    void SetOperatorButtons(int32_t on);
    void SetCheck(int32_t command, Boolean on);
    Boolean CheckOn(int32_t command);
    CDialog* TheDialog() const { return Dialog(); }

    Handle record;              // not owned
    Handle savedCopy;           // owned
    CBlock* itsBlock;           // not owned
    CVariablesPane* leftList;
    CVariablesPane* rightList;
    CView* leftView;
    CView* rightView;
    CDialogText* constantField;
    CView* expressionView;
    CDialogText* thresholdField;
    Str255 expression;
};
