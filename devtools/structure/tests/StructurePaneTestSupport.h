// A structure window stand-in for the pane tests: a headless window, a document that
// keeps the last undo task, and the host the panes ask for the block type's resources.
#pragma once
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devtools/structure/StructurePaneHost.h"
#include "framework/controls/CResizeBox.h"
#include "framework/core/CTask.h"
#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/scrap/Scrap.h"

namespace panetest {

// Pane tests drive a real pane against doubles that record what it asks for. The fixture builds
// the window first, then installs a recording menu bar and a clipboard in the framework's globals,
// and points the host at the window and document. A test fills the host's handles, gives the pane
// the host's address and acts on it, then reads back the recorded calls. Teardown takes the same
// objects apart in a fixed order, because tasks, panes and globals refer to one another.
constexpr int16_t kProgramMenuBar = 128;

class StructureDoc : public CDocument {
public:
    void Notify(CTask* task) override {
        // The document owns one task at a time. A different task pushes out and disposes the
        // earlier one, while the same task notified twice is kept, since disposing it here would
        // leave last dangling.
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    void NotifyClean(CTask* task) override { Notify(task); }
    void DoKeyDown(unsigned char c, Byte, EventRecord*) override { keys.push_back(c); }
    void DoCommand(int32_t command) override { commands.push_back(command); }
    CTask* last = nullptr;
    std::vector<unsigned char> keys;
    std::vector<int32_t> commands;
};

// Callers get a layout object that is not null, but each part they ask it for is null.
class NoLayout : public StructureLayout {
public:
    CWindow* LayoutWindow() override { return nullptr; }
    CScrollPane* IconScroll() override { return nullptr; }
    CScrollPane* ConnectorScroll() override { return nullptr; }
    CScrollPane* MessageScroll() override { return nullptr; }
    CScrollPane* HelpScroll() override { return nullptr; }
    CScrollPane* CodeScroll() override { return nullptr; }
};

class Host : public StructurePaneHost {
public:
    CView* ScriptWindow() override { return window; }
    CDocument* ScriptDocument() override { return doc; }
    void MakeSourceDirty() override { ++sourceChanged; }
    Handle BlockSource() override { return source; }
    // The count stays where the test puts it: MakeSourceDirty does not raise it, so a test that
    // needs a changed source must set sourceCount itself.
    int32_t BlockSourceChangeCount() override { return sourceCount; }
    StructureLayout* PaneLayout() override { return &layout; }
    Handle DialogItems() override { return msta; }
    Handle ConnectorList() override { return clst; }
    Handle DebugInfo() override { return dbug; }
    CView* SourceView() override { return sourceView; }
    // Names are Pascal strings, with the length in byte 0 and the characters after it:
    // 3,'A','I','n' becomes "AIn" and matches "ain" in taken. The number is ignored, so a listed
    // name counts as taken for whichever connector asks.
    Boolean NameTaken(ConstStr255Param name, int16_t) override {
        const std::string n(reinterpret_cast<const char*>(name + 1), name[0]);
        for (const std::string& t : taken)
            if (strcasecmp(t.c_str(), n.c_str()) == 0) return true;
        return false;
    }
    void MarkConnectorsChanged() override { ++connectorsChanged; }
    void SelectIconConnector(int16_t number) override { iconSelected.push_back(number); }
    void SetIconConnectorDirection(int16_t number, Byte direction) override {
        directions.push_back({number, direction});
    }
    void SetDirty() override { ++dirty; }
    // Numbers run 1, 2, 3 and are not reused, as RemoveConnector leaves added alone.
    int16_t NewConnector() override { return ++added; }
    void RemoveConnector(int16_t number) override { removed.push_back(number); }

    CView* window = nullptr;
    CDocument* doc = nullptr;
    CView* sourceView = nullptr;
    NoLayout layout;
    int16_t added = 0;
    std::vector<int16_t> removed;
    Handle source = nullptr;
    int32_t sourceCount = 1;
    Handle msta = nullptr;
    Handle clst = nullptr;
    Handle dbug = nullptr;
    std::vector<std::string> taken;
    int sourceChanged = 0;
    int connectorsChanged = 0;
    int dirty = 0;
    std::vector<int16_t> iconSelected;
    std::vector<std::pair<int16_t, Byte>> directions;
};

// The menu bar as the panes see it: which commands they enabled and the texts they gave.
class RecordingBartender : public CBartender {
public:
    // The set holds the latest state, not a history: a command enabled and then disabled is
    // absent, just like one never touched.
    void EnableCmd(int32_t command) override { enabled.insert(command); }
    void DisableCmd(int32_t command) override { enabled.erase(command); }
    void SetCmdText(int32_t command, ConstStr255Param text) override {
        texts[command] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    void CheckMarkCmd(int32_t command, Boolean on) override {
        if (on) checked.insert(command);
        else checked.erase(command);
    }
    std::set<int32_t> enabled;
    std::set<int32_t> checked;
    std::map<int32_t, std::string> texts;
};

// The caller owns the handle. It holds exactly the string's bytes, embedded zeros included and no
// terminator added, so "on\r" gives a size of 3.
inline Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A headless window with the program's resources open and a fresh structure document.
class PaneFixture : public viewtest::HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        resources = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resources, 0);
        // The scrap outlives a single test, so text left by an earlier one would otherwise show up
        // in ClipboardText.
        ZeroScrap();
        dialogs::ClearAlertLog();
        InitMenus();
        bar = new RecordingBartender;
        gBartender = bar;
        bar->IBartender(kProgramMenuBar);
        clipboard = new CClipboard;
        clipboard->IClipboard(nullptr, false);
        gClipboard = clipboard;
        doc = new StructureDoc;
        host.window = root;
        host.doc = doc;
    }
    void TearDown() override {
        // The document's last task goes before the window and its panes, as a document's
        // own disposal orders them: a task still looks at the pane that made it.
        if (doc->last != nullptr) doc->last->Dispose();
        // Clearing this keeps a Notify during the window's teardown from disposing the same task
        // again.
        doc->last = nullptr;
        HeadlessWindow::TearDown();
        // Closing the file releases its resources' memory, so the panes that may hold them go
        // first.
        if (resources > 0) CloseResFile(resources);
        // The qualified name bypasses virtual dispatch, so no override of Dispose in CDocument or
        // below runs.
        doc->CObject::Dispose();
        gGopher = nullptr;   // the document went without handing the keyboard on
        clipboard->Dispose();
        gClipboard = nullptr;
        gBartender = nullptr;
        bar->Dispose();
        // The fixture frees whatever the fields hold at the end. A test that replaces a handle
        // must dispose of the old one, and no handle may sit in two fields.
        for (Handle h : {host.source, host.msta, host.clst, host.dbug})
            if (h != nullptr) DisposeHandle(h);
    }

    // The clipboard's text, or "" when it has none.
    static std::string ClipboardText() {
        Handle h = NewHandle(0);
        int32_t offset = 0;
        // GetScrap resizes the empty handle to fit and returns the byte count, or a negative error
        // when there is no text. The count bounds the copy because scrap text has no terminator.
        const int32_t n = GetScrap(h, 'TEXT', &offset);
        std::string text = n > 0 ? std::string(*h, *h + n) : std::string();
        DisposeHandle(h);
        return text;
    }

    StructureDoc* doc = nullptr;
    Host host;
    RecordingBartender* bar = nullptr;
    CClipboard* clipboard = nullptr;
    int16_t resources = 0;
};

}  // namespace panetest
