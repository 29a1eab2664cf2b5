// app/AboutBox.h
#pragma once
// The about box, which is also the start-up picture: picture 601 in a window of resource
// 256, with the program's version drawn over its bottom left corner.
#include "toolbox/MacTypes.h"

class CDirector;
class CWindow;

// The about picture, loaded at start-up (purgeable); null when it could not be loaded,
// and then there is no about box.
extern Handle gAboutPicture;
extern CDirector* gAboutDirector;
extern CWindow* gAboutWindow;
// The tick count when the box was drawn.
extern uint32_t gAboutShownTicks;
// Set when the program was started to serve another program (embedding): no about box.
extern Boolean gOLELaunch;

// The program's version texts from its 'vers' 1 resource: the version ("5.0.4"), and its
// major and minor numbers ("5.0") with which libraries are compared.
extern Str255 versionStr;
extern Str255 korvanVersion;
extern Str255 shortVersion;
// Reads them from the current resource chain (empty without a 'vers' 1), and gives the
// libraries handler the short version.
void ReadVersionStrings();

constexpr int16_t kAboutPicture = 601;
constexpr int16_t kAboutWindow = 256;
// The about command.
constexpr int32_t kCmdAbout = 256;
// The start-up picture stays at least this long.
constexpr int16_t kStartupPictureSeconds = 4;
