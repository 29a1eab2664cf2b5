// shell/FrameBridges.cpp
#include "shell/FrameBridges.h"

#include <sys/stat.h>

#include <sstream>

#include "framework/app/CApplication.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"

uint8_t gAutoWheel = 0;
uint8_t gRightMouse = 0;

namespace {

// The Help menu's items and the frame commands they send.
constexpr int32_t kHelpItems[] = {kHelpCmdHelp, 0, kHelpCmdWebSite, 0x92, 0x94, 0x93, kHelpCmdSupport, 0, kHelpCmdAbout};

struct Pan {
    CPanorama* panorama = nullptr;
    Point start{}, previous{};
};
Pan sPan;
events::HostEventHook sPreviousHook = nullptr;

CPanorama* GopherPanorama() {
    CBureaucrat* g = gGopher;
    return member(g, CPanorama) ? static_cast<CPanorama*>(g) : nullptr;
}

void EndPan() {
    sPan.panorama = nullptr;
    gPanning = 0;
    gAutoWheel = 0;
}

void PanTo(Point where) {
    if (sPan.panorama == nullptr) return;
    int16_t hScale = 1, vScale = 1;
    sPan.panorama->GetScales(&hScale, &vScale);
    const int32_t dh = (sPan.previous.h - where.h) / (hScale > 0 ? hScale : 1);
    const int32_t dv = (sPan.previous.v - where.v) / (vScale > 0 ? vScale : 1);
    if (dh != 0 || dv != 0) {
        sPan.panorama->Scroll(dh, dv, true);
        sPan.previous = where;
    }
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
        DoWheelRotate(e.wheelDelta);
        return true;
    case K::kMiddleDown:
        if (sPan.panorama == nullptr) {
            if (CPanorama* p = GopherPanorama()) {
                sPan.panorama = p;
                sPan.start = sPan.previous = where;
                gPanning = 1;
            }
        }
        return true;
    case K::kMouseMove:
        if (sPan.panorama != nullptr) PanTo(where);
        break;
    case K::kMiddleUp:
        if (sPan.panorama != nullptr) {
            if (where.h == sPan.start.h && where.v == sPan.start.v)
                gAutoWheel = 1;
            else {
                PanTo(where);
                sPan.panorama = nullptr;
                gPanning = 0;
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

void DoWheelRotate(int32_t rotation) {
    if (gAutoWheel != 0) {
        EndPan();
        return;
    }
    CPanorama* p = GopherPanorama();
    if (p == nullptr || p->scrollPane == nullptr) return;
    p->scrollPane->DoVertScroll(rotation > 0 ? 20 : 21);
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
