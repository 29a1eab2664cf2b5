// app/CModelDirector.cpp
#include "app/CModelDirector.h"

#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CModelDirector, CDirector)

namespace {

// A new model window's size before the decorator places it.
constexpr Rect kModelWindowBounds = {60, 20, 420, 560};

}  // namespace

void CModelDirector::IModelDirector(CDirectorOwner* owner, CWorkSht* aWorksheet, const std::string& aPath) {
    IDirector(owner);
    worksheet = aWorksheet;
    path = aPath;
    Rect bounds = kModelWindowBounds;
    window = new CWindow;
    // A document window, not a floating one: it becomes the desktop's top window.
    window->INewWindow(&bounds, false, documentProc, false, true, gDesktop, this);
    const size_t slash = path.find_last_of('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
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

void CModelDirector::Dispose() {
    if (worksheet != nullptr) {
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = nullptr;
        worksheet->Dispose();
        worksheet = nullptr;
    }
    CDirector::Dispose();
}
