// app/CModelDirector.cpp
#include "app/CModelDirector.h"

#include <algorithm>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "examples/SampleProgram.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/SimOrder.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/windows/Windows.h"

// Ties an open model to a document window and keeps a registry of the open directors.
// IModelDirector enters the director in that registry and builds its window, Of searches the
// registry by worksheet, and Dispose takes the director out before its worksheet goes. In between,
// the loaded document supplies the run setup, the report settings and the block order for
// simulation and animation messages.
DEFINE_CLASS_INFO(CModelDirector, CDirector)

namespace {

// A new model window's size before the decorator places it.
constexpr Rect kModelWindowBounds = {60, 20, 420, 560};
constexpr int16_t kAnimationStatusMessage = 51;

// The list is made on first use, so it does not depend on the order in which static objects are
// initialised.
std::vector<CModelDirector*>& OpenModels() {
    static std::vector<CModelDirector*> models;
    return models;
}

}  // namespace

void CModelDirector::IModelDirector(CDirectorOwner* owner, CWorkSht* aWorksheet, const std::string& aPath) {
    IDirector(owner);
    worksheet = aWorksheet;
    path = aPath;
    OpenModels().push_back(this);
    Rect bounds = kModelWindowBounds;
    window = new CWindow;
    // A document window, not a floating one: it becomes the desktop's top window.
    window->INewWindow(&bounds, false, documentProc, false, true, gDesktop, this);
    // The title is what follows the last slash: "models/Tank" gives "Tank", and a path without a
    // slash is used whole.
    const size_t slash = path.find_last_of('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    // Byte 0 of a Str255 holds the length, so no more than 255 characters can follow it.
    if (title.size() > 255) title.resize(255);
    Str255 t;
    t[0] = static_cast<unsigned char>(title.size());
    std::copy(title.begin(), title.end(), t + 1);
    window->SetTitle(t);
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    window->Select();
    window->Show();
}

Boolean CModelDirector::Close(Boolean quitting) {
    return CDirector::Close(quitting);
}

CModelDirector* CModelDirector::Of(const CWorkSht* ws) {
    if (ws == nullptr) return nullptr;
    for (CModelDirector* m : OpenModels())
        if (m->worksheet == ws) return m;
    return nullptr;
}

Boolean CModelDirector::RunSimulation() {
    RunSetupValues setup = sample::RunSetupOf(document.doc);
    // These settings are global, so they are loaded from this model's document before its run
    // starts.
    gReportTraceSettings = sample::ReportSettingsOf(document.doc);
    // The leading :: picks the free function; without it the name would find this method.
    return ::RunSimulation(worksheet, setup);
}

void CModelDirector::TellBlocksAnimation() {
    // Blocks answer the message only while animation is on; they read the new state from
    // ANIMATIONON.
    const Boolean saved = gAnimationOn;
    gAnimationOn = 1;
    CallMods(worksheet, document.doc.simOrder, kAnimationStatusMessage, false, nullptr, false);
    gAnimationOn = saved;
}

void CModelDirector::Dispose() {
    auto& models = OpenModels();
    // remove only moves the kept pointers forward, and erase then shortens the list. Afterwards Of
    // can no longer return this director.
    models.erase(std::remove(models.begin(), models.end(), this), models.end());
    if (worksheet != nullptr) {
        // Cleared first, so that the global does not go on pointing at a disposed worksheet.
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = nullptr;
        worksheet->Dispose();
        worksheet = nullptr;
    }
    CDirector::Dispose();
}
