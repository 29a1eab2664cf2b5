// framework/text/TabText.h
#pragma once
// What the tab-expanding text hooks read while a text-edit record draws: the record whose
// tabs are drawn (none: tabs draw as the font has them), the distance between tab stops,
// and the height and ascent of the line being typed in, which clear the gap a tab skips.
// Panes set them around their drawing and put them back afterwards.
#include "toolbox/textedit/TextEdit.h"

extern TEHandle gCurTE;
extern int16_t tabWidth;
extern int16_t gTabTEHeight;
extern int16_t gTabTEAscent;

// Keeps gCurTE and tabWidth for the life of the object and puts them back at its end.
class TabSettingsScope {
public:
    TabSettingsScope() : curTE_(gCurTE), tabWidth_(tabWidth) {}
    ~TabSettingsScope() {
        gCurTE = curTE_;
        tabWidth = tabWidth_;
    }
    TabSettingsScope(const TabSettingsScope&) = delete;
    TabSettingsScope& operator=(const TabSettingsScope&) = delete;

private:
    TEHandle curTE_;
    int16_t tabWidth_;
};
