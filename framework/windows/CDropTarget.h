// framework/windows/CDropTarget.h
#pragma once
// The program's one drop target: it takes any drag that offers plain text, lets the drag
// pane under the mouse show where the text would go, and on the drop hands the text and
// its optional style record to that pane. A drop that came from another program is made
// undoable with a drop task given to the pane's supervisor.
#include "framework/windows/DragObjects.h"

class CDropTarget : public IDropTarget {
public:
    CDropTarget();
    ~CDropTarget() override;

    HRESULT DragEnter(IDataObject* data, uint32_t keyState, Point pt, uint32_t* effect) override;
    HRESULT DragOver(uint32_t keyState, Point pt, uint32_t* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, uint32_t keyState, Point pt, uint32_t* effect) override;

    // The data of the drag in progress when it offers text; held until the drop or leave.
    IDataObject* acceptedData = nullptr;

private:
    void ReleaseAccepted();
};

// The one drop target, made by InstallDropTarget.
extern CDropTarget* lpDropTarget;

// Makes the drop target and gives it the text that other programs drop on the frame
// (dropped files stay with whoever opens them). The application's initialiser calls it
// after the drag panes' handlers are installed.
void InstallDropTarget();
void RemoveDropTarget();
