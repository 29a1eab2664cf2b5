// runtime/links/DDELinks.cpp
#include "runtime/links/DDELinks.h"
#include "runtime/links/OutsideStatements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "blockcall/ErrorContext.h"
#include "blockcall/NoValue.h"
#include "blockcall/math/RealValues.h"
#include "blockcall/NumberFormat.h"
#include "framework/core/CKorvanArray.h"
#include "host/bus/LinkBus.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/TableBinding.h"
#include "model/hblocks/CHBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/BlockHotLinks.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/RecordFile.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/arrays/TableLinks.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/ServedPanes.h"
#include "runtime/modelbuilding/ModelBuilding.h"
#include "runtime/modelbuilding/ModelBuildingWindows.h"
#include "runtime/prompts/UserPrompts.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorWords.h"
#include "shell/host/Launching.h"
#include "shell/PStringOps.h"
#include "shell/scrap/AppScrap.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/utilities/IntlUtilities.h"

namespace runtime {

// 1 while the session bus runs with this program's service on it. KorvanDDEInitialize sets it from
// the result of the bus start and KorvanDDEUninitialize clears it. The commands below test it
// before they reach for the bus, and give their failure value or raise a run-time error when it is
// 0.
uint8_t DDEEnabled = 0;
// When nonzero, an execute from a partner is handed to the chores and answered with success before
// its outcome is known, so the partner hears nothing of errors in the statements. When 0, the
// statements run inside the call and their error text goes back to the partner.
uint8_t gDDEServerAsync = 0;
// Milliseconds that connects, pokes, requests, executes and the start and stop of client advise
// loops wait for the partner. DDESetTimeOut replaces it.
int32_t gDDETimeOut = 10000;

namespace {

// Milliseconds for bringing a stored link back to life in ReAdvise. Kept apart from gDDETimeOut,
// so a model that sets a short wait for its own calls does not shorten this one.
constexpr int32_t kReadviseTimeOut = 10000;
// Bytes of a reply, counted after the change to Mac Roman, that KorvanDDERequestArray reads; the
// rest of a longer reply is dropped.
constexpr int32_t kRequestArrayLimit = 100000;
// Rows by which the receiving array grows, so that it is not resized for every line of the reply;
// the surplus is cut off at the end.
constexpr int32_t kArrayRowsStep = 100;
// In ticks of a sixtieth of a second: 120 give a started program two seconds, 10 are a sixth of a
// second before a reconnect.
constexpr int32_t kLaunchWaitTicks = 120, kReconnectTicks = 10;
constexpr int16_t kLaunchStrings = 140;   // the question and the error of starting a link's source
// The run-time error of an array argument that is no dynamic string array, in words: its
// number in the run-time errors names another error on this system.
constexpr const char* kNoStringArrayText =
    "The array given to IPCPokeArray or IPCRequestArray is not a dynamic array of strings (String, Str15 or Str31).";
// Program errors of the link commands (string list 300).
constexpr int16_t kErrUnsavedModel = 199, kErrNoLinkData = 201, kErrLinkNotMade = 202, kErrOtherModel = 208;

// --- Text at the edge ------------------------------------------------------------------------------

std::string DdeMac(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
std::string Utf8(ConstStr255Param p) { return MacRomanToUtf8(DdeMac(p)); }

// Cuts silently at `room`, so names for which a cut would change the meaning go through
// FromPartner instead. `p` must hold room + 1 bytes for the length byte, and room may not pass
// 255: with room 31, up to 32 bytes of a Str31 are written.
void DdeToP(const std::string& mac, unsigned char* p, size_t room = 255) {
    const size_t n = std::min(mac.size(), room);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, mac.data(), n);
}

// A topic or item from another program, in the program's string: false when it does not
// fit, for cut short it would name another model, file or item.
constexpr const char* kTooLong = "the name is too long (more than 255 bytes)";
// The length is judged after the conversion, because a letter outside ASCII takes several bytes in
// UTF-8 and one in Mac Roman: 200 accented letters arrive as 400 bytes and still fit. On false `p`
// is left unset, so a caller must not read it.
bool FromPartner(const std::string& utf8, Str255 p) {
    const std::string mac = Utf8ToMacRoman(utf8);
    if (mac.size() > 255) return false;
    DdeToP(mac, p);
    return true;
}

// A null worksheet gives the empty name. DDEPostAdvise depends on that, as it asks for the active
// model's name before it knows whether there is one.
void WorksheetName(CWorkSht* ws, Str255 name) {
    name[0] = 0;
    if (ws != nullptr) ws->GetName(name);
}

// --- Messages -----------------------------------------------------------------------------------

void ShowLinkMessage(const std::string& title, const std::string& text) {
    dialogs::AlertRequest box{};
    box.kind = dialogs::AlertKind::kStop;
    constexpr int16_t kWidth = 420, kHeight = 150;
    const Rect& screen = qd.screenBits.bounds;
    // The box is centred across the screen and has a third of the spare height above it, but it
    // stays at least 40 pixels from the top. On a screen of 1024 by 768, left is (1024 - 420) / 2
    // = 302 and top is (768 - 150) / 3 = 206.
    const int16_t left = static_cast<int16_t>(std::max(0, (screen.right - screen.left - kWidth) / 2));
    const int16_t top = static_cast<int16_t>(std::max(40, (screen.bottom - screen.top - kHeight) / 3));
    box.bounds = Rect{top, left, static_cast<int16_t>(top + kHeight), static_cast<int16_t>(left + kWidth)};
    box.defaultItem = 1;
    box.items.push_back({ctrlItem + btnCtrl, true, Rect{kHeight - 30, kWidth - 90, kHeight - 10, kWidth - 20}, "OK", 0});
    box.items.push_back({statText, false, Rect{10, 60, 28, kWidth - 10}, title, 0});
    box.items.push_back({statText, false, Rect{34, 60, kHeight - 40, kWidth - 10}, text, 0});
    dialogs::PresentAlert(box);
}

// Words for the bus's own failure codes. DDEErrorText comes here for codes below 0x4000 and uses
// its table for the others; a code not listed gets the general sentence, so the result is never
// null.
const char* SystemText(int32_t error) {
    switch (error) {
    case host::bus::kNotRunning: return "The session bus is not running.";
    case host::bus::kNoConversation: return "The other program is not on the session bus or refused the topic.";
    case host::bus::kServerDied: return "The other program left the session bus.";
    default: return "The session bus reported a failure.";
    }
}

// Shows the words but leaves sLastError alone, so DDELastError goes on telling of an earlier
// failure.
void DDEException(const char* context, int32_t error) { ShowLinkMessage("Korvan", DDEErrorText(context, error)); }

// Written when a post fails and when an execute fails in a way that has no return code of its own.
// A later success does not reset it.
int32_t sLastError = 0;   // what DDEErrorMsg tells of
bool sPostFailing = false;   // the last post of a changed value failed

// --- The conversation table ---------------------------------------------------------------------

struct Conversation {
    // The bus's number of the conversation; 0 while the entry is free or its connect is still
    // under way.
    int32_t handle = 0;
    // How many users share the conversation. It goes up when findGlobalConversation hands the
    // entry out and down when a user disconnects; the conversation ends when it falls below 1.
    int16_t count = 0;
    Str31 application = {};
    Str63 topic = {};
};
// The shared conversations. One opened with `shared` false is not entered here, so it is not found
// for reuse and has a use count of 0.
Conversation sTable[kConversationSlots];
// The topic KorvanDDESendCalcReceive connects with, as SetSheetName last gave it; empty until
// then, and an empty topic makes the connect fail.
Str255 sSheetName = {};
std::string sTitle = "Korvan";   // the service name, Mac Roman

// A handle from 0 to 32 stands for no conversation. An entry reserved for a connect under way
// still has handle 0 and so is not live, but its count of 1 keeps it from being given out again.
bool Live(const Conversation& c) { return !(c.handle >= 0 && c.handle <= 32); }

void ClearEntry(Conversation& c) { c = Conversation{}; }

// --- The chores' default: everything at once ----------------------------------------------------

LinkChores sImmediate;
// Never null: it starts at the immediate chores, is replaced through a reference and is put back
// by ResetLinkChores. Callers use it without a test.
LinkChores* sChores = &sImmediate;

// --- Tables -------------------------------------------------------------------------------------

// The dialog record of item `name`: its kind (-1 none), number and data offset.
int16_t ItemOf(CBlock* block, ConstStr255Param name, const unsigned char** record, int32_t* dataOffset,
               int16_t* number) {
    *record = nullptr;
    *dataOffset = 0;
    *number = 0;
    // The outputs are cleared before this point, so a caller that ignores the returned kind still
    // finds a null record and zero numbers when the block or its vocabulary is missing.
    if (block == nullptr || block->itsVocab == nullptr) return -1;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    if (msta == nullptr) return -1;
    // A resource can have been purged, which leaves a handle to nothing. It is read in again
    // before it is looked at, and the test that follows covers a failed load.
    LoadResource(msta);
    if (*msta == nullptr) return -1;
    int16_t position = 0;
    return GetMstaNameOffset(msta, name, record, dataOffset, number, &position);
}

bool IsTable(int16_t kind) { return kind == kMstaDataTable || kind == kMstaTextTable; }

// Where the dialog values start in the block's data: its first word. Item offsets count
// from there.
int32_t DialogValuesStart(CBlock* block) {
    // Gives 0 when there is no data, when it is shorter than the four bytes read, or when the word
    // points outside it, so a damaged word does not become an offset. With a first word of 128, an
    // item at offset 16 has its value at byte 144.
    Handle data = block != nullptr ? block->DataHandle(0) : nullptr;
    if (data == nullptr || *data == nullptr || GetHandleSize(data) < 4) return 0;
    int32_t start;
    std::memcpy(&start, *data, 4);
    return start >= 0 && start <= GetHandleSize(data) ? start : 0;
}

// A request's or poke's table: the item's numbers are data cells from 0.
TableBinding RequestTable(CBlock* block, ConstStr255Param name, int16_t kind, const unsigned char* record,
                          int32_t dataOffset, int32_t firstRow, int32_t lastRow, int32_t firstColumn,
                          int32_t lastColumn) {
    TableBinding t{};
    t.kind = kind == kMstaDataTable ? 1 : 3;
    // The item counts data cells from 0 while the binding counts from 2 for the same cells: rows 0
    // to 4 of an item become top 2 and bottom 6. SlotTable adds nothing, as a slot's range is
    // stored in the binding's numbering.
    t.top = firstRow + 2;
    t.bottom = lastRow + 2;
    t.left = firstColumn + 2;
    t.right = lastColumn + 2;
    t.rows = MstaRows(record) + 1;
    t.columns = MstaColumns(record) + 1;
    t.arrayNumber = 0;
    t.cellSize = kind == kMstaDataTable ? 8 : 16;
    t.valueOffset = DialogValuesStart(block) + dataOffset;
    // A table may be linked to a dynamic array in place of the dialog's own storage. The link then
    // overrides the array number, the sizes and the cell size taken from the record, and the
    // offset becomes 0 because the cells no longer lie in the block's data.
    const std::vector<TableLink> links = ReadTableLinks(block);
    const int32_t link = FindTableLink(links, name);
    if (link >= 0) {
        const TableLink& l = links[static_cast<size_t>(link)];
        t.arrayNumber = l.array;
        t.rows = l.rows;
        t.columns = l.columns;
        t.cellSize = l.elementSize;
        t.globalArray = l.global;
        t.valueOffset = 0;
    }
    return t;
}

// An advise slot's table: its range is in table cells already.
TableBinding SlotTable(CBlock* block, const AdviseSlot& s, int16_t kind) {
    TableBinding t{};
    t.kind = kind == kMstaDataTable ? 1 : 3;
    t.top = s.firstRow;
    t.bottom = s.lastRow;
    t.left = s.firstColumn;
    t.right = s.lastColumn;
    t.rows = s.rows;
    t.columns = s.columns;
    t.arrayNumber = s.arrayNumber;
    // Without an array the cell size follows from the kind of table and the offset is worked out
    // anew from the block's data, since the start of the dialog values can have moved after the
    // slot was filled. With an array the element size stored in the slot counts.
    t.cellSize = s.arrayNumber == 0 ? (kind == kMstaDataTable ? 8 : 16) : s.elementSize;
    t.valueOffset = s.arrayNumber == 0 ? DialogValuesStart(block) + s.dataOffset : 0;
    t.globalArray = s.globalArray;
    return t;
}

// Takes over the handle and disposes of it, so the caller must not use it afterwards. The text
// ends at the first zero byte or at the end of the handle, whichever comes first; no terminator is
// required. A null handle gives empty text.
std::string HandleText(Handle h) {
    if (h == nullptr) return {};
    const int32_t size = GetHandleSize(h);
    const char* p = *h;
    const size_t n = p == nullptr ? 0 : strnlen(p, static_cast<size_t>(size));
    std::string text(p, n);
    DisposeHandle(h);
    return text;
}

// The extra byte comes cleared and ends the text with a zero, so even empty text gives a handle of
// one byte. Null when there is no memory.
Handle TextHandle(const std::string& mac) {
    Handle h = NewHandleClear(static_cast<int32_t>(mac.size()) + 1);
    if (h != nullptr) std::memcpy(*h, mac.data(), mac.size());
    return h;
}

// Whether the block knows the name as a dialog item or a static variable.
bool NamesVariable(CBlock* block, ConstStr255Param name) {
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    // The dialog items are looked through first and the static variables only when no item has the
    // name. `block` must not be null here: ItemOf would accept that, but the lines after it read
    // the block's vocabulary.
    if (ItemOf(block, name, &record, &offset, &number) >= 0) return true;
    if (block->itsVocab == nullptr) return false;
    Handle mstt = block->itsVocab->Res(kVocabMSTT);
    if (mstt == nullptr) return false;
    LoadResource(mstt);
    return *mstt != nullptr && GetMsttNameOffset(mstt, name, &record, &offset) >= 0;
}

// The block number as the dialog-variable functions count it (from 0 in the active model).
int32_t FromZero(int32_t block, bool oneBased) { return oneBased ? block - 1 : block; }

// The model's own worksheet of a block that may sit inside hierarchical blocks.
CWorkSht* ModelWorksheetOf(CBlock* block) {
    // Climbs from a block's worksheet to the hierarchical block that holds it and on to the
    // worksheet of that one, until a worksheet has no parent. A block two levels deep takes two
    // steps. Null when the block is null or a step leads to no worksheet.
    CWorkSht* ws = block != nullptr ? block->itsWorkSht : nullptr;
    while (ws != nullptr && ws->parentBlock != nullptr) ws = ws->parentBlock->itsWorkSht;
    return ws;
}

void Activate(CWorkSht* ws) {
    // The dialog-variable functions take a block number without a model and work on the active
    // one, so the model has to be made active before they are called. A model that is active
    // already is left alone.
    if (ws != nullptr && ws != gActiveModelWorkSht) TheModelBuildingWindows().ActivateModel(ws);
}

// The open models: the model windows' list, and the active model when no window shows it
// (a model run without windows).
std::vector<CWorkSht*> OpenModels() {
    std::vector<CWorkSht*> models = TheModelBuildingWindows().OpenWorksheets();
    // The search keeps the active model from appearing twice when a window shows it, which would
    // have every link of it visited twice.
    if (gActiveModelWorkSht != nullptr && std::find(models.begin(), models.end(), gActiveModelWorkSht) == models.end())
        models.push_back(gActiveModelWorkSht);
    return models;
}

// Whether a partner still advises `item` of the block's server link.
bool StillAdvised(CBlock* block, const std::string& item);
// The server slots that no partner advises any more stop (after a conversation ended).
void EndUnadvisedServerLinks();

// --- The bus's calls into the program -------------------------------------------------------------

class Service : public host::bus::LinkServer {
public:
    // The calls from the bus share one pattern: the UTF-8 names become Pascal strings in Mac
    // Roman, a plain function below does the work, and its answer or its reason for refusing goes
    // back as UTF-8. A name that does not fit is refused before anything is looked up.
    bool Connect(int32_t, const std::string& topic, std::string* why) override {
        Str255 t;
        if (!FromPartner(topic, t)) return Refuse(why, kTooLong);
        std::string macWhy;
        if (ConnectTest(t, &macWhy)) return true;
        *why = MacRomanToUtf8(macWhy);
        return false;
    }
    bool Request(const std::string& topic, const std::string& item, std::string* text, std::string* why) override {
        Str255 t, i;
        if (!FromPartner(topic, t) || !FromPartner(item, i)) return Refuse(why, kTooLong);
        std::string mac, macWhy;
        // The false makes block numbers count from 0 for a partner, even when the item is written
        // in the form that counts from one.
        if (!getRequestData(t, i, false, &mac, &macWhy)) {
            *why = MacRomanToUtf8(macWhy);
            return false;
        }
        *text = MacRomanToUtf8(mac);
        return true;
    }
    bool Poke(const std::string& topic, const std::string& item, const std::string& text, std::string* why) override {
        Str255 t, i;
        if (!FromPartner(topic, t) || !FromPartner(item, i)) return Refuse(why, kTooLong);
        // The poked text may be longer than 255 bytes. Just the names have to fit a Pascal string;
        // pokeData decides how much of the text an item can take.
        const std::string mac = Utf8ToMacRoman(text);
        std::string macWhy;
        if (pokeData(t, i, mac.data(), static_cast<int32_t>(mac.size()), &macWhy)) return true;
        *why = MacRomanToUtf8(macWhy);
        return false;
    }
    bool Execute(const std::string& text, std::string* why) override {
        // Refused before the queue is considered, so nothing a partner sends during the start is
        // kept for later.
        if (sChores->Initializing()) {
            *why = "the program is starting and runs nothing yet";
            return false;
        }
        const std::string mac = Utf8ToMacRoman(text);
        if (gDDEServerAsync != 0) {
            sChores->QueueExecute(mac);   // run after the current event: its errors are shown there
            return true;
        }
        std::string macWhy;
        if (RunOutsideStatements(mac, &macWhy)) return true;
        *why = MacRomanToUtf8(macWhy);
        return false;
    }
    bool StartAdvise(int32_t conversation, const std::string& topic, const std::string& item) override {
        Str255 t, i;
        return FromPartner(topic, t) && FromPartner(item, i) && startAdviseLoop(conversation, t, i);
    }
    void StopAdvise(int32_t conversation, const std::string& topic, const std::string& item) override {
        Str255 t, i;
        if (FromPartner(topic, t) && FromPartner(item, i)) stopAdviseLoop(conversation, t, i);
    }
    bool AdviseData(int32_t conversation, const std::string& topic, const std::string& item,
                    std::string* text) override {
        Str255 t, i;
        if (!FromPartner(topic, t) || !FromPartner(item, i)) return false;
        std::string mac;
        if (!getAdviseData(conversation, t, i, &mac)) return false;
        *text = MacRomanToUtf8(mac);
        return true;
    }
    void AdviseArrived(int32_t conversation, const std::string& topic, const std::string& item,
                       const std::string& text) override {
        Str255 t, i;
        if (FromPartner(topic, t) && FromPartner(item, i)) dealWithAdviseData(conversation, i, t, Utf8ToMacRoman(text));
    }
    void Disconnected(int32_t conversation) override {
        closeGlobalConversation(conversation, false);
        // A server link is lost with the conversation of its partner (its loops are gone
        // from the bus already); its slot is stopped, to be reused, not kept for good.
        EndUnadvisedServerLinks();
    }
    std::vector<std::string> Topics() override {
        // Lists the open models by name. "System" is accepted by ConnectTest too but is not among
        // them.
        std::vector<std::string> names;
        for (CWorkSht* ws : OpenModels()) {
            Str255 name;
            WorksheetName(ws, name);
            names.push_back(MacRomanToUtf8(std::string(reinterpret_cast<const char*>(name + 1), name[0])));
        }
        return names;
    }

private:
    static bool Refuse(std::string* why, const char* words) {
        // The result is false in every case, so a caller can refuse and return in one statement.
        if (why != nullptr) *why = words;
        return false;
    }
};

Service sService;

// Visits every library block with a link list of every open model.
template <typename Visit>
void ForEachLinkedBlock(Visit visit) {
    for (CWorkSht* ws : OpenModels()) {
        if (ws == nullptr || ws->globalBlocks == nullptr) continue;
        // The list counts its items from 1. The number of items is read again at each turn, but a
        // visitor that can change the list should gather the blocks first and work on them
        // afterwards, as dealWithAdviseData does.
        for (int32_t i = 1; i <= ws->globalBlocks->GetNumItems(); ++i) {
            auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(i));
            if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
            auto* block = static_cast<CBlock*>(obj);
            if (HasAdviseList(block)) visit(ws, block);
        }
    }
}

void StoreInto(CWorkSht* ws, CBlock* block, const AdviseSlot& s, const std::string& text) {
    // Has to come before the value is set, as SetDialogVariableMsg further down is told a block
    // number and no model.
    Activate(ws);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    const int16_t kind = ItemOf(block, s.itemName, &record, &offset, &number);
    // A table takes the whole text over the slot's range, and the open tables are then redrawn.
    // Another item takes what a Pascal string holds, so its text is cut at 255 bytes.
    if (IsTable(kind)) {
        block->addData(TextHandle(text), SlotTable(block, s, kind));
        block->UpdateAllTables();
    } else {
        Str255 value, name;
        DdeToP(text, value);
        std::memcpy(name, s.itemName, s.itemName[0] + 1u);
        SetDialogVariableMsg(FromZero(s.block, s.oneBased != 0), name, value, s.firstRow, s.firstColumn, true);
    }
    // The block's code is told after the value is in place, so its handler reads the new value.
    // The handler may itself use links or change the model, so callers should not rely on lists
    // they were walking.
    block->CallMod(kAdviseReceiveMessage, false, false);
    ws->SetDirty();
}

}  // namespace

