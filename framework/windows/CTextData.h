// framework/windows/CTextData.h
#pragma once
// The data of a text dragged out of a pane of ours: its bytes (with a NUL after them) and
// its style record, given out as plain text and as "MACSTYL" style data. The style record
// is copied byte for byte and never read here.
#include "framework/windows/CEnumerator.h"
#include "framework/windows/DragObjects.h"
#include "host/display/OutsideDrag.h"

class CTextData : public IDataObject {
public:
    CTextData(const char* text, int32_t textLength, const char* styles, int32_t stylesLength);

    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(const FORMATETC* format) override;
    HRESULT EnumFormatEtc(uint32_t direction, std::vector<FORMATETC>* formats) override;
    // The formats as an enumerator (the caller releases it).
    HRESULT EnumFormatEtc(uint32_t direction, CEnumerator** enumerator);

    uint32_t textSize;              // the text's length + 1
    std::vector<char> textMem;      // the text and a NUL
    std::vector<char> styleMem;     // the style record; empty when there is none
    int32_t styleSize;

private:
    // Which of the offers a request names: the text, the styles, or none (nullptr).
    const std::vector<char>* Offer(const FORMATETC* format);
};

// The formats a text drag offers, in order: the text, then its style record. (A picture of
// the text in a format only the old platform reads is not offered: programs here take the
// plain text.)
std::vector<FORMATETC> TextDragFormats();

// The text data as other programs take it when it is dragged out of the frame: the text
// in UTF-8 with newlines, under the plain-text types they ask for.
class TextDataOffer : public host::DragOffer {
public:
    explicit TextDataOffer(CTextData* data) : data_(data) {}
    std::vector<std::string> Types() override;
    bool Data(const std::string& type, std::string& out) override;

private:
    CTextData* data_;
};
