// host/clipboard/HostClipboard.h
#pragma once
// The desktop's clipboard with typed items: each item is a format name (an X selection
// target such as "UTF8_STRING" or "image/png", or one of the program's own) and its bytes.
// The program puts all its items at once and becomes the owner; whatever another program
// puts afterwards replaces them. The headless clipboard keeps the items in memory, its text
// in the display's clipboard; under X11 XClipboard serves the CLIPBOARD selection.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Text on the clipboard: UTF-8, with the line ends it was given.
inline constexpr const char* kTextFormat = "UTF8_STRING";
inline constexpr const char* kPngFormat = "image/png";

using ClipboardItems = std::vector<std::pair<std::string, std::string>>;

class HostClipboard {
public:
    virtual ~HostClipboard() = default;
    // Replaces the clipboard's contents with `items`; false when the clipboard could not be
    // taken (what was there then stays).
    virtual bool Put(const ClipboardItems& items) = 0;
    // The formats on offer now, from this program or another.
    virtual std::vector<std::string> Formats() = 0;
    // The bytes of one format; false when it is not on offer or could not be had.
    virtual bool Get(const std::string& format, std::string& data) = 0;
    // Advances whenever another program puts something on the clipboard.
    virtual uint32_t OutsideChanges() = 0;
};

// In memory; the text item lives in the display backend's clipboard, so that a display
// that has a clipboard of its own (SDL2) still carries text to other programs.
class DisplayClipboard : public HostClipboard {
public:
    bool Put(const ClipboardItems& items) override;
    std::vector<std::string> Formats() override;
    bool Get(const std::string& format, std::string& data) override;
    uint32_t OutsideChanges() override;

private:
    void NoteOutsideText();
    ClipboardItems items_;
    std::string lastText_;
    uint32_t outside_ = 0;
};

// The current clipboard: a DisplayClipboard until another is installed.
HostClipboard& Clipboard();
// Installs a clipboard (null goes back to the default); answers the previous one.
HostClipboard* SetClipboard(HostClipboard* clipboard);

}  // namespace host