void ShowLinkMessageBox(const std::string& caption, const std::string& text) { ShowLinkMessage(caption, text); }

// --- Chores ---------------------------------------------------------------------------------------

void LinkChores::QueueExecute(const std::string& text) { CodeExecuteCString(text.c_str(), 0); }
void LinkChores::QueuePostAdvise(ConstStr255Param topic, ConstStr255Param item) { DDEPostAdvise(topic, item); }
void LinkChores::QueueReadvise(int32_t index, CBlock* block) { RestoreClientLink(index, block); }

LinkChores& TheLinkChores() { return *sChores; }
// Keeps the address, not a copy: the chores must live until ResetLinkChores or another
// SetLinkChores is called.
void SetLinkChores(LinkChores& chores) { sChores = &chores; }
void ResetLinkChores() { sChores = &sImmediate; }

// --- Start and end --------------------------------------------------------------------------------

void KorvanDDEInitialize(const std::string& title) {
    // Kept in Mac Roman beside the UTF-8 form given to the bus, because DDECopyLink writes it to
    // the clipboard as the name of the link's source.
    sTitle = title;
    DDEEnabled = host::bus::Start(MacRomanToUtf8(title), &sService) ? 1 : 0;
}

void KorvanDDEUninitialize() {
    if (DDEEnabled == 0) return;
    // The table is emptied first, so no call made while the bus stops can find a handle of a
    // conversation that is about to end.
    for (Conversation& c : sTable) ClearEntry(c);
    host::bus::Stop();
    DDEEnabled = 0;
}

