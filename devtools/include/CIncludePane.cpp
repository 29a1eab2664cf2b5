// devtools/include/CIncludePane.cpp
#include "devtools/include/CIncludePane.h"

#include "shell/Preferences.h"
#include "shell/printing/CDocHdFt.h"

// Fits the block source editor to an include window: no block behind it, the font and size of
// other text files, and printed lines that start below the page header.
DEFINE_CLASS_INFO(CIncludePane, CScriptPane)

void CIncludePane::IIncludePane(ScriptPaneHost* aHost, int16_t hEncl, int16_t vEncl, int16_t aWidth,
                                int16_t aHeight) {
    IScriptPane(hEncl, vEncl, aWidth, aHeight, aHost, nullptr, nullptr);
    // An include file is text of the Extensions folder: it shows as other text files do.
    if (prefs != nullptr) {
        const int16_t font = PrefsInt16(prefsfield::kTextFont);
        const int16_t size = PrefsInt16(prefsfield::kTextSize);
        // A font or size of 0 or less in the preferences leaves the one IScriptPane set.
        if (font > 0) SetFontNumber(font);
        if (size > 0) SetFontSize(size);
    }
}

void CIncludePane::UpdateDisplay() {
    Prepare();
    SelectStart();
    ScrollToSelection();
}

void CIncludePane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    PrintPageAt(pageNum, pageWidth, pageHeight, kHeaderHeight);
}
