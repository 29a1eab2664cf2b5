// modelwindow/CHWorkShtPane.h
#pragma once
// The worksheet pane of a hierarchical block's structure window: the block type's
// contents, with one connector text per connector of the block. It adds, deletes, renames
// and finds those texts as the window's connector list changes.
#include "modelwindow/CWorkShtPane.h"

class CConTextBlock;

class CHWorkShtPane : public CWorkShtPane {
    DECLARE_CLASS_INFO(CHWorkShtPane)
public:
    // IWorkShtPane's arguments; the pane then takes the keyboard.
    virtual void IHWorkShtPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                               CWorkSht* aWorkSht);
    // Connector text n (from 1) at the place point; the texts from n on move up one.
    virtual CConTextBlock* AddNewHConnector(int16_t n, ConstStr255Param name);
    // Removes connector text `number`; the texts above it move down one. Nothing without it.
    virtual void DeleteConnector(int16_t number);
    // Scrolls connector text n into view and selects it alone; 0 does nothing.
    virtual void SelectConText(int16_t n);
    // The first object whose connector number is n, or null.
    virtual CWorkShtObj* FindConText(int16_t n);
    virtual void ChangeConText(int16_t n, ConstStr255Param name);

    // The end of an in-place edit here: the text is redrawn; a connector text joins
    // nothing by its name, it renames the block's connector, so the structure window's
    // connector list is made again at once; any other text joins its name's texts. A
    // text on a net then has its net's connection message sent and the net redrawn, and
    // the simulation order is redone. True: the joins are made.
    Boolean EditedTextBack(CTextBlock* text) override;

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Activate() override;
    void Deactivate() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;

    int32_t printOrigin[2];   // the scroll pane's origin, kept while the pane prints
};