void ServeLinks(int32_t milliseconds) {
    if (DDEEnabled != 0) host::bus::ServeBus(milliseconds);
}

// --- Server side ----------------------------------------------------------------------------------

namespace {

// A partner may connect with the path of a model's file (the connect opens it): as for the
// program's own client, the file name of the path names the model.
bool PathNamesModel(ConstStr255Param topic, ConstStr255Param name) {
    // Walks back to the last slash and compares what follows it with the model's name. In
    // "/tmp/Pump.mok", 13 characters long, the slash is the fifth, so the file name is the last 13
    // - 5 = 8 characters. A topic without a slash gives false: plain names are compared elsewhere.
    int32_t start = topic[0];
    while (start > 0 && topic[start] != '/') --start;
    if (start == 0 || name[0] == 0) return false;
    Str255 file;
    file[0] = static_cast<unsigned char>(topic[0] - start);
    std::memcpy(file + 1, topic + start + 1, file[0]);
    return myCompare(name, file, 63, false);
}

// The path of an open model's file: the data operations find it by the path's file name.
bool PathOfOpenModel(ConstStr255Param topic) {
    for (CWorkSht* ws : OpenModels()) {
        Str255 name;
        WorksheetName(ws, name);
        if (PathNamesModel(topic, name)) return true;
    }
    return false;
}

}  // namespace

bool ConnectTest(ConstStr255Param topic, std::string* why) {
    // The cheap answers come first: the system topic, then the name of an open model, then the
    // file name of a path to one. A file is opened when none of these fits, so a repeated connect
    // to a model that is open already opens nothing.
    const std::string t = DdeMac(topic);
    if (t == "System" || t == "SYSTEM" || t == "system") return true;
    for (CWorkSht* ws : OpenModels()) {
        Str255 name;
        WorksheetName(ws, name);
        // IUEqualString follows the ordering convention and gives 0 for equal strings.
        if (IUEqualString(name, topic) == 0) return true;
    }
    if (PathOfOpenModel(topic)) return true;
    // A path of a model file: opened as a document. A topic that names no file that opens
    // as a model is the caller's mistake: it hears so in words at once, and no dialog,
    // alert or other document comes up on the user's screen for it (not even one to find
    // the model).
    if (topic[0] == 0) return false;
    // Must be in place before the open call, so that errors raised during it are gathered here and
    // its first one can go into the answer.
    ErrorsToCaller errors;
    const int32_t opened = OpenKorvanModelFile(topic);
    // Served only once it is an open model by that name.
    if (opened == 0 && PathOfOpenModel(topic)) return true;
    // The file has been tried by now even when nobody wants the words; a null `why` skips just the
    // explanation.
    if (why == nullptr) return false;
    // The reasons go from the most exact to the most general: the two codes with words of their
    // own, then an error gathered during the open, then an open that reported success without
    // giving a model of that name, and last the system's error in words.
    if (opened == kNotAModelFile)
        *why = "\"" + DdeMac(topic) + "\" is not a model file";
    else if (opened == kOpenNeedsWindows)
        *why = "Korvan runs without windows and opens no model for a partner: it serves only the models "
               "it has open (" + DdeMac(topic) + ")";
    else if (!errors.First().empty())
        *why = "The model \"" + DdeMac(topic) + "\" could not be opened: " + errors.First();
    else if (opened == 0)
        *why = "The file \"" + DdeMac(topic) + "\" did not open as a model";
    else
        *why = "No model \"" + DdeMac(topic) + "\" is open, and no model file of that name could be opened (" +
               ErrorInWords(static_cast<OSErr>(opened)) + ")";
    return false;
}

namespace {

bool IsSystemTopic(ConstStr255Param topic) {
    Str255 system;
    DdeToP("system", system);
    return myCompare(topic, system, 6, false);
}

std::string NoGlobalText(ConstStr255Param item) {
    return "\"" + DdeMac(item) + "\" is no predefined global and names no block's item (name:block)";
}

std::string NotANumberText(ConstStr255Param item, ConstStr255Param field) {
    return "\"" + DdeMac(field) + "\" in the item \"" + DdeMac(item) + "\" is not a number";
}

}  // namespace

CWorkSht* findTheDoc(ConstStr255Param topic) {
    // The system topic stands for whichever model is active, and gives null when none is. Partners
    // on that topic can thus reach a different model from one call to the next.
    if (IsSystemTopic(topic)) return gActiveModelWorkSht;
    const std::vector<CWorkSht*> models = OpenModels();
    // Two passes, so that a model whose name equals the topic wins over one that merely matches
    // the file name of a path, wherever the two stand in the list.
    for (bool byPath : {false, true})
        for (CWorkSht* ws : models) {
            Str255 name;
            WorksheetName(ws, name);
            if (byPath ? PathNamesModel(topic, name) : myCompare(name, topic, 63, false)) {
                // Finding a model also makes it active, which the callers need for the
                // dialog-variable functions they use next.
                Activate(ws);
                return ws;
            }
        }
    return nullptr;
}

bool getRequestData(ConstStr255Param topic, ConstStr255Param item, Boolean oneBasedFlag, std::string* text,
                    std::string* why) {
    const auto refuse = [&](const std::string& words) {
        if (why != nullptr) *why = words;
        return false;
    };
    Str255 name, notANumber;
    // A block of -1 after the item is taken apart means that it named no block and can be nothing
    // but a global.
    int32_t block = -1, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean oneBased = false;
    if (!dissectAdviseItem(item, name, &block, &firstRow, &lastRow, &firstColumn, &lastColumn, &oneBased, notANumber))
        return refuse(NotANumberText(item, notANumber));
    // A predefined global, whatever the topic.
    Str255 value = {};
    // Without a block the whole item is the name of the global; with one, the part before the
    // block number is tried. Globals are looked for before any model, so they can be read while no
    // model is open.
    const unsigned char* globalName = block == -1 ? item : name;
    if (strictScriptGlobal(0, globalName, value) != 0) {
        *text = DdeMac(value);
        return true;
    }
    if (block == -1) return refuse(NoGlobalText(item));
    CWorkSht* ws = findTheDoc(topic);
    if (ws == nullptr) return false;
    // The block number counts from one only when both the item says so and the caller allows it. A
    // partner's request never does, as Service passes false.
    const bool counted = oneBased && oneBasedFlag;
    CBlock* b = LinkedBlock(ws, block, counted);
    if (b == nullptr || !NamesVariable(b, name)) return false;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    const int16_t kind = ItemOf(b, name, &record, &offset, &number);
    if (IsTable(kind)) {
        *text = HandleText(b->createData(RequestTable(b, name, kind, record, offset, firstRow, lastRow, firstColumn,
                                                      lastColumn)));
        return true;
    }
    Str255 result;
    // GetDialogVariable counts blocks from 0, so a counted block 5 is asked for as 4. The number
    // refers to the active model, which findTheDoc has set.
    GetDialogVariable(result, counted ? block - 1 : block, name, firstRow, firstColumn);
    *text = DdeMac(result);
    return true;
}

