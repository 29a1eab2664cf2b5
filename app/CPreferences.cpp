// app/CPreferences.cpp
#include "app/CPreferences.h"

#include <cstring>
#include <string>

#include "app/CKorvan2App.h"
#include "app/CPrefPop.h"
#include "framework/controls/CControl.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/dialogs/CDialog.h"
#include "framework/menus/CPopupMenu.h"
#include "framework/text/CAbstractText.h"
#include "framework/views/CPane.h"
#include "framework/windows/CWindow.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryWindows.h"
#include "model/libraries/OpenLibraries.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/ErrorAlert.h"
#include "shell/Preferences.h"
#include "shell/host/HostPaths.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/TextUtils.h"

// Fills a tabbed dialog from the preferences record and, after OK, stores the dialog back and
// applies what changed. changePreferences drives the sequence: IPreferences reads the record and
// fills the items, DoModalDialog runs the events, and updatePrefs stores and writes the result.
// While events run, AfterModalEvent notes which library field has the focus, and ChooseLibrary
// uses that slot to decide where a chosen file goes. One table of check boxes serves both filling
// and storing, which keeps the two directions in step.
DEFINE_CLASS_INFO(CPreferences, CDLOGTabDir)

namespace {

using namespace prefsfield;

constexpr int16_t kTitleList = 132;
constexpr int16_t kTitleIndex = 1;
constexpr int16_t kShadowsNeedRestart = 182;
constexpr int16_t kWin32sVersion = 1;
constexpr unsigned char kReturn = 0x0D, kEnter = 0x03;

// The option check boxes: the record's byte and bit each shows; an inverted box is on
// while its bit is clear.
struct CheckFlag {
    // The name under which the view is looked up in the dialog, so it has to match the resource
    // exactly.
    const char* name;
    // Position of the byte within the record, as PrefsByte takes it. Bits are counted from 0 at
    // the low end.
    int32_t byte;
    int bit;
    bool inverted;
};
constexpr CheckFlag kCheckFlags[] = {
    {"RightAngle", kFlags0, 0, false},       {"structureFront", kFlags0, 2, false},
    {"runSound", kFlags0, 3, false},         {"XCMDCallbacks", kFlags0, 4, false},
    {"BitmapPlotters", kFlags0, 5, false},   {"BitmapBlocks", kFlags0, 6, false},
    {"AutoSearch", kFlags0, 1, false},       {"DTTitle", kFlags0, 7, false},
    {"DefaultConns", kFlags1, 0, true},      {"WorksheetTips", kFlags1, 6, true},
    {"DialogTips", kFlags1, 7, true},        {"publishersUpdate", kFlags1, 5, false},
    {"dropShadows", kFlags6, 0, true},       {"printHeader", kFlags6, 1, true},
    {"blockDialogTips", kFlags6, 2, false},  {"backupFiles", kFlags6, 3, false},
    {"shortLibWind", kFlags6, 4, false},     {"HMenu", kFlags6, 5, false},
    {"PlotterPatterns", kFlags7, 2, false},
};

// The three flags whose change has effects beyond the record.
constexpr CheckFlag kShadowsFlag = {"dropShadows", kFlags6, 0, true};
// Repeats the byte and bit of the table's shortLibWind row. The two have to change together, or
// the comparison after OK would watch a different bit from the one the box sets.
constexpr CheckFlag kLibDatesFlag = {"shortLibWind", kFlags6, 4, false};
constexpr CheckFlag kGroupedMenusFlag = {"HMenu", kFlags6, 5, false};

// The shift binds tighter than &, so the wanted bit moves to the low end first: 0x48 with bit 3
// becomes 9, and 9 & 1 is 1.
bool Bit(const CheckFlag& f) { return (PrefsByte(f.byte) >> f.bit & 1) != 0; }

void SetBit(const CheckFlag& f, bool on) {
    const auto mask = static_cast<uint8_t>(1u << f.bit);
    const uint8_t b = PrefsByte(f.byte);
    // Other flags share the byte, so only the masked bit may change. For bit 4 the mask is 0x10:
    // on turns 0x41 into 0x51, and off turns 0x51 back into 0x41.
    SetPrefsByte(f.byte, on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask));
}

