// modelwindow/ModelWindowView.cpp
#include "modelwindow/ModelWindowView.h"

#include "modelwindow/CFindDialog.h"
#include "modelwindow/CHStructureDoc.h"
#include "modelwindow/CHWorkShtDoc.h"

#include "modelwindow/CWire.h"

#include <filesystem>

#include "blockcall/random/RandomGenerator.h"
#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "model/blocks/CBreakPointList.h"
#include "framework/views/ModelWindowForViews.h"
#include "model/blocks/BlockCallState.h"
#include "model/files/ModelFile.h"
#include "model/globalarrays/KvDB.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/CDesktop.h"
#include "model/files/ModelFileRecords.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "modelwindow/CHandleTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CGetInfo.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/ColorTable.h"
#include "modelwindow/WorksheetClones.h"
#include "draw/AnimationLists.h"
#include "draw/CDrawList.h"
#include "draw/tools/CToolsDir.h"
#include "modelwindow/ModelDrawHost.h"
#include "runtime/messages/Selection.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/Grid.h"
#include "shell/Scaling.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The worksheet's questions, answered by the pane that shows it and the document that
// owns it. `pane` and the documents are the real classes here.
class WorksheetPanes : public WorksheetView {
public:
    // A block's animation list is a draw list of the block's own.
    void DrawListSizeRect(CObject* drawList, Rect* r, Boolean, Boolean unscaled) override {
        AnimationListArea(static_cast<CDrawList*>(drawList), r, unscaled);
    }
    CObject* MakeAnimationList(CWorkShtObj* owner, Handle objects, const Point* iconCorner) override {
        return ::MakeAnimationList(owner, objects, iconCorner);
    }
    int32_t DrawListCount(CObject* drawList) override { return static_cast<CDrawList*>(drawList)->GetNumItems(); }
    void TakeChangedRects(CObject* old, CObject* fresh) override {
        ::TakeChangedRects(static_cast<CDrawList*>(old), static_cast<CDrawList*>(fresh));
    }
    void DisposeDrawList(CObject* drawList) override { static_cast<CDrawList*>(drawList)->DisposeAll(); }
    void DrawDrawList(CObject* drawList, CWorkShtPane* pane, const Rect* clip, Point corner) override {
        DrawAnimationList(static_cast<CDrawList*>(drawList), pane, clip, corner);
    }
    void WriteDrawList(CObject* drawList, CKorvanFile* file) override {
        WriteAnimationList(static_cast<CDrawList*>(drawList), file);
    }
    CObject* ReadAnimationList(CWorkShtObj* owner, CKorvanFile* file) override { return ::ReadAnimationList(owner, file); }
    CObject* NewGetInfoWindow(CWorkShtObj* obj) override {
        auto* info = new CGetInfo;
        info->IGetInfo(obj);
        return info;
    }
    void FrontGetInfoWindow(CObject* getInfo) override {
        if (auto* info = static_cast<CGetInfo*>(getInfo); info->window != nullptr) info->window->Select();
    }
    void UpdateGetInfoWindow(CObject* getInfo) override { static_cast<CGetInfo*>(getInfo)->UpdateGetInfoWindow(); }
    void SelectWindow(CObject* document) override {
        // Only the two debugger document classes are brought forward; null or a document of
        // another class is ignored.
        if (document != nullptr && member(document, CDebugSourceDoc)) static_cast<CDebugSourceDoc*>(document)->Select();
        if (document != nullptr && member(document, CBreakPointDoc)) static_cast<CBreakPointDoc*>(document)->Select();
    }
    CObject* NewBreakPointWindow(CWorkSht* top) override {
        // A window needs the application, the desktop and a worksheet to belong to. Without one of
        // them the result is null, which callers must expect.
        if (gApplication == nullptr || gDesktop == nullptr || top == nullptr) return nullptr;
        return ::NewBreakPointWindow(top);
    }
    // What the worksheet draws through these lies under the clones: it is kept off them.
    // The narrowed clip is the pane's until its next plain Prepare, which restores it.
    Boolean PreparePane(CWorkShtPane* pane) override {
        // False tells the caller that there is no pane to draw in, and nothing has been prepared.
        if (pane == nullptr) return false;
        pane->Prepare();
        // Needed only when ClipOutClones reports that it narrowed the clip.
        if (pane->ClipOutClones()) CView::ForceNextPrepare();
        // Printing sets the scale to 0 instead of the pane's zoom, so drawing that reads
        // gCurrentScale does not follow the screen's zoom.
        gCurrentScale = pane->printing ? 0 : static_cast<int16_t>(pane->GetScale());
        return true;
    }
    void RefreshRect(CWorkShtPane* pane, const Rect* r) override {
        if (pane != nullptr) pane->RefreshRect(r);
    }
    // The pane's frame is narrowed to the 16-bit fields of a Rect, so the result is exact only for
    // coordinates from -32768 to 32767. Without a pane, `frame` is left untouched.
    Boolean GetFrame(CWorkShtPane* pane, Rect* frame) override {
        if (pane == nullptr) return false;
        *frame = Rect{static_cast<int16_t>(pane->frame.top), static_cast<int16_t>(pane->frame.left),
                      static_cast<int16_t>(pane->frame.bottom), static_cast<int16_t>(pane->frame.right)};
        return true;
    }
    // New and pasted objects go where the user last clicked or dragged in the pane.
    Boolean GetPlacePoint(CWorkShtPane* pane, Point* where) override {
        if (pane == nullptr) return false;
        *where = pane->lastClick;
        return true;
    }
    void SetPlacePoint(CWorkShtPane* pane, Point where) override {
        if (pane != nullptr) pane->lastClick = where;
    }
    void DrawArea(CWorkShtPane* pane, const Rect* area) override {
        if (pane == nullptr) return;
        pane->Prepare();
        const Boolean narrowed = pane->ClipOutClones();
        // Draw gets a copy, so the caller's rectangle stays as it was.
        Rect r = *area;
        pane->Draw(&r);
        // Asked for only after Draw, so that the forced Prepare is a later one and the clones stay
        // clipped out for this drawing.
        if (narrowed) CView::ForceNextPrepare();
    }
    void ScrollToSelection(CWorkShtPane* pane) override {
        if (pane != nullptr) pane->ScrollToSelection();
    }
    Boolean EditedTextBack(CWorkShtPane* pane, CTextBlock* text) override {
        return pane != nullptr && pane->EditedTextBack(text);
    }
    CView* PaneView(CWorkShtPane* pane) override { return pane; }
    CDocument* WindowDocument(CWorkShtDoc* windowDoc) override { return windowDoc; }
    void ActivateWindow(CWorkShtDoc* windowDoc) override {
        if (windowDoc != nullptr) windowDoc->Select();
    }
    Boolean DrawsConnectionsByKind(CWorkShtDoc* modelDoc) override {
        return modelDoc != nullptr && modelDoc->document.doc.showConnectionTypes != 0;
    }
    void SelectColor(const RGBColor* color) override {
        if (gToolsDir != nullptr && color != nullptr) gToolsDir->SelectColor(*color);
    }
    // Without a Tools window the index is -1, which GetColor turns into black.
    int32_t ToolsColorIndex() override { return gToolsDir != nullptr ? gToolsDir->CurrentColorIndex() : -1; }
    void SelectTool(int16_t tool) override {
        if (gToolsDir != nullptr) gToolsDir->SelectTool(tool);
        else gDrawTool = tool;
    }
    // A locked model offers no drawing; an unlocked one the worksheet's tools.
    void SetToolsLocked(Boolean locked) override {
        if (gToolsDir == nullptr) return;
        if (locked) gToolsDir->NoDrawMode();
        else gToolsDir->WorkshtMode();
    }
    RGBColor GetColor(int32_t colorIndex) override {
        // The upper bound is inclusive: index kPaletteItems is still read from the table, while -1
        // or kPaletteItems + 1 gives black.
        if (colorIndex < 0 || colorIndex > kPaletteItems) return RGBColor{0, 0, 0};
        return gRGBColors[colorIndex];
    }
    WorksheetShowOptions ShowOptions(CWorkShtDoc* modelDoc) override {
        if (modelDoc == nullptr) return {};
        const ModelDocRecord& d = modelDoc->document.doc;
        return WorksheetShowOptions{d.showBlockLabels != 0, d.showBlockNumbers != 0, d.showSimOrder != 0,
                                    d.showReportMarks != 0, d.showTraceMarks != 0};
    }
    Boolean RightAngleConnections(CWorkShtDoc* modelDoc) override {
        return modelDoc != nullptr &&
               (static_cast<NetAttributes>(modelDoc->document.doc.connectionAttributes) & kRightAngleConnections) != 0;
    }
    Boolean IsPrinting(CWorkShtPane* pane) override { return pane != nullptr && pane->printing; }
    void GlobalToPane(CWorkShtPane* pane, Point* where) override {
        if (pane == nullptr) return;
        // GlobalToLocal converts by the origin of the current port, so the pane must be prepared
        // first; otherwise the point would come out in the coordinates of whatever was prepared
        // last.
        pane->Prepare();
        GlobalToLocal(where);
    }
    void GetMouse(CWorkShtPane* pane, Point* where) override {
        // Without a pane the answer is a point far up and to the left, so a hit test against
        // ordinary worksheet coordinates fails.
        if (pane == nullptr) {
            *where = Point{-1000, -1000};
            return;
        }
        // As in GlobalToPane, the toolbox call answers in the local coordinates of the current
        // port, so this has to come first.
        pane->Prepare();
        ::GetMouse(where);
    }
    void NotifyClean(CWorkShtDoc* windowDoc) override {
        if (windowDoc != nullptr) windowDoc->NotifyClean(nullptr);
    }
    void MarkChanged(CWorkShtDoc* windowDoc) override {
        if (windowDoc != nullptr) windowDoc->dirty = true;
    }
    int16_t SimOrderSetting(CWorkShtDoc* modelDoc) override {
        return modelDoc == nullptr ? 0 : modelDoc->document.doc.simOrder;
    }
    void RefreshAll(CWorkShtPane* pane) override {
        if (pane != nullptr) pane->Refresh();
    }
    // The clones that the pane's clone editing has selected count in the extent of the
    // worksheet's selection.
    void JoinSelectedClones(CWorkShtPane* pane, Rect* r) override {
        // `r` comes in with the extent gathered so far and is only widened here. With r empty and
        // clone frames (top, left, bottom, right) of (10, 20, 30, 40) and (50, 5, 60, 25), the
        // first replaces r and the second widens it to (10, 5, 60, 40).
        CList* selection = pane != nullptr ? pane->cloneSelection : nullptr;
        for (int32_t i = 1; selection != nullptr && i <= selection->GetNumItems(); ++i) {
            auto* clone = static_cast<CView*>(selection->NthItem(i));
            if (!member(clone, CPane)) continue;
            // A copy, because FrameToEnclR converts in place and the clone's own frame must not
            // move.
            LongRect frame = static_cast<CPane*>(clone)->frame;
            static_cast<CPane*>(clone)->FrameToEnclR(&frame);
            Rect f{};
            LongToQDRect(&frame, &f);
            // A clone that starts above or to the left of the origin does not count.
            if (f.top < 0 || f.left < 0) continue;
            // An empty r is replaced, not joined: a union with (0, 0, 0, 0) could stretch the
            // extent to the origin.
            if (EmptyRect(r)) *r = f;
            else UnionRect(r, &f, r);
        }
    }
};

