// devtools/structure/StructureItems.cpp
// Dialog items and connectors added to the structure window's working copies: the item
// list 'DITL', the item table 'MSTA', the connector list 'CLST' and the connector records
// of the block header. They reach the library when the block type is saved.
#include "devtools/structure/CStructureDoc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devtools/structure/CDrawListPane.h"
#include "draw/CDrawList.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CMessageListPane.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/views/CView.h"
#include "model/blocktypes/BlockHeader.h"
#include "shell/ErrorAlert.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Edits the structure window's working copies in place, as packed bytes in handles, and keeps the
// numbering of their parallel parts in step. Inserting or deleting a dialog item shifts the item
// list, the item table and the dialog editor's panes together. A connector likewise has a name in
// the list, a record in the header and, with an icon editor, an object in the icon, all under one
// number. TakeIconFromEditor finally turns the edited icon into a picture and object data and
// writes the connectors' places back into the header.
constexpr int32_t kItemHeader = 14;          // placeholder, rectangle, type and length bytes
constexpr uint8_t kStructureItemsConnectorNameEnd = 255;
constexpr int16_t kConnectorSide = 6;        // a new connector's square, on the icon's right edge
constexpr int16_t kConnectorSpacing = 10;

// Opens `count` bytes at `at` of `h`.
void OpenGap(Handle h, int32_t at, int32_t count) {
    // The offset must lie between 0 and the handle's size, and the caller fills the gap. With 20
    // bytes, a gap of 4 at 8 moves the last 12 bytes to offset 12. Resizing can move the block, so
    // callers keep offsets across this call and take pointers again afterwards.
    const int32_t size = GetHandleSize(h);
    SetHandleSize(h, size + count);
    FailMemError();
    std::memmove(*h + at + count, *h + at, static_cast<size_t>(size - at));
}

// Every record whose item number is at least `from` moves by `by`. Walking the whole table
// keeps tables in which some items have no record right too.
void RenumberRecords(Handle msta, int16_t from, int16_t by) {
    // With from 3 and by 1, records for items 1, 3 and 5 become records for items 1, 4 and 6; the
    // order of the records does not change.
    const int16_t records = GetMstaNumItems(msta);
    for (int16_t position = 1; position <= records; ++position) {
        const unsigned char* found = nullptr;
        // A negative number asks for a record by its position in the table, a positive one by its
        // item number.
        if (GetMstaItem(msta, static_cast<int16_t>(-position), &found, nullptr, nullptr) == 0) break;
        auto* record = const_cast<unsigned char*>(found);
        const int16_t number = GetMstaDItem(record);
        if (number >= from) SetMstaDItem(record, static_cast<int16_t>(number + by));
    }
}

// The dialog editor keeps its item panes in item order: the Nth subview is item N and
// carries N as its view id and its item number.
void RenumberItemPanes(CView* dialogPane, int32_t count) {
    if (dialogPane == nullptr || dialogPane->subviews == nullptr) return;
    for (int32_t position = 1; position <= count; ++position) {
        auto* pane = static_cast<CView*>(dialogPane->subviews->NthItem(position));
        // There may be fewer panes than items; numbering stops at the first position without a
        // pane.
        if (pane == nullptr) break;
        pane->SetID(position);
        pane->SetIndexTypeDMItems(-1, -1, static_cast<int16_t>(position), -1);
    }
}

// The list's first word holds the count less one: 4 items are stored as 3, and an empty list as
// -1. A missing or too short list also counts as 0.
int16_t ItemCount(Handle ditl) {
    return ditl != nullptr && GetHandleSize(ditl) >= 2 ? static_cast<int16_t>(parm::Get16(*ditl, 0) + 1) : 0;
}

void CopyInto(Handle to, const void* from, int32_t size) {
    // A null destination means the caller does not want the bytes.
    if (to == nullptr) return;
    SetHandleSize(to, size);
    FailMemError();
    std::memcpy(*to, from, static_cast<size_t>(size));
}

}  // namespace

