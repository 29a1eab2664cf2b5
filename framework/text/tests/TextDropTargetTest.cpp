// Text from other programs comes through the drop target: inserted where it is dropped,
// read only as far as it was given, refused without text or a pane under it, kept with
// its runs when styled, and undoable. The text data and drop source of our own drags.
#include "TextDragSupport.h"
#include "framework/windows/CDropSource.h"
#include "framework/windows/CDropTarget.h"
#include "framework/windows/CTextData.h"
#include "toolbox/events/EventSources.h"

namespace {

using namespace texttest;

// A data object of another program, offering what it is given.
class OtherProgramData : public IDataObject {
public:
    // The defaults give plain text, text with style runs, or, with metafileOnly, an object that
    // hides both blocks and answers for a picture format alone.
    OtherProgramData(std::vector<char> text, std::vector<char> styles = {}, bool metafileOnly = false)
        : text_(std::move(text)), styles_(std::move(styles)), metafileOnly_(metafileOnly) {}
    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        // Copies the vector as it stands, with no NUL added, so the drop target sees exactly the
        // length a test chose.
        m->block = f->cfFormat == CF_TEXT ? text_ : styles_;
        m->tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    HRESULT QueryGetData(const FORMATETC* f) override {
        if (metafileOnly_) return f->cfFormat == CF_METAFILEPICT ? S_OK : DV_E_FORMATETC;
        if (f->cfFormat == CF_TEXT) return S_OK;
        // Style runs are offered when there are some; otherwise the target has to manage with the
        // text alone.
        return f->cfFormat == CF_STYL && !styles_.empty() ? S_OK : DV_E_FORMATETC;
    }
    // A target that relied on enumerating formats would find nothing here, so the drops below
    // succeed through QueryGetData and GetData.
    HRESULT EnumFormatEtc(uint32_t, std::vector<FORMATETC>*) override { return E_NOTIMPL; }

private:
    std::vector<char> text_, styles_;
    bool metafileOnly_;
};

// Takes the string's length without its terminator: "xyz" becomes three bytes, which the case of a
// block without a NUL depends on.
std::vector<char> Bytes(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

class TextDropTarget : public TextDragDrop {
protected:
    void SetUp() override {
        TextDragDrop::SetUp();
        InstallDropTarget();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the target goes while the base fixture's windows
        // still stand.
        RemoveDropTarget();
        TextDragDrop::TearDown();
    }
    // Another program's drag entering at `at`, then dropped there; answers the effects
    // shown on entering and at the drop, and the drop's result.
    HRESULT DropAt(IDataObject* data, Point at, uint32_t keys, uint32_t* entered = nullptr) {
        // The mouse is put where the drag claims to be, so the position is the same whether it is
        // taken from the argument or from the mouse.
        events::SetMouseGlobal(at);
        uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        lpDropTarget->DragEnter(data, keys, at, &effect);
        if (entered != nullptr) *entered = effect;
        // DragEnter has written its answer into the same variable, so both effects are offered
        // afresh before the drop.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        const HRESULT result = lpDropTarget->Drop(data, keys, at, &effect);
        // Gives up the reference the object was created with. Callers therefore pass a new object
        // and must not touch it afterwards.
        data->Release();
        return result;
    }
};

TEST_F(TextDropTarget, TextDroppedByAnotherProgramIsInsertedWhereItLandsAndUndoes) {
    CEditText* a = NewPane<CEditText>("one three", 10);
    // Offset 4 lies just after the space, so the dropped text goes between "one " and "three".
    const Point at = At(a, 4);
    // The display hands the drop over with its place: UTF-8 with newlines.
    display.PostDropText(at.h, at.v, "caf\xC3\xA9\ntwo ");
    // The posted drop waits in the host's queue; pumping until nothing is left delivers it before
    // the checks.
    while (events::PumpHostEvent()) {
    }
    // The two UTF-8 bytes C3 A9 arrive as the single Mac Roman byte 8E, and the newline as a
    // carriage return.
    EXPECT_EQ(Text(a), "one caf\x8E\rtwo three");
    CDragDropTask* task = Task();
    task->Undo();
    EXPECT_EQ(Text(a), "one three");
    task->Redo();
    EXPECT_EQ(Text(a), "one caf\x8E\rtwo three");
    // No pane of ours began this drag, so there is a destination but no source.
    EXPECT_EQ(theSource, nullptr);
    EXPECT_EQ(theDestination, a);
}

TEST_F(TextDropTarget, DroppedTextIsReadOnlyAsFarAsItWasGiven) {
    struct Case {
        const char* what;
        std::vector<char> block;
        const char* inserted;
    };
    const Case cases[] = {
        {"no NUL at the end of the block", Bytes("xyz"), "xyz"},
        {"a NUL inside the block", std::vector<char>{'a', 'b', '\0', 'c'}, "ab"},
        {"an empty block", {}, ""},
    };
    for (const Case& c : cases) {
        CEditText* a = NewPane<CEditText>("", 10);
        // An empty block is still an accepted drop: the result is S_OK although no text goes in.
        EXPECT_EQ(DropAt(new OtherProgramData(c.block), At(a, 0), 0), S_OK) << c.what;
        EXPECT_EQ(Text(a), c.inserted) << c.what;
        a->Dispose();
    }
}

TEST_F(TextDropTarget, EffectsFollowTheControlKeyAndDragsWithoutTextOrPaneAreRefused) {
    CEditText* a = NewPane<CEditText>("abc", 10);
    uint32_t entered = 0;
    DropAt(new OtherProgramData(Bytes("1")), At(a, 0), 0, &entered);
    EXPECT_EQ(entered, DROPEFFECT_MOVE);
    // Both effects are on offer each time, so the key state alone decides. This second drop also
    // lands at offset 0, before the "1", which gives "21abc".
    DropAt(new OtherProgramData(Bytes("2")), At(a, 0), MK_CONTROL, &entered);
    EXPECT_EQ(entered, DROPEFFECT_COPY);
    EXPECT_EQ(Text(a), "21abc");

    // A picture only: shown as no drop and never dropped.
    DropAt(new OtherProgramData({}, {}, true), At(a, 0), 0, &entered);
    EXPECT_EQ(entered, DROPEFFECT_NONE);
    EXPECT_EQ(Text(a), "21abc");
    // Outside every pane: refused, nothing changes.
    EXPECT_EQ(DropAt(new OtherProgramData(Bytes("x")), Point{5, 5}, 0, &entered), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(entered, DROPEFFECT_NONE);
    EXPECT_EQ(Text(a), "21abc");
    // After drops and refusals alike the target must not hold on to a data object, since DropAt
    // has released it.
    EXPECT_EQ(lpDropTarget->acceptedData, nullptr);
}

TEST_F(TextDropTarget, AStyledDropKeepsItsRunsAndDamagedRunsInsertPlainText) {
    CStyleText* from = NewPane<CStyleText>("bold", 10);
    CStyleText* into = NewPane<CStyleText>("", 130);
    // All four characters get face 1 from command 31; the selection is then narrowed to offsets 1
    // to 3, so the drag carries just "ol".
    from->SetSelection(0, 4, false);
    from->DoCommand(31);
    from->SetSelection(1, 3, false);
    Ptr text = nullptr, styles = nullptr;
    int32_t length = 0, stylesLength = 0;
    from->OLEDragStuff(&text, &length, &styles, &stylesLength);
    ASSERT_NE(styles, nullptr);
    // The data object must keep its own copies, because both pointers are disposed before the drop
    // reads it.
    auto* data = new CTextData(text, length, styles, stylesLength);
    std::vector<char> damaged(styles, styles + stylesLength);
    DisposePtr(text);
    DisposePtr(styles);
    DropAt(data, At(into, 0), 0);
    EXPECT_EQ(Text(into), "ol");
    EXPECT_EQ(Faces(into), "11");

    // A run that starts beyond the text it came with.
    damaged[2 + 3] = 0x7F;
    CStyleText* plain = NewPane<CStyleText>("", 250);
    DropAt(new OtherProgramData(Bytes("ol"), damaged), At(plain, 0), 0);
    EXPECT_EQ(Text(plain), "ol");
    // One bad run costs all the styling but none of the text.
    EXPECT_EQ(Faces(plain), "00");
}

TEST_F(TextDropTarget, TheUndoOfADropGoesQuietWhenItsPaneIsDisposed) {
    CEditText* a = NewPane<CEditText>("", 10);
    DropAt(new OtherProgramData(Bytes("dropped")), At(a, 0), 0);
    CDragDropTask* task = Task();
    EXPECT_EQ(task->destination, a);
    a->Dispose();
    EXPECT_EQ(task->destination, nullptr);
    // With its destination forgotten, Undo returns before it reaches CTask::Undo, which is why
    // undone stays false.
    task->Undo();   // nothing to take it out of: no crash, nothing happens
    EXPECT_FALSE(task->undone);
}

TEST(TextDragObjects, TheTextDataOffersTextAndStylesAndTheSourceDropsOrCancels) {
    const char styles[] = {0, 1, 9, 9};
    CTextData* data = new CTextData("abc", 3, styles, 4);
    std::vector<FORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(1, &formats), S_OK);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].cfFormat, CF_TEXT);
    EXPECT_EQ(formats[1].cfFormat, CF_STYL);
    EXPECT_NE(CF_STYL, 0);
    // Registering the same name again yields the same number, which is how two programs agree on a
    // private format.
    EXPECT_EQ(RegisterClipboardFormat("MACSTYL"), CF_STYL);