namespace {

// The text each served item last went out with, by the model's name and the link string:
// a change is posted once, and a value set again unchanged posts nothing.
std::map<std::string, std::string>& LastSent() {
    // Built at its first use. An entry is dropped when its slot stops, so a loop started later on
    // the same item is not compared with old text.
    static std::map<std::string, std::string> sent;
    return sent;
}

// The zero byte keeps the two parts apart: model "ab" with link "c" and model "a" with link "bc"
// get different keys.
std::string SentKey(ConstStr255Param topic, ConstStr255Param link) { return DdeMac(topic) + '\0' + DdeMac(link); }

// The text a server slot of `block` shows now.
std::string ServedText(CBlock* block, const AdviseSlot& s) {
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    const int16_t kind = ItemOf(block, s.itemName, &record, &offset, &number);
    // A table gives the text of the whole range in the slot. Any other item is read at row 0 and
    // column 0, whatever range the slot holds.
    if (IsTable(kind)) return HandleText(block->createData(SlotTable(block, s, kind)));
    Str255 result, item;
    std::memcpy(item, s.itemName, s.itemName[0] + 1u);
    GetDialogVariable(result, FromZero(s.block, s.oneBased != 0), item, 0, 0);
    return DdeMac(result);
}

// Posts each served item of `block` whose value is no longer the one last sent.
void PostChangesOf(CWorkSht* ws, CBlock* block) {
    Str255 topic;
    WorksheetName(ws, topic);
    // Each post looks its slot up again (to answer the partner): one look for all of them.
    const AdviseSlotScope slots(block);
    AdviseSlot s;
    for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i) {
        if (s.active == 0 || s.kind != kLinkServer) continue;
        const std::string now = ServedText(block, s);
        // An item seen for the first time gets an empty entry here, so a first value is posted
        // unless it is empty text.
        std::string& sent = LastSent()[SentKey(topic, s.linkString)];
        if (sent == now) continue;
        // Noted before the post, because the post has the bus call back into the program for the
        // value, and another pass over the changes during that call must find this one dealt with.
        sent = now;
        DDEPostAdvise(topic, s.linkString);
    }
}

}  // namespace

bool pokeData(ConstStr255Param topic, ConstStr255Param item, const char* bytes, int32_t count, std::string* why) {
    const auto refuse = [&](const std::string& words) {
        if (why != nullptr) *why = words;
        return false;
    };
    Str255 name, notANumber;
    int32_t block = -1, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean oneBased = false;
    if (!dissectAdviseItem(item, name, &block, &firstRow, &lastRow, &firstColumn, &lastColumn, &oneBased, notANumber))
        return refuse(NotANumberText(item, notANumber));
    Str255 text;
    // Ends at the first zero byte or after `count` bytes, so the text needs no terminator. Null
    // bytes and a negative count both give a length of 0.
    const size_t length = bytes == nullptr ? 0 : strnlen(bytes, static_cast<size_t>(std::max(count, 0)));
    // A value item takes what a string holds; only a table takes the whole text.
    DdeToP(std::string(bytes != nullptr ? bytes : "", std::min<size_t>(length, 255)), text);
    const unsigned char* globalName = block == -1 ? item : name;
    // Three answers are told apart: kNotANumber means the global exists but the text does not suit
    // it, any other nonzero value means it was set, and 0 means there is no such global, so the
    // item has to belong to a block.
    const int32_t set = strictScriptGlobal(1, globalName, text);
    if (set == kNotANumber) return refuse("\"" + DdeMac(text) + "\" is not a number for " + DdeMac(globalName));
    if (set != 0) return true;
    if (block == -1) return refuse(NoGlobalText(item));
    CWorkSht* ws = findTheDoc(topic);
    if (ws == nullptr)
        return refuse(IsSystemTopic(topic) ? std::string("No model is open") : "No model \"" + DdeMac(topic) + "\" is open");
    // Blocks count from 0 here whatever form the item has, and SetDialogVariable below is given
    // the same number unchanged.
    CBlock* b = LinkedBlock(ws, block, false);
    if (b == nullptr) return refuse("The model has no library block number " + std::to_string(block));
    // Tested before anything is stored, so a partner that misspells an item hears the reason
    // instead of a success that changed nothing.
    if (!NamesVariable(b, name))
        return refuse("Block " + std::to_string(block) + " has no dialog item \"" + DdeMac(name) + "\"");
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    const int16_t kind = ItemOf(b, name, &record, &offset, &number);
    if (IsTable(kind)) {
        // Table text of any length, as the client sent it.
        b->addData(TextHandle(std::string(bytes, length)),
                   RequestTable(b, name, kind, record, offset, firstRow, lastRow, firstColumn, lastColumn));
        b->UpdateAllTables();
        if (HasAdviseList(b)) PostChangesOf(ws, b);
        return true;
    }
    SetDialogVariable(block, name, text, firstRow, firstColumn);
    // Those who advise the item hear of its new value.
    if (HasAdviseList(b)) PostChangesOf(ws, b);
    return true;
}

bool startAdviseLoop(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString) {
    CWorkSht* ws = findTheDoc(topic);
    if (ws == nullptr) return false;
    Str255 name;
    int32_t block = -1, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean oneBased = false;
    if (!dissectAdviseItem(linkString, name, &block, &firstRow, &lastRow, &firstColumn, &lastColumn, &oneBased) ||
        block == -1)
        return false;
    CBlock* b = LinkedBlock(ws, block, oneBased);
    if (b == nullptr || !NamesVariable(b, name)) return false;
    // A partner advising an item that already has a matching slot shares that slot; a new one is
    // filled only when there is none. This is why stopAdviseLoop asks for other partners before it
    // stops a slot.
    if (findServerMatch(b, conversation, linkString) < 0) {
        const unsigned char* record = nullptr;
        int32_t offset = 0;
        int16_t number = 0;
        // Just the item's number is wanted, for the slot and for marking the panes. A static
        // variable is no dialog item and leaves it at 0.
        ItemOf(b, name, &record, &offset, &number);
        if (FillAdviseSlot(ws, conversation, linkString, topic, block, name, firstRow, firstColumn, lastRow,
                           lastColumn, kLinkServer, number, oneBased) < 0)
            return false;
        // The panes that show the item now show it served.
        TheServedPanes().MarkServed(b, number, name, ServedRange{firstRow, lastRow, firstColumn, lastColumn});
    }
    // The new client gets the current value at once; later changes are posted once each.
    const int32_t index = findServerMatch(b, conversation, linkString);
    AdviseSlot s;
    if (index >= 0 && GetAdviseSlot(b, index, &s)) {
        Str255 name;
        WorksheetName(ws, name);
        // The present text is noted as sent before the first post is queued, so that the next pass
        // over the changes does not send the same value a second time.
        LastSent()[SentKey(name, s.linkString)] = ServedText(b, s);
    }
    // Goes through the chores and not straight to DDEPostAdvise, so that installed chores can post
    // after the partner's own call has been answered.
    sChores->QueuePostAdvise(topic, linkString);
    return true;
}

void stopAdviseLoop(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString) {
    CWorkSht* ws = findTheDoc(topic);
    Str255 name;
    int32_t block = -1, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean oneBased = false;
    const bool numbers =
        dissectAdviseItem(linkString, name, &block, &firstRow, &lastRow, &firstColumn, &lastColumn, &oneBased);
    CBlock* b = block == -1 || !numbers ? nullptr : LinkedBlock(ws, block, oneBased);
    if (b == nullptr) return;
    const int32_t index = findServerMatch(b, conversation, linkString);
    AdviseSlot s;
    // Partners that advise the same item share its slot: it stops with the last of them.
    if (index >= 0 && GetAdviseSlot(b, index, &s) && !StillAdvised(b, Utf8(s.linkString))) {
        // The slot is marked and left in its place. Link numbers are slot positions plus one, so
        // taking a slot out of the middle would make the numbers of those behind it wrong.
        s.active = 0;
        PutAdviseSlot(b, index, s);   // the panes keep their served mark
        Str255 name;
        WorksheetName(ws, name);
        LastSent().erase(SentKey(name, s.linkString));
        DropStoppedSlotsAtEnd(b);
    }
}

bool getAdviseData(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString, std::string* text) {
    CWorkSht* ws = findTheDoc(topic);
    Str255 name;
    int32_t block = -1, firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    Boolean oneBased = false;
    const bool numbers =
        dissectAdviseItem(linkString, name, &block, &firstRow, &lastRow, &firstColumn, &lastColumn, &oneBased);
    CBlock* b = block == -1 || !numbers ? nullptr : LinkedBlock(ws, block, oneBased);
    if (b == nullptr) return false;
    const int32_t index = findServerMatch(b, conversation, linkString);
    AdviseSlot s;
    // A stopped slot can still match the link string, so the active mark is tested as well;
    // otherwise a partner would get data for a loop that has ended.
    if (index < 0 || !GetAdviseSlot(b, index, &s) || s.active == 0) return false;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    const int16_t kind = ItemOf(b, s.itemName, &record, &offset, &number);
    if (IsTable(kind)) {
        *text = HandleText(b->createData(SlotTable(b, s, kind)));
        return true;
    }
    Str255 result, item;
    std::memcpy(item, s.itemName, s.itemName[0] + 1u);
    GetDialogVariable(result, FromZero(s.block, s.oneBased != 0), item, 0, 0);
    *text = DdeMac(result);
    return true;
}

void PostServedChanges() {
    if (DDEEnabled == 0) return;
    // Works out the text of every active served item to compare it with the one last sent. The
    // cost grows with the size of the served tables, not with the number of changes.
    ForEachLinkedBlock([](CWorkSht* ws, CBlock* block) { PostChangesOf(ws, block); });
}

void DDEPostAdvise(ConstStr255Param topic, ConstStr255Param item) {
    if (DDEEnabled == 0) return;
    int32_t error = 0;
    // One change goes out under up to three kinds of topic, as partners may have connected by the
    // model's name, as "System" or by the path of its file. Each further post is made only while
    // the earlier ones succeeded, so `error` belongs to the one that failed.
    bool posted = host::bus::PostAdvise(Utf8(topic), Utf8(item), &error);
    // Clients of the front model know it as "System".
    Str255 front;
    WorksheetName(gActiveModelWorkSht, front);
    if (posted && gActiveModelWorkSht != nullptr && myCompare(front, topic, 63, false))
        posted = host::bus::PostAdvise("System", Utf8(item), &error);
    // And those that connected with the path of the model's file, by that path.
    for (const std::string& advised : host::bus::AdvisedTopics(Utf8(item))) {
        // The bus lists every topic under which this item string is advised, including those of
        // other models with a like-named item. Only paths whose file name is this model are posted
        // to.
        Str255 path;
        DdeToP(Utf8ToMacRoman(advised), path);
        if (posted && PathNamesModel(path, topic)) posted = host::bus::PostAdvise(advised, Utf8(item), &error);
    }
    // A failure is told once, not at every change of a value a run changes at each step,
    // until a post gets through again.
    if (!posted && !sPostFailing) {
        // Stored first, because DDEErrorMsg takes its text from here and not from an argument.
        sLastError = error;
        DDEErrorMsg();
    }
    // With the outcomes fail, fail, succeed, fail, two alerts are shown: at the first failure and
    // at the one after the success.
    sPostFailing = !posted;
}