// The run-time library's active model document.
class ActiveModelWindow : public ActiveModelDocument {
public:
    ModelDocRecord* ActiveRecord() override {
        // Points into the live document, so writing through it changes the model, and the pointer
        // must not be kept beyond the document's life. The global is read on each call, so the
        // answer follows a change of active model.
        return gActiveModelDoc == nullptr ? nullptr : &gActiveModelDoc->document.doc;
    }
    void DoCommand(int32_t command) override {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->DoCommand(command);
    }
    Boolean SaveAs(SFReply* reply) override {
        return gActiveModelDoc != nullptr && gActiveModelDoc->DoSaveAs(reply);
    }
    int16_t RunSetup(int16_t flag) override {
        return gActiveModelDoc == nullptr ? 0 : gActiveModelDoc->RunSetup(flag != 0);
    }
    Boolean RunsSimulations() override { return gActiveModelDoc != nullptr; }
    Boolean RunSimulation() override { return gActiveModelDoc != nullptr && gActiveModelDoc->RunSimulation(); }
    void OpenNotebook() override {
        if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->OpenNotebook(0, false);
    }
    void AppCommand(int32_t command) override {
        // Goes to the application itself, so it works without an active model, unlike DoCommand
        // above.
        if (gApplication != nullptr) gApplication->DoCommand(command);
    }
};

