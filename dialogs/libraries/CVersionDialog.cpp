// dialogs/libraries/CVersionDialog.cpp
#include "dialogs/libraries/CVersionDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ErrorReporter.h"
#include "model/libraries/CLibrary.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Shows the two texts of a library's 'vers' resource in a modal dialog and writes them back if
// they were changed. IVersionDialog does everything in one call: it makes the library's resource
// file current, finds or creates the resource, runs the dialog, compares the texts and stores
// them. The handle belongs to that file while the dialog runs, so the library has to stay open
// until the call returns.
DEFINE_CLASS_INFO(CVersionDialog, CDLOGDirector)

namespace {

constexpr int16_t kVersID = 1;
constexpr int32_t kShortTextOffset = 6;
// Texts are the same when they agree in length and in their first 31 characters.
constexpr int16_t kCompareLimit = 31;

// Makes the library's resource file current for as long as it lives.
class CurrentResFile {
public:
    explicit CurrentResFile(int16_t refNum) : saved_(CurResFile()) { UseResFile(refNum); }
    ~CurrentResFile() { UseResFile(saved_); }
    // A copy would switch the resource file back a second time, so copying is ruled out.
    CurrentResFile(const CurrentResFile&) = delete;
    CurrentResFile& operator=(const CurrentResFile&) = delete;

private:
    int16_t saved_;
};

// The short and long texts of a 'vers' resource; a damaged one reads as empty texts
// rather than past its end.
void ReadTexts(Handle vers, Str255 shortText, Str255 longText) {
    shortText[0] = longText[0] = 0;
    const Size size = GetHandleSize(vers);
    if (size <= kShortTextOffset) return;
    const auto* p = reinterpret_cast<const unsigned char*>(*vers);
    // The length byte is held to the bytes that really follow it. In a 10-byte resource whose byte
    // 6 says 9, only 10 - 6 - 1 = 3 characters are read; the long text would then start at 10, the
    // end, and stays empty.
    const Size shortLength = std::min<Size>(p[kShortTextOffset], size - kShortTextOffset - 1);
    shortText[0] = static_cast<unsigned char>(shortLength);
    std::memcpy(shortText + 1, p + kShortTextOffset + 1, static_cast<size_t>(shortLength));
    const Size longAt = kShortTextOffset + 1 + shortLength;
    if (longAt >= size) return;
    const Size longLength = std::min<Size>(p[longAt], size - longAt - 1);
    longText[0] = static_cast<unsigned char>(longLength);
    std::memcpy(longText + 1, p + longAt + 1, static_cast<size_t>(longLength));
}

void ItemText(CWindow* window, int16_t item, Str255 text, bool put) {
    CView* view = window->FindViewByID(item);
    if (view == nullptr || !member(view, CDialogText)) {
        // A missing item reads as an empty text, so the caller's buffer is set in either case.
        if (!put) text[0] = 0;
        return;
    }
    if (put)
        static_cast<CDialogText*>(view)->SetTextString(text);
    else
        static_cast<CDialogText*>(view)->GetTextString(text);
}

}  // namespace

void CVersionDialog::IVersionDialog(CLibrary* library) {
    IDLOGDirector(kVersionDLOG, gApplication);
    // Get1Resource and AddResource work on the current resource file, so this has to come before
    // them; the destructor puts the earlier file back on return.
    CurrentResFile current(library->refNum);
    const bool checked = Get1Resource('useV', 1) != nullptr;
    Handle vers = Get1Resource('vers', kVersID);
    if (vers == nullptr) {
        vers = NewHandleClear(kNewVersSize);
        static const unsigned char kNoName[1] = {0};
        if (vers != nullptr) AddResource(vers, 'vers', kVersID, kNoName);
        if (vers != nullptr && ResError() != noErr) {
            // After a failed AddResource the handle is not a resource and still has to be freed
            // here. The dialog then runs with empty texts, and nothing is stored.
            DisposeHandle(vers);
            vers = nullptr;
        }
    }
    Str255 oldShort, oldLong, newShort, newLong;
    oldShort[0] = oldLong[0] = 0;
    if (vers != nullptr) ReadTexts(vers, oldShort, oldLong);
    ItemText(window, kVersionShortItem, oldShort, true);
    ItemText(window, kVersionLongItem, oldLong, true);

    const int32_t closed = DoModalDialog(cmdOK);
    // The fields are read before Dispose, while the window's views still exist.
    ItemText(window, kVersionShortItem, newShort, false);
    ItemText(window, kVersionLongItem, newLong, false);
    if (closed == cmdOK && vers != nullptr) {
        const bool same = myCompare(newShort, oldShort, kCompareLimit, true) &&
                          myCompare(newLong, oldLong, kCompareLimit, true);
        if (same) {
            // Nothing to write.
        } else if (checked && !KeyIsDown(kOptionKeyCode)) {
            // A 'useV' resource with ID 1 in the library bars changed texts unless the option key
            // is down at this point; what was typed is dropped.
            postError(kErrVersionLocked, nullptr);
        } else {
            // Counts the first 6 bytes, two length bytes and both texts: lengths 3 and 10 need 6 +
            // 2 + 3 + 10 = 21. The handle only grows; after shorter texts the spare bytes stay
            // behind the second string, where ReadTexts does not look.
            const Size needed = kShortTextOffset + 2 + newShort[0] + newLong[0];
            if (GetHandleSize(vers) < needed) SetHandleSize(vers, needed);
            if (MemError() == noErr) {
                // Taken after SetHandleSize, which can move the block and would leave an earlier
                // pointer stale.
                auto* p = reinterpret_cast<unsigned char*>(*vers);
                std::memcpy(p + kShortTextOffset, newShort, newShort[0] + 1u);
                std::memcpy(p + kShortTextOffset + 1 + newShort[0], newLong, newLong[0] + 1u);
                ChangedResource(vers);
                // ChangedResource only marks the resource; this writes it to the file now instead
                // of when the file is closed.
                UpdateResFile(library->refNum);
            }
        }
    }
    Dispose();
}

void CVersionDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    gBartender->DisableCmd(cmdClose);
}

void CVersionDialog::Dispose() {
    messageCount = 0;
    CDLOGDirector::Dispose();
}