void DDEErrorMsg() {
    constexpr size_t kLongest = 100;
    ShowLinkMessage("Error", std::string(SystemText(sLastError)).substr(0, kLongest));
}

int32_t DDELastError() { return sLastError; }

void checkLinks(CBlock* block, ConstStr255Param itemName) {
    // Posts the active served slots of one named item whether or not the value differs from the
    // one last sent, and leaves the record of sent texts as it is. PostChangesOf is the one that
    // compares.
    if (block == nullptr || !HasAdviseList(block)) return;
    CWorkSht* top = ModelWorksheetOf(block);
    Str255 topic;
    WorksheetName(top, topic);
    const AdviseSlotScope slots(block);
    AdviseSlot s;
    for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i) {
        if (s.active == 0 || s.kind != kLinkServer || !myCompare(s.itemName, itemName, 31, false)) continue;
        Str255 link;
        // The link string is put together again from the slot's parts; the block number is first
        // brought to counting from 0, and the flag says which form to write.
        growAdviseItem(link, s.itemName, FromZero(s.block, s.oneBased != 0), s.firstRow, s.lastRow, s.firstColumn,
                       s.lastColumn, s.oneBased != 0);
        DDEPostAdvise(topic, link);
    }
}

// --- Client conversations -----------------------------------------------------------------------

int32_t findGlobalConversation(ConstStr255Param application, ConstStr255Param topic) {
    // A hit counts as a new use, so a caller that gets a handle must give it back with
    // KorvanDDEDisconnect, even if it meant only to look. 0 means no such conversation is open.
    for (Conversation& c : sTable)
        if (Live(c) && myCompare(c.application, application, 31, false) && myCompare(c.topic, topic, 63, false)) {
            ++c.count;
            return c.handle;
        }
    return 0;
}

int32_t findGlobalConvSlot() {
    // Both tests are needed: an entry whose connect is under way is not live, but its count shows
    // that it is taken.
    for (int32_t i = 0; i < kConversationSlots; ++i)
        if (!Live(sTable[i]) && sTable[i].count == 0) return i;
    return -1;
}

int32_t findConvByNumber(int32_t conversation) {
    // Free entries hold 0 as their handle, so a search for 0 would find one of them and take it
    // for a conversation.
    if (conversation == 0) return -1;
    for (int32_t i = 0; i < kConversationSlots; ++i)
        if (sTable[i].handle == conversation) return i;
    return -1;
}

Boolean DDECheckConversation(int32_t conversation) { return findConvByNumber(conversation) >= 0; }

int32_t ConversationUseCount(int32_t conversation) {
    const int32_t i = findConvByNumber(conversation);
    // A conversation that is not shared, or not known at all, counts as 0 uses.
    return i < 0 ? 0 : sTable[i].count;
}

int32_t KorvanDDEConnect(ConstStr255Param application, ConstStr255Param given, Boolean shared) {
    if (DDEEnabled == 0) {
        RaiseRuntimeError(kErrDDENotRunning);
        return 0;
    }
    // Only the file name of a path names the topic.
    Str255 topic;
    // Start becomes the position after the last slash of either kind. For "/tmp/Pump.mok" it is 6
    // and the topic gets 13 - 6 + 1 = 8 characters. Without a slash the whole string is taken, and
    // an empty one gives a length of 0 - 1 + 1 = 0.
    int32_t start = 1;
    for (int32_t i = 1; i <= given[0]; ++i)
        if (given[i] == '\\' || given[i] == '/') start = i + 1;
    topic[0] = static_cast<unsigned char>(given[0] - start + 1);
    std::memcpy(topic + 1, given + start, topic[0]);
    int32_t slot = -1;
    if (shared) {
        // An open conversation with the same service and topic is used again and its count goes
        // up, so two links to one source run over one conversation.
        if (const int32_t live = findGlobalConversation(application, topic)) return live;
        slot = findGlobalConvSlot();
        if (slot < 0) {
            RaiseRuntimeError(kErrDDENotRunning);
            return 0;
        }
        // The entry is taken now: a connect that serves requests while it waits must not
        // hand the same slot to another caller.
        sTable[slot].count = 1;
        // The names are cut to what the entry holds, 31 and 63 characters; findGlobalConversation
        // compares with the same limits.
        DdeToP(DdeMac(application), sTable[slot].application, 31);
        DdeToP(DdeMac(topic), sTable[slot].topic, 63);
    }
    int32_t error = 0;
    int32_t conversation = 0;
    // No service or topic given names nothing on the bus.
    if (application[0] > 0 && given[0] > 0)
        conversation = host::bus::Connect(Utf8(application), Utf8(topic), gDDETimeOut, &error);
    if (shared) {
        // A failed connect gives the reserved entry back. Without this its count would stay at 1
        // and the slot would be lost until the program ends its links.
        if (conversation == 0) ClearEntry(sTable[slot]);
        else sTable[slot].handle = conversation;
    }
    return conversation;
}

// True only when a shared entry was released. With a count of 2 the first call lowers it to 1,
// leaves the conversation open and gives false. A conversation outside the table has a single user
// and is ended at once, also with false.
Boolean closeGlobalConversation(int32_t conversation, Boolean force) {
    const int32_t i = findConvByNumber(conversation);
    if (i >= 0) {
        --sTable[i].count;
        if (sTable[i].count < 1 || force) {
            // Emptied before the disconnect, so that a call made during it does not find the entry
            // and count it down again.
            ClearEntry(sTable[i]);
            host::bus::Disconnect(conversation);
            return true;
        }
        return false;
    }
    host::bus::Disconnect(conversation);
    return false;
}

int32_t KorvanDDEDisconnect(int32_t conversation) {
    // The 0 below says that this use was given up, not that the conversation has ended: other
    // users may still hold it open.
    if (DDEEnabled == 0 || conversation == 0) return -1;
    closeGlobalConversation(conversation, false);
    return 0;
}

int32_t KorvanDDEPoke(int32_t conversation, ConstStr255Param text, ConstStr255Param item) {
    if (DDEEnabled == 0 || conversation == 0) {
        RaiseRuntimeError(kErrDDENotRunning);
        return -1;
    }
    std::string service, topic;
    // Asked first to tell a conversation that no longer exists from a partner that refuses. The
    // stale one gets a message and an error number of its own, and no time is spent waiting on it.
    if (!host::bus::ConversationInfo(conversation, &service, &topic)) {
        DDEException("IPCPoke", host::bus::kNoConversation);
        RaiseRuntimeError(kErrStaleConversation);
        return -1;
    }
    int32_t error = 0;
    if (!host::bus::Poke(conversation, Utf8(item), Utf8(text), gDDETimeOut, &error)) {
        // A partner that answered and declined gives the refused error; every other failure, a
        // time-out included, counts as the link not working.
        RaiseRuntimeError(error == host::bus::kNotProcessed ? kErrDDERefused : kErrDDENotRunning);
        return -1;
    }
    return 0;
}

namespace {

// An empty delimiter becomes a tab; of a longer one only the first character counts.
unsigned char Delimiter(unsigned char* delimiter) {
    // Changes the caller's string to the one character that is used: empty becomes a tab and ";,"
    // becomes ";". A null string also means a tab, and nothing is written.
    if (delimiter == nullptr) return '\t';
    if (delimiter[0] == 0) {
        delimiter[0] = 1;
        delimiter[1] = '\t';
    }
    delimiter[0] = 1;
    return delimiter[1];
}

int32_t ElementSize(int16_t type) {
    // Bytes of one element with its length byte, so a Str15 takes 16. The 0 for other types is
    // what the array commands test to refuse them.
    switch (type) {
    case kTypeString: return 256;
    case kTypeString15: return 16;
    case kTypeString31: return 32;
    default: return 0;
    }
}

}  // namespace

int32_t KorvanDDEPokeArray(int32_t conversation, ConstStr255Param item, unsigned char* delimiter,
                           KORVAN_ARRAY_PARAMS(values)) {
    if (DDEEnabled == 0 || conversation == 0) {
        RaiseRuntimeError(kErrDDENotRunning);
        return -1;
    }
    const int32_t size = ElementSize(valuesType);
    if (valuesNumber == 0 || size == 0) {
        RaiseRuntimeError(0, kNoStringArrayText);
        return -1;
    }
    const unsigned char d = Delimiter(delimiter);
    // The shape follows from the byte counts: Str31 elements with 64 bytes to a row make 2
    // columns, and 640 bytes in all make 10 rows. A row size of 0 gives no rows and avoids the
    // division.
    const int32_t columns = valuesRowBytes / size;
    const int32_t rows = valuesRowBytes > 0 ? valuesBytes / valuesRowBytes : 0;
    std::string text;
    const auto* data = static_cast<const unsigned char*>(valuesData);
    for (int32_t r = 0; data != nullptr && r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // The position is worked out in 64 bits, so the product of row and column count does
            // not overflow for a large array.
            const unsigned char* e = data + (static_cast<int64_t>(r) * columns + c) * size;
            // The length byte is held to what the element can contain: a Str15 whose first byte
            // says 200 gives 15 characters, and nothing is read from the next element.
            text.append(reinterpret_cast<const char*>(e + 1), std::min<int32_t>(e[0], size - 1));
            // The delimiter follows every field, the last one too, and a return ends the row. Two
            // fields "a" and "b" with a tab go out as a, tab, b, tab, return, which
            // KorvanDDERequestArray reads back as one row.
            text += static_cast<char>(d);
        }
        text += '\r';
    }
    int32_t error = 0;
    if (!host::bus::Poke(conversation, Utf8(item), MacRomanToUtf8(text), gDDETimeOut, &error)) {
        RaiseRuntimeError(error == host::bus::kNotProcessed ? kErrDDERefused : kErrDDENotRunning);
        return -1;
    }
    return 0;
}

