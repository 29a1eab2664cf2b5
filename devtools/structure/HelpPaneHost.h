// devtools/structure/HelpPaneHost.h
#pragma once
// What the help text pane needs of the block structure window it sits in: the window and
// its document, the layout its resize box keeps, the block type's help as stored ('HELP'
// text and 'styl' runs), and the marks that make saving the block write the help again.
// A block structure window implements it; the pane knows the window only through it.
#include "toolbox/MacTypes.h"

class CDocument;
class CView;
class StructureLayout;

class HelpPaneHost {
public:
    virtual ~HelpPaneHost() = default;

    // The window the pane's scroll pane goes into, and the document that supervises the
    // pane and keeps its undo tasks.
    virtual CView* HelpWindow() = 0;
    virtual CDocument* HelpDocument() = 0;
    virtual StructureLayout* HelpLayout() = 0;
    // The block type's 'HELP' resource and its 'styl' resource of the same name; none
    // when the block type has no help, or its help no styles.
    virtual Handle HelpText() = 0;
    virtual Handle HelpStyle() = 0;
    // The width of the printer's page while the pane prints.
    virtual int16_t PrintPageWidth() = 0;

    // Saving the block writes 'HELP' and 'styl' again when this was set.
    virtual void MarkHelpChanged() = 0;
    virtual void SetDirty() = 0;
};
