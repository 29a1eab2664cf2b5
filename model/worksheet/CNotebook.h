// model/worksheet/CNotebook.h
#pragma once
// The model's notebook: a free page of clones of dialog items and drawing objects that
// hangs on the model's top worksheet, shown in a window of its own and saved inside that
// worksheet's section as the 'NTBK' record. It is made the first time it is opened; a
// model whose notebook was never opened has none and writes no record.
#include "framework/core/CObject.h"
#include "toolbox/MacTypes.h"

class CDocHdFt;
class CDrawList;
class CKorvanFile;
class CResFile;
class CView;
class CWorkSht;

// 'NTBK': the tag, the window rectangle, the scroll position and 16 reserved bytes, then
// the sections, then the bare tag 'ENDN'.
constexpr int32_t kTagNotebook = 'NTBK';
constexpr int32_t kTagNotebookEnd = 'ENDN';
constexpr int32_t kNotebookReservedSize = 16;

class CNotebook : public CObject {
    DECLARE_CLASS_INFO(CNotebook)
public:
    virtual void INotebook(CWorkSht* owner);
    // Makes the window on first use; brings it to the front and makes its pane the
    // gopher, or hides it (printing lays the notebook out unseen).
    virtual void OpenNotebook(Boolean hidden);
    // The rest of an 'NTBK' record whose tag has been read. A tag other than 'CLPN',
    // 'DRAW' or 'ENDN' shows message 85 and ends the read with a silent failure.
    virtual void ReadKorvanDataFile(CKorvanFile* file, CResFile* resFile);
    // The whole 'NTBK' record.
    virtual void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile);
    virtual Boolean SendClientsMsg(int16_t message);
    // Frees the clone list and the drawing objects; the window is not closed here.
    void Dispose() override;

    // Neither drawing objects nor clones.
    Boolean IsEmpty();

    CWorkSht* itsWorkSht;     // the model's top worksheet; not owned
    CDocHdFt* itsDoc;         // the window's document (a director of the application); null without a window
    CView* itsPane;           // the window's pane; null without a window
    CDrawList* drawList;      // the drawing objects, owned; unscaled

    Handle cloneList;         // CloneClientList; null without clones
    Rect windowRect;          // the window's interior, global, when it last closed
    Point scrollPos;          // the pane's scroll position when the window last closed
    uint8_t reserved[kNotebookReservedSize];
};

// What the notebook asks of its window, which the block dialogs provide: the window
// document made for a notebook (its window built and placed), the clones' live texts
// stored back in the clone list, and the window retitled after the model's new name.
// Without windows a notebook has no window.
class NotebookWindows {
public:
    virtual ~NotebookWindows() = default;
    virtual CDocHdFt* NewNotebookDoc(CNotebook* notebook) { (void)notebook; return nullptr; }
    virtual void UpdateClientLists(CNotebook* notebook) { (void)notebook; }
    virtual void RenameNotebookDoc(CNotebook* notebook, ConstStr255Param name) { (void)notebook; (void)name; }
    // The open window's place, size and scroll position go into the notebook's record, so
    // that a save keeps where the window is now.
    virtual void StoreWindowPlace(CNotebook* notebook) { (void)notebook; }
};

// Disposes the notebook's window document (without closing it: the model is going) and
// then the notebook; the slot becomes null.
void ForgetNotebook(CObject*& notebook);

NotebookWindows& TheNotebookWindows();
void SetNotebookWindows(NotebookWindows& windows);
void ResetNotebookWindows();
