// host/clipboard/x11/XClipboard.h
#pragma once
// The X11 CLIPBOARD selection as the program's clipboard. The program's items are served
// by a thread of its own on an X connection of its own, so that other clients get them
// whenever they ask, also while the program is busy; reading another client's items goes
// through a second connection from the caller's thread. Another client taking the
// selection is seen through the fixes extension. Items larger than the server takes in one
// request are not served; items coming in increments (INCR) are read whole.
#include <memory>

#include "host/clipboard/HostClipboard.h"

namespace host {

class XClipboard : public HostClipboard {
public:
    // Null when no X server can be reached or it lacks the fixes extension.
    static std::unique_ptr<XClipboard> Open();
    ~XClipboard() override;

    bool Put(const ClipboardItems& items) override;
    std::vector<std::string> Formats() override;
    bool Get(const std::string& format, std::string& data) override;
    uint32_t OutsideChanges() override;

    struct X;

private:
    explicit XClipboard(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};

}  // namespace host
