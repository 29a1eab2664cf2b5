// dialogs/libraries/CLibsSelector.h
#pragma once
// The open libraries as a list of 18-pixel rows with a library icon and the file name,
// in gLibs order. The choice is kept in each library's selected flag; when asked, a
// double click opens the chosen libraries' windows.
#include "framework/controls/CListSelector.h"

constexpr int16_t kLibsRowWidth = 400;
constexpr int16_t kLibsRowHeight = 18;
constexpr int16_t kLibraryIcons = 300;   // 'SICN'

class CLibsSelector : public CListSelector {
    DECLARE_CLASS_INFO(CLibsSelector)
public:
    virtual void ILibsSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aCommandBase,
                               Boolean openOnDoubleClick);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DrawItem(int16_t item, Rect* box) override;
    Boolean IsSelected(int16_t item) override;
    void SelectItem(int16_t item) override;
    void UnselectItem(int16_t item) override;
    void Refresh() override;
    void DoDoubleClick() override;
    void Activate() override;
    void Deactivate() override;

    Boolean openOnDoubleClick;
};
