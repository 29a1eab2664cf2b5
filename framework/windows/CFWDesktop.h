// framework/windows/CFWDesktop.h
#pragma once
// The application's desktop: floating windows (palettes, the Tools window) in a list of
// their own, kept above the document windows and below any modal window.
#include "framework/windows/CDragDesktop.h"

class CFWDesktop : public CDragDesktop {
    DECLARE_CLASS_INFO(CFWDesktop)
public:
    void IFWDesktop(CBureaucrat* aSupervisor);
    void Dispose() override;

    virtual void CalcTopFloat();

    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void AddWind(CWindow* theWindow) override;
    void RemoveWind(CWindow* theWindow) override;
    void SelectWind(CWindow* theWindow) override;
    void ShowWind(CWindow* theWindow) override;
    void HideWind(CWindow* theWindow) override;
    void DragWind(CWindow* theWindow, EventRecord* macEvent) override;

    CList* floats;           // floating windows, front to back; owned
    CWindow* topFloat;
};
