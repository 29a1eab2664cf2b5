// framework/windows/HostDrops.cpp: text that another program drops on the frame reaches
// the drop target as a data object of its own. The display gives the drop with its place
// and its text (UTF-8); the program's text is Mac Roman with Return line ends.
#include <string>

#include "framework/windows/CDropTarget.h"
#include "toolbox/drag/DragOutside.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/text/MacRoman.h"

namespace {

// The dropped text as plain text only; its block holds exactly the text's bytes.
class HostDropData : public IDataObject {
public:
    explicit HostDropData(std::string text) : text_(std::move(text)) {}
    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->block.assign(text_.begin(), text_.end());
        medium->tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    HRESULT QueryGetData(const FORMATETC* format) override {
        return format != nullptr && format->cfFormat == CF_TEXT && (format->tymed & TYMED_HGLOBAL) != 0 &&
                       format->dwAspect == DVASPECT_CONTENT
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT EnumFormatEtc(uint32_t, std::vector<FORMATETC>* formats) override {
        if (formats == nullptr) return E_FAIL;
        formats->assign(1, FORMATETC{});
        return S_OK;
    }

private:
    std::string text_;
};

// Host text to the program's: Mac Roman with Return line ends.
std::string MacText(const std::string& utf8) {
    std::string s;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        s.push_back(utf8[i] == '\n' ? '\r' : utf8[i]);
    }
    return Utf8ToMacRoman(s);
}

uint32_t KeyStateOf(uint16_t modifiers) {
    uint32_t keys = 0;
    if (modifiers & controlKey) keys |= MK_CONTROL;
    if (modifiers & shiftKey) keys |= MK_SHIFT;
    return keys;
}

events::HostEventHook sPrevious = nullptr;

bool TakeDrop(const host::HostEvent& e) {
    if (e.kind != host::HostEventKind::kDropText || lpDropTarget == nullptr)
        return sPrevious != nullptr && sPrevious(e);
    // The drop lands where the display says; the panes read the mouse for the place.
    const Point where{e.v, e.h};
    events::SetMouseGlobal(where);
    auto* data = new HostDropData(MacText(e.text));
    const uint32_t keys = KeyStateOf(e.modifiers);
    uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    struct Held {
        IDataObject* data;
        ~Held() {
            lpDropTarget->DragLeave();
            data->Release();
        }
    } held{data};
    lpDropTarget->DragEnter(data, keys, where, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    lpDropTarget->Drop(data, keys, where, &effect);
    return true;
}

}  // namespace

void InstallDropTarget() {
    if (lpDropTarget != nullptr) return;
    lpDropTarget = new CDropTarget;
    LeaveHostDropsToProgram();
    sPrevious = events::SetHostEventHook(TakeDrop);
}

void RemoveDropTarget() {
    if (lpDropTarget == nullptr) return;
    events::SetHostEventHook(sPrevious);
    sPrevious = nullptr;
    lpDropTarget->Release();
    lpDropTarget = nullptr;
    LeaveHostDropsToProgram(false);
}