int32_t KorvanDDEExecute(int32_t conversation, ConstStr255Param command) {
    // The outcome is told by the result and no run-time error is raised: 0 for done, -2 for a
    // time-out, -3 for a bad parameter, -4 for a refusal by the partner and -1 for the rest. Only
    // the unlisted bus failures also show a message.
    if (DDEEnabled == 0 || conversation == 0) return -1;
    int32_t error = 0;
    if (host::bus::Execute(conversation, Utf8(command), gDDETimeOut, &error)) return 0;
    switch (error) {
    case host::bus::kNoError: return 0;
    case host::bus::kExecuteTimedOut: return -2;
    case host::bus::kInvalidParameter: return -3;
    case host::bus::kNotProcessed: return -4;
    default:
        sLastError = error;
        DDEErrorMsg();
        return -1;
    }
}

unsigned char* KorvanDDERequest(unsigned char* result, int32_t conversation, ConstStr255Param item) {
    if (result == nullptr) return result;
    // Set before anything can fail, so every early return leaves the caller with an empty string.
    result[0] = 0;
    if (DDEEnabled == 0 || conversation == 0) return result;
    std::string text;
    int32_t error = 0;
    if (!host::bus::Request(conversation, Utf8(item), gDDETimeOut, &text, &error)) return result;
    std::string mac = Utf8ToMacRoman(text);
    if (mac.size() > 255) mac.resize(255);
    // A reply may hold a whole table; what is wanted is its first field. "12", tab, "13", return
    // gives "12", and a reply that starts with a tab gives an empty string.
    const size_t end = mac.find_first_of("\t\n\r");
    if (end != std::string::npos) mac.resize(end);
    DdeToP(mac, result);
    return result;
}

int32_t KorvanDDERequestArray(int32_t conversation, ConstStr255Param item, unsigned char* delimiter,
                              int16_t arrayNumber, int16_t elementType, int32_t rowBytes) {
    if (DDEEnabled == 0 || conversation == 0) return 0;
    const int32_t size = ElementSize(elementType);
    if (arrayNumber == 0 || size == 0) {
        RaiseRuntimeError(0, kNoStringArrayText);
        return 0;
    }
    // At least one column, so an element larger than the row size given still has a place.
    const int32_t columns = std::max(rowBytes / size, 1);
    std::string text;
    int32_t error = 0;
    if (!host::bus::Request(conversation, Utf8(item), gDDETimeOut, &text, &error)) return 0;
    std::string mac = Utf8ToMacRoman(text);
    if (mac.size() > static_cast<size_t>(kRequestArrayLimit)) mac.resize(kRequestArrayLimit);
    const unsigned char d = Delimiter(delimiter);
    // Row counts the returns seen, column the delimiters since the last one, and rowStart is row
    // times columns, the element where the row begins. With two columns, a, tab, b, return, tab,
    // c, return puts a in element 0, b in 1 and c in 3, and the result is 2.
    int32_t row = 0, column = 0, rowStart = 0, roomRows = 0;
    bool any = false;
    size_t at = 0;
    while (at < mac.size()) {
        const unsigned char c = static_cast<unsigned char>(mac[at]);
        if (c == d) {
            ++column;
            ++at;
        } else if (c == '\r') {
            rowStart += columns;
            ++row;
            column = 0;
            ++at;
        } else if (c == '\n') {
            // A line feed is skipped, so lines that end in return and line feed count once. Lines
            // ended by a line feed alone do not start a new row.
            ++at;
        } else {
            size_t end = at;
            while (end < mac.size() && static_cast<unsigned char>(mac[end]) != d && mac[end] != '\r' &&
                   mac[end] != '\n')
                ++end;
            if (!any) {
                // The array is not touched before the first field arrives, so its old contents are
                // still there if the request fails.
                any = true;
                roomRows = kArrayRowsStep;
                if (ResizeDynArrayStorage(arrayNumber, static_cast<uint32_t>(size) * roomRows * columns, 0).data ==
                    nullptr)
                    return 0;
                // The old contents go: the reply replaces them.
                DynArrayStorage fresh = FindDynArrayStorage(arrayNumber);
                if (fresh.data != nullptr) std::memset(fresh.data, 0, fresh.size);
            }
            if (row >= roomRows) {
                roomRows += kArrayRowsStep;
                if (ResizeDynArrayStorage(arrayNumber, static_cast<uint32_t>(size) * roomRows * columns, 0).data ==
                    nullptr)
                    return 0;
            }
            // A field beyond the last column would land in the next row. The command stops with an
            // error and 0 instead; the fields stored before it stay in the array.
            if (column >= columns) {
                RaiseRuntimeError(kErrTooManyFields);
                return 0;
            }
            // Looked up again for each field, because a resize can have moved the data since the
            // last one.
            DynArrayStorage storage = FindDynArrayStorage(arrayNumber);
            // A field longer than an element holds is cut to what it holds.
            const size_t n = std::min<size_t>(end - at, static_cast<size_t>(size - 1));
            unsigned char* e = storage.data + (static_cast<int64_t>(rowStart) + column) * size;
            e[0] = static_cast<unsigned char>(n);
            std::memcpy(e + 1, mac.data() + at, n);
            at = end;
        }
    }
    // Cuts the array to the rows read and one more. The extra row holds a last line that has no
    // return; after a reply that ends in a return it is spare. The result counts the returns, so a
    // last line without one is stored but not counted.
    const uint32_t finalBytes = static_cast<uint32_t>(size) * (row + 1) * columns;
    ResizeDynArrayStorage(arrayNumber, finalBytes, 0);
    return row;
}

double KorvanDDESendCalcReceive(int32_t kind, double value, int32_t row, int32_t column, ConstStr255Param command,
                                int32_t resultRow, int32_t resultColumn) {
    if (DDEEnabled == 0) return -1.0;
    if (kind != 1 && kind != 2) {
        RaiseRuntimeError(kErrBadSpreadsheet);
        return -1.0;
    }
    char number[kFtoaBufferSize] = {};
    // A value that is no number or is infinite leaves the buffer empty, so the cell is sent empty
    // text and not a word the spreadsheet would take for data.
    if (!isNan(value) && std::isfinite(value)) ftoa(value, number, 10, kFtoaGeneral);
    // The two kinds write cells differently: row 3 and column 2 are "R3C2" for kind 1 and "B3" for
    // kind 2, where 2 + 64 is the code of B.
    auto cell = [kind](int32_t r, int32_t c) {
        if (kind == 1) return "R" + std::to_string(r) + "C" + std::to_string(c);
        return std::string(1, static_cast<char>(c + 64)) + std::to_string(r);
    };
    Str255 application, item, text, result;
    DdeToP(kind == 1 ? "Excel" : "123W", application);
    DdeToP(cell(row, column), item);
    DdeToP(number, text);
    // A conversation of its own, not a shared one, so the disconnects below really end it. Every
    // way out from here must disconnect.
    const int32_t conversation = KorvanDDEConnect(application, sSheetName, false);
    if (conversation == 0) return -1.0;
    int32_t status = KorvanDDEPoke(conversation, text, item);
    if (command != nullptr && command[0] > 0) status = KorvanDDEExecute(conversation, command);
    if (status != 0) {
        KorvanDDEDisconnect(conversation);
        return -1.0;
    }
    DdeToP(cell(resultRow, resultColumn), item);
    KorvanDDERequest(result, conversation, item);
    KorvanDDEDisconnect(conversation);
    double v1 = 0, v2 = 0;
    // Text that stands for no value, or cannot be read as a number, gives NoValue. The -1.0 of the
    // earlier returns means that the exchange itself failed; a cell that holds -1 gives the same
    // number.
    if (testNoValueAndConvert(result, &v1, &v2) != 0) return NoValue();
    return v1;
}

void DDESetTimeOut(int32_t milliseconds) { gDDETimeOut = milliseconds; }
void DDEServerAsync(uint8_t flag) { gDDEServerAsync = flag; }
void SetSheetName(ConstStr255Param topic) { std::memcpy(sSheetName, topic, topic[0] + 1u); }

std::string DDEErrorText(const char* context, int32_t error) {
    static const char* const kTexts[] = {
        "%s: A syncronous transaction has timed out. (ADVACKTIMEOUT)",
        "%s: The response to the transaction caused the DDE_BUSY flag to be set.",
        "%s: A syncronous transaction has timed out. (DATAACKTIMEOUT).",
        "%s: DDEInitialize not called, or invalid Inst parameter.",
        "%s: Client only app has attempted server transactions.",
        "%s: A syncronous transaction has timed out. (EXEACKTIMEOUT).",
        "%s: Invalid Parameter. DMLERR_INVALIDPARAMETER",
        "%s: Low Memory. DMLERR_LOW_MEMORY",
        "%s: A Memory allocation failed (DMLERR_MEMORY_ERROR).",
        "%s: A transaction failed, generally with a NACK. (DMLERR_NOTPROCESSED)",
        "%s: A connection attempt failed to receive an ACK in reply. (DML_NO_CONV_ESTABLISHED)",
        "%s: A syncronous transaction has timed out. (POKEACKTIMEOUT).",
        "%s: (DMLERR_POSTMSG_FAILED).",
        "%s: (DMLERR_REENTRANCY).",
        "%s: (DMLERR_SERVER_DIED).",
        "%s: DMLERR_SYS_ERROR",
        "%s: A syncronous transaction has timed out. (UNADVACKTIMEOUT).",
        "%s: DMLERR_UNFOUND_QUEUE_ID",
    };
    // Codes below 0x4000 are the bus's own and get their sentence without the context. The others
    // index the table, whose 18 texts stand in the order of the codes 0x4000 to 0x4011; 0x4005,
    // for one, is the execute time-out. Moving a text changes its code.
    if (error < 0x4000) return SystemText(error);
    std::string pattern = error > 0x4011 ? "%s: Unknown error occured." : kTexts[error - 0x4000];
    const size_t at = pattern.find("%s");
    // Put in by replacing, not by formatting, so a percent sign in the context is taken as it
    // stands. A null context leaves nothing before the colon.
    pattern.replace(at, 2, context != nullptr ? context : "");
    return pattern.substr(0, 511);
}

