// plot/window/CSignalBox.h
#pragma once
// The trace-properties window of one graph: a small floating window with the "hold
// redraw" check box and the signal key. Made hidden with its graph; the palette's first
// button shows and hides it; its place is kept in the plotter.
#include "framework/windows/CDirector.h"

class CCheckBox;
class CGrafData;
class CPlotPane;
class CScrollPane;
class CSignalKey;

constexpr int16_t kSignalBoxWidth = 212;
constexpr int16_t kSignalBoxMaxRows = 8;
constexpr int32_t kCmdHoldRedraw = 11111;

class CSignalBox : public CDirector {
    DECLARE_CLASS_INFO(CSignalBox)
public:
    virtual void ISignalBox(CDirectorOwner* aSupervisor, CGrafData* aPlot, CPlotPane* aPane, CObject* aTable,
                            CBureaucrat* paneSupervisor);
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void CloseWind(CWindow* theWindow) override;
    virtual void Voila();
    virtual void AddTrace();
    virtual void Panes();
    virtual void SaveWind();

    CGrafData* plot;
    CPlotPane* plotPane;
    CObject* dataTable;
    CBureaucrat* paneSupervisor;
    CCheckBox* checkBox;
    CScrollPane* scrollPane;
    CSignalKey* key;
    Boolean shown;
    Boolean paneGone;
};