void PName(const std::string& text, Str255 p) {
    // Longer text is cut, because the length has to fit in one byte.
    p[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
    std::memcpy(p + 1, text.data(), p[0]);
}

std::string TextOf(CAbstractText* item) {
    Handle text = item->GetTextHandle();
    if (text == nullptr) return {};
    // The length comes from the handle's size, not from a terminating zero.
    return std::string(*text, static_cast<size_t>(GetHandleSize(text)));
}

void SetText(CAbstractText* item, const std::string& text) {
    Str255 p;
    PName(text, p);
    item->SetTextString(p);
}

// A whole number from 6 to 96, or 0 for any other text.
int16_t FontSizeOf(const std::string& text) {
    size_t from = text.find_first_not_of(' ');
    const size_t to = text.find_last_not_of(' ');
    // Text that is empty or all spaces has no first character to start from.
    if (from == std::string::npos) return 0;
    int32_t size = 0;
    for (; from <= to; ++from) {
        const char c = text[from];
        // Testing the size before each digit keeps a long row of digits from overflowing: "1234"
        // reaches 123, and the 4 is then refused. Spaces around the number are skipped, but "12.5"
        // gives 0 because of the point.
        if (c < '0' || c > '9' || size > kLargestFontSize) return 0;
        size = size * 10 + (c - '0');
    }
    // The range is tested once more for the last digit: "97" and "5" both pass the loop and give 0
    // here.
    return size >= kSmallestFontSize && size <= kLargestFontSize ? static_cast<int16_t>(size) : 0;
}

std::string LibName(int16_t n) { return "lib" + std::to_string(n); }
// Slots count from 1, so slot 1 starts at kLibNames itself and slot 3 starts two name widths after
// it.
int32_t LibNameOffset(int16_t n) { return kLibNames + (n - 1) * kLibNameWidth; }

}  // namespace

// The cast is unchecked, so the name has to belong to a text item.
CAbstractText* CPreferences::TextItem(const char* name) {
    Str255 p;
    PName(name, p);
    return static_cast<CAbstractText*>(FindViewByMSTAName(p));
}

void CPreferences::IPreferences(CDirectorOwner* aSupervisor) {
    // These members have no initial values of their own, so they are set before the base class
    // builds the dialog. updatePrefs tests the popups for null.
    scriptPopup = textPopup = nullptr;
    tracking_ = false;
    IDLOGTabDir(kPrefsDLOG, aSupervisor);
    Str255 title;
    GetIndString(title, kTitleList, kTitleIndex);
    if (title[0] != 0) window->SetTitle(title);
    readPreferences();
    // There is nothing to show without a record. The failure reaches the CATCH in
    // changePreferences, which disposes of the half-built dialog.
    if (prefs == nullptr) Failure(kSilentCancel, 0);

    for (const CheckFlag& f : kCheckFlags) {
        Str255 name;
        PName(f.name, name);
        // The box is on when the bit differs from inverted: a set bit shows as on in a plain box
        // and as off in an inverted one.
        static_cast<CControl*>(FindViewByMSTAName(name))->SetValue(Bit(f) != f.inverted ? 1 : 0);
    }
    for (int16_t n = 1; n <= kStartupLibraries; ++n) {
        Str255 name;
        PName("check" + std::to_string(n), name);
        // Any value other than zero counts as on; updatePrefs stores it back as 1.
        static_cast<CControl*>(FindViewByMSTAName(name))->SetValue(PrefsByte(kLibWindows + n - 1) != 0 ? 1 : 0);
    }
    SetText(TextItem("scriptFont"), std::to_string(PrefsInt16(kScriptSize)));
    SetText(TextItem("textFileFontSize"), std::to_string(PrefsInt16(kTextSize)));
    SetText(TextItem("libPath"), PrefsString(kLibFolder, 256));
    setStrings(0);
    SetText(TextItem("defaultModel"), PrefsString(kDefaultModel, 256));

    scriptPopup = ReplacePlaceholder("scriptPopup", kScriptFontMenu, PrefsInt16(kScriptFont));
    textPopup = ReplacePlaceholder("textFileFont", kTextFontMenu, PrefsInt16(kTextFont));

    // Kept from before the user can change anything, so that updatePrefs can tell which side
    // effects are needed.
    oldShadows = Bit(kShadowsFlag);
    oldLibDates = Bit(kLibDatesFlag);
    oldGroupedMenus = Bit(kGroupedMenusFlag);
    selectedLib = 1;
    // Done last, when both popups exist and carry the tab numbers of the items they replaced.
    ChangeTabSelection(1);
}

