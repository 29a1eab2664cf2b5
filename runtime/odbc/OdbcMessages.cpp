// runtime/odbc/OdbcMessages.cpp
#include "runtime/odbc/OdbcMessages.h"

#include <sqlext.h>

#include <cstdio>

#include "runtime/odbc/OdbcLibrary.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Turns the diagnostic records of an ODBC handle into note or caution alerts. DisplayError reads
// the records in order, formats one line for each and gathers the lines in a buffer;
// ShowOdbcMessage lays out and presents a box when the next line would overfill that buffer, and
// once more for what is left. The switch below silences results with information only, so errors
// do not depend on it.
bool successInfo = true;

namespace {

constexpr size_t kDisplayLimit = 65792;
constexpr SQLSMALLINT kMessageLength = 511;
constexpr int16_t kBoxWidth = 420, kBoxHeight = 180;

}  // namespace

void ShowOdbcMessage(const std::string& title, const std::string& text, bool information) {
    dialogs::AlertRequest box{};
    box.kind = information ? dialogs::AlertKind::kNote : dialogs::AlertKind::kCaution;
    const Rect& screen = qd.screenBits.bounds;
    // The box is centred across and has a third of the free height above it: on a 1024 by 768
    // screen, left is 302 and top is 196.
    int16_t left = static_cast<int16_t>((screen.right - screen.left - kBoxWidth) / 2);
    int16_t top = static_cast<int16_t>((screen.bottom - screen.top - kBoxHeight) / 3);
    if (left < 0) left = 0;
    if (top < 40) top = 40;
    box.bounds = Rect{top, left, static_cast<int16_t>(top + kBoxHeight), static_cast<int16_t>(left + kBoxWidth)};
    box.defaultItem = 1;
    box.items.push_back({ctrlItem + btnCtrl, true, Rect{kBoxHeight - 30, kBoxWidth - 90, kBoxHeight - 10, kBoxWidth - 20}, "OK", 0});
    box.items.push_back({statText, false, Rect{10, 60, 28, kBoxWidth - 10}, title, 0});
    box.items.push_back({statText, false, Rect{34, 60, kBoxHeight - 40, kBoxWidth - 10}, text, 0});
    dialogs::PresentAlert(box);
}

void DisplayError(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle) {
    const bool information = code == SQL_SUCCESS_WITH_INFO;
    if (information && !successInfo) return;
    const OdbcApi* odbc = Odbc();
    if (odbc == nullptr || handle == SQL_NULL_HANDLE) return;
    std::string text;
    int boxes = 0;
    const auto show = [&] {
        if (text.empty()) return;
        std::string title = information ? "SQL_SUCCESS_WITH_INFO results" : "SQL_ERROR results";
        if (boxes++ > 0) title += " continued";
        ShowOdbcMessage(title, text, information);
        text.clear();
    };
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLCHAR message[kMessageLength + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Record numbers start at 1, and the first result other than the two successes, such as
        // SQL_NO_DATA after the last record, ends the loop. A message too long for the buffer
        // arrives cut with SQL_SUCCESS_WITH_INFO and is still shown.
        const SQLRETURN r = odbc->GetDiagRec(handleType, handle, record, state, &native, message, kMessageLength, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) break;
        char head[96];
        // Drivers document their native codes in decimal, signed.
        std::snprintf(head, sizeof head, "SQL Error State:%s, Native Error Code: %ld, ODBC Error: ",
                      reinterpret_cast<const char*>(state), static_cast<long>(native));
        const std::string line = head + std::string(reinterpret_cast<const char*>(message));
        // Showing the box before the line is added keeps a line from being split between two
        // boxes.
        if (!text.empty() && text.size() + 1 + line.size() >= kDisplayLimit) show();
        if (!text.empty()) text += '\n';
        text += line.substr(0, kDisplayLimit - 1);
    }
    show();
}