// Puts an item, and its table record if there is one, at the number held in the pane's dmItem1.
// The handles and the index that DeleteDlgItem fills in can be passed back here to put an item
// where it was.
void CStructureDoc::InsertDlgItem(CView* itemPane, Handle itemData, Handle recordData, int16_t recordIndex) {
    int16_t itemNumber = itemPane->dmItem1;
    const int32_t itemSize = itemData != nullptr ? GetHandleSize(itemData) : 0;
    // Item numbers are 10 bits in the item table.
    if (itemNumber < 1 || itemSize < kItemHeader || ItemCount(ditlCopy) >= kMaxItemNumber) Failure(paramErr, 0);
    if (ditlCopy == nullptr) {
        ditlCopy = NewHandleClear(2);
        FailNIL(ditlCopy);
        // The word -1 makes this a valid list of no items.
        parm::Put16(*ditlCopy, 0, -1);
    }
    // The item bytes at item n's place, or at the end.
    const int16_t count = ItemCount(ditlCopy);
    // A number past the end is brought back to the next free one: with 3 items, a request for 7
    // becomes 4.
    itemNumber = std::min<int16_t>(itemNumber, static_cast<int16_t>(count + 1));
    int32_t length = 0;
    const unsigned char* place = GetDitl(ditlCopy, itemNumber, &length);
    // Kept as an offset because OpenGap may move the list.
    const int32_t at = static_cast<int32_t>(place - reinterpret_cast<unsigned char*>(*ditlCopy));
    OpenGap(ditlCopy, at, itemSize);
    std::memcpy(*ditlCopy + at, *itemData, static_cast<size_t>(itemSize));
    // The old count is the new count less one, which is the form the list stores: going from 3
    // items to 4 writes 3.
    parm::Put16(*ditlCopy, 0, count);

    if (recordData != nullptr && GetHandleSize(recordData) > 0) {
        if (mstaCopy == nullptr) {
            // A cleared header alone is a table with no records and a data size of 0.
            mstaCopy = NewHandleClear(kMstaFirstRecord);
            FailNIL(mstaCopy);
        }
        const int16_t records = GetMstaNumItems(mstaCopy);
        // Renumbering comes before the new record goes in; afterwards it would shift the new
        // record as well.
        RenumberRecords(mstaCopy, itemNumber, 1);
        // The record goes before the one at recordIndex, or at the end of the table when the index
        // is outside 1 to the number of records.
        int32_t where = GetHandleSize(mstaCopy);
        if (recordIndex >= 1 && recordIndex <= records) {
            const unsigned char* before = nullptr;
            GetMstaItem(mstaCopy, static_cast<int16_t>(-recordIndex), &before, nullptr, nullptr);
            where = static_cast<int32_t>(before - reinterpret_cast<unsigned char*>(*mstaCopy));
        }
        const int32_t recordSize = GetHandleSize(recordData);
        OpenGap(mstaCopy, where, recordSize);
        std::memcpy(*mstaCopy + where, *recordData, static_cast<size_t>(recordSize));
        const auto* record = reinterpret_cast<const unsigned char*>(*mstaCopy + where);
        // The table's header keeps the sum of the data sizes of its records, so every insertion
        // adds its share and DeleteDlgItem takes it off again.
        parm::Put32(*mstaCopy, kMstaDialogSizeOffset, parm::Get32(*mstaCopy, kMstaDialogSizeOffset) + MstaDataSize(record));
        parm::Put16(*mstaCopy, kMstaCountOffset, static_cast<int16_t>(records + 1));
    }

    if (CView* dialogPane = itemPane->enclosure; dialogPane != nullptr && dialogPane->subviews != nullptr) {
        CList* panes = dialogPane->subviews;
        // The pane must stand at its item's position first, because the renumbering gives each
        // pane the number of its position.
        panes->MoveToIndex(itemPane, std::clamp<int32_t>(itemNumber, 1, panes->GetNumItems()));
        RenumberItemPanes(dialogPane, ItemCount(ditlCopy));
    }
    if (itsMessagePane != nullptr) itsMessagePane->UpdateDisplay();
}

