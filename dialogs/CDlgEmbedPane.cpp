// dialogs/CDlgEmbedPane.cpp
#include "dialogs/CDlgEmbedPane.h"

#include "dialogs/EmbedAutomation.h"

#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "framework/menus/CBartender.h"
#include "model/blocks/ServerPanes.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CEmbed.h"
#include "modelwindow/DialogEmbeds.h"
#include "shell/embed/StandardInsert.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"

// Keeps a pane, its CEmbed site and the bytes the block stores for one item position in step.
// BindToBlock gives the pane a block and loads the stored bytes into a fresh site, through which
// drawing and verbs then go. New or changed bytes travel back through UpdateStorageData, which
// compares them with the record before writing. StoreChangedBytes, hooked up by
// InstallDialogEmbeds, does this for a change reported by a site and then rebinds the item's other
// panes. IDlgEmbedPane must run before BindToBlock, because the site is built from the item number
// and frame it sets.
DEFINE_CLASS_INFO(CDlgEmbedPane, CPane)

namespace {

constexpr int32_t kCmdInsertObject = 9009, kCmdFirstVerb = 9021, kCmdLastVerb = 9033, kCmdEditVerb = 9022;

// The item's record takes the new bytes, and the block's other panes of the same item
// (the dialog's, the clones) show them.
void StoreChangedBytes(CEmbed* embed) {
    if (!member(embed->pane, CDlgEmbedPane)) return;
    auto* changed = static_cast<CDlgEmbedPane*>(embed->pane);
    // The record has to be written first, because BindToBlock below makes the other panes read
    // their object from it.
    changed->UpdateStorageData(false);
    if (changed->itsBlock == nullptr) return;
    std::vector<CObject*> panes = ServerPanes(changed->itsBlock);
    // The open dialog's own pane is looked up by item number and added to the list; the test below
    // still checks its block and position.
    if (CObject* doc = changed->itsBlock->openDoc; member(doc, CKorvanDlgDoc)) {
        CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(doc)->itsDialog;
        if (dialog != nullptr) panes.push_back(dialog->FindViewByID(static_cast<int16_t>(changed->itemNumber)));
    }
    for (CObject* o : panes)
        if (o != changed && member(o, CDlgEmbedPane)) {
            auto* other = static_cast<CDlgEmbedPane*>(o);
            if (other->itsBlock == changed->itsBlock && other->position == changed->position)
                other->BindToBlock(other->itsBlock, other->position, other->itemMessage);
        }
}

}  // namespace

void CDlgEmbedPane::IDlgEmbedPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, int32_t anItemNumber, CBlock* aBlock,
                                  Boolean ignoreTheTab) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    SetCanBeGopher(true);
    itemNumber = anItemNumber;
    ignoreTab = ignoreTheTab;
    itsBlock = aBlock;
    // -1 means no record in the block's embed list yet; BindToBlock looks up the real index.
    embedIndex = -1;
    tabNumber = 0;
}

void CDlgEmbedPane::GetItemRect(Rect* r) { FrameToQDR(&frame, r); }

// May be called again on a bound pane: the old site goes and a new one is loaded from the record.
// Without stored bytes the site stays without an object, and a double click then offers to insert
// one.
void CDlgEmbedPane::BindToBlock(CBlock* aBlock, int16_t aPosition, int16_t aMessage) {
    itsBlock = aBlock;
    position = aPosition;
    itemMessage = aMessage;
    if (site != nullptr) site->Dispose();
    Rect r;
    GetItemRect(&r);
    site = new CEmbed;
    site->IEmbed(nullptr, aBlock, itemNumber, &r, true);
    site->SetCurrentWindow(this, nullptr, aBlock, itemNumber, r, false);
    embedIndex = FindEmbed(aBlock, aPosition);
    std::vector<uint8_t> bytes;
    if (EmbedStorage(aBlock, aPosition, &bytes)) {
        site->EstablishStorage(bytes.data(), static_cast<int32_t>(bytes.size()));
        site->Load(r);
    }
    Refresh();
}

void CDlgEmbedPane::Dispose() {
    // The block must forget this pane before it goes, or its list of server items would keep a
    // dead pointer.
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    if (site != nullptr) {
        // A file still open in its program is taken back before the item goes.
        site->TakeBackOpenedFile();
        site->Dispose();
        site = nullptr;
    }
    CPane::Dispose();
}

