// shell/embed/StandardInsert.cpp
#include "shell/embed/StandardInsert.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/windows/Windows.h"

namespace {

// Insert Object's prompt (item 1 of the dialog) and its gap above the open dialog.
constexpr int16_t kInsertObjectPrompt = 519;
constexpr int16_t kInsertPromptGap = 16;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of the file the user chooses under the prompt; false when cancelled.
bool ChooseFile(std::string* path) {
    // The open dialog has no prompt of its own: it stands in a small dialog just above it.
    Point where;
    FindDlogPosition('DLOG', sfGetDialogID, &where);
    where.v = static_cast<int16_t>(where.v + kInsertPromptGap);
    DialogPtr prompt = GetNewDialog(kInsertObjectPrompt, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    if (prompt != nullptr) {
        const int16_t height = static_cast<int16_t>(prompt->portRect.bottom - prompt->portRect.top);
        MoveWindow(prompt, where.h,
                   static_cast<int16_t>(std::max<int>(GetMBarHeight(), where.v - kInsertPromptGap - height)), false);
        ShowWindow(prompt);
        DrawDialog(prompt);
    }
    SFReply reply{};
    SFGetFile(where, nullptr, nullptr, -1, nullptr, nullptr, &reply);
    if (prompt != nullptr) DisposeDialog(prompt);
    if (!reply.good) return false;
    FSSpec chosen{};
    int16_t vRefNum = 0;
    int32_t dirID = 0, procID = 0;
    // A chosen file that went meanwhile leaves the path empty, for the caller to say so.
    if (GetWDInfo(reply.vRefNum, &vRefNum, &dirID, &procID) != noErr ||
        FSMakeFSSpec(vRefNum, dirID, reply.fName, &chosen) != noErr || FSSpecToPath(&chosen, path) != noErr)
        path->clear();
    return true;
}

}  // namespace

bool ClassFromString(const std::string& text, std::array<uint8_t, 16>* classID) {
    // {00020820-0000-0000-C000-000000000046}: three fields stored little-endian, then
    // eight bytes in order.
    static const int kGroups[] = {8, 4, 4, 4, 12};
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    std::string digits;
    size_t at = 1;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < kGroups[g]; ++i, ++at) {
            if (HexValue(text[at]) < 0) return false;
            digits += text[at];
        }
        if (g < 4 && text[at++] != '-') return false;
    }
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
    std::array<uint8_t, 16> id{};
    id[0] = bytes[3], id[1] = bytes[2], id[2] = bytes[1], id[3] = bytes[0];
    id[4] = bytes[5], id[5] = bytes[4];
    id[6] = bytes[7], id[7] = bytes[6];
    std::copy(bytes + 8, bytes + 16, id.begin() + 8);
    *classID = id;
    return true;
}

int32_t StandardInsert(InsertObjectRequest* request, ConstStr255Param classString) {
    if (classString != nullptr && classString[0] != 0) {
        request->fromFile = false;
        ClassFromString(std::string(reinterpret_cast<const char*>(classString + 1), classString[0]),
                        &request->classID);
        return kInsertOk;
    }
    if (!ChooseFile(&request->file)) {
        SysBeep(1);
        return kInsertCancelled;
    }
    request->fromFile = true;
    return kInsertOk;
}
