// runtime/links/IPCFunctions.cpp
#include "runtime/links/IPCFunctions.h"

#include <cstring>
#include <string>

#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/links/AdviseSlots.h"
#include "framework/core/CSpinner.h"
#include "runtime/launch/OpenURL.h"
#include "runtime/links/DDELinks.h"
#include "shell/host/HostPaths.h"
#include "shell/host/Launching.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"

namespace runtime {

namespace {

// Gives block code its conversations, hot links, documents and program launches. Most functions
// pass their arguments straight to the exchange in DDELinks. The work done here is mainly opening
// documents: IPCOpenFile takes a path or asks the user for a file, stores the name in
// sDocumentName and hands it to WinOpenFile, which tries the desktop's opener. IPCGetDocName reads
// that buffer back, so it gives the last name IPCOpenFile tried, whether or not the document
// opened.
Str255 sDocumentName = {};

}  // namespace

int32_t IPCConnect(const unsigned char* application, const unsigned char* topic) {
    return KorvanDDEConnect(application, topic, true);
}

int32_t IPCDisconnect(int32_t conversation) { return KorvanDDEDisconnect(conversation); }

int32_t IPCPoke(int32_t conversation, const unsigned char* text, const unsigned char* item) {
    return KorvanDDEPoke(conversation, text, item);
}

// The third argument is accepted for the callers' sake and ignored.
int32_t IPCExecute(int32_t conversation, const unsigned char* command, const unsigned char*) {
    return KorvanDDEExecute(conversation, command);
}

unsigned char* IPCRequest(unsigned char* result, int32_t conversation, const unsigned char* item) {
    return KorvanDDERequest(result, conversation, item);
}

int32_t IPCPokeArray(int32_t conversation, const unsigned char* item, unsigned char* delimiter,
                     KORVAN_ARRAY_PARAMS(values)) {
    return KorvanDDEPokeArray(conversation, item, delimiter, valuesNumber, valuesType, valuesRowBytes, valuesBytes,
                              valuesData);
}

// Only the array's number, type and row size go on; its present size and data pointer are dropped,
// as the request names the array to fill by number.
int32_t IPCRequestArray(int32_t conversation, const unsigned char* item, unsigned char* delimiter,
                        KORVAN_ARRAY_PARAMS(values)) {
    (void)valuesBytes;
    (void)valuesData;
    return KorvanDDERequestArray(conversation, item, delimiter, valuesNumber, valuesType, valuesRowBytes);
}

double IPCSendCalcReceive(int32_t kind, double value, int32_t row, int32_t column, const unsigned char* command,
                          int32_t resultRow, int32_t resultColumn) {
    return KorvanDDESendCalcReceive(kind, value, row, column, command, resultRow, resultColumn);
}

void IPCSpreadSheetName(const unsigned char* topic) { SetSheetName(topic); }

uint8_t gSilentLoadFailure = 0;

// `path` is a length-prefixed string and must not be null: its first byte is read at once.
int32_t WinOpenFile(const unsigned char* path) {
    constexpr int kBusySteps = 9;
    constexpr uint32_t kBusyStepTicks = 30;
    const std::string name = MacRomanToUtf8(std::string(reinterpret_cast<const char*>(path + 1), path[0]));
    bool opened = false;
    // A bare name is first looked for beside the program, then taken as it is.
    const std::string folder = AppFolder();
    // "plan.txt" is tried as folder/plan.txt first; "docs/plan.txt" has a separator and skips this
    // step. An empty name skips both attempts and ends as a failure.
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos && !folder.empty())
        opened = OpenURLText(folder + "/" + name) == 0;
    if (!opened && !name.empty()) opened = OpenURLText(name) == 0;
    // Nine steps of 30 ticks are 270 ticks, or 4.5 seconds at 60 ticks a second. The call does not
    // return before they have passed.
    if (opened) {
        // The other program takes a while to show its window: the user sees it coming.
        for (int step = 0; step < kBusySteps; ++step) {
            if (gSpinCursor != nullptr) gSpinCursor->Spin();
            uint32_t ticks = 0;
            Delay(kBusyStepTicks, &ticks);
        }
        return 0;
    }
    // The flag silences only the error; the caller still gets 1.
    if (gSilentLoadFailure == 0) RaiseRuntimeError(kErrDocumentNotOpened);
    return 1;
}

int32_t IPCOpenFile(const unsigned char* path) {
    if (path != nullptr && path[0] > 0) {
        // Copies the length byte and the text, at most 256 bytes, which just fits a Str255. It is
        // stored before the attempt, so the name stays after a failed open.
        std::memcpy(sDocumentName, path, path[0] + 1u);
        return WinOpenFile(path);
    }
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    // A cancelled dialog answers -1, apart from WinOpenFile's 0 and 1, and leaves the earlier
    // document name in place.
    if (!reply.sfGood || reply.sfFile.name[0] == 0) return -1;
    std::string chosen;
    if (FSSpecToPath(&reply.sfFile, &chosen) != noErr) return -1;
    Utf8ToPString(chosen, sDocumentName);
    return WinOpenFile(sDocumentName);
}

// `result` needs room for the length byte and up to 255 characters. Before the first open it
// receives an empty string.
unsigned char* IPCGetDocName(unsigned char* result) {
    std::memcpy(result, sDocumentName, sDocumentName[0] + 1u);
    return result;
}

int32_t IPCAdvise(int32_t conversation, const unsigned char* linkString, int32_t block, const unsigned char* itemName,
                  int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
    return KorvanDDEAdvise(conversation, linkString, block, itemName, firstRow, firstColumn, lastRow, lastColumn);
}

int32_t IPCStopAdvise(int32_t conversation, int32_t linkNumber, int32_t block) {
    // The block number is looked up in the front model at the time of the call; when no block is
    // found there is nothing to stop and the answer is 0.
    CBlock* b = LinkedBlock(gActiveModelWorkSht, block, false);
    if (b == nullptr) return 0;
    return KorvanDDEAdviseStop(b, conversation, linkNumber);
}

int32_t IPCLaunch(const unsigned char* commandLine, int32_t minimised) {
    WinLaunch(commandLine, minimised != 0);
    // The 0 says only that the launch was asked for, not that the program started.
    return 0;
}

int32_t IPCCheckConversation(int32_t conversation) { return DDECheckConversation(conversation) ? 1 : 0; }

void IPCSetTimeOut(int32_t milliseconds) { DDESetTimeOut(milliseconds); }

// Only the low byte counts: 257 arrives as 1 and 256 as 0.
void IPCServerAsync(int32_t flag) { DDEServerAsync(static_cast<uint8_t>(flag & 0xFF)); }

void updatePublishers() {}

unsigned char* GetModelName(unsigned char* result) {
    // Emptied first, so that without a front model the caller gets an empty name.
    result[0] = 0;
    if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->GetName(result);
    return result;
}

}  // namespace runtime