void CDlgEmbedPane::Draw(Rect*) {
    Rect r;
    GetItemRect(&r);
    if (site == nullptr) {
        // An item of no block (the dialog editor's): its place, as an empty item shows.
        static const char kNone[] = "No embedded object.";
        EraseRect(&r);
        TETextBox(kNone, static_cast<int32_t>(sizeof kNone - 1), &r, teCenter);
        MacFrameRect(&r);
        return;
    }
    site->SetCurrentWindow(this, nullptr, itsBlock, itemNumber, r, true);
    site->Draw(nullptr, printing, false);
}

// An inactive pane ignores clicks. A single click marks the worksheet changed and sends the item's
// message to the block; a double click returns before that and goes to the object instead.
void CDlgEmbedPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!active) return;
    BecomeGopher(true);
    if (gClicks >= 2) {
        DoubleClick();
        return;
    }
    CPane::DoClick(hitPt, modifierKeys, when);
    if (itsBlock != nullptr) {
        if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
        itsBlock->CallMod(itemMessage, false, false);
    }
}

void CDlgEmbedPane::DoubleClick() {
    if (site == nullptr) return;
    if (!site->objectPresent) {
        DoCommand(kCmdInsertObject);
        return;
    }
    site->Activate(kVerbPrimary);
}

void CDlgEmbedPane::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdInsertObject) {
        static const unsigned char kNoClass[1] = {0};
        CreateEmbeddedObject(kNoClass);
        return;
    }
    if (theCommand >= kCmdFirstVerb && theCommand <= kCmdLastVerb) {
        // The verb is the distance from the first command, so 9021 runs verb 0 and 9022 verb 1.
        if (site != nullptr) site->Activate(theCommand - kCmdFirstVerb);
        return;
    }
    CPane::DoCommand(theCommand);
}

void CDlgEmbedPane::UpdateMenus() {
    CPane::UpdateMenus();
    if (gBartender == nullptr || site == nullptr || itsBlock == nullptr) return;
    if (!site->objectPresent) gBartender->EnableCmd(kCmdInsertObject);
    if (site->HasVerbs()) {
        gBartender->EnableCmd(kCmdFirstVerb);
        gBartender->EnableCmd(kCmdEditVerb);
    }
}

// Refuses with a beep when the item already holds an object. Otherwise the user picks a file, a
// new site makes the object from it, and the bytes go into the block's record only if that
// succeeded.
Boolean CDlgEmbedPane::CreateEmbeddedObject(ConstStr255Param className) {
    if (itsBlock == nullptr || site == nullptr) return false;
    if (site->objectPresent) {
        SysBeep(1);
        return false;
    }
    InsertObjectRequest request;
    if (StandardInsert(&request, className) != kInsertOk) return false;
    if (!request.fromFile) {
        EmbedClassError(className);
        return false;
    }
    const std::string& path = request.file;
    if (path.empty()) {
        EmbedError(kMsgObjectNotMade, "The chosen file cannot be found.");
        return false;
    }
    // A fresh site: an object is made only once in one.
    Rect r;
    GetItemRect(&r);
    site->Dispose();
    site = new CEmbed;
    site->IEmbed(nullptr, itsBlock, itemNumber, &r, true);
    site->SetCurrentWindow(this, nullptr, itsBlock, itemNumber, r, false);
    const Boolean made = site->CreateFromFile(path) != 0;
    // The object exists only in the site until this call puts its bytes into the block.
    if (made) UpdateStorageData(false);
    Refresh();
    return made;
}

// Returns early with the known index when the record already holds the same bytes, so the
// worksheet is marked changed only for a real difference. A site without storage leaves the record
// as it is and just looks its index up again.
int32_t CDlgEmbedPane::UpdateStorageData(Boolean save) {
    if (itsBlock == nullptr || site == nullptr) return -1;
    if (save) site->Update();
    if (!site->HasStorage()) return embedIndex = FindEmbed(itsBlock, position);
    std::vector<uint8_t> stored;
    if (EmbedStorage(itsBlock, position, &stored) && stored == site->StorageBytes()) return embedIndex;
    embedIndex = EstablishEmbedIndex(itsBlock, site->StorageBytes(), position);
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    return embedIndex;
}

void InstallDialogEmbeds() {
    gEmbedChanged = StoreChangedBytes;
    InstallEmbedAutomation();
}
