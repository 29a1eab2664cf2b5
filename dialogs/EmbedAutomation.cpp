// dialogs/EmbedAutomation.cpp
#include "dialogs/EmbedAutomation.h"

#include "blockcall/RuntimeErrorHook.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgEmbedPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CContainerObj.h"
#include "modelwindow/CEmbed.h"
#include "modelwindow/DialogEmbeds.h"
#include "shell/embed/StandardInsert.h"
#include "toolbox/files/Files.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// What block code holds of one embedded object for the length of one call: the worksheet
// object, the open dialog's item, or the block's record of a closed dialog's item.
class EmbedForBlockCode : public runtime::EmbeddedAutomation {
public:
    // Overwrites all four fields each time, so nothing from an earlier lookup survives. A
    // worksheet object comes with a null pane and block; a dialog item comes with a null object.
    void Set(CContainerObj* o, CDlgEmbedPane* p, CBlock* b, int16_t pos) {
        object = o, pane = p, block = b, position = pos;
    }
    int32_t GetDispatch() override { return 0; }
    int32_t GetInterface(int32_t) override { return 0; }
    int32_t FindDispID(ConstStr255Param) override { return runtime::kMemberNotFound; }
    bool GetDispatchName(int32_t, std::string*) override { return false; }
    // Gives 1 only when an object was made. An open dialog's pane does the work itself; a
    // worksheet object has neither pane nor block here, so it gets 0.
    int32_t InsertObjectInDialog(ConstStr255Param classString) override {
        if (pane != nullptr) return pane->CreateEmbeddedObject(classString) ? 1 : 0;
        if (block == nullptr) return 0;
        // The dialog is closed: the object goes straight into the block's record.
        std::vector<uint8_t> stored;
        if (EmbedStorage(block, position, &stored)) {
            SysBeep(1);   // an item holds one object
            return 0;
        }
        InsertObjectRequest request;
        // Any result but kInsertOk ends quietly with 0, while a choice that is not a file, or a
        // file with no path, shows an error first.
        if (StandardInsert(&request, classString) != kInsertOk) return 0;
        if (!request.fromFile) {
            EmbedClassError(classString);
            return 0;
        }
        const std::string& path = request.file;
        if (path.empty()) {
            EmbedError(kMsgObjectNotMade, "The chosen file cannot be found.");
            return 0;
        }
        // This embed only carries the data: it is filled from the file, its bytes go to the
        // block's record, and it is disposed whether or not the file could be read.
        auto* embed = new CEmbed;
        const Rect none = {0, 0, 100, 100};
        embed->IEmbed(nullptr, block, 0, &none, true);
        const int32_t made = embed->CreateFromFile(path);
        if (made != 0) {
            // Must run before Dispose, since the bytes come from the embed. The position is the
            // one EmbedStorage was asked about above.
            EstablishEmbedIndex(block, embed->StorageBytes(), position);
            if (block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
        }
        embed->Dispose();
        return made != 0 ? 1 : 0;
    }
    // Without a worksheet object or a pane that has a site, as with a closed dialog, this does
    // nothing.
    void Select(bool select, bool) override {
        if (object != nullptr) {
            if (select) object->SelectWkObj(true, true);
            else object->UnselectWkObj(true);
        } else if (pane != nullptr && pane->site != nullptr) {
            pane->site->Select(select, false);
        }
    }

private:
    CContainerObj* object = nullptr;
    CDlgEmbedPane* pane = nullptr;
    CBlock* block = nullptr;
    int16_t position = 0;
};

// The one instance that every successful GetTheEmbed returns. The next lookup refills it, so a
// caller must use the result before asking again and must not delete it.
EmbedForBlockCode sFound;
ProgramAutomationEmbeds sEmbeds;

}  // namespace

runtime::EmbeddedAutomation* ProgramAutomationEmbeds::GetTheEmbed(int32_t blockNumber, ConstStr255Param item) {
    const bool noItem = item == nullptr || item[0] == 0;
    if (blockNumber == 0 && noItem) return nullptr;
    CWorkSht* ws = gActiveModelWorkSht;
    // Block numbers count from 0 and the list from 1: with 5 entries, block 4 asks for entry 5 and
    // passes, while block 5 would need entry 6 and is refused.
    if (ws == nullptr || ws->globalBlocks == nullptr || blockNumber < 0 ||
        blockNumber + 1 > ws->globalBlocks->GetNumItems())
        return nullptr;
    auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(blockNumber + 1));
    // A worksheet object answers to its number alone; an item name given with it is ignored.
    if (member(obj, CContainerObj)) {
        sFound.Set(static_cast<CContainerObj*>(obj), nullptr, nullptr, 0);
        return &sFound;
    }
    if (!member(obj, CBlock) || noItem) return nullptr;
    auto* block = static_cast<CBlock*>(obj);
    Handle msta = BlockMsta(block);
    if (msta == nullptr) return nullptr;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t itemNumber = 0, position = 0;
    // A name that is not an embedded-object item raises a run-time error, unlike the other
    // failures here, which only return null.
    if (GetMstaNameOffset(msta, item, &record, &offset, &itemNumber, &position) != kMstaEmbedded) {
        runtime::RaiseRuntimeError(runtime::kErrNoEmbedItem);
        return nullptr;
    }
    // Stays null when the dialog is closed or the view found is of another class; insertion then
    // writes to the block's record.
    CDlgEmbedPane* pane = nullptr;
    if (member(block->openDoc, CKorvanDlgDoc)) {
        auto* doc = static_cast<CKorvanDlgDoc*>(block->openDoc);
        CView* view = doc->itsDialog != nullptr ? doc->itsDialog->FindViewByID(itemNumber) : nullptr;
        if (member(view, CDlgEmbedPane)) pane = static_cast<CDlgEmbedPane*>(view);
    }
    sFound.Set(nullptr, pane, block, position);
    return &sFound;
}

int32_t ProgramAutomationEmbeds::InsertWorksheetObject(ConstStr255Param classString, int32_t h, int32_t v) {
    if (gActiveModelWorkSht == nullptr) return 0;
    return KorvanInsertObject(gActiveModelWorkSht, classString, h, v);
}

void InstallEmbedAutomation() { runtime::SetAutomationEmbeds(sEmbeds); }
