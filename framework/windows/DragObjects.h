// framework/windows/DragObjects.h
#pragma once
// The interfaces and codes through which drag and drop with other programs travels: a
// data object that offers a drag's data in formats, a drop target that follows a drag over
// the program and takes its drop, and a drop source that decides when a drag of ours drops
// or is cancelled. They keep the reference counting and result codes of the platform the
// program came from, so that an object stays alive while anyone still holds it (the
// display's selection owner may hold a data object after the drag is over).
#include <cstdint>
#include <vector>

#include "toolbox/quickdraw/QDTypes.h"

using HRESULT = int32_t;

// Results.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

// Drop effects.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;

// Key-state bits of a drag.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;

// Formats, media and aspects.
constexpr uint16_t CF_TEXT = 1;
constexpr uint16_t CF_METAFILEPICT = 3;
constexpr uint32_t TYMED_HGLOBAL = 1;
constexpr uint32_t TYMED_MFPICT = 32;
constexpr uint32_t DVASPECT_CONTENT = 1;

// The interfaces an object may be asked for.
enum class DragInterface : uint8_t {
    kUnknown, kDropTarget, kDropSource, kDataObject, kOther,
    kEnumFormatEtc, kEnumStatData,   // enumerations of a data object's formats and advises
};

// Which data, in which medium.
struct FORMATETC {
    uint16_t cfFormat = 0;
    void* ptd = nullptr;             // target device: none
    uint32_t dwAspect = DVASPECT_CONTENT;
    int32_t lindex = -1;
    uint32_t tymed = TYMED_HGLOBAL;
};

// The data given out: a block of bytes whose size is known, so that a reader never looks
// past it for a terminating NUL.
struct STGMEDIUM {
    uint32_t tymed = 0;              // 0 while empty
    std::vector<char> block;
};
// Empties a medium.
void ReleaseStgMedium(STGMEDIUM* medium);

// "MACSTYL", the format of a text's style record; 0 until registered.
extern uint16_t CF_STYL;
// Registers a named format, answering its number (the same number for the same name).
uint16_t RegisterClipboardFormat(const char* name);
// Registers "MACSTYL" into CF_STYL when it is still 0.
void RegisterStyleFormat();

// Reference counting common to the drag objects: made with a count of 1, destroyed when
// the last holder releases it.
class DragUnknown {
public:
    virtual ~DragUnknown() = default;
    // The object itself (with a new reference) for the unknown interface or its own one;
    // otherwise none and E_NOINTERFACE.
    HRESULT QueryInterface(DragInterface wanted, void** out);
    uint32_t AddRef() { return ++refCount; }
    uint32_t Release();

    uint32_t refCount = 1;

protected:
    virtual DragInterface OwnInterface() const = 0;
};

// A drag's data, offered in formats.
class IDataObject : public DragUnknown {
public:
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
    virtual HRESULT SetData(const FORMATETC*, STGMEDIUM*, bool) { return E_NOTIMPL; }
    // The formats offered, in the order of preference.
    virtual HRESULT EnumFormatEtc(uint32_t direction, std::vector<FORMATETC>* formats) = 0;
    virtual HRESULT DAdvise() { return E_NOTIMPL; }
    virtual HRESULT DUnadvise() { return E_NOTIMPL; }
    virtual HRESULT EnumDAdvise(void** out) {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;
    }

protected:
    DragInterface OwnInterface() const override { return DragInterface::kDataObject; }
};

// Follows a drag over the program; points are global (screen) points.
class IDropTarget : public DragUnknown {
public:
    virtual HRESULT DragEnter(IDataObject* data, uint32_t keyState, Point pt, uint32_t* effect) = 0;
    virtual HRESULT DragOver(uint32_t keyState, Point pt, uint32_t* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, uint32_t keyState, Point pt, uint32_t* effect) = 0;

protected:
    DragInterface OwnInterface() const override { return DragInterface::kDropTarget; }
};

// Decides, during a drag of ours, whether it goes on, drops or is cancelled.
class IDropSource : public DragUnknown {
public:
    virtual HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t effect) = 0;

protected:
    DragInterface OwnInterface() const override { return DragInterface::kDropSource; }
};