// The seed the active model's latest run started with. During a run the document still
// holds the seed of the run before; the run in progress knows its own.
int32_t ActiveModelSeedUsed() {
    if (gSimulation) return RunSeedUsed();
    return gActiveModelDoc != nullptr ? gActiveModelDoc->document.doc.lastSeed : 0;
}

// The folder of a model file as a volume and directory; false without a file.
Boolean FolderOfModel(const CWorkShtDoc* doc, int16_t* vRefNum, int32_t* dirID) {
    if (doc == nullptr) return false;
    // `path` wins when both are set; `readingPath` counts only while `path` is empty.
    const std::string& file = doc->path.empty() ? doc->readingPath : doc->path;
    if (file.empty()) return false;
    // Made absolute first, because a bare file name has an empty parent path; this way its folder
    // is the current directory.
    const std::string folder = std::filesystem::absolute(file).parent_path().string();
    FSSpec fileSpec;
    int32_t id = 0;
    // Both lookups must succeed before either output is written, so after a false answer the
    // caller's variables hold their old values.
    if (PathToFSSpec(folder, &fileSpec) != noErr || DirIDForPath(folder, &id) != noErr) return false;
    *vRefNum = fileSpec.vRefNum;
    *dirID = id;
    return true;
}

// The worksheet snaps to its grid while the active model's snapping is on and the
// Option key is up.
class ModelGrid : public GridWindows {
public:
    Boolean SnapWanted() override {
        // The stored flag is inverted: 0 means that snapping is on. Without an active model
        // nothing snaps, and the keyboard is not asked.
        if (gActiveModelDoc == nullptr || gActiveModelDoc->document.doc.snapToGridOff != 0) return false;
        return !KeyIsDown(kOptionKeyCode);
    }

private:
    static constexpr int16_t kOptionKeyCode = 0x3A;
};

