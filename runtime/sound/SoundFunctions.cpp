// runtime/sound/SoundFunctions.cpp
#include "runtime/sound/SoundFunctions.h"

#include <iterator>

#include "framework/windows/CDesktop.h"
#include "model/blocks/ErrorReporter.h"
#include "shell/sound/Sounds.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Plays sounds by name for block code and draws a jagged black line over the desktop. The drawing
// prepares the desktop and pen first, then goes from turn to turn, calling PlaySound and pausing
// at each; a sound that fails posts its error but does not stop the line.
constexpr unsigned char kCrack[] = {5, 'c', 'r', 'a', 'c', 'k'};
constexpr int16_t kCrackPen = 5;
constexpr Point kCrackStart = {1300, 1200};   // (vertical, horizontal)
// The crack's turns, as (horizontal, vertical); each is followed by the sound.
constexpr int16_t kCrackTurns[][2] = {{700, 500}, {450, 400}, {400, 310}, {310, 240},
                                      {190, 210}, {180, 160}, {100, 70},  {10, 10}};
constexpr int16_t kCrackEnd[2] = {-10, -10};
constexpr int32_t kTicksBetweenTurns = 5, kTicksAtTheEnd = 180;

}  // namespace

int32_t PlaySound(const unsigned char* name) {
    // A null name never reaches winPlaySound; it is reported like a sound that failed.
    if (name != nullptr && winPlaySound(name)) return 0;
    postError(kErrSoundNotPlayed, nullptr);
    return 1;
}

void __CrackTheMonitor() {
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);
    PlaySound(kCrack);
    if (gDesktop != nullptr) gDesktop->Prepare();
    PenSize(kCrackPen, kCrackPen);
    PenPat(&qd.black);
    PenMode(patCopy);
    ForeColor(blackColor);
    // kCrackStart lists the vertical first and MoveTo takes the horizontal first, so the line
    // starts at horizontal 1200, vertical 1300.
    MoveTo(kCrackStart.h, kCrackStart.v);
    uint32_t ticks = 0;
    for (const auto& turn : kCrackTurns) {
        LineTo(turn[0], turn[1]);
        PlaySound(kCrack);
        Delay(kTicksBetweenTurns, &ticks);
    }
    LineTo(kCrackEnd[0], kCrackEnd[1]);
    Delay(kTicksAtTheEnd, &ticks);
}
