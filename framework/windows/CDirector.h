// framework/windows/CDirector.h
#pragma once
// The controller of one window: owns it, remembers which bureaucrat inside it was the
// gopher when it was last active, and carries activation, suspension and closing of the
// window through the chain of command. Documents, dialogs and palettes derive from it.
#include "framework/windows/CDirectorOwner.h"
#include "toolbox/MacTypes.h"

class CPane;
class CView;
class CWindow;

class CDirector : public CDirectorOwner {
    DECLARE_CLASS_INFO(CDirector)
public:
    // Enters the director into the supervisor's list; the subclass then makes the window.
    void IDirector(CDirectorOwner* aSupervisor);
    void Dispose() override;

    virtual void Activate();
    virtual void Deactivate();
    // The window's close box: the main window closes the director, another is disposed.
    virtual void CloseWind(CWindow* theWindow);
    virtual void ActivateWind(CWindow* theWindow);
    virtual void DeactivateWind(CWindow* theWindow);
    virtual Boolean IsActive();
    virtual Boolean OwnsWindow(CWindow* theWindow);
    virtual CWindow* GetTCLWindow();
    virtual CView* FindViewByID(int32_t anID);
    // A document answers its main pane (the window's background and erasing follow it).
    virtual CPane* DocumentMainPane() { return nullptr; }
    // A click that only brought the window forward, at a point of the window: a document may
    // remember where the person pointed.
    virtual void ClickBroughtForward(Point windowPt) { (void)windowPt; }

    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void RemoveDirector(CDirector* aDirector) override;
    void ActivateDirector(CDirector* aDirector) override;
    void DeactivateDirector(CDirector* aDirector) override;
    void Suspend() override;
    void Resume() override;
    Boolean Close(Boolean quitting) override;

    CWindow* window;
    CBureaucrat* gopher;
    Boolean reactivateOnResume;
    Boolean closing;
};

// The standard Close command.
constexpr int32_t cmdClose = 4;
