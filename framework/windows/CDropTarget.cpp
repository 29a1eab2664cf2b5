// framework/windows/CDropTarget.cpp
#include "framework/windows/CDropTarget.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CDragDropTask.h"
#include "framework/views/CDragPane.h"
#include "framework/windows/DragHandlers.h"

// Follows one drag from entry to drop or leave. DragEnter keeps a reference to data that offers
// text, DragOver uses that held pointer to choose the effect, and Drop fetches text and styles
// from it, not from the data passed in. ReleaseAccepted gives the reference back on drop, on
// leave, on the next enter and on destruction. gMyDrag separates the program's own drags from
// those of other programs, for which Drop makes the undo task itself.
CDropTarget* lpDropTarget = nullptr;

namespace {

FORMATETC TextFormat() {
    FORMATETC f;
    f.cfFormat = CF_TEXT;
    return f;
}

FORMATETC StyleFormat() {
    RegisterStyleFormat();
    FORMATETC f;
    f.cfFormat = CF_STYL;
    return f;
}

// Both media of a drop, emptied however the drop ends.
struct DropMedia {
    STGMEDIUM text, styles;
    ~DropMedia() {
        ReleaseStgMedium(&text);
        ReleaseStgMedium(&styles);
    }
};

}  // namespace

CDropTarget::CDropTarget() { RegisterStyleFormat(); }

CDropTarget::~CDropTarget() { ReleaseAccepted(); }

void CDropTarget::ReleaseAccepted() {
    if (acceptedData != nullptr) acceptedData->Release();
    acceptedData = nullptr;
}

HRESULT CDropTarget::DragEnter(IDataObject* data, uint32_t keyState, Point pt, uint32_t* effect) {
    ReleaseAccepted();
    const FORMATETC text = TextFormat();
    if (data != nullptr && data->QueryGetData(&text) == S_OK) {
        acceptedData = data;
        // The reference keeps the source's data alive between calls, until ReleaseAccepted gives
        // it back.
        acceptedData->AddRef();
    }
    DragOver(keyState, pt, effect);
    return S_OK;
}

HRESULT CDropTarget::DragOver(uint32_t keyState, Point pt, uint32_t* effect) {
    Point windowPt{};
    CDragPane* pane = FindTheDropPane(LongPt{pt.v, pt.h}, &windowPt);
    if (pane != nullptr) {
        pane->Prepare();
        pane->DropLocation(windowPt);
    }
    // `*effect` comes in as what the source allows and leaves as the choice. With move and copy
    // both allowed, a plain drag moves and Control copies; with copy alone, a plain drag copies;
    // with move alone, Control gives none.
    const uint32_t allowed = *effect;
    if (acceptedData == nullptr || pane == nullptr)
        *effect = DROPEFFECT_NONE;
    else if ((keyState & MK_CONTROL) == 0 && (allowed & DROPEFFECT_MOVE) != 0)
        *effect = DROPEFFECT_MOVE;
    else if ((allowed & DROPEFFECT_COPY) != 0)
        *effect = DROPEFFECT_COPY;
    else
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT CDropTarget::DragLeave() {
    ReleaseAccepted();
    return S_OK;
}

HRESULT CDropTarget::Drop(IDataObject*, uint32_t keyState, Point pt, uint32_t* effect) {
    const uint32_t allowed = *effect;
    if (acceptedData != nullptr) {
        DropMedia media;
        const FORMATETC textFormat = TextFormat(), styleFormat = StyleFormat();
        // A source that answered the text query but gives no text now drops nothing.
        const bool haveText = acceptedData->GetData(&textFormat, &media.text) == S_OK;
        // Styles are optional, so the result is not checked; an empty block reaches the pane as
        // null.
        acceptedData->GetData(&styleFormat, &media.styles);
        CDragPane* pane = FindTheDropPane(LongPt{pt.v, pt.h});
        if (pane == nullptr) {
            ReleaseAccepted();
            *effect = DROPEFFECT_NONE;
            return DRAGDROP_E_INVALIDHWND;
        }
        if (haveText) {
            // Tells HandleDragablePane that the drop was taken, so it keeps the new source and
            // destination.
            theDestination = pane;
            pane->dragSourceMark = 0;
            if (theSource == pane) pane->ClearDragSource(KeyIsDown(kVKOption));
            // The text ends at its first NUL or at the end of its block, whichever comes
            // first: a text from outside is never read past what was given.
            std::vector<char>& text = media.text.block;
            // A 6-byte block holding abc, a NUL and two more bytes gives 3; a 4-byte block without
            // a NUL gives 4.
            const int32_t length = text.empty() ? 0 : static_cast<int32_t>(strnlen(text.data(), text.size()));
            std::vector<char>& styles = media.styles.block;
            TRY {
                pane->DealWithDroppedData(text.data(), length, styles.empty() ? nullptr : styles.data(),
                                          static_cast<int32_t>(styles.size()));
            } CATCH {
                ReleaseAccepted();
            } ENDTRY
            if (!gMyDrag) {
                theSource = nullptr;
                CDragDropTask* task = new CDragDropTask;
                task->IDragDropTask(kDropTaskName, gDesktop, pane, (keyState & MK_CONTROL) == 0, nullptr, pane);
                // The supervisor is handed the task through Notify; with no supervisor to take it,
                // the task is disposed here.
                if (pane->supervisor != nullptr)
                    pane->supervisor->Notify(task);
                else
                    task->Dispose();
            }
        }
        ReleaseAccepted();
    }
    *effect = allowed;
    // acceptedData is null by now, so the source is told DROPEFFECT_NONE whatever was dropped.
    DragOver(keyState, pt, effect);
    return S_OK;
}
