// framework/windows/CTextData.cpp
#include "framework/windows/CTextData.h"

#include <algorithm>
#include <cstring>

#include "toolbox/text/MacRoman.h"

// Holds a private copy of a dragged text and its style record and hands them out by format. The
// CTextData constructor fills both buffers, Offer maps a request to one of them, and GetData and
// QueryGetData both rely on that choice, so they accept the same requests. TextDataOffer sits on
// top for other programs: it fetches the text through GetData and converts it to UTF-8.
std::vector<FORMATETC> TextDragFormats() {
    RegisterStyleFormat();
    FORMATETC text, styles;
    text.cfFormat = CF_TEXT;
    styles.cfFormat = CF_STYL;
    return {text, styles};
}

CTextData::CTextData(const char* text, int32_t textLength, const char* styles, int32_t stylesLength) {
    RegisterStyleFormat();
    // A negative length counts as zero: -5 gives textSize 1 and a block holding just the NUL.
    const int32_t length = std::max<int32_t>(textLength, 0);
    textSize = static_cast<uint32_t>(length) + 1;
    textMem.assign(text, text + length);
    textMem.push_back('\0');
    if (styles == nullptr || stylesLength < 1) {
        styleSize = 0;
    } else {
        styleMem.assign(styles, styles + stylesLength);
        styleSize = stylesLength;
    }
}

const std::vector<char>* CTextData::Offer(const FORMATETC* format) {
    RegisterStyleFormat();
    // tymed is a set of bits, so a request naming several media passes if global memory is among
    // them; the aspect must match exactly.
    if (format == nullptr || (format->tymed & TYMED_HGLOBAL) == 0 || format->dwAspect != DVASPECT_CONTENT)
        return nullptr;
    if (format->cfFormat == CF_TEXT) return &textMem;
    if (format->cfFormat == CF_STYL) return &styleMem;
    return nullptr;
}

HRESULT CTextData::GetData(const FORMATETC* format, STGMEDIUM* medium) {
    const std::vector<char>* offer = Offer(format);
    if (offer == nullptr) return DV_E_FORMATETC;
    try {
        medium->block = *offer;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    medium->tymed = TYMED_HGLOBAL;
    return S_OK;
}

HRESULT CTextData::QueryGetData(const FORMATETC* format) { return Offer(format) != nullptr ? S_OK : DV_E_FORMATETC; }

HRESULT CTextData::EnumFormatEtc(uint32_t, CEnumerator** enumerator) {
    if (enumerator == nullptr) return E_FAIL;
    const std::vector<FORMATETC> formats = TextDragFormats();
    *enumerator = new CEnumerator(this, formats.data(), static_cast<uint32_t>(formats.size()), sizeof(FORMATETC),
                                  DragInterface::kEnumFormatEtc);
    return S_OK;
}

HRESULT CTextData::EnumFormatEtc(uint32_t direction, std::vector<FORMATETC>* formats) {
    if (formats == nullptr) return E_FAIL;
    CEnumerator* enumerator = nullptr;
    const HRESULT result = EnumFormatEtc(direction, &enumerator);
    if (result != S_OK) return result;
    // Cleared only after the enumerator exists, so a failure leaves the caller's list untouched.
    formats->clear();
    FORMATETC format;
    while (enumerator->Next(1, &format, nullptr) == S_OK) formats->push_back(format);
    enumerator->Release();
    return S_OK;
}

std::vector<std::string> TextDataOffer::Types() { return {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"}; }

bool TextDataOffer::Data(const std::string& type, std::string& out) {
    const std::vector<std::string> types = Types();
    if (std::find(types.begin(), types.end(), type) == types.end()) return false;
    FORMATETC text;
    text.cfFormat = CF_TEXT;
    STGMEDIUM medium;
    if (data_->GetData(&text, &medium) != S_OK) return false;
    // The copy stops at the first NUL, which drops the terminator; text "ab", NUL, "cd" gives
    // "ab".
    std::string mac(medium.block.data(), strnlen(medium.block.data(), medium.block.size()));
    for (char& c : mac)
        if (c == '\r') c = '\n';
    out = MacRomanToUtf8(mac);
    return true;
}
