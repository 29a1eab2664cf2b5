// model/worksheet/ConText.cpp
// A named connector text on the inner worksheet of a hierarchical block: the inside end of
// one of the block's connectors. Its net shares the value of the block's outer net, and
// connector messages cross the boundary through it.
#include <cctype>
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/textedit/TextEdit.h"

namespace {
constexpr int16_t kMsgConnectorTextKept = 89;
constexpr int16_t kMsgEmptyName = 89;
constexpr int16_t kMsgBadConnectorName = 45;
constexpr int16_t kMsgDirectionChanged = 99;
constexpr int16_t kMsgNameTaken = 35;
constexpr int32_t kNameChars = 32;
constexpr unsigned char kTypedLimit = 31;
constexpr int16_t kNoWrapRoom = 50;
constexpr int16_t kNameEndRoom = 3;
}  // namespace

// Builds the key names are compared by: white space dropped, letters lower-cased, so "Net A" and
// "neta" both give "neta". The limit counts characters read, not kept, so blanks among the first
// 32 use up room.
std::string TextObjectName(const unsigned char* chars, int32_t length) {
    std::string name;
    for (int32_t i = 0; i < length && i < kNameChars; ++i) {
        const unsigned char c = chars[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            continue;
        name.push_back(static_cast<char>(std::tolower(c)));
    }
    return name;
}

// Answers 0 for an acceptable name, else the number of the message to show. Only the first failing
// test is reported, so the order of the tests decides which message the user sees.
int16_t ConTextNameVerdict(ConstStr255Param oldName, ConstStr255Param typed, Boolean inStructure, Boolean taken) {
    Str255 cut;
    std::memcpy(cut, typed, typed[0] + 1u);
    // Shortening the length byte is enough to cut a Pascal string; a 40-character entry is judged
    // by its first 31.
    if (cut[0] > kTypedLimit)
        cut[0] = kTypedLimit;
    Boolean oldOut = false, newOut = false;
    ConNameBad(oldName, &oldOut);
    const Boolean bad = ConNameBad(cut, &newOut);
    // Tested before the verdict of ConNameBad is used, so an empty name gets its own message.
    if (cut[0] == 0)
        return kMsgEmptyName;
    if (bad)
        return kMsgBadConnectorName;
    // The old and new names must agree on direction unless inStructure waives it.
    if (!inStructure && oldOut != newOut)
        return kMsgDirectionChanged;
    if (taken)
        return kMsgNameTaken;
    return 0;
}

void CTextBlock::GetName(Str255 name) {
    name[0] = 0;
    if (text == nullptr || *text == nullptr)
        return;
    const int32_t length = GetHandleSize(text);
    // A Pascal string's length byte holds at most 255, so longer text is cut here.
    name[0] = static_cast<unsigned char>(length > 255 ? 255 : length);
    std::memcpy(name + 1, *text, name[0]);
}

Boolean CConTextBlock::NameTaken(ConstStr255Param typed) {
    if (itsWorkSht == nullptr || itsWorkSht->objects == nullptr)
        return false;
    const std::string wanted = TextObjectName(typed + 1, typed[0]);
    // A name of blanks alone has an empty key and never counts as taken; without this it would
    // match any other blank text.
    if (wanted.empty())
        return false;
    for (int32_t i = 1; i <= itsWorkSht->objects->GetNumItems(); ++i) {
        auto* other = static_cast<CWorkShtObj*>(itsWorkSht->objects->NthItem(i));
        // Skips this text itself, which would otherwise clash with its own name, and objects whose
        // first node is 0.
        if (other == nullptr || other == this || other->GetNode(0) == 0)
            continue;
        Handle h = other->GetText();
        if (h == nullptr || *h == nullptr)
            continue;
        if (TextObjectName(reinterpret_cast<const unsigned char*>(*h), GetHandleSize(h)) == wanted)
            return true;
    }
    return false;
}

CWorkShtObj* CConTextBlock::Parent() const {
    // A hierarchical block is a placed object (single inheritance: same address).
    return itsWorkSht != nullptr ? reinterpret_cast<CWorkShtObj*>(itsWorkSht->parentBlock) : nullptr;
}

uint8_t CConTextBlock::GetConInOut(uint8_t) { return 0; }

char CConTextBlock::GetConType(uint8_t con) {
    CWorkShtObj* parent = Parent();
    // parentCon counts from 1, with 0 for no connector, while the block's net lists count from 0:
    // parentCon 3 asks for list 2.
    if (parent != nullptr && parentCon >= 1) {
        if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
            return outer->GetNodeConType();
    }
    return CConnectObj::GetConType(con);
}

int16_t CConTextBlock::HowConnected() {
    Str255 name;
    GetName(name);
    int len = name[0];
    // In a Pascal string name[len] is the last character. OR with 0x20 folds case, so "ClkIn"
    // (length 5) matches on name[4] and name[5] and gives state 2.
    bool endsInIn = len >= 2 && (name[len - 1] | 0x20) == 'i' && (name[len] | 0x20) == 'n';
    conState = endsInIn ? 2 : 0;
    return conState;
}

void CConTextBlock::LinkHConnectorNodes(int16_t) {
    if (CWorkShtObj* parent = Parent(); parent != nullptr && parentCon >= 1)
        parent->LinkHConnectorNode(static_cast<int16_t>(parentCon - 1));
}

void CConTextBlock::ReceiveConnectorMsg(int16_t mode, int16_t) {
    CWorkShtObj* parent = Parent();
    if (parent == nullptr || parentCon < 1)
        return;
    // The message goes on in the outer net as coming from the parent block's connector, not from
    // this text.
    if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
        outer->NetSendConnectorMsg(mode, parent, parentCon - 1);
}

void CConTextBlock::MakeParentHBlockFirst() {
    CWorkShtObj* parent = Parent();
    if (parent == nullptr || parentCon < 1)
        return;
    if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
        outer->GetConMsgsFirst(parent, parentCon - 1);
}

void CConTextBlock::ClearCmd() { error(kMsgConnectorTextKept, nullptr, false); }

void CConTextBlock::FixTextWrapBox(Rect* box) { box->right = static_cast<int16_t>(box->right + kNoWrapRoom); }

void CConTextBlock::FixTextWrapConTextRect(Rect* box, TEHandle te) {
    // Flush left with crOnly at -1 stops wrapping, so after TECalText the end point gives the
    // name's real width.
    TESetAlignment(teFlushLeft, te);
    (**te).crOnly = -1;
    TECalText(te);
    const Point end = TEGetPoint((**te).teLength, te);
    // Takes back the room FixTextWrapBox added, so modWhere changes only by the true difference.
    // With box->right at 150 and text ending at 70, unwidened is 100, the new right is 73 and
    // modWhere.right moves by -27.
    const int16_t unwidened = static_cast<int16_t>(box->right - kNoWrapRoom);
    box->right = static_cast<int16_t>(end.h + kNameEndRoom);
    modWhere.right = static_cast<int16_t>(modWhere.right + box->right - unwidened);
}
