// framework/views/CDragDropTask.h
#pragma once
// The undoable drop of a drag: it takes the dropped data out of the destination again and
// puts it back on redo; a move inside one pane goes back to where it came from. The task
// keeps its own source and destination and forgets both when either pane is disposed,
// after which undo and redo do nothing.
#include "framework/core/CBureaucrat.h"
#include "framework/core/CTask.h"

class CDragPane;
class CDragDropTask;

// Hears the panes of a drop for its task (a task is no collaborator): when either is
// disposed, the task forgets both.
class CDropWatch : public CCollaborator {
    DECLARE_CLASS_INFO(CDropWatch)
public:
    void IDropWatch(CDragDropTask* aTask);
    void ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) override;
    CDragDropTask* task;
};

class CDragDropTask : public CTask {
    DECLARE_CLASS_INFO(CDragDropTask)
public:
    virtual void IDragDropTask(int16_t aNameIndex, CBureaucrat* aSupervisor, CDragPane* aPane, Boolean isCopy,
                               CDragPane* aSource, CDragPane* aDestination);
    void Undo() override;
    void Dispose() override;
    // Either pane is being disposed: undo and redo do nothing from now on.
    void ForgetPanes();

    CBureaucrat* supervisor;
    CDragPane* pane;          // the pane the drop went into
    CDragPane* source;        // none once either pane is gone
    CDragPane* destination;
    Ptr removedData;          // owned
    Ptr removedStyles;        // owned
    Boolean copy;
    CDropWatch* watch;        // owned

private:
    void DisposeRemoved();
};
