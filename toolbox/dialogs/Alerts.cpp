// toolbox/dialogs/Alerts.cpp
#include <cstring>
#include <string>

#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/dialogs/ParamTexts.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

std::string sParams[4];

// The alert of the last occurrence and its stage (ANumber and ACount).
int16_t sLastAlertID = -1;
int16_t sAlertStage = 0;

int16_t ReadInt16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);   // the Resource Manager gives 'ALRT' and 'DITL' in host order
    return v;
}

Rect ReadRect(const unsigned char* p) {
    return Rect{ReadInt16(p), ReadInt16(p + 2), ReadInt16(p + 4), ReadInt16(p + 6)};
}

std::string Substitute(const unsigned char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '^' && i + 1 < length && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += sParams[text[i + 1] - '0'];
            ++i;
        } else {
            out += static_cast<char>(text[i]);
        }
    }
    return out;
}

// 'DITL' in memory: item count − 1 (int16), then per item: 4-byte placeholder (0),
// bounds Rect (4), type byte (12), data length byte (13), data (14), padded to even.
// Answers false for a list that runs past its handle.
bool ReadItemList(Handle ditl, std::vector<dialogs::AlertItem>& items) {
    Size size = GetHandleSize(ditl);
    if (size < 2) return false;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*ditl);
    int32_t count = ReadInt16(base) + 1;
    if (count < 0) return false;
    Size offset = 2;
    for (int32_t i = 0; i < count; ++i) {
        if (offset + 14 > size) return false;
        const unsigned char* item = base + offset;
        uint8_t typeByte = item[12];
        uint8_t length = item[13];
        if (offset + 14 + length > size) return false;
        dialogs::AlertItem shown{};
        shown.type = static_cast<int16_t>(typeByte & ~itemDisable);
        shown.enabled = (typeByte & itemDisable) == 0;
        shown.bounds = ReadRect(item + 4);
        if (shown.type == iconItem || shown.type == picItem) {
            if (length >= 2) shown.resourceID = ReadInt16(item + 14);
        } else if (shown.type != userItem) {
            shown.text = Substitute(item + 14, length);
        }
        items.push_back(shown);
        offset += 14 + length + (length & 1);
    }
    return true;
}

DialogItemIndex ShowAlert(dialogs::AlertKind kind, int16_t alertID) {
    // 'ALRT': bounds Rect (0), item list id (8), stages (10).
    Handle alrt = GetResource('ALRT', alertID);
    if (alrt == nullptr || *alrt == nullptr || GetHandleSize(alrt) < 12) return kAlertNotShown;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(*alrt);
    Rect bounds = ReadRect(data);
    int16_t itemsID = ReadInt16(data + 8);
    uint16_t stages = static_cast<uint16_t>(ReadInt16(data + 10));

    if (alertID == sLastAlertID) {
        if (sAlertStage < 3) ++sAlertStage;
    } else {
        sLastAlertID = alertID;
        sAlertStage = 0;
    }
    // One nibble per stage, stage 1 lowest: bit 3 bold item 2, bit 2 drawn, bits 0-1 sounds.
    unsigned nibble = (stages >> (4 * sAlertStage)) & 0xF;
    if ((nibble & 0x4) == 0) return kAlertNotShown;

    Handle ditl = GetResource('DITL', itemsID);
    if (ditl == nullptr || *ditl == nullptr) return kAlertNotShown;
    dialogs::AlertRequest request{};
    request.kind = kind;
    request.alertID = alertID;
    request.stage = sAlertStage;
    request.bounds = bounds;
    request.defaultItem = (nibble & 0x8) ? 2 : 1;
    request.sounds = static_cast<int16_t>(nibble & 0x3);
    SignedByte state = HGetState(ditl);
    HLock(ditl);
    bool ok = ReadItemList(ditl, request.items);
    HSetState(ditl, state);
    if (!ok) return kAlertNotShown;
    return dialogs::PresentAlert(request);
}

}  // namespace

// The headless presenter has no events to filter; a windowing presenter passes the
// filter on with the alert.
DialogItemIndex Alert(int16_t alertID, ModalFilterUPP) {
    return ShowAlert(dialogs::AlertKind::kPlain, alertID);
}

DialogItemIndex StopAlert(int16_t alertID, ModalFilterUPP) {
    return ShowAlert(dialogs::AlertKind::kStop, alertID);
}

DialogItemIndex NoteAlert(int16_t alertID, ModalFilterUPP) {
    return ShowAlert(dialogs::AlertKind::kNote, alertID);
}

DialogItemIndex CautionAlert(int16_t alertID, ModalFilterUPP) {
    return ShowAlert(dialogs::AlertKind::kCaution, alertID);
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
    ConstStr255Param params[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i) {
        sParams[i].clear();
        if (params[i] != nullptr) sParams[i].assign(reinterpret_cast<const char*>(params[i] + 1), params[i][0]);
    }
}

void ResetAlertStage() {
    sLastAlertID = -1;
    sAlertStage = 0;
}

int16_t GetAlertStage() {
    return sAlertStage;
}

namespace dialogs {

std::string SubstituteParamText(const std::string& text) {
    return Substitute(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace dialogs
