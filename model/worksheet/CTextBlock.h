// model/worksheet/CTextBlock.h
#pragma once
// Text objects on a worksheet and the connector texts of a hierarchical block's inner
// worksheet, as far as connections see them: one connector, attached at a side.
#include <string>

#include "model/worksheet/CConnectObj.h"

class CTextBlock : public CConnectObj {
    DECLARE_CLASS_INFO(CTextBlock)
public:
    virtual void ITextBlock(const Rect* frame, CWorkSht* worksheet);
    void Dispose() override;
    Handle GetText() override { return text; }
    // The first 255 characters of the text; empty without text.
    void GetName(Str255 name) override;

    // The 'TEXB' record (ConnectObjRecord.cpp): wires, then the object image, 'TEXT' and
    // 'STYL'. The text object's own fields, text and style runs are kept as read.
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;
    virtual int32_t RecordTag() const { return 'TEXB'; }
    virtual int32_t ImageSize() const { return 98; }
    // The private scrap (TextBlockClipboard.cpp): the same items as the record.
    void CopyCmd(Boolean selectedOnly) override;
    void PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) override;
    void ClearCmd() override;

    Handle storedImage;   // image bytes from offset 56, this machine's order; null for none
    Handle text;          // the text's characters
    Handle style;         // style runs
};

// The name under which text objects join: the first 32 characters of `chars` with every
// space, tab, line feed, vertical tab, form feed and return removed, in lower case.
std::string TextObjectName(const unsigned char* chars, int32_t length);

// The answer to a name typed into a connector text whose name is `oldName`: 0 to take it,
// else the alert to show: 89 nothing typed, 45 not a connector name, 99 (outside a
// structure window) an input renamed to an output or the other way round, 35 the name
// of another object of the worksheet (`taken`). The typed name is cut to 31 characters
// first.
int16_t ConTextNameVerdict(ConstStr255Param oldName, ConstStr255Param typed, Boolean inStructure, Boolean taken);

class CConTextBlock : public CTextBlock {
    DECLARE_CLASS_INFO(CConTextBlock)
public:
    int32_t RecordTag() const override { return 'CONB'; }
    int32_t ImageSize() const override { return 100; }

    // The connector of the enclosing hierarchical block that this text names (ConText.cpp).
    int16_t GetHCon() override { return parentCon; }
    void SetHCon(int16_t con) override { parentCon = static_cast<uint8_t>(con); }
    uint8_t GetConInOut(uint8_t con) override;
    char GetConType(uint8_t con) override;
    int16_t HowConnected() override;
    void LinkHConnectorNodes(int16_t con) override;
    // Messages reaching the text from inside travel on along the parent's outer net.
    void ReceiveConnectorMsg(int16_t mode, int16_t con) override;
    void MakeParentHBlockFirst() override;
    // The block's own connectors cannot be deleted from inside.
    void ClearCmd() override;
    // Another object of the worksheet that holds a node shows the name `typed`.
    Boolean NameTaken(ConstStr255Param typed);
    // The enclosing hierarchical block, null on a top-level worksheet.
    CWorkShtObj* Parent() const;

    uint8_t parentCon;   // the hierarchical block's connector number
    uint8_t spare;
};
