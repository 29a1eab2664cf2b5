// host/clipboard/HostClipboard.cpp
#include "host/clipboard/HostClipboard.h"

#include "host/display/DisplayBackend.h"

namespace host {

namespace {
// Null stands for the default clipboard. The pointer is not owned: SetClipboard only swaps it, and
// whoever installed a clipboard has to keep it alive while it is current.
HostClipboard* sCurrent = nullptr;
}

// Text the display's clipboard holds that this program did not put there came from
// another program: it replaces the whole contents.
void DisplayClipboard::NoteOutsideText() {
    const std::string now = Display().ClipboardText();
    if (now == lastText_) return;
    lastText_ = now;
    items_.clear();
    // A display clipboard emptied from outside leaves no items at all, and still counts as a
    // change.
    if (!now.empty()) items_.emplace_back(kTextFormat, now);
    ++outside_;
}

bool DisplayClipboard::Put(const ClipboardItems& items) {
    items_ = items;
    std::string text;
    for (const auto& [format, data] : items)
        if (format == kTextFormat) text = data;
    // Remembers what the display is about to hold; otherwise the next NoteOutsideText would take
    // this program's own text for another's and drop the items just put. Without a text item both
    // become empty.
    lastText_ = text;
    Display().SetClipboardText(text);
    return true;
}

std::vector<std::string> DisplayClipboard::Formats() {
    NoteOutsideText();
    std::vector<std::string> formats;
    for (const auto& item : items_) formats.push_back(item.first);
    return formats;
}

bool DisplayClipboard::Get(const std::string& format, std::string& data) {
    NoteOutsideText();
    for (const auto& [f, d] : items_)
        if (f == format) {
            data = d;
            return true;
        }
    return false;
}

uint32_t DisplayClipboard::OutsideChanges() {
    NoteOutsideText();
    return outside_;
}

HostClipboard& Clipboard() {
    static DisplayClipboard byDefault;
    return sCurrent != nullptr ? *sCurrent : byDefault;
}

HostClipboard* SetClipboard(HostClipboard* clipboard) {
    HostClipboard* previous = sCurrent;
    sCurrent = clipboard;
    return previous;
}

}  // namespace host