WorksheetPanes sPanes;
ModelWindowDocuments sDocuments;
ActiveModelWindow sActive;
ModelGrid sGrid;

}  // namespace

void ModelWindowDocuments::SetActiveModelChanged(Boolean changed) {
    if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = changed;
}

Boolean ModelWindowDocuments::ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) {
    return FolderOfModel(gActiveModelDoc, vRefNum, dirID);
}

KvDB* ModelWindowDocuments::DatabaseOf(CObject* modelDoc) {
    // The cast gives null for a null pointer and for an object of another class, and both fall
    // back to the active database. A worksheet document that has no database answers null instead
    // of falling back.
    auto* doc = dynamic_cast<CWorkShtDoc*>(modelDoc);
    if (doc == nullptr) return ActiveKvDB();
    return doc->document.database.get();
}

CBreakPointList* ModelWindowDocuments::BreakpointsOf(CObject* modelDoc, Boolean create) {
    auto* doc = dynamic_cast<CWorkShtDoc*>(modelDoc);
    if (doc == nullptr) return nullptr;
    // The list is made on first demand, and only when `create` is true; otherwise a document
    // without breakpoints answers null. The document owns the list, so callers must not dispose of
    // it.
    if (doc->document.breakpoints == nullptr && create) doc->document.breakpoints = NewModelBreakpoints();
    return doc->document.breakpoints.get();
}

