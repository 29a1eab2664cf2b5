// runtime/mailslots/MailSlotFunctions.cpp
#include "runtime/mailslots/MailSlotFunctions.h"

#include <cstring>
#include <string>

#include "blockcall/BlockMessages.h"
#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ErrorReporter.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"
#include "toolbox/resources/Resources.h"
#include "shell/host/MailSlots.h"

// Gives block code numbered mail slots and tells the blocks when a message waits. Names and
// handles sit in two parallel tables under one index: a name length of 0 marks a free entry, a
// handle of 0 an entry without a slot. The first create call installs an idle chore, which polls
// the handles and sends MAILSLOTRECEIVE through the active worksheet. The chore does not fetch the
// message itself; a handler does that with MailSlotRead. Closing an entry or resetting the table
// clears both halves.
unsigned char MailSlots[kMailSlotEntries][64];
int32_t MailSlotHandles[kMailSlotEntries];
Boolean choreInstalled = false;

DEFINE_CLASS_INFO(CMSChore, CChore)

namespace {

constexpr int16_t kNoSlotError = 231;      // run-time error: read from an entry without a slot
constexpr int16_t kReadFailedMessage = 242;
constexpr int32_t kChoreSleep = 20;        // ticks
constexpr int kEmptyEntriesPassed = 4;
constexpr int16_t kDefaultOrder = 0;
constexpr const char* kMailSlotErrorText = "Korvan MailSlot Error";

MailSlotChoreHost gDefaultHost;
MailSlotChoreHost* gHost = &gDefaultHost;
CMSChore* gChore = nullptr;

std::string CText(const unsigned char* p, size_t limit) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0] < limit ? p[0] : limit);
}

void SetText(unsigned char* result, const char* text) {
    const size_t n = std::strlen(text);
    result[0] = static_cast<unsigned char>(n);
    std::memcpy(result + 1, text, n);
}

bool ValidIndex(int32_t index) { return index >= kFirstMailSlot && index <= kLastMailSlot; }

}  // namespace

void MailSlotChoreHost::AssignIdleChore(CChore* chore) {
    if (gApplication != nullptr) gApplication->AssignIdleChore(chore);
}

// The host is kept by address, so it must live until ResetMailSlotChoreHost or another call
// replaces it.
void SetMailSlotChoreHost(MailSlotChoreHost& host) { gHost = &host; }
void ResetMailSlotChoreHost() { gHost = &gDefaultHost; }

void CMSChore::IMSChore() { busy = false; }

void CMSChore::Perform(int32_t* maxSleep) {
    // The sleep is only ever lowered, so a shorter wait that is already in maxSleep stands.
    if (*maxSleep > kChoreSleep) *maxSleep = kChoreSleep;
    if (busy || gActiveModelWorkSht == nullptr || gStructWindows) return;
    // Entries from 1 up, until a slot with a waiting message or four entries without a
    // slot.
    bool waiting = false;
    // Empty entries are counted in total, not in a row: with slots in 1 and 3 only, entries 2, 4,
    // 5 and 6 end the search.
    int empty = 0;
    for (int16_t i = kFirstMailSlot; i < kMailSlotEntries && !waiting && empty < kEmptyEntriesPassed; ++i) {
        if (MailSlotHandles[i] == 0) ++empty;
        else waiting = MailSlotHasMessage(MailSlotHandles[i]);
    }
    if (!waiting) return;
    // The flag keeps a nested call of Perform, made while a handler runs, from sending the message
    // again.
    busy = true;
    CWorkShtObj* current = nullptr;
    try {
        // The worksheet's order as it stands (the run setup's default when it has none).
        CallMods(gActiveModelWorkSht, kDefaultOrder, MAILSLOTRECEIVE, false, &current, false);
    } catch (...) {
        // Without this reset an exception from a handler would leave the chore switched off for
        // good.
        busy = false;
        throw;
    }
    busy = false;
}

namespace runtime {

int32_t MailSlotCreate(const unsigned char* name) {
    if (!choreInstalled) {
        gChore = new CMSChore;
        gChore->IMSChore();
        gHost->AssignIdleChore(gChore);
        choreInstalled = true;
    }
    // A table row has 64 bytes, the length byte and 63 characters, so a longer name would run into
    // the next row.
    if (name == nullptr || name[0] == 0 || name[0] > 63) return 0;
    int32_t entry = 0;
    for (int32_t i = kFirstMailSlot; i <= kLastMailSlot && entry == 0; ++i)
        if (MailSlots[i][0] == 0) entry = i;
    if (entry == 0) return 0;
    const int32_t handle = myMakeSlot(CText(name, 63).c_str());
    if (handle == 0) return 0;
    // The name is stored only once the slot exists; a failed create therefore leaves the entry
    // free.
    std::memcpy(MailSlots[entry], name, name[0] + 1u);
    MailSlotHandles[entry] = handle;
    return entry;
}

int32_t MailSlotClose(int32_t index) {
    if (!ValidIndex(index) || MailSlots[index][0] == 0) return 0;
    if (MailSlotHandles[index] != 0) CloseMailSlot(MailSlotHandles[index]);
    MailSlotHandles[index] = 0;
    MailSlots[index][0] = 0;
    return 1;
}

unsigned char* MailSlotRead(unsigned char* result, int32_t index) {
    result[0] = 0;
    if (!ValidIndex(index) || MailSlotHandles[index] == 0) {
        // The error text is in place before the report, so the caller's buffer holds it whatever
        // the report does.
        SetText(result, kMailSlotErrorText);
        postError(kNoSlotError, nullptr);
        return result;
    }
    const int32_t code = myReadSlot(MailSlotHandles[index], result);
    if (code != 0) {
        SetText(result, kMailSlotErrorText);
        const std::string number = std::to_string(code);
        Str255 message;
        GetIndString(message, kErrorMessageList, kReadFailedMessage);
        Str255 text;
        const std::string all = CText(message, 255) + number;
        // A Pascal string holds 255 characters at most: a 253-character message with the code 1234
        // makes 257, and the last two digits are dropped.
        text[0] = static_cast<unsigned char>(all.size() < 255 ? all.size() : 255);
        std::memcpy(text + 1, all.data(), text[0]);
        error(0, text, false);
    }
    return result;
}

void MailSlotSend(const unsigned char* target, const unsigned char* slot, const unsigned char* message) {
    if (target == nullptr || slot == nullptr || message == nullptr) return;
    (void)SendMailSlotMsg(CText(slot, 255).c_str(), CText(message, 255).c_str(), CText(target, 255).c_str());
}

void ResetMailSlots() {
    // This goes over the whole table, including entries 0 and 99, which MailSlotCreate does not
    // hand out.
    for (int32_t i = 0; i < kMailSlotEntries; ++i) {
        if (MailSlotHandles[i] != 0) CloseMailSlot(MailSlotHandles[i]);
        MailSlotHandles[i] = 0;
        MailSlots[i][0] = 0;
    }
    // Clearing the flag lets the next MailSlotCreate install a new chore.
    choreInstalled = false;
    gChore = nullptr;   // the application owns its chores
}

}  // namespace runtime
