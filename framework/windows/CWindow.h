// framework/windows/CWindow.h
#pragma once
// The view that owns one Toolbox window: made from a 'WIND' resource or from parameters,
// marked with window kind 1001 and carrying itself in the reference constant so that the
// desktop and the switchboard find it. It keeps its size limits, zoom state and last
// size, draws its panes on update events, and carries activation, dragging, growing,
// zooming and moving between the Toolbox, its director and the desktop.
#include "framework/views/CView.h"

class CDesktop;
class CDirector;

// The window kind that marks a window of the framework.
constexpr int16_t kFrameworkWindowKind = 1001;

class CWindow : public CView {
    DECLARE_CLASS_INFO(CWindow)
public:
    void IWindow(int16_t windowID, Boolean aFloating, CDesktop* anEnclosure, CDirector* aSupervisor);
    void INewWindow(const Rect* bounds, Boolean isVisible, int16_t aProcID, Boolean aFloating, Boolean hasGoAway,
                    CDesktop* anEnclosure, CDirector* aSupervisor);
    void IWindowX();
    void Dispose() override;

    virtual void MakeMacWindow(int16_t windowID);
    virtual void MakeNewMacWindow(const Rect* bounds, int16_t aProcID, Boolean hasGoAway);
    virtual void Close();
    virtual Boolean IsFloating();
    virtual Boolean IsModal();
    virtual Boolean IsColor();
    virtual void SetModal(Boolean isModal);
    virtual void SetTitle(ConstStr255Param title);
    virtual void GetTitle(Str255 title);
    virtual void SetActClick(Boolean wants);
    virtual Boolean WantsActClick();
    virtual void SetSizeRect(const Rect* aSizeRect);
    virtual void SetStdState(const Rect* stdState);
    virtual void SetHelpResID(int16_t anID);
    virtual void Select();
    virtual void ShowResume();
    virtual void HideSuspend();
    virtual void ShowOrHide(Boolean showFlag);
    virtual void ShowFloat();
    virtual void HideFloat();
    virtual void SetShowFloatLoc(Point where);
    virtual void Drag(EventRecord* macEvent);
    virtual void Resize(EventRecord* macEvent);
    virtual void Zoom(int16_t direction);
    virtual void Move(int16_t hGlobal, int16_t vGlobal);
    virtual void ChangeSize(int16_t width, int16_t height);
    virtual void MoveOffScreen();
    virtual void WinSize();
    virtual void Update();
    virtual void SetBackGroundColor();
    virtual void SetLastRect();

    void GetFrame(LongRect* theFrame) override;
    void GetInterior(LongRect* theInterior) override;
    void GetAperture(LongRect* theAperture) override;
    Boolean Contains(Point thePoint) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void DispatchClick(EventRecord* macEvent) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    int16_t GetHelpResID() override;
    void Prepare() override;
    void FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) override;

    // The CWindow of a Toolbox window, or none for a window the framework did not make.
    static CWindow* FromMacWindow(WindowPtr macWindow);

    int16_t procID;
    Rect sizeRect;             // top min height, left min width, bottom max height, right max width
    Boolean floating;
    Boolean colorWindow;
    Boolean modal;
    Boolean actClick;
    Point hiddenLocation;      // 32767, 32767 when none
    Point showFloatLoc;
    int16_t helpResID;
    int32_t lastWidth;
    int32_t lastHeight;
    Rect lastRect;

private:
    WindowPtr MacWindow() const { return reinterpret_cast<WindowPtr>(macPort); }
    CDirector* Director() const;
};

// List actions over windows.
void Window_Show(CObject* window);
void Window_Hide(CObject* window);
Boolean Window_IsVisible(CObject* window);

// What panoramas ask of their window: the strip a scroll uncovered is drawn at once, by
// the window's update. The start-up installs it.
class WindowsForPanoramas;
WindowsForPanoramas& WindowUpdatesAfterScrolls();