CList* ModelWindowDocuments::OpenWorksheets() {
    // One list serves all calls: it is made once, then emptied and refilled each time. A caller
    // must neither dispose of it nor keep it across another call, which would change its contents.
    static CList* sheets = [] {
        CList* list = new CList;
        list->IList();
        return list;
    }();
    while (sheets->GetNumItems() > 0) sheets->Remove(sheets->NthItem(1));
    CList* directors = gApplication != nullptr ? gApplication->directors : nullptr;
    // A null `directors` ends the loop at once, so without an application the result is an empty
    // list, not null.
    for (int32_t i = 1; directors != nullptr && i <= directors->GetNumItems(); ++i) {
        CObject* d = directors->NthItem(i);
        // A document may have no worksheet yet, and a null entry would reach callers that expect
        // worksheets.
        if (member(d, CWorkShtDoc) && static_cast<CWorkShtDoc*>(d)->worksheet != nullptr)
            sheets->Append(static_cast<CWorkShtDoc*>(d)->worksheet);
    }
    return sheets;
}

Boolean ModelWindowDocuments::ModelFolder(CWorkSht* worksheet, int16_t* vRefNum, int32_t* dirID) {
    // The worksheet's own document comes first; a null worksheet, or one without a document, is
    // answered for the active model.
    CWorkShtDoc* doc = worksheet != nullptr && worksheet->modelDoc != nullptr ? worksheet->modelDoc : gActiveModelDoc;
    return FolderOfModel(doc, vRefNum, dirID);
}

Boolean ModelWindowDocuments::HoldsModelFile(const std::string& path) {
    CList* directors = gApplication != nullptr ? gApplication->directors : nullptr;
    for (int32_t i = 1; directors != nullptr && i <= directors->GetNumItems(); ++i) {
        CObject* d = directors->NthItem(i);
        if (!member(d, CWorkShtDoc)) continue;
        const auto* doc = static_cast<CWorkShtDoc*>(d);
        std::error_code ec;
        // Both paths are tried, so a document that has only its `readingPath` set still counts as
        // holding the file. The comparison is by file identity, not spelling: a relative and an
        // absolute path to one file match. With `ec` passed, a path that cannot be examined counts
        // as no match instead of throwing.
        for (const std::string* file : {&doc->path, &doc->readingPath})
            if (!file->empty() && std::filesystem::equivalent(*file, path, ec)) return true;
    }
    return false;
}

void ModelWindowDocuments::MakeActiveModel(CWorkSht* worksheet) {
    // Starts from the topmost worksheet, so a nested worksheet activates the model that contains
    // it.
    CWorkSht* top = worksheet != nullptr ? worksheet->TopWorkSht() : nullptr;
    CWorkShtDoc* doc = top != nullptr ? top->modelDoc : nullptr;
    // Stops when the model is already active, so activation is not repeated, and when the document
    // has no worksheet to activate with.
    if (doc == nullptr || doc == gActiveModelDoc || doc->worksheet == nullptr) return;
    // Passes the document's own worksheet, not the possibly nested one the caller gave.
    doc->BecomeActiveModel(doc->worksheet);
}

namespace {

// Block code's AddBlockToClipboard copies as the user's Copy does.
void CopyWorksheetSelection(CWorkSht* ws) {
    // A worksheet that is not shown in a pane has no selection to copy through, so the call does
    // nothing.
    if (ws != nullptr && ws->pane != nullptr) ws->pane->CopyCmd();
}

}  // namespace

// Connects the model window to the layers that ask it questions. The view, active document and
// grid objects are statics of this file, so the references handed over stay valid for the whole
// run.
void InstallModelWindow() {
    SetWorksheetCopyCommand(CopyWorksheetSelection);
    // Loaded before the view and the draw host are installed, because GetColor and PaletteColor
    // read gRGBColors as soon as they are asked.
    LoadRGBColors();
    SetWorksheetView(sPanes);
    InstallModelDrawHost();
    SetActiveModelDocument(sActive);
    SetGridWindows(sGrid);
    InstallHandleTasks();
    InstallHBlockWindows();
    InstallHStructureWindows();
    InstallFindDialog();
    runtime::SetModelSeedSource(ActiveModelSeedUsed);
}

// The copy command and the seed source are plain function hooks and are cleared with null, while
// the installed objects are replaced through their own reset calls.
void RemoveModelWindow() {
    SetWorksheetCopyCommand(nullptr);
    RemoveFindDialog();
    ResetWorksheetView();
    RemoveModelDrawHost();
    ResetActiveModelDocument();
    ResetGridWindows();
    ResetModelWindowForViews();
    runtime::SetModelSeedSource(nullptr);
}
