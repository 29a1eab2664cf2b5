// dialogs/EmbedAutomation.h
#pragma once
// Block code's automation reaches the model's embedded objects through here: a worksheet
// OLE object by its block number, a dialog's embedded-object item by block number and
// item name. The objects are documents of other programs kept in their stored form, with
// no automation interface on the bus: they answer no members, and what block code can do
// with them is insert them (from a file) and select them.
#include "runtime/links/AutomationCalls.h"

class CBlock;
class CContainerObj;
class CDlgEmbedPane;

class ProgramAutomationEmbeds : public runtime::AutomationEmbeds {
public:
    runtime::EmbeddedAutomation* GetTheEmbed(int32_t block, ConstStr255Param item) override;
    int32_t InsertWorksheetObject(ConstStr255Param classString, int32_t h, int32_t v) override;
};

// The embeds of the program, installed at start-up.
void InstallEmbedAutomation();
