// model/worksheet/CTextBlock.h
#pragma once
// Text objects on a worksheet and the connector texts of a hierarchical block's inner
// worksheet, as far as connections see them: one connector, attached at a side.
#include <string>

#include "framework/text/TextBoxWorksheet.h"
#include "model/worksheet/CConnectObj.h"
#include "model/worksheet/NetRec2.h"
#include "toolbox/textedit/TextEdit.h"

class CList;

// Text-object settings not kept by a model document.
constexpr int16_t kObjectNamesList = 200;
constexpr int16_t kTextObjectName = 4;
constexpr int16_t kConTextObjectName = 5;
constexpr int16_t kBadBlockStrings = 500;
constexpr int16_t kBadBlockLine1 = 7;
constexpr int16_t kBadBlockLine2 = 8;
constexpr int16_t kNotAtNormalSizeAlert = 453;
constexpr int16_t kMsgDrivenNetsJoin = 38;
// Texts and style runs this long or longer are not laid out.
constexpr int32_t kTextLayoutLimit = 32000;
constexpr int16_t kStyleRunLimit = 10000;

class CTextBlock : public CConnectObj, public TextBoxBlock {
    DECLARE_CLASS_INFO(CTextBlock)
public:
    virtual void ITextBlock(const Rect* frame, CWorkSht* worksheet);
    void Dispose() override;
    Handle GetText() override { return text; }
    // The first 255 characters of the text; empty without text.
    void GetName(Str255 name) override;
    virtual int32_t GetTextLength();
    void GetTypeName(Str255 name) override;
    int32_t GetSize(Boolean withPicture) override;

    // Layout and drawing (TextLayout.cpp). OpenText lays the text out, fits the frame's
    // height to it and, unless drawing straight into the port, records the picture. The
    // two hooks let a subclass fit the layout box: before the text is laid out, and once
    // its styled text is in `te`.
    virtual void FixTextWrapBox(Rect*) {}
    virtual void FixTextWrapConTextRect(Rect*, TEHandle) {}
    virtual void OpenText(Boolean direct);
    void DrawBlockText(const Rect* area, Boolean printing) override;
    void Draw(const Rect* area, Boolean printing) override { DrawBlockText(area, printing); }
    void DrawBlock(const Rect* area, Boolean printing) override { DrawBlockText(area, printing); }
    void CloseTextAnimation() override;
    int32_t GetPartHit(Point pt, uint8_t* part) override;
    // A fixed text in one style; `length-prefixed` string, lines split at returns.
    virtual void MakeStringBlock(ConstStr255Param string, int16_t font, int16_t size, int16_t face, Boolean framed);
    // The placeholder of a block whose type `typeName` was not found.
    virtual void MakeBadBlock(ConstStr255Param typeName);

    // Names and joins (TextJoins.cpp). TextSearch answers a new list of the worksheet's
    // other texts of the same name (the caller disposes it), null for none.
    virtual CList* TextSearch();
    void TextConnect() override;
    // Cuts the wires on the text: all, or only those not drawn by hand; the kept ones
    // are appended to `kept` when given.
    virtual void Disconnect(Boolean all, CNetList* kept);
    void Move(int16_t h, int16_t v, Boolean redraw) override;
    void DoubleClick(Point pt, int16_t modifiers, int32_t when, Boolean force) override;
    // A stand-in for a missing block has no code to load: the run does not start.
    int16_t LoadMod(int16_t flag) override { return missingBlock != nullptr ? 1 : CConnectObj::LoadMod(flag); }

    // The in-place editor's view of the text (TextJoins.cpp).
    void GetBlockRect(Rect* r) override;
    Boolean HasBorder() override { return border != 0; }
    Boolean IsTransparent() override { return transparentText != 0; }
    int16_t Justification() override { return justification; }
    int16_t Inset() override { return border != 0 ? static_cast<int16_t>(shadowSize + borderWidth) : 0; }
    Handle TextHandle() override { return text; }
    Handle StyleHandle() override { return style; }
    Boolean IsConnectorText() override;
    void Disconnect(Boolean all) override { Disconnect(all, nullptr); }
    void TakeLook(Boolean transparent, int16_t framed, int16_t just) override;
    Boolean CheckText(CTextEdBox* box) override;
    void DisposeBlock() override;

    // The 'TEXB' record (ConnectObjRecord.cpp): wires, then the object image, 'TEXT' and
    // 'STYL'. The text object's own fields, text and style runs are kept as read.
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    // Keeps a wire read for the missing block this text stands for.
    void KeepMissingWire(const NetRec2& wire);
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
    PicHandle itsPicture; // the laid-out text, rebuilt on demand
    int16_t justification;
    int16_t border;
    int16_t shadowSize;
    int16_t borderWidth;
    // The block whose type was not found, for which this text stands, and the wires
    // that were read for it (NetRec2 records); both are written back in its place.
    CWorkShtObj* missingBlock;
    Handle missingWires;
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
    // A connector's name stays on one line: the box is widened before layout, then its
    // right edge, and the frame's, fitted to the laid-out name.
    void FixTextWrapBox(Rect* box) override;
    void FixTextWrapConTextRect(Rect* box, TEHandle te) override;
    // The name in a red outline as wide as the border and shadow together, with no
    // shadow (TextLayout.cpp).
    void DrawBlockText(const Rect* area, Boolean printing) override;
    // The block's own connectors cannot be deleted from inside.
    void ClearCmd() override;
    // Another object of the worksheet that holds a node shows the name `typed`.
    Boolean NameTaken(ConstStr255Param typed);
    // The enclosing hierarchical block, null on a top-level worksheet.
    CWorkShtObj* Parent() const;

    uint8_t parentCon;   // the hierarchical block's connector number
    uint8_t spare;
};
