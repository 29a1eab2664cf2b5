// shell/FrameBridges.h
#pragma once
// The frame window's own messages, turned into the program's actions: files dropped on
// the frame open as documents, the wheel scrolls the gopher's panorama, the middle button
// pans it, and the frame's Help menu reaches the application's commands. The frame's close
// box reaches the application's Quit through the quit Apple event the Event Manager posts.
#include <cstdint>
#include <string>
#include <vector>

class CBureaucrat;
class CPanorama;

// 1 while an automatic pan (a middle click without moving) runs.
extern uint8_t gAutoWheel;
// 1 while the right button is down.
extern uint8_t gRightMouse;

// The frame's Help menu, added at the end of the menu bar.
constexpr int16_t kFrameHelpMenu = 880;
// What its items stand for, in the frame's own command numbers.
constexpr int32_t kHelpCmdAbout = 0x80;
constexpr int32_t kHelpCmdHelp = 0x89;
constexpr int32_t kHelpCmdWebSite = 0x91;       // 0x91 to 0x95 become commands 930 to 934
constexpr int32_t kHelpCmdSupport = 0x95;
constexpr int32_t kCmdShowHelp = 257;
constexpr int32_t kCmdFirstWebPage = 930;

void InstallFrameBridges();
void RemoveFrameBridges();

// The frame's command `windowsCommand` (0 to 255): true when it was one of the Help
// menu's and reached the application.
bool DoFrameCommand(int32_t windowsCommand);
// The frame command of item `item` of the Help menu, 0 for the separators.
int32_t FrameHelpCommandOf(int16_t item);
// A rotation (positive away from the user) scrolls the gopher's panorama one step, or,
// when the gopher is no panorama, its list through the wheel's list scroller.
void DoWheelRotate(int32_t rotation);

// What the wheel scrolls when the gopher is a window's director rather than a panorama:
// the block list of a library window. The program's start-up sets it.
class WheelListScroller {
public:
    virtual ~WheelListScroller() = default;
    // Scrolls the gopher's list one step (part 20 up, 21 down); false when it has none.
    virtual bool ScrollGopherList(CBureaucrat* /*gopher*/, int16_t /*part*/) { return false; }
};
WheelListScroller& TheWheelListScroller();
void SetWheelListScroller(WheelListScroller& scroller);

// Brings the frame to the front and opens the dropped files, in order, through the
// application's OpenDocument; a path the File Manager cannot describe is skipped.
// Answers how many were handed on.
int AppDropOpen(const std::vector<std::string>& paths);
// A drop's text as the files it names: every line an existing file's absolute path,
// else nothing (it is text for the Drag Manager).
std::vector<std::string> DroppedFiles(const std::string& utf8);
