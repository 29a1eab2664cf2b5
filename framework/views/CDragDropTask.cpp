// framework/views/CDragDropTask.cpp
#include "framework/views/CDragDropTask.h"

#include "framework/views/CDragPane.h"
#include "toolbox/memory/Memory.h"

// Undoes and redoes a drop by taking the data out of the destination pane and putting it back. The
// task owns the removed data only between an undo and the redo. A CDropWatch listens to both panes
// for it, and once either is disposed the task forgets them and Undo does nothing.
DEFINE_CLASS_INFO(CDragDropTask, CTask)
DEFINE_CLASS_INFO(CDropWatch, CCollaborator)

void CDropWatch::IDropWatch(CDragDropTask* aTask) {
    ICollaborator();
    task = aTask;
}

void CDropWatch::ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) {
    if (reason == kDragPaneDisposed && task != nullptr) task->ForgetPanes();
    CCollaborator::ProviderChanged(aProvider, reason, info);
}

void CDragDropTask::IDragDropTask(int16_t aNameIndex, CBureaucrat* aSupervisor, CDragPane* aPane, Boolean isCopy,
                                  CDragPane* aSource, CDragPane* aDestination) {
    ITask(aNameIndex);
    supervisor = aSupervisor;
    pane = aPane;
    source = aSource;
    destination = aDestination;
    copy = isCopy;
    removedData = nullptr;
    removedStyles = nullptr;
    // Either pane going away makes the task forget both.
    watch = new CDropWatch;
    watch->IDropWatch(this);
    // A drag from another program has no source, and a drag inside one pane names it twice; it is
    // then watched once.
    if (destination != nullptr) watch->DependUpon(destination);
    if (source != nullptr && source != destination) watch->DependUpon(source);
}

// Clears the pointers as it frees them, so calling it again with nothing held does no harm.
void CDragDropTask::DisposeRemoved() {
    if (removedData != nullptr) DisposePtr(removedData);
    if (removedStyles != nullptr) DisposePtr(removedStyles);
    removedData = nullptr;
    removedStyles = nullptr;
}

// The dependencies themselves end with the task's or the pane's Dispose.
void CDragDropTask::ForgetPanes() {
    source = nullptr;
    destination = nullptr;
    pane = nullptr;
}


void CDragDropTask::Undo() {
    if (destination == nullptr) return;   // a pane of the drop is gone
    if (destination == source && !copy) {
        // A move inside one pane: the text goes back where it came from.
        destination->RemoveDraggedStuff(&removedData, &removedStyles);
        // The data is freed at once and CTask::Undo is not called, so undone stays as it was and
        // the next call runs these same steps.
        source->AddDraggedStuff(removedData, removedStyles);
        DisposeRemoved();
        return;
    }
    if (!undone) {
        destination->RemoveDraggedStuff(&removedData, &removedStyles);
        CTask::Undo();
    } else {
        // Redo: the data goes back to the offset where the drop had inserted it.
        destination->sourceOffset = destination->insertOffset;
        destination->dragSourceMark = 1;
        destination->AddDraggedStuff(removedData, removedStyles);
        DisposeRemoved();
        CTask::Undo();
    }
}

void CDragDropTask::Dispose() {
    // The panes and the watch go first, so no notice can reach a half-disposed task.
    // CTask::Dispose comes last, as the steps before it still use the fields.
    ForgetPanes();
    __ForgetObject(watch);
    DisposeRemoved();
    CTask::Dispose();
}