// Takes out the item numbered by the pane's dmItem1 and hands its bytes back in itemData and
// recordData. recordFound gets the record's position in the table, or 0 when the item had none.
void CStructureDoc::DeleteDlgItem(CView* itemPane, Handle itemData, Handle recordData, int16_t* recordFound) {
    const int16_t itemNumber = itemPane->dmItem1;
    *recordFound = 0;
    int32_t length = 0;
    const unsigned char* item = GetDitl(ditlCopy, itemNumber, &length);
    if (length == 0) Failure(paramErr, 0);   // no such item: nothing is taken out
    const int32_t at = static_cast<int32_t>(item - reinterpret_cast<unsigned char*>(*ditlCopy));
    // Copied out before the following items are moved down over it.
    CopyInto(itemData, item, length);
    const int32_t size = GetHandleSize(ditlCopy);
    std::memmove(*ditlCopy + at, *ditlCopy + at + length, static_cast<size_t>(size - at - length));
    SetHandleSize(ditlCopy, size - length);
    // The count word still has its old value here. With 5 items it is 4, ItemCount answers 5, and
    // 3 is stored for the 4 items left.
    parm::Put16(*ditlCopy, 0, static_cast<int16_t>(ItemCount(ditlCopy) - 2));

    const unsigned char* record = nullptr;
    int32_t recordSize = 0;
    const int16_t index = mstaCopy != nullptr ? GetMstaItem(mstaCopy, itemNumber, &record, &recordSize, nullptr) : 0;
    if (index == 0) {
        // An empty handle says there was no record; InsertDlgItem reads it the same way.
        if (recordData != nullptr) SetHandleSize(recordData, 0);
    } else {
        CopyInto(recordData, record, recordSize);
        // Read before the move, after which this place holds the next record or the end of the
        // table.
        const int32_t value = MstaDataSize(record);
        const int32_t where = static_cast<int32_t>(record - reinterpret_cast<unsigned char*>(*mstaCopy));
        const int32_t total = GetHandleSize(mstaCopy);
        std::memmove(*mstaCopy + where, *mstaCopy + where + recordSize, static_cast<size_t>(total - where - recordSize));
        SetHandleSize(mstaCopy, total - recordSize);
        RenumberRecords(mstaCopy, static_cast<int16_t>(itemNumber + 1), -1);
        parm::Put32(*mstaCopy, kMstaDialogSizeOffset, parm::Get32(*mstaCopy, kMstaDialogSizeOffset) - value);
        parm::Put16(*mstaCopy, kMstaCountOffset, static_cast<int16_t>(GetMstaNumItems(mstaCopy) - 1));
        *recordFound = index;
    }

    if (CView* dialogPane = itemPane->enclosure; dialogPane != nullptr && dialogPane->subviews != nullptr) {
        // The removed pane goes to the end of the list, behind the numbered ones. With 5 panes and
        // item 2 removed, the other four get 1 to 4 and this one keeps its 2, which a later
        // InsertDlgItem would use.
        dialogPane->subviews->SendBack(itemPane);
        RenumberItemPanes(dialogPane, ItemCount(ditlCopy));
    }
    if (itsMessagePane != nullptr) itsMessagePane->UpdateDisplay();
}

void CStructureDoc::SetConnectorNames(const std::vector<std::string>& names) {
    // The connector list again: each name with its end byte, then a zero length.
    std::vector<unsigned char> clst;
    // The name "In" becomes the bytes 2, 'I', 'n', 255; the length does not count the end byte.
    // Names must have 1 to 255 bytes, since a zero length ends the list.
    for (const std::string& n : names) {
        clst.push_back(static_cast<unsigned char>(n.size()));
        clst.insert(clst.end(), n.begin(), n.end());
        clst.push_back(kStructureItemsConnectorNameEnd);
    }
    clst.push_back(0);
    if (conListCopy == nullptr) conListCopy = NewHandle(0);
    FailNIL(conListCopy);
    SetHandleSize(conListCopy, static_cast<Size>(clst.size()));
    FailMemError();
    std::memcpy(*conListCopy, clst.data(), clst.size());
}

