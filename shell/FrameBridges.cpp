// shell/FrameBridges.cpp
#include "shell/FrameBridges.h"

#include <sys/stat.h>

#include <sstream>

#include "framework/app/CApplication.h"
#include "framework/app/CWheelTask.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

uint8_t gAutoWheel = 0;
uint8_t gRightMouse = 0;

namespace {

// The Help menu's items and the frame commands they send.
constexpr int32_t kHelpItems[] = {kHelpCmdHelp, 0, kHelpCmdWebSite, 0x92, 0x94, 0x93, kHelpCmdSupport, 0, kHelpCmdAbout};

// The panning in progress: the wheel task over the panorama that was the gopher at the
// press, and its points in the coordinates of the panorama's window.
struct Pan {
    CWheelTask* task = nullptr;
    LongPt start{}, previous{}, current{};
    bool stepping = false;   // inside the stepping loop, which takes further moves as points
};
Pan sPan;
events::HostEventHook sPreviousHook = nullptr;

CPanorama* GopherPanorama() {
    CBureaucrat* g = gGopher;
    return member(g, CPanorama) ? static_cast<CPanorama*>(g) : nullptr;
}

// A global point in the coordinates of the pane's window.
LongPt WindowPointOf(CPane* pane, Point global) {
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr port = pane->GetMacPort();
    MacSetPort(port);
    GlobalToLocal(&global);
    MacSetPort(saved);
    return LongPt{global.v - port->portRect.top, global.h - port->portRect.left};
}

void StartPan(CPanorama* panorama, Point where) {
    sPan.task = new CWheelTask;
    sPan.task->IWheelTask(panorama);
    sPan.start = sPan.previous = sPan.current = WindowPointOf(panorama, where);
    sPan.task->BeginTracking(&sPan.start);
}

void EndPan() {
    if (sPan.task != nullptr) {
        sPan.task->EndTracking(&sPan.current, &sPan.previous, &sPan.start);
        __ForgetObject(sPan.task);
    }
    gPanning = 0;
    gAutoWheel = 0;
}

// Steps the panning while it runs, with one event processed between steps, so that the
// view keeps moving while the mouse stands away from the origin.
void PanTo(Point where) {
    if (sPan.task == nullptr) return;
    sPan.current = WindowPointOf(sPan.task->pane, where);
    if (sPan.stepping) return;
    sPan.stepping = true;
    do {
        sPan.task->KeepTracking(&sPan.current, &sPan.previous, &sPan.start);
        sPan.previous = sPan.current;
        if (gApplication == nullptr) break;
        gSleepTime = 0;
        gApplication->Process1Event();
    } while (gPanning != 0 && sPan.task != nullptr);
    sPan.stepping = false;
}

bool FrameHook(const host::HostEvent& e) {
    using K = host::HostEventKind;
    const Point where{e.v, e.h};
    // An automatic pan ends at the next press, key or wheel turn, which is swallowed.
    if (gAutoWheel != 0 &&
        (e.kind == K::kMouseDown || e.kind == K::kKeyDown || e.kind == K::kWheel || e.kind == K::kMiddleDown)) {
        EndPan();
        return true;
    }
    switch (e.kind) {
    case K::kWheel:
        // With the command key (Ctrl) the wheel zooms what zooms.
        if ((e.modifiers & cmdKey) != 0 && gAutoWheel == 0)
            if (CPanorama* p = GopherPanorama(); p != nullptr && e.wheelDelta != 0 &&
                                                  p->WheelZoom(static_cast<int16_t>(e.wheelDelta > 0 ? 1 : -1)))
                return true;
        DoWheelRotate(e.wheelDelta);
        return true;
    case K::kMiddleDown:
        if (sPan.task == nullptr && gPanning == 0) {
            if (CPanorama* p = GopherPanorama()) StartPan(p, where);
        }
        return true;
    case K::kMouseMove:
        if (sPan.task != nullptr && gPanning != 0) PanTo(where);
        break;
    case K::kMiddleUp:
        if (sPan.task != nullptr) {
            const LongPt at = WindowPointOf(sPan.task->pane, where);
            if (at.h == sPan.start.h && at.v == sPan.start.v) {
                gAutoWheel = 1;   // a click without moving: the panning goes on until the next press
            } else {
                sPan.current = at;
                EndPan();
            }
        }
        return true;
    case K::kDropText: {
        const std::vector<std::string> files = DroppedFiles(e.text);
        if (!files.empty()) {
            AppDropOpen(files);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return sPreviousHook != nullptr && sPreviousHook(e);
}

}  // namespace

void InstallFrameBridges() {
    sPreviousHook = events::SetHostEventHook(FrameHook);
    if (gBartender != nullptr && gBartender->FindMenuIndex(kFrameHelpMenu) < 0) gBartender->AddMenu(kFrameHelpMenu, true, 0);
}

void RemoveFrameBridges() {
    events::SetHostEventHook(sPreviousHook);
    sPreviousHook = nullptr;
    EndPan();
}

int32_t FrameHelpCommandOf(int16_t item) {
    if (item < 1 || item > static_cast<int16_t>(std::size(kHelpItems))) return 0;
    return kHelpItems[item - 1];
}

bool DoFrameCommand(int32_t command) {
    if (gApplication == nullptr) return false;
    if (command == kHelpCmdAbout) {
        // The toolbox's about item: the first item of the first menu.
        const int32_t about = gBartender != nullptr ? gBartender->FindCmdNumber(1, 1) : 0;
        gGopher->DoCommand(about != 0 ? about : -(1 * 65536 + 1));
        return true;
    }
    if (command == kHelpCmdHelp) {
        gApplication->DoCommand(kCmdShowHelp);
        return true;
    }
    if (command >= kHelpCmdWebSite && command <= kHelpCmdSupport) {
        gApplication->DoCommand(kCmdFirstWebPage + command - kHelpCmdWebSite);
        return true;
    }
    return false;
}

namespace {
WheelListScroller sNoLists;
WheelListScroller* sWheelLists = &sNoLists;
}  // namespace

WheelListScroller& TheWheelListScroller() { return *sWheelLists; }
void SetWheelListScroller(WheelListScroller& scroller) { sWheelLists = &scroller; }

void DoWheelRotate(int32_t rotation) {
    if (gAutoWheel != 0) {
        EndPan();
        return;
    }
    const int16_t part = rotation > 0 ? 20 : 21;
    CPanorama* p = GopherPanorama();
    if (p != nullptr && p->scrollPane != nullptr) {
        p->scrollPane->DoVertScroll(part);
        return;
    }
    if (gGopher != nullptr) TheWheelListScroller().ScrollGopherList(gGopher, part);
}

std::vector<std::string> DroppedFiles(const std::string& utf8) {
    std::vector<std::string> files;
    std::istringstream in(utf8);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        struct stat st {};
        if (line[0] != '/' || stat(line.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
        files.push_back(line);
    }
    return files;
}

int AppDropOpen(const std::vector<std::string>& paths) {
    if (paths.empty()) return 0;
    AEBringToFront();      // the files open in front of where they were dropped from
    int handed = 0;
    for (const std::string& path : paths) {
        if (path.size() > 256) continue;
        FSSpec fileSpec{};
        if (PathToFSSpec(path, &fileSpec) != noErr) continue;
        int16_t wd = 0;
        FInfo info{};
        if (OpenWD(fileSpec.vRefNum, fileSpec.parID, 0, &wd) != noErr || FSpGetFInfo(&fileSpec, &info) != noErr) continue;
        SFReply reply{};
        reply.good = true;
        reply.fType = info.fdType;
        reply.vRefNum = wd;
        BlockMoveData(fileSpec.name, reply.fName, fileSpec.name[0] + 1);
        ++handed;
        TRY {
            gApplication->OpenDocument(&reply);
        } CATCH {
            // The document's own failure was reported by its opener; the next file is opened.
            NO_PROPAGATE;
        } ENDTRY
    }
    return handed;
}
