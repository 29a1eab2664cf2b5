// framework/text/TextBoxWorksheet.h
#pragma once
// What the in-place text box of a worksheet asks of the worksheet and of the text block it
// edits. The worksheet layer implements both; the box knows them only through these.
#include "toolbox/quickdraw/QDTypes.h"

class CBureaucrat;
class CDocument;
class CTask;
class CTextEdBox;

// The current text settings of a worksheet's document.
struct TextBoxSettings {
    int16_t font = 0;
    int16_t fontItem = 0;
    int16_t size = 12;
    int16_t sizeItem = 0;
    int16_t face = 0;
    int16_t justification = 0;   // TextEdit: 0 left, 1 centre, -1 right
    RGBColor color{0, 0, 0};
    Boolean border = false;
    Boolean transparent = false;
};

class TextBoxBlock {
public:
    virtual ~TextBoxBlock() = default;
    virtual void GetBlockRect(Rect* r) = 0;
    virtual Boolean HasBorder() = 0;
    virtual Boolean IsTransparent() = 0;
    virtual int16_t Justification() = 0;
    // Border width + spacing: how far the text lies inside the block's rectangle.
    virtual int16_t Inset() = 0;
    // The styled text; null handles for a block without text yet.
    virtual Handle TextHandle() = 0;
    virtual Handle StyleHandle() = 0;
    // A connector text names a connector of the enclosing hierarchical block.
    virtual Boolean IsConnectorText() = 0;
    virtual void Disconnect(Boolean withNetList) = 0;
    virtual void TakeLook(Boolean transparent, int16_t border, int16_t justification) = 0;
    // Takes the box's text and styles; false when it refuses it (an empty text).
    virtual Boolean CheckText(CTextEdBox* box) = 0;
    // Deletes the block from its worksheet and disposes of it.
    virtual void DisposeBlock() = 0;
};

class TextBoxWorksheet {
public:
    virtual ~TextBoxWorksheet() = default;
    virtual TextBoxBlock* NewTextBlock(const Rect* bounds) = 0;
    virtual void GetTextSettings(TextBoxSettings* settings) = 0;
    // The worksheet's document, owner of the box's undo tasks.
    virtual CDocument* OwnerDocument() = 0;
    // The pane that shows the worksheet; it becomes the gopher when the editing ends.
    virtual CBureaucrat* WorksheetPane() = 0;
    virtual void UnselectAll() = 0;
    // A text-box task sizes the border from the document of the current text settings.
    virtual void GiveSettingsDocument(CTask* task) = 0;
    // The program's current text format (gFontNum, gFontItem, ... gFontTransparent)
    // takes the settings.
    virtual void RememberTextFormat(const TextBoxSettings& settings) = 0;
    // Kviscsym: a character of a block-language symbol (not the first).
    virtual Boolean SymbolChar(unsigned char c) = 0;
};