// Inserts a name into the list copy alone and answers its number; the header record is left to
// AddNewConnector.
int16_t CStructureDoc::AddToConnectorList(int16_t index, ConstStr255Param name) {
    std::vector<std::string> names;
    ConnectorNamesOf(conListCopy, names);
    std::string chosen(reinterpret_cast<const char*>(name + 1), name[0]);
    if (chosen.empty()) {
        // An empty name is replaced by the first of Con1In, Con2In and so on that is not in use,
        // and such a connector goes to the end whatever index was asked for.
        for (int n = 1; chosen.empty(); ++n) {
            const std::string candidate = "Con" + std::to_string(n) + "In";
            Str255 p;
            p[0] = static_cast<unsigned char>(candidate.size());
            std::memcpy(p + 1, candidate.data(), candidate.size());
            if (!TestAllNames(p, -1)) chosen = candidate;
        }
        index = 0;
    }
    const int16_t count = static_cast<int16_t>(names.size());
    // With 3 connectors, index 2 inserts before the second, while 0 or 9 gives number 4.
    const int16_t number = index < 1 || index > count ? static_cast<int16_t>(count + 1) : index;
    names.insert(names.begin() + (number - 1), chosen.substr(0, 31));
    SetConnectorNames(names);
    return number;
}

// Adds a connector to the list and the header and answers its number, or 0 after an alert when the
// limit is reached. The icon gets no object here; NewConnector adds that.
int16_t CStructureDoc::AddNewConnector(int16_t index, ConstStr255Param name) {
    const int16_t count = ConnectorCount();
    // Connector numbers are one byte in the icon's connector objects.
    if (count >= kMaxConnectorNumber) {
        error(kErrTooManyConnectors, nullptr, true);
        return 0;
    }
    if (index < 1 || index > count) index = static_cast<int16_t>(count + 1);
    int16_t number;
    if (itsConnectorPane != nullptr) {
        // The connector list pane names and places it.
        Str255 made;
        number = itsConnectorPane->AddNewConnector(index, name[0] != 0 ? name : nullptr, made);
        TakeConnectorList();
        itsConnectorPane->UpdateDisplay();
        itsConnectorPane->ChangeSelection(number);
        itsConnectorPane->ScrollToSelection();
    } else {
        number = AddToConnectorList(index, name);
    }

    // Its record in the header: an input on the icon's right edge, below the others.
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize) {
        // Records follow the header in connector order, so connector 3 starts two records after
        // it.
        const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (number - 1);
        const int16_t headerCount = parm::Get16(*parmCopy, parm::kNumConnectors);
        if (GetHandleSize(parmCopy) < parm::kHeaderSize + parm::kConnectorSize * headerCount) return number;
        OpenGap(parmCopy, std::min<int32_t>(at, GetHandleSize(parmCopy)), parm::kConnectorSize);
        int16_t right = kConnectorSide;
        Rect frame{0, 0, 0, 0};
        // A picture begins with a 2-byte size and an 8-byte frame, so ten bytes are needed to read
        // the frame. Without them the connector's left edge falls at 0.
        if (pictCopy != nullptr && GetHandleSize(pictCopy) >= 10) {
            frame = (*reinterpret_cast<PicHandle>(pictCopy))->picFrame;
            right = static_cast<int16_t>(frame.right - frame.left);
        }
        // Connector 3 gets top 22 and bottom 28; in an icon 32 wide its left is 26 and its right
        // 32.
        const int16_t top = static_cast<int16_t>(2 + kConnectorSpacing * (number - 1));
        auto* r = reinterpret_cast<uint8_t*>(*parmCopy) + at;
        r[0] = 0;
        r[1] = 0;
        parm::Put16(r, 2, top);
        parm::Put16(r, 4, static_cast<int16_t>(right - kConnectorSide));
        parm::Put16(r, 6, static_cast<int16_t>(top + kConnectorSide));
        parm::Put16(r, 8, right);
        parm::Put16(*parmCopy, parm::kNumConnectors, static_cast<int16_t>(headerCount + 1));
    }
    // This mark alone is enough for TakeIconFromEditor to rebuild the icon's copies, even when
    // iconChanged is not set.
    connectorsChanged = true;
    SetDirty();
    if (itsIconPane != nullptr) itsIconPane->Refresh();
    return number;
}