// Puts a font popup where a placeholder item stood. The enclosure, frame, position, ID and tab
// number are all read from the placeholder, so it is only hidden at first and disposed of at the
// end.
CPrefPop* CPreferences::ReplacePlaceholder(const char* name, int16_t menuID, int16_t fontNumber) {
    Str255 p;
    PName(name, p);
    CView* placeholder = FindViewByMSTAName(p);
    placeholder->Hide();
    // The frame is in the placeholder's own coordinates; its place is in the enclosure's.
    auto* pane = static_cast<CPane*>(placeholder);
    LongRect frame;
    pane->GetFrame(&frame);
    CPrefPop* popup = new CPrefPop;
    popup->IPrefPop(menuID, placeholder->enclosure, this, static_cast<int16_t>(frame.right - frame.left),
                    static_cast<int16_t>(frame.bottom - frame.top), static_cast<int16_t>(pane->horizEncl),
                    static_cast<int16_t>(pane->vertEncl));
    Str255 fontName;
    GetFontName(fontNumber, fontName);
    // The record holds a font number while the menu lists names, so the item is found by name. A
    // number without a name leaves the shared menu's selection as it was.
    if (fontName[0] != 0) popup->popupMenu->SelectItemName(fontName, kPMSelect);
    popup->SetID(placeholder->GetID());
    popup->tabNumber = placeholder->tabNumber;
    placeholder->Dispose();
    return popup;
}

// Copies from the record to the fields and not the other way, so the record has to be up to date
// first. With 3, only the field "lib3" changes.
void CPreferences::setStrings(int16_t library) {
    for (int16_t n = 1; n <= kStartupLibraries; ++n)
        if (library == 0 || library == n)
            SetText(TextItem(LibName(n).c_str()), PrefsString(LibNameOffset(n), kLibNameWidth));
}

void CPreferences::updatePrefs() {
    readPreferences();
    // Without a record there is nowhere to store the dialog, so nothing is written or applied.
    if (prefs == nullptr) return;
    for (const CheckFlag& f : kCheckFlags) {
        Str255 name;
        PName(f.name, name);
        const bool on = static_cast<CControl*>(FindViewByMSTAName(name))->GetValue() != 0;
        // Reverses the test used for filling: ticking an inverted box clears its bit, and
        // unticking it sets the bit.
        SetBit(f, on != f.inverted);
    }
    for (int16_t n = 1; n <= kStartupLibraries; ++n) {
        Str255 name;
        PName("check" + std::to_string(n), name);
        SetPrefsByte(kLibWindows + n - 1, static_cast<CControl*>(FindViewByMSTAName(name))->GetValue() != 0 ? 1 : 0);
    }
    CopyPreferenceGlobals();

    for (auto [popup, field] : {std::pair{scriptPopup, kScriptFont}, std::pair{textPopup, kTextFont}}) {
        // A value of 0 means that no item is selected, and the font number in the record then
        // stays.
        if (popup == nullptr || popup->GetValue() == 0) continue;
        Str255 fontName;
        popup->GetText(popup->GetValue(), fontName);
        int16_t number = 0;
        // A menu position is not a font number, so the chosen item goes through its name to reach
        // the number that the record keeps.
        GetFNum(fontName, &number);
        SetPrefsInt16(field, number);
    }
    // FontSizeOf answers 0 for a size it does not take. That counts as false here, so the record
    // keeps its earlier size.
    if (const int16_t size = FontSizeOf(TextOf(TextItem("scriptFont")))) SetPrefsInt16(kScriptSize, size);
    if (const int16_t size = FontSizeOf(TextOf(TextItem("textFileFontSize")))) SetPrefsInt16(kTextSize, size);

    SetPrefsString(kLibFolder, 256, TextOf(TextItem("libPath")));
    for (int16_t n = 1; n <= kStartupLibraries; ++n)
        SetPrefsString(LibNameOffset(n), kLibNameWidth, TextOf(TextItem(LibName(n).c_str())));
    SetPrefsString(kDefaultModel, 256, TextOf(TextItem("defaultModel")));
    CopyPreferenceGlobals();   // the library folder too

    // Reads the names back from the record, so the fields show what was stored.
    setStrings(0);
    writePreferences();

    // Compared with the value at opening, so a box ticked and then unticked counts as unchanged.
    const bool shadowsChanged = Bit(kShadowsFlag) != oldShadows;
    // The pictures are dropped after a shadow change, and also on every OK while gBitBlocks is
    // off. The active model's pane is then redrawn.
    if (shadowsChanged || !gBitBlocks) {
        if (CKorvan2App* app = TheKorvanApp()) app->DisposeBitPics();
        if (shadowsChanged && GetWindowsVersion() == kWin32sVersion) error(kShadowsNeedRestart, nullptr, false);
        if (gActiveModelDoc != nullptr && gActiveModelDoc->pane != nullptr) gActiveModelDoc->pane->Refresh();
    }
    if (Bit(kLibDatesFlag) != oldLibDates && gLibs != nullptr) {
        // Items in the list are numbered from 1, so the last index equals the count.
        for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) {
            auto* library = static_cast<CLibrary*>(gLibs->NthItem(i));
            // Libraries without an itsDoc are passed over.
            if (library->itsDoc != nullptr) TheLibraryWindows().Refresh(library);
        }
    }
    if (Bit(kGroupedMenusFlag) != oldGroupedMenus && gLibs != nullptr) {
        // Unlike the refresh above, this covers every library in the list, with or without an
        // itsDoc.
        for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) static_cast<CLibrary*>(gLibs->NthItem(i))->MakeHierMenu();
    }
}

