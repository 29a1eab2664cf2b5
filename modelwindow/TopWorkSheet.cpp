// modelwindow/TopWorkSheet.cpp
#include "modelwindow/TopWorkSheet.h"

#include "framework/controls/CScrollPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "modelwindow/CWorkShtPane.h"

CWorkSht* GetTopWorkSheet() {
    CWindow* front = gDesktop != nullptr ? gDesktop->GetTopTCLWindow() : nullptr;
    if (front == nullptr) return nullptr;
    front->Prepare();
    CView* pane = front->FindSubview(Point{10, 10});
    // A scroll pane is only the holder: its panorama is what may be the worksheet pane. Anything
    // else at the point fails the type test below and gives null.
    if (member(pane, CScrollPane)) pane = static_cast<CScrollPane*>(pane)->panorama;
    if (member(pane, CWorkShtPane)) return static_cast<CWorkShtPane*>(pane)->worksheet;
    return nullptr;
}