// Removes the name and the header record but not the icon's object; RemoveConnector is the way in
// when the object has to go too. A number out of range does nothing.
void CStructureDoc::DeleteConnector(int16_t connectorNumber) {
    if (connectorNumber < 1 || connectorNumber > ConnectorCount()) return;
    if (itsConnectorPane != nullptr) {
        itsConnectorPane->DeleteConnector(connectorNumber);
        TakeConnectorList();
        itsConnectorPane->UpdateDisplay();   // which clears its selection
    } else {
        std::vector<std::string> names;
        ConnectorNamesOf(conListCopy, names);
        names.erase(names.begin() + (connectorNumber - 1));
        SetConnectorNames(names);
    }

    // Its record in the header goes; the later connectors move down one.
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize) {
        const int16_t headerCount = parm::Get16(*parmCopy, parm::kNumConnectors);
        const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (connectorNumber - 1);
        const int32_t size = GetHandleSize(parmCopy);
        // The record is removed only when the header counts it and holds it whole, so a short
        // header is not read past its end.
        if (connectorNumber <= headerCount && at + parm::kConnectorSize <= size) {
            std::memmove(*parmCopy + at, *parmCopy + at + parm::kConnectorSize,
                         static_cast<size_t>(size - at - parm::kConnectorSize));
            SetHandleSize(parmCopy, size - parm::kConnectorSize);
            parm::Put16(*parmCopy, parm::kNumConnectors, static_cast<int16_t>(headerCount - 1));
        }
    }
    if (itsIconPane != nullptr) itsIconPane->Refresh();
    connectorsChanged = true;
    SetDirty();
}

Boolean CStructureDoc::ChangeConnectorType(int16_t connectorNumber, int16_t type) {
    (void)connectorNumber;
    (void)type;
    return true;   // a library block's connectors take any type; its code checks the values
}

// A connector made from the connector list gets its object in the icon where its header
// record puts it, so that the icon and the list keep one numbering.
int16_t CStructureDoc::NewConnector() {
    // An empty Pascal string with index 0 asks for a made-up name at the end of the list.
    static const unsigned char kNoName[1] = {0};
    const int16_t number = AddNewConnector(0, kNoName);
    CDrawListPane* editor = IconEditor();
    // Stops when the limit was reached, when there is no icon editor, or when the icon already has
    // an object with this number, which must stay unique.
    if (number <= 0 || editor == nullptr || editor->GetConnectorObj(number) != nullptr) return number;
    CDrawList* list = editor->itsDrawList;
    // Used only when the header has no complete record for the connector.
    Rect place{2, 0, static_cast<int16_t>(2 + kConnectorSquare), kConnectorSquare};
    Rect icon;
    list->GetSizeRect(&icon, false, false);
    const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (number - 1);
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= at + parm::kConnectorSize) {
        const auto* r = reinterpret_cast<const uint8_t*>(*parmCopy) + at;
        place = Rect{parm::Get16(r, 2), parm::Get16(r, 4), parm::Get16(r, 6), parm::Get16(r, 8)};
        // Records are relative to the icon's top left corner, objects to the drawing. With the
        // icon at left 40 and top 10, a record at left 26 and top 22 puts the object at left 66
        // and top 32.
        OffsetRect(&place, icon.left, icon.top);
    }
    CDrawObj* con = list->MakeObject(kDrawFirstCon);
    con->objNum = static_cast<uint8_t>(number);
    con->bounds = con->refRect = place;
    list->Append(con);
    con->RefreshBounds(6);
    iconChanged = true;
    SetDirty();
    return number;
}

// A connector removed in the connector list leaves the icon too; its object tells the list.
void CStructureDoc::RemoveConnector(int16_t number) {
    CDrawListPane* editor = IconEditor();
    CDrawObj* con = editor != nullptr ? editor->GetConnectorObj(number) : nullptr;
    // Without an object in the icon, the list and the header are changed directly.
    if (con == nullptr) {
        DeleteConnector(number);
        return;
    }
    // The object leaves the selection and the selected count is taken again while it is still in
    // the list.
    con->selected = 0;
    editor->itsDrawList->SetNumSelected();
    // This has to come before Dispose, because the object itself passes on its removal.
    con->ClearCmd();
    con->Dispose();
    iconChanged = true;
    SetDirty();
}

void CStructureDoc::HiliteConnector(int16_t connectorNumber) {
    if (itsConnectorPane == nullptr) return;
    itsConnectorPane->Prepare();
    // Editing in the list is ended before the selection moves to another connector.
    itsConnectorPane->EndEditCon();
    itsConnectorPane->ChangeSelection(connectorNumber);
    itsConnectorPane->ScrollToSelection();
}

