// runtime/links/DDELinks.h
#pragma once
// The program's data links with other programs, on the user's session bus
// (host/bus/LinkBus.h): the service under the program's title with the topic "System"
// (the front model) and each open model by name, the client conversations that block
// code and hot links open, and the exchange of dialog-item and table values over them.
// Strings are length-prefixed Mac Roman here and UTF-8 on the bus.
#include <cstdint>
#include <string>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;

namespace runtime {

// Run-time errors of the exchange (string list 310).
enum : int32_t {
    kErrBadSpreadsheet = 143, kErrDDENotRunning = 144, kErrDocumentNotOpened = 145, kErrDDERefused = 218,
    kErrNoStringArray = 227, kErrTooManyFields = 228, kErrStaleConversation = 234,
};
constexpr int32_t kConversationSlots = 70;
constexpr int16_t kAdviseReceiveMessage = 36;

extern uint8_t DDEEnabled;
extern uint8_t gDDEServerAsync;
extern int32_t gDDETimeOut;

// What the exchange hands to the application's chores, and asks of it. The default runs
// everything at once and never launches; the program's start-up installs the chores.
class LinkChores {
public:
    virtual ~LinkChores() = default;
    // Runs a received text after the event being handled.
    virtual void QueueExecute(const std::string& text);
    // Posts the advise of (topic, item) after the event being handled.
    virtual void QueuePostAdvise(ConstStr255Param topic, ConstStr255Param item);
    // Restores client link `index` of `block` after the event being handled.
    virtual void QueueReadvise(int32_t index, CBlock* block);
    // The application is still starting.
    virtual bool Initializing() { return false; }
};
LinkChores& TheLinkChores();
void SetLinkChores(LinkChores& chores);
void ResetLinkChores();

// Start and end: the service registered under `title` when a session bus is there.
void KorvanDDEInitialize(const std::string& title);
void KorvanDDEUninitialize();
// Serves the bus while the program waits for events (none when it is off).
void ServeLinks(int32_t milliseconds);

// Server side.
CWorkSht* findTheDoc(ConstStr255Param topic);
// True accepts a partner's topic; a refusal for a model that cannot be opened here gives
// its reason in Mac Roman words in `why`.
bool ConnectTest(ConstStr255Param topic, std::string* why = nullptr);
// Text of a request: false when there is no data, with the reason in Mac Roman words in
// `why` where the item is the caller's mistake.
bool getRequestData(ConstStr255Param topic, ConstStr255Param item, Boolean oneBased, std::string* text,
                    std::string* why = nullptr);
// Posts the served items of the open models whose values changed since they were last
// sent (by block code, a dialog, a poke): one advise per change. Called while idle.
void PostServedChanges();
bool pokeData(ConstStr255Param topic, ConstStr255Param item, const char* bytes, int32_t count,
              std::string* why = nullptr);
bool startAdviseLoop(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString);
void stopAdviseLoop(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString);
bool getAdviseData(int32_t conversation, ConstStr255Param topic, ConstStr255Param linkString, std::string* text);
void DDEPostAdvise(ConstStr255Param topic, ConstStr255Param item);
// Posts every active server link of the block on that item (a changed value).
void checkLinks(CBlock* block, ConstStr255Param itemName);

// Client conversations.
int32_t KorvanDDEConnect(ConstStr255Param application, ConstStr255Param topic, Boolean shared);
int32_t KorvanDDEDisconnect(int32_t conversation);
Boolean closeGlobalConversation(int32_t conversation, Boolean force);
int32_t findGlobalConversation(ConstStr255Param application, ConstStr255Param topic);
int32_t findGlobalConvSlot();
int32_t findConvByNumber(int32_t conversation);
Boolean DDECheckConversation(int32_t conversation);
int32_t ConversationUseCount(int32_t conversation);
int32_t KorvanDDEPoke(int32_t conversation, ConstStr255Param text, ConstStr255Param item);
int32_t KorvanDDEPokeArray(int32_t conversation, ConstStr255Param item, unsigned char* delimiter,
                           KORVAN_ARRAY_PARAMS(values));
int32_t KorvanDDEExecute(int32_t conversation, ConstStr255Param command);
unsigned char* KorvanDDERequest(unsigned char* result, int32_t conversation, ConstStr255Param item);
int32_t KorvanDDERequestArray(int32_t conversation, ConstStr255Param item, unsigned char* delimiter,
                              int16_t arrayNumber, int16_t elementType, int32_t rowBytes);
double KorvanDDESendCalcReceive(int32_t kind, double value, int32_t row, int32_t column, ConstStr255Param command,
                                int32_t resultRow, int32_t resultColumn);
void DDESetTimeOut(int32_t milliseconds);
void DDEServerAsync(uint8_t flag);
void SetSheetName(ConstStr255Param topic);
// A message box with an OK button: the caption over the text.
void ShowLinkMessageBox(const std::string& caption, const std::string& text);
// The text of an exchange error, as DDEException shows it.
std::string DDEErrorText(const char* context, int32_t error);
// Shows the words for the last exchange error in a box captioned "Error".
void DDEErrorMsg();
// The last exchange error that a post or a transaction met (0: none).
int32_t DDELastError();

// The "Link" item of the clipboard: Copy Link offers the program's title, the topic and
// the item beside what the pane copied; Paste Link makes the pane's item (a table range
// or a dialog text) a client of the link on the clipboard. Paste Link answers 0, or the
// program error it showed (199 model never saved, 201 no link on the clipboard, 202 the
// link was not made, 208 a link to another model of this program).
bool DDECheckForLink();
// The block's number in its model's list of blocks, counted from 0; -1 when it has none.
int32_t BlockNumberOf(CBlock* block);
void DDECopyLink(ConstStr255Param topic, ConstStr255Param item);
bool ReadClipboardLink(std::string* application, std::string* topic, std::string* item);
int32_t DDEPasteLink(CBlock* block, ConstStr255Param itemName, int32_t firstRow, int32_t firstColumn,
                     int32_t lastRow, int32_t lastColumn);
// The pane's Remove Link: stops every client link of the item, lets its conversation go
// and drops the block's list when nothing is linked any more. True when one was stopped.
bool StopClientLink(CBlock* block, ConstStr255Param itemName);

// Client hot links.
int32_t KorvanDDEAdvise(int32_t conversation, ConstStr255Param linkString, int32_t blockNumber,
                        ConstStr255Param itemName, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                        int32_t lastColumn);
int32_t KorvanDDEAdviseStop(CBlock* block, int32_t conversation, int32_t linkNumber);
void dealWithAdviseData(int32_t conversation, ConstStr255Param linkString, ConstStr255Param topic,
                        const std::string& text);
int32_t ReAdvise(int32_t conversation, int32_t index, CBlock* block);
// Starts the source of a link that is not running: the document named by the topic, in
// the folder of the model's file, with the desktop's opener; when that fails the user may
// locate it. 1 started (or nothing to start), 0 not (after an error alert).
int32_t adviseLaunch(CWorkSht* model, ConstStr255Param topic, ConstStr255Param application);
// A restored client link: reuses or opens its conversation and advises again; true when
// the link is active afterwards.
bool RestoreClientLink(int32_t index, CBlock* block);
// Ends and drops every link of a block that goes away: its server links end their
// partners' conversations, its client links stop advising and let theirs go.
void deleteAdviseBlock(CBlock* block);
// The worksheet's blocks end their links when they are cleared or their model closes.
void InstallBlockHotLinks();
void RemoveBlockHotLinks();

}  // namespace runtime