// --- Copy Link and Paste Link ---------------------------------------------------------------------

int32_t BlockNumberOf(CBlock* block) {
    CWorkSht* ws = ModelWorksheetOf(block);
    if (ws == nullptr || ws->globalBlocks == nullptr) return -1;
    // The list counts from 1 and block numbers from 0, so the third item is block 2. The search is
    // in the model's own worksheet, which also lists the blocks that sit inside hierarchical ones.
    // -1 when the block is not there.
    for (int32_t i = 1; i <= ws->globalBlocks->GetNumItems(); ++i)
        if (ws->globalBlocks->NthItem(i) == static_cast<void*>(block)) return i - 1;
    return -1;
}

bool DDECheckForLink() { return myGetEverything(CF_LINK, nullptr) > 0; }

void DDECopyLink(ConstStr255Param topic, ConstStr255Param item) {
    // The program's title, the topic and the item, each ended by a zero, and one zero more.
    std::string data = MacRomanToUtf8(sTitle);
    data += '\0';
    // Topic and item go out in Mac Roman as they are, and just the title is UTF-8. DDEPasteLink
    // converts the same way round, so a change here has to be made there too.
    data += DdeMac(topic);
    data += '\0';
    data += DdeMac(item);
    data += '\0';
    data += '\0';
    if (!TheAppScrap().Offer(CF_LINK, data)) {
        for (int i = 0; i < 3; ++i) SysBeep(1);
    }
}

bool ReadClipboardLink(std::string* application, std::string* topic, std::string* item) {
    Handle h = NewHandle(0);
    if (h == nullptr) return false;
    const int32_t size = myGetEverything(CF_LINK, h);
    std::string bytes;
    // The smaller of the reported size and the handle's real size is taken, so the copy stays
    // inside the handle.
    if (size > 0 && *h != nullptr) bytes.assign(*h, static_cast<size_t>(std::min<int32_t>(size, GetHandleSize(h))));
    DisposeHandle(h);
    std::string* parts[] = {application, topic, item};
    size_t at = 0;
    // The three parts are cut at their zero bytes. With fewer than three of them the data is no
    // link and the result is false; parts found before that are already written, so callers must
    // not use them after a false.
    for (std::string* part : parts) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;
        *part = bytes.substr(at, end - at);
        at = end + 1;
    }
    return !application->empty() && application->size() <= 255 && topic->size() <= 256 && item->size() <= 256;
}

int32_t DDEPasteLink(CBlock* block, ConstStr255Param itemName, int32_t firstRow, int32_t firstColumn,
                     int32_t lastRow, int32_t lastColumn) {
    CWorkSht* ws = ModelWorksheetOf(block);
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    // A model that was never saved has no folder, and adviseLaunch needs the folder later to find
    // the link's source. Such a model is turned away before the clipboard is read.
    if (ws == nullptr || !TheModelDocuments().ModelFolder(ws, &vRefNum, &dirID)) {
        SysBeep(1);
        error(kErrUnsavedModel, nullptr, false);
        return kErrUnsavedModel;
    }
    std::string application, topic, item;
    if (!ReadClipboardLink(&application, &topic, &item)) {
        SysBeep(1);
        error(kErrNoLinkData, nullptr, false);
        return kErrNoLinkData;
    }
    Str255 app, top, link, own;
    DdeToP(Utf8ToMacRoman(application), app);
    DdeToP(topic, top);
    DdeToP(item, link);
    WorksheetName(ws, own);
    // Links within one model are allowed; links to another model of this program are not.
    Str255 title;
    DdeToP("Korvan", title);
    if (myCompare(app, title, 6, false) && !myCompare(top, own, 60, false)) {
        error(kErrOtherModel, nullptr, false);
        return kErrOtherModel;
    }
    // An open conversation is looked for apart from the connect, so that with the bus off the user
    // gets the result code here and not the run-time error KorvanDDEConnect would raise.
    int32_t conversation = findGlobalConversation(app, top);
    if (conversation == 0 && DDEEnabled != 0) conversation = KorvanDDEConnect(app, top, true);
    if (conversation == 0) {
        SysBeep(1);
        return kErrLinkNotMade;
    }
    // KorvanDDEAdvise works on the active model and takes a block number, so the block's own model
    // has to be active first.
    Activate(ws);
    const int32_t blockNumber = BlockNumberOf(block);
    if (KorvanDDEAdvise(conversation, link, blockNumber, itemName, firstRow, firstColumn, lastRow, lastColumn) == 0) {
        // Gives back the use taken above; without it the conversation would stay open with no link
        // on it.
        KorvanDDEDisconnect(conversation);
        SysBeep(1);
        error(kErrLinkNotMade, nullptr, false);
        return kErrLinkNotMade;
    }
    return 0;
}

bool StopClientLink(CBlock* block, ConstStr255Param itemName) {
    AdviseSlot s;
    bool stopped = false;
    for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i) {
        if (s.active == 0 || s.kind != kLinkClient || !myCompare(s.itemName, itemName, 63, false)) continue;
        const int32_t conversation = s.conversation;
        // A slot read with a model can hold the number of a conversation from an earlier session.
        // The bus is asked first, so that no unrelated conversation is stopped; the slot itself is
        // stopped either way.
        if (DDEEnabled != 0 && host::bus::IsClientConversation(conversation)) {
            KorvanDDEAdviseStop(block, conversation, i + 1);
            KorvanDDEDisconnect(conversation);
        }
        // Read again because KorvanDDEAdviseStop has written the slot meanwhile, and writing back
        // the older copy would undo that.
        GetAdviseSlot(block, i, &s);
        s.active = 0;
        s.kind = kLinkStopped;
        PutAdviseSlot(block, i, s);
        stopped = true;
    }
    tryDeletingAdviseData(block);
    if (stopped && block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
    return stopped;
}

// --- Client hot links -----------------------------------------------------------------------------

int32_t KorvanDDEAdvise(int32_t conversation, ConstStr255Param linkString, int32_t blockNumber,
                        ConstStr255Param itemName, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                        int32_t lastColumn) {
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr || LinkedBlock(ws, blockNumber, false) == nullptr || DDEEnabled == 0 || conversation == 0)
        return 0;
    Str255 topic;
    WorksheetName(ws, topic);
    CBlock* block = nullptr;
    // The slot comes first and the advise loop second: a failed start just has to mark the slot
    // inactive, while the other order could leave a loop running with no place for its data.
    const int32_t index = FillAdviseSlot(ws, conversation, linkString, topic, blockNumber, itemName, firstRow,
                                         firstColumn, lastRow, lastColumn, kLinkClient, 0, false, &block);
    if (index < 0) return 0;
    AdviseSlot s;
    GetAdviseSlot(block, index, &s);
    int32_t error = 0;
    if (!host::bus::StartAdvise(conversation, Utf8(linkString), gDDETimeOut, &error)) {
        s.active = 0;
        PutAdviseSlot(block, index, s);
        return 0;
    }
    s.active = 1;
    std::string service, partnerTopic;
    // The names the bus gives for the partner are kept in the slot. RestoreClientLink connects
    // with them after the model is read again, when the stored conversation number means nothing.
    if (host::bus::ConversationInfo(conversation, &service, &partnerTopic)) {
        DdeToP(Utf8ToMacRoman(partnerTopic), s.topic, 63);
        DdeToP(Utf8ToMacRoman(service), s.application, 31);
    }
    PutAdviseSlot(block, index, s);
    // A link number counts from one, so that 0 is free to say that no link was made.
    // KorvanDDEAdviseStop takes the same number and subtracts one.
    return index + 1;
}

int32_t KorvanDDEAdviseStop(CBlock* block, int32_t conversation, int32_t linkNumber) {
    if (DDEEnabled == 0 || conversation == 0 || linkNumber < 1) return 0;
    AdviseSlot s;
    if (block == nullptr || !GetAdviseSlot(block, linkNumber - 1, &s)) return -1;
    int32_t error = 0;
    // The outcome is ignored on purpose of the slot: it is stopped here whatever the partner
    // answers, so data that still arrives is not stored. The conversation stays open, and ending
    // it is up to the caller.
    host::bus::StopAdvise(conversation, Utf8(s.linkString), gDDETimeOut, &error);
    s.active = 0;
    s.kind = kLinkStopped;
    PutAdviseSlot(block, linkNumber - 1, s);
    return 0;
}

void dealWithAdviseData(int32_t conversation, ConstStr255Param linkString, ConstStr255Param,
                        const std::string& text) {
    // The blocks are gathered before any value is stored, because storing runs block code and can
    // activate another model, either of which could disturb a walk through the models' lists.
    std::vector<std::pair<CWorkSht*, CBlock*>> blocks;
    ForEachLinkedBlock([&](CWorkSht* ws, CBlock* block) { blocks.emplace_back(ws, block); });
    for (auto [ws, block] : blocks) {
        const AdviseSlotScope slots(block);
        AdviseSlot s;
        // Goes on after a match, as several slots of a block can take the same item over the same
        // conversation, each into its own dialog item. The conversation identifies the source, so
        // the topic is not looked at.
        for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i)
            if (s.active != 0 && s.conversation == conversation && myCompare(s.linkString, linkString, 255, false))
                StoreInto(ws, block, s, text);
    }
}

int32_t ReAdvise(int32_t conversation, int32_t index, CBlock* block) {
    AdviseSlot s;
    if (DDEEnabled == 0 || conversation == 0 || !GetAdviseSlot(block, index, &s)) return -1;
    int32_t error = 0;
    const std::string item = Utf8(s.linkString);
    // The loop is started before the value is asked for, so a change that falls between the two is
    // still reported.
    if (!host::bus::StartAdvise(conversation, item, kReadviseTimeOut, &error)) return -1;
    std::string text;
    // The request brings the present value, which may have changed while the model was closed. If
    // it fails the link still counts as restored, and the next change will bring a value.
    if (host::bus::Request(conversation, item, kReadviseTimeOut, &text, &error)) {
        if (CWorkSht* ws = ModelWorksheetOf(block)) StoreInto(ws, block, s, Utf8ToMacRoman(text));
    }
    return 0;
}

