// framework/dialogs/CDialog.h
#pragma once
// A window that behaves as a dialog: its items sit on one canvas panorama (inside a scroll
// pane when asked), Tab and shift-Tab move the focus, Return and Enter click the default
// button, Escape and Command-period the Cancel button, and it will not close while a text
// field holds an invalid value.
#include "framework/windows/CWindow.h"

class CButton;
class CPanorama;
class CPane;

// What FindGophers fills for the focus order. The caller sets `current`.
struct tGopherInfo {
    CView* current = nullptr;
    Boolean foundCurrent = false;
    CView* first = nullptr;
    CView* last = nullptr;
    CView* next = nullptr;       // the first candidate after current; first when none
    CView* previous = nullptr;   // the last candidate before current; last when none
};

class CDialog : public CWindow {
    DECLARE_CLASS_INFO(CDialog)
public:
    // Dialog windows never float.
    void INewDialog(const Rect* bounds, Boolean isVisible, int16_t aProcID, Boolean hasGoAway,
                    CDesktop* anEnclosure, CDirector* aSupervisor);
    void IDialogX();

    virtual void DoTab(Boolean forward);
    virtual void FindGophers(tGopherInfo* info);
    // The first button, in MatchView order, whose click command is `theCmd`.
    virtual CButton* FindButton(int32_t theCmd);
    virtual void SetCmdEnable(int32_t theCmd, Boolean enable);
    virtual void SetDefaultCmd(int32_t theCmd);
    virtual void SetDefaultButton(CButton* aButton);
    virtual void ScrollToPane(CPane* thePane);
    // False when a text field holds an invalid value; that field has shown its alert and
    // takes the focus.
    virtual Boolean Validate();
    virtual void MakePanorama(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);

    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void Close() override;
    void Update() override;

    CButton* defaultButton;
    CPanorama* dialogPanorama;   // owned through the view tree
    Boolean scrollable;

protected:
    // Whether a really visible view is a Tab candidate (CDialog: any that can be gopher).
    virtual Boolean IsTabCandidate(CView* view);
    void WalkGophers(CView* parent, tGopherInfo* info);
};

// The standard commands of dialogs.
constexpr int32_t cmdOK = 100;
constexpr int32_t cmdCancel = 101;
