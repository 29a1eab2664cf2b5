// framework/dialogs/CDLOGTabs.h
#pragma once
// A program dialog whose items are spread over tabs as in block dialogs: an 'MSTA' item
// table and a 'PARM' block header under the dialog's id make a block-type record, whose
// tabs the strip of block dialogs shows above the items; each item takes its tab number
// and display-only state from its 'MSTA' record.
#include "framework/dialogs/CDLOGParser.h"

class CDLOGTabs : public CDLOGParser {
    DECLARE_CLASS_INFO(CDLOGTabs)
public:
    virtual void IDLOGTabs(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor);
    // Shows the items of the tab, when there is a tab strip.
    virtual void ChangeTabSelection(int32_t tab);

    void Dispose() override;
    // A tabbed dialog never scrolls: the flags are ignored.
    void MakePanorama(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) override;

    CObject* tabVocab;   // the block-type record; owned
    CPane* tabGrid;      // the tab strip, in the view tree
    Boolean hasTabResources;
    Handle mstaResource;   // of the program's resource file; not owned
    Handle parmResource;

protected:
    // Tab moves between the text fields only.
    Boolean IsTabCandidate(CView* view) override;
};

// Bits of an 'MSTA' record's flags byte.
constexpr uint8_t kMstaTabMask = 0x0F;
constexpr uint8_t kMstaDisplayOnly = 0x20;