void CStructureDoc::GetConnectorName(int16_t connectorNumber, Str255 name) {
    // Emptied first, so a missing list or a number out of range answers an empty name.
    name[0] = 0;
    std::vector<std::string> names;
    if (!ConnectorNamesOf(conListCopy, names) || connectorNumber < 1 || connectorNumber > static_cast<int16_t>(names.size()))
        return;
    const std::string& n = names[static_cast<size_t>(connectorNumber - 1)];
    // At most 31 characters are given, the same limit AddToConnectorList puts on new names.
    name[0] = static_cast<unsigned char>(std::min<size_t>(n.size(), 31));
    std::memcpy(name + 1, n.data(), name[0]);
}

// Answers null when the icon pane is of another class; callers then treat the icon as not
// editable.
CDrawListPane* CStructureDoc::IconEditor() {
    return member(itsIconPane, CDrawListPane) ? static_cast<CDrawListPane*>(itsIconPane) : nullptr;
}

Boolean CStructureDoc::IconHasAnimation() {
    CDrawListPane* editor = IconEditor();
    if (editor == nullptr) return false;
    for (int32_t i = 1; i <= editor->itsDrawList->GetNumItems(); ++i)
        if (editor->itsDrawList->ObjectAt(i)->kind == kDrawAnimation) return true;
    return false;
}

// Replaces the picture and object copies with the editor's present drawing, then updates the
// connector records to match. It does nothing when neither the icon nor the connectors changed.
void CStructureDoc::TakeIconFromEditor() {
    CDrawListPane* editor = IconEditor();
    if (editor == nullptr || !(iconChanged || connectorsChanged)) return;
    CDrawList* list = editor->itsDrawList;
    editor->Prepare();
    list->UnselectAll();
    // An animation object is stored without the level, grid or rate its kind may have had:
    // placed blocks start from the plain object.
    for (int32_t i = 1; i <= list->GetNumItems(); ++i)
        if (CDrawObj* o = list->ObjectAt(i); o->kind == kDrawAnimation) {
            o->extra = 0;
            o->extraPair[0] = o->extraPair[1] = 0;
        }
    // The object data is built in a new handle, so a failure while it is being written disposes of
    // that handle and leaves the old copies in place.
    Handle objects = NewHandle(0);
    FailNIL(objects);
    TRY {
        list->AppendObjHandle(objects, true);
    } CATCH {
        DisposeHandle(objects);
    } ENDTRY
    PicHandle pict = list->MakePict();
    if (pictCopy != nullptr) DisposeHandle(pictCopy);
    pictCopy = reinterpret_cast<Handle>(pict);
    if (drawCopy != nullptr) DisposeHandle(drawCopy);
    drawCopy = objects;
    // Connector records lie relative to the picture's top left corner.
    const Rect frame = pict != nullptr ? (*pict)->picFrame : Rect{0, 0, 0, 0};
    // Without a complete header the new picture and objects are kept, but there are no records to
    // update.
    if (parmCopy == nullptr || GetHandleSize(parmCopy) < parm::kHeaderSize) return;
    const int16_t count = parm::Get16(*parmCopy, parm::kNumConnectors);
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        // Objects that are not connectors, or whose number has no record in the header, are passed
        // over.
        if (!IsConnectorKind(o->kind) || o->objNum < 1 || o->objNum > count) continue;
        const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (o->objNum - 1);
        if (GetHandleSize(parmCopy) < at + parm::kConnectorSize) continue;
        auto* r = reinterpret_cast<uint8_t*>(*parmCopy) + at;
        // The first byte keeps only whether the variant is set, and the second the object's kind;
        // AddNewConnector left both at 0.
        r[0] = o->variant != 0 ? 1 : 0;
        r[1] = o->kind;
        Rect b = o->bounds;
        // The reverse of the shift in NewConnector: with the frame at left 40 and top 10, an
        // object at left 66 and top 32 is stored as left 26 and top 22.
        OffsetRect(&b, static_cast<int16_t>(-frame.left), static_cast<int16_t>(-frame.top));
        parm::Put16(r, 2, b.top);
        parm::Put16(r, 4, b.left);
        parm::Put16(r, 6, b.bottom);
        parm::Put16(r, 8, b.right);
    }
}