namespace {

// Opens a document with the desktop's opener; true when the opener started, after the
// two seconds the document's program is given to offer its links.
bool OpenLinkSource(const std::string& path) {
    if (OpenWithDesktop(path) != 0) return false;
    Delay(kLaunchWaitTicks, nullptr);
    return true;
}

}  // namespace

int32_t adviseLaunch(CWorkSht* model, ConstStr255Param topic, ConstStr255Param application) {
    std::string t = DdeMac(topic);
    const std::string app = DdeMac(application);
    // A link to a model of this program: nothing to start.
    if (!t.empty() && t[0] == '[' && t.find(".mok") != std::string::npos) return 1;
    // A spreadsheet's "[Book1]Sheet1" names its workbook file.
    if (app.size() == 5 && app[0] == 'E' && app[2] == 'c' && !t.empty() && t[0] == '[') {
        // "[Book1]Sheet1" has its closing bracket at position 6, so the 5 characters after the
        // opening one, "Book1", are taken. Without a closing bracket everything after the opening
        // one is.
        t = t.substr(1, t.find(']') == std::string::npos ? std::string::npos : t.find(']') - 1);
        if (t.size() < 3 || t[t.size() - 3] != '.') t += ".xls";
    }
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    // The document is looked for beside the model, so a model without a folder gives 0 at once and
    // the user is not asked.
    if (model == nullptr || !TheModelDocuments().ModelFolder(model, &vRefNum, &dirID)) return 0;
    Str255 name;
    DdeToP(t, name);
    std::string path;
    if (MacNameToPath(vRefNum, dirID, name, &path) == noErr && OpenLinkSource(path)) return 1;
    // Not started: the user may locate the document.
    Str255 question, part;
    question[0] = 0;
    const auto append = [&](ConstStr255Param text) {
        // Each piece is cut to the room left, so a long topic shortens the end of the question and
        // does not run past the 255 bytes.
        const int n = std::min<int>(text[0], 255 - question[0]);
        std::memcpy(question + 1 + question[0], text + 1, static_cast<size_t>(n));
        question[0] = static_cast<unsigned char>(question[0] + n);
    };
    GetIndString(part, kLaunchStrings, 1);
    append(part);
    append(topic);
    GetIndString(part, kLaunchStrings, 2);
    append(part);
    append(application);
    GetIndString(part, kLaunchStrings, 3);
    append(part);
    if (userPrompt(question) != 0) {
        StandardFileReply reply{};
        // A count of -1 lists files of every type, as the source of a link can belong to any
        // program.
        StandardGetFile(nullptr, -1, nullptr, &reply);
        std::string chosen;
        if (reply.sfGood && FSSpecToPath(&reply.sfFile, &chosen) == noErr && OpenLinkSource(chosen)) return 1;
    }
    GetIndString(part, kLaunchStrings, 4);
    error(0, part, false);
    return 0;
}

bool RestoreClientLink(int32_t index, CBlock* block) {
    AdviseSlot s;
    // A slot that has been stopped, or that serves a partner, is not restored. This matters when
    // the work was queued, since the slot can have changed before its turn came.
    if (DDEEnabled == 0 || !GetAdviseSlot(block, index, &s) || s.kind != kLinkClient) return false;
    // This takes a use of the conversation, as the connects below do, so one disconnect later
    // balances whichever of them succeeded.
    int32_t conversation = findGlobalConversation(s.application, s.topic);
    if (conversation == 0) {
        Delay(kReconnectTicks, nullptr);
        conversation = KorvanDDEConnect(s.application, s.topic, true);
    }
    // The link's source is not running: start it and try once more.
    if (conversation == 0 && adviseLaunch(ModelWorksheetOf(block), s.topic, s.application) != 0)
        conversation = KorvanDDEConnect(s.application, s.topic, true);
    if (conversation == 0) return false;
    // The stored conversation is stale: the link now runs on this one.
    s.conversation = conversation;
    s.active = 0;
    // The slot gets the new conversation but stays inactive while the loop starts, so
    // dealWithAdviseData passes it over; the request in ReAdvise fetches the present value
    // instead. If that fails, the slot is left inactive.
    PutAdviseSlot(block, index, s);
    if (ReAdvise(conversation, index, block) != 0) return false;
    // Read again before it is marked active, because storing the value has run block code, which
    // may have changed the slot.
    GetAdviseSlot(block, index, &s);
    s.active = 1;
    PutAdviseSlot(block, index, s);
    return true;
}

namespace {

// The topics on which partners advise `item` of a block's server link: its model's name
// or the path of its file, whichever a partner connected with, and "System" while the
// model is the front one (or nothing is, as while the front model closes).
std::vector<std::string> ServedTopics(CBlock* block, const std::string& item) {
    CWorkSht* model = ModelWorksheetOf(block);
    Str255 name;
    WorksheetName(model, name);
    const bool front = gActiveModelWorkSht == nullptr || gActiveModelWorkSht == model;
    std::vector<std::string> topics;
    // The bus knows topics and item strings but no blocks. Another model with an item of the same
    // string is listed as well, so each topic is checked against this block's model before its
    // conversations are ended.
    for (const std::string& advised : host::bus::AdvisedTopics(item)) {
        Str255 topic;
        DdeToP(Utf8ToMacRoman(advised), topic);
        const bool names = IsSystemTopic(topic) ? front
                                                : name[0] > 0 && (myCompare(name, topic, 63, false) ||
                                                                  PathNamesModel(topic, name));
        if (names) topics.push_back(advised);
    }
    return topics;
}

// Whether a partner still advises `item` of a block's server link: on its model's name,
// the path of its file, or "System" (whichever model is in front: a link made while this
// one was is kept rather than ended too soon).
bool StillAdvised(CBlock* block, const std::string& item) {
    Str255 name;
    WorksheetName(ModelWorksheetOf(block), name);
    for (const std::string& advised : host::bus::AdvisedTopics(item)) {
        Str255 topic;
        DdeToP(Utf8ToMacRoman(advised), topic);
        if (IsSystemTopic(topic) ||
            (name[0] > 0 && (myCompare(name, topic, 63, false) || PathNamesModel(topic, name))))
            return true;
    }
    return false;
}

void EndUnadvisedServerLinks() {
    ForEachLinkedBlock([](CWorkSht* ws, CBlock* block) {
        Str255 topic;
        WorksheetName(ws, topic);
        {
            const AdviseSlotScope slots(block);
            AdviseSlot s;
            for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i) {
                if (s.active == 0 || s.kind != kLinkServer || StillAdvised(block, Utf8(s.linkString))) continue;
                // Stopped as the partner's advise stop would have stopped it.
                s.active = 0;
                PutAdviseSlot(block, i, s);
                LastSent().erase(SentKey(topic, s.linkString));
            }
        }
        // Called after the scope above has closed, so the shared look at the slots is over before
        // the list is made shorter.
        DropStoppedSlotsAtEnd(block);
    });
}

}  // namespace

void deleteAdviseBlock(CBlock* block) {
    if (block == nullptr || block->objKind != kObjLibraryBlock || !HasAdviseList(block)) return;
    AdviseSlot s;
    for (int32_t i = 0; GetAdviseSlot(block, i, &s); ++i) {
        if (s.active == 0) continue;
        std::vector<int32_t> conversations;
        if (s.kind == kLinkServer) {
            // Stopped as the partner's advise stop would. Every partner advising the item
            // shares the one slot, which keeps only the first one's conversation (and a
            // read slot a stale one): the loops on the item name the conversations to end.
            s.active = 0;
            // Marked as stopped before any conversation ends, so that calls arriving during the
            // disconnects find nothing left to serve. The conversations are gathered first as
            // well, since closing one takes its loops off the bus, and each is listed once so that
            // it gives up one use.
            PutAdviseSlot(block, i, s);
            if (DDEEnabled != 0)
                for (const std::string& topic : ServedTopics(block, Utf8(s.linkString)))
                    for (int32_t c : host::bus::AdvisingConversations(topic, Utf8(s.linkString)))
                        if (std::find(conversations.begin(), conversations.end(), c) == conversations.end())
                            conversations.push_back(c);
        } else if (s.kind == kLinkClient) {
            // A slot still waiting to be advised again after reading holds a stale number.
            if (DDEEnabled != 0 && host::bus::IsClientConversation(s.conversation)) {
                KorvanDDEAdviseStop(block, s.conversation, i + 1);
                // One use is given back for each client slot, matching the one taken when its link
                // was made; two links over the same conversation therefore end it together.
                conversations.push_back(s.conversation);
            } else {
                s.active = 0;
                s.kind = kLinkStopped;
                PutAdviseSlot(block, i, s);
            }
        }
        for (int32_t c : conversations) KorvanDDEDisconnect(c);
    }
    // Ending a link serves the bus meanwhile, which may have let the list go already.
    if (HasAdviseList(block)) static_cast<CKeptRecords*>(block->keptRecords)->Drop(kKeptAdvise);
}

namespace {

// The worksheet's side: a block's links end with it, and a hierarchical block's with the
// blocks inside it.
class EndingLinks : public BlockHotLinks {
public:
    void deleteAdviseBlock(CWorkShtObj* object) override {
        if (object == nullptr) return;
        if (object->objKind == kObjLibraryBlock) {
            // The qualifier is needed: inside the class the plain name means this method, which
            // would call itself without end.
            runtime::deleteAdviseBlock(static_cast<CBlock*>(object));
            return;
        }
        // Goes through the objects of the inner worksheet and calls itself for each, so blocks at
        // any depth of nesting are reached. Objects that are neither kind of block have no links
        // and are passed over.
        CWorkSht* inner = object->objKind == kObjHBlock ? static_cast<CHBlock*>(object)->Inner() : nullptr;
        if (inner == nullptr || inner->objects == nullptr) return;
        for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i)
            deleteAdviseBlock(static_cast<CWorkShtObj*>(inner->objects->NthItem(i)));
    }
};

EndingLinks sEndingLinks;

}  // namespace

// From here on the worksheet's calls about blocks that go away reach deleteAdviseBlock. The object
// installed is a static one, so it outlives the installation.
void InstallBlockHotLinks() { SetBlockHotLinks(sEndingLinks); }
void RemoveBlockHotLinks() { ResetBlockHotLinks(); }

}  // namespace runtime
