// devtools/structure/CStructurePrinter.h
#pragma once
// The printer a structure window owns. Print asks which sections of the block type to
// print (icon, connectors, dialog, source, help; a hierarchical block's window offers its
// submodel in place of dialog and source) and then prints them one after another through
// the window's pagination.
#include <initializer_list>

#include "framework/dialogs/CDLOGParserDir.h"
#include "shell/printing/CKorvanPrinter.h"

class CStructureDoc;

// The choice dialogs and the item that prints.
constexpr int16_t kStructurePrintDialog = 803;
constexpr int16_t kHStructurePrintDialog = 804;
constexpr int16_t kStructurePrintOK = 100;
// Their check boxes.
enum : int16_t {
    kWantIconItem = 4, kWantConnectorsItem = 5, kWantDialogItem = 6, kWantCodeItem = 7, kWantHelpItem = 8,
    kWantAllTabsItem = 11,
    kHWantSubmodelItem = 6, kHWantHelpItem = 7,
};

// The choice dialog of a library block's window. Every section starts chosen but the
// dialog's other tabs.
class CStructureDLOG : public CDLOGParserDir {
    DECLARE_CLASS_INFO(CStructureDLOG)
public:
    virtual void IStructureDLOG(CDirectorOwner* aSupervisor);
    Boolean ItemOn(int16_t item);
    void SetItemOn(int16_t item, Boolean on);

protected:
    void StartChosen(CDirectorOwner* aSupervisor, int16_t dialogID, std::initializer_list<int16_t> chosen);
};

// The choice dialog of a hierarchical block's window.
class CHStructureDLOG : public CStructureDLOG {
    DECLARE_CLASS_INFO(CHStructureDLOG)
public:
    virtual void IHStructureDLOG(CDirectorOwner* aSupervisor);
};

class CStructurePrinter : public CKorvanPrinter {
    DECLARE_CLASS_INFO(CStructurePrinter)
public:
    Boolean IStructurePrinter(CDocument* aDocument, THPrint aPrintRecord);
    // The Print command of a library block's window, and of a hierarchical block's.
    void DoPrint() override;
    virtual void DoPrintH();
    // Run the choice dialogs; answer the item that ended them (kStructurePrintOK prints)
    // and, on OK, keep the choices.
    virtual int16_t structureDLOG();
    virtual int16_t HstructureDLOG();
    // Prints the chosen sections of the front structure window (or of the one whose
    // dialog editor is in front) over the job's page range.
    virtual void DoPrintStructure(int16_t kind);
    virtual void DoPrintHStructure(int16_t kind);

    // Prints `doc`'s pages of the job's range into the job: a hierarchical block's
    // submodel, printed as a model through a document made for the print.
    virtual void PrintPartOfJob(CDocument* doc);
    // While a hierarchical block's job runs, its parts print into one print document.
    Boolean KeepsPrintDocument() override;
    void ClosePrintMgr() override;

    Boolean wantIcon, wantConnectors, wantDialog, wantSubmodel, wantCode, wantHelp, wantAllTabs;

private:
    // The dialog, then the job dialog; true when the job is to go ahead.
    Boolean AskForJob(Boolean hierarchical);
    CStructureDoc* DocumentToPrint();
    void PrintSections(CStructureDoc* doc);
    void EndJob();

    Boolean jobRunning_ = false;
};
