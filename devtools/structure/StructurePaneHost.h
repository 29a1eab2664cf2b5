// devtools/structure/StructurePaneHost.h
#pragma once
// What the panes of a block structure window need of the window: where they go (its
// window, its document as their supervisor, its layout for their resize boxes), the
// working copies of the block type's resources they show, and the marks that make saving
// the block write those resources again. A block structure window implements both
// interfaces; the panes know the window only through them.
#include "devtools/structure/CDebugToolsGrid.h"
#include "toolbox/MacTypes.h"

class CDocument;
class CView;
class MarginDocument;
class StructureLayout;

// What a source pane needs of the document whose text it edits: a structure window, an
// include file window or a debugger's source window.
class ScriptPaneHost {
public:
    virtual ~ScriptPaneHost() = default;

    // The window the pane's scroll pane goes into and the document that supervises it
    // (keeping its undo tasks).
    virtual CView* ScriptWindow() = 0;
    virtual CDocument* ScriptDocument() = 0;
    // The text was edited: a structure window sets its source-changed mark, any other
    // document its changed mark.
    virtual void MakeSourceDirty() = 0;
    // The block type's source as the library holds it ('VORL'), and a number that changes
    // whenever that source is replaced; none without a block type.
    virtual Handle BlockSource() { return nullptr; }
    virtual int32_t BlockSourceChangeCount() { return 1; }
    // The debugger window whose breakpoint margin the pane carries; none elsewhere.
    virtual MarginDocument* DebuggerDocument() { return nullptr; }
};

class StructurePaneHost : public ScriptPaneHost, public ToolRowHost {
public:
    virtual StructureLayout* PaneLayout() = 0;

    // Working copies of the block type's dialog items ('MSTA') and connector list
    // ('CLST'), none when the block type has no such resource; its debug information
    // ('DBUG') is ToolRowHost::DebugInfo.
    virtual Handle DialogItems() = 0;
    virtual Handle ConnectorList() = 0;
    // The view that has the keyboard when the source is edited: the source pane.
    virtual CView* SourceView() = 0;

    // TestAllNames: true when the name is taken by a dialog item (other than exceptItem,
    // -1 for none), a connector or a name of the block's code.
    virtual Boolean NameTaken(ConstStr255Param name, int16_t exceptItem) = 0;
    // Connectors: the mark read by the save, and the icon's connector objects.
    virtual void MarkConnectorsChanged() = 0;
    virtual void SelectIconConnector(int16_t number) = 0;
    // direction: 0 input, 1 output.
    virtual void SetIconConnectorDirection(int16_t number, Byte direction) = 0;
    // The connector list's own edits: a new connector at the end under the first free
    // default name (answers its number, 0 when none could be added), and removing one.
    virtual int16_t NewConnector() = 0;
    virtual void RemoveConnector(int16_t number) = 0;
    // Recomputes the window's changed mark from its change flags.
    virtual void SetDirty() = 0;
};