void CPreferences::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kReturn || theChar == kEnter) {
        // Return and Enter end the dialog here and are not handed to the base class.
        EndDialog(cmdOK, true);
        return;
    }
    CDLOGTabDir::DoKeyDown(theChar, keyCode, macEvent);
}

void CPreferences::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdChooseLibrary) {
        ChooseLibrary();
        return;
    }
    CDLOGTabDir::DoCommand(theCommand);
}

// Asks for a library file and uses the answer according to selectedLib: the folder slot takes the
// folder the file is in, and slots 1 to 7 take the file's name alone. A cancelled or failed choice
// beeps and leaves both record and field alone.
void CPreferences::ChooseLibrary() {
    static const OSType kLibraryFileTypes[] = {kLibraryType, kOldLibraryType, kOtherLibraryType};
    static const unsigned char kNoPrompt[1] = {0};
    Point where;
    FindDlogPosition('DLOG', sfGetDialogID, &where);
    // SFGetFile takes its starting place from these two values, so they are set before the call.
    LMSetSFSaveDisk(gAppVRefNum);
    LMSetCurDirStore(gAppDirID);
    SFReply reply{};
    // The 3 is the number of entries in kLibraryFileTypes and has to change with that array.
    SFGetFile(where, kNoPrompt, nullptr, 3, kLibraryFileTypes, nullptr, &reply);
    if (!reply.good || reply.fName[0] == 0) {
        SysBeep(1);
        return;
    }
    if (selectedLib == kLibraryFolderSlot) {
        int16_t vRefNum = 0, wd = 0;
        int32_t dirID = 0, procID = 0;
        // The reply identifies the folder by a working directory reference, which is turned into a
        // volume and a directory ID before a path can be made from it.
        if (GetWDInfo(reply.vRefNum, &vRefNum, &dirID, &procID) != noErr ||
            OpenWD(vRefNum, dirID, 0, &wd) != noErr) {
            SysBeep(1);
            return;
        }
        const std::string folder = PathForDirID(vRefNum, dirID);
        if (folder.empty()) {
            SysBeep(1);
            return;
        }
        SetPrefsString(kLibFolder, 256, folder);
        SetText(TextItem("libPath"), folder);
        return;
    }
    const int16_t slot = selectedLib;
    SetPrefsString(LibNameOffset(slot), kLibNameWidth,
                   std::string(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]));
    setStrings(slot);
    // Moves on to the next field so that several libraries can be chosen in a row, wrapping at the
    // end: slot 3 gives 3 % 7 + 1 = 4, and slot 7 gives 1.
    CAbstractText* next = TextItem(LibName(static_cast<int16_t>(slot % kStartupLibraries + 1)).c_str());
    // The text is selected only if the field accepts the focus; typing then replaces the old name.
    if (next->BecomeGopher(true)) next->SelectAll(true);
    gopher = next;
}

// When the focus is in none of these fields the slot keeps its value, so Browse still serves the
// library field used last.
void CPreferences::NoteSelectedSlot() {
    if (window == nullptr || gGopher == nullptr) return;
    if (gGopher == TextItem("libPath")) {
        selectedLib = kLibraryFolderSlot;
        return;
    }
    for (int16_t n = 1; n <= kStartupLibraries; ++n)
        if (gGopher == TextItem(LibName(n).c_str())) selectedLib = n;
}

int32_t CPreferences::DoModalDialog(int32_t defaultCmd) {
    // The slot follows the focus only while the base class runs its events, so building the dialog
    // cannot move it from slot 1.
    tracking_ = true;
    const int32_t result = CDLOGTabDir::DoModalDialog(defaultCmd);
    tracking_ = false;
    return result;
}

void CPreferences::AfterModalEvent() {
    // Once a dismiss command is set the dialog is ending, and the focus no longer matters.
    if (tracking_ && dismissCommand == 0) NoteSelectedSlot();
}

void changePreferences() {
    CPreferences* dialog = new CPreferences;
    TRY {
        dialog->IPreferences(gApplication);
    } CATCH {
        dialog->Dispose();   // a half-built dialog; the failure goes on to the caller
    } ENDTRY
    if (dialog->closedItself) return;
    // updatePrefs reads the dialog's items, so it has to run before the dialog is disposed of. Any
    // answer other than OK skips it.
    if (dialog->DoModalDialog(cmdOK) == cmdOK) dialog->updatePrefs();
    // A dialog that has already closed itself must not be disposed of a second time.
    if (!dialog->closedItself) dialog->Dispose();
}