    STGMEDIUM m;
    EXPECT_EQ(data->GetData(&formats[0], &m), S_OK);
    // A length of 3 becomes a block of 4 bytes, as the terminator is added.
    EXPECT_EQ(std::string(m.block.begin(), m.block.end()), std::string("abc", 4));   // with its NUL
    EXPECT_EQ(data->GetData(&formats[1], &m), S_OK);
    EXPECT_EQ(m.block, std::vector<char>(styles, styles + 4));
    FORMATETC picture;
    picture.cfFormat = CF_METAFILEPICT;
    picture.tymed = TYMED_MFPICT;
    EXPECT_EQ(data->QueryGetData(&picture), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(&picture, &m), DV_E_FORMATETC);
    // The right format in the wrong medium is refused too, so a query has to match on both.
    FORMATETC wrongMedium = formats[0];
    wrongMedium.tymed = TYMED_MFPICT;
    EXPECT_EQ(data->QueryGetData(&wrongMedium), DV_E_FORMATETC);

    void* out = nullptr;
    EXPECT_EQ(data->QueryInterface(DragInterface::kDropTarget, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(data->QueryInterface(DragInterface::kDataObject, &out), S_OK);
    EXPECT_EQ(out, data);
    // The successful QueryInterface added a reference to the one from new, so it takes two
    // releases to end the object.
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->Release(), 0u);

    CDropSource source;
    // Cancelling wins over the button: the drag ends even while the button is held. Without a
    // cancel, releasing the button drops and holding it continues.
    EXPECT_EQ(source.QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source.QueryContinueDrag(false, MK_LBUTTON), S_OK);
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
}

}  // namespace
