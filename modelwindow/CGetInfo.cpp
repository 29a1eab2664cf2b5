// modelwindow/CGetInfo.cpp
#include "modelwindow/CGetInfo.h"

#include <cstring>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/core/PStrings.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/worksheet/CWorkShtObj.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/IntlUtilities.h"
#include "toolbox/utilities/NumberStrings.h"

// Shows the particulars of one worksheet object in a modeless window. IGetInfo builds the window,
// fills it while it is still hidden, fixes its size and then shows it. UpdateGetInfoWindow gathers
// the object's values and hands them to UpdateGetInfoNow, which turns them into strings and puts
// them into numbered items; rows that apply to blocks are hidden for other objects. Object and
// window point at one another, so Dispose clears both references before the director goes.
DEFINE_CLASS_INFO(CGetInfo, CDLOGDirector)

namespace {
constexpr int16_t kTypeItem = 2, kNameItem = 4, kCreatedItem = 6, kModifiedItem = 8, kSizeItem = 10,
                  kPlaceItem = 12, kLibraryItem = 14, kTypeCreatedItem = 17, kTypeModifiedItem = 18;
constexpr int16_t kFirstBlockRow = 13, kLastBlockRow = 18;
constexpr int16_t kMessageParts = 500, kNoCreation = 19, kNoModification = 20;
constexpr int16_t kErrorList = 300, kNoLibrary = 88;
constexpr int16_t kFileStrings = 330, kNoTypeCreation = 12, kNoTypeModification = 13;
// The block header's creation and modification times.
constexpr int32_t kHeaderCreated = 4, kHeaderModified = 8;

void ToPString(const std::string& s, Str255 out) {
    const size_t n = std::min<size_t>(s.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, s.data(), n);
}

// Reads four bytes of the block type's header at the given offset. A header that is absent or too
// short gives 0, which GetInfoTime shows as a time never set. The bytes are copied with memcpy, so
// the offset needs no alignment.
uint32_t HeaderTime(CVocab* vocab, int32_t offset) {
    Handle h = vocab != nullptr ? vocab->blockHeader : nullptr;
    if (h == nullptr || *h == nullptr || GetHandleSize(h) < offset + 4) return 0;
    uint32_t v;
    std::memcpy(&v, *h + offset, 4);
    return v;
}
}  // namespace

// The limit itself counts as never set, since the test is not strict; the replacement text then
// comes from the given string list.
void GetInfoTime(uint32_t time, int16_t list, int16_t never, Str255 text) {
    if (time <= secs1980) {
        GetIndString(text, list, never);
        return;
    }
    Str255 date, clock;
    IUDateString(time, shortDate, date);
    IUTimeString(time, true, clock);
    CopyPString(date, text);
    // The literal is a Pascal string: a length byte of 1 and then the space.
    ConcatPStrings(text, reinterpret_cast<const unsigned char*>("\001 "));
    ConcatPStrings(text, clock);
}

void CGetInfo::IGetInfo(CWorkShtObj* obj) {
    itsObject = obj;
    IDLOGDirector(kGetInfoDLOG, gApplication);
    // Fills the items before the window is placed and shown, so it does not appear empty.
    UpdateGetInfoWindow();
    if (window != nullptr) {
        LongRect frame{};
        window->GetFrame(&frame);
        // The top and left of the size limits hold the smallest height and width, the bottom and
        // right the largest. A frame 200 high and 300 wide gives 200, 300, 201, 301, which pins
        // the window to its present size.
        const Rect limits{static_cast<int16_t>(frame.bottom - frame.top), static_cast<int16_t>(frame.right - frame.left),
                          static_cast<int16_t>(frame.bottom - frame.top + 1),
                          static_cast<int16_t>(frame.right - frame.left + 1)};
        window->SetSizeRect(&limits);
        if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    }
    BeginDialog();
    if (window != nullptr) window->Show();
}

void CGetInfo::Dispose() {
    // The object must lose its pointer first, or its next change would update a window that is
    // gone.
    if (itsObject != nullptr) itsObject->getInfoWindow = nullptr;
    itsObject = nullptr;
    CDLOGDirector::Dispose();
}

void CGetInfo::SetItemText(int16_t item, ConstStr255Param text) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    // An item that is absent or not a text is passed over without notice.
    if (view != nullptr && member(view, CAbstractText)) static_cast<CAbstractText*>(view)->SetTextString(text);
}

void CGetInfo::UpdateGetInfoWindow() {
    if (itsObject == nullptr) return;
    Str255 typeName, name;
    itsObject->GetTypeName(typeName);
    itsObject->GetName(name);
    UpdateGetInfoNow(itsObject->createdStamp, itsObject->modifiedStamp, itsObject->GetSize(false),
                     itsObject->modWhere, typeName, name);
}

// Uses itsObject without testing it, so a direct caller must be sure it is set;
// UpdateGetInfoWindow returns early when it is null.
void CGetInfo::UpdateGetInfoNow(uint32_t created, uint32_t modified, int32_t size, Rect place,
                                ConstStr255Param typeName, ConstStr255Param name) {
    Str255 text;
    SetItemText(kTypeItem, typeName);
    itsObject->GetIndexString(text);
    // Three spaces part number and name: index 12 and name Tank read as "12   Tank".
    ConcatPStrings(text, reinterpret_cast<const unsigned char*>("\003   "));
    ConcatPStrings(text, name);
    SetItemText(kNameItem, text);
    GetInfoTime(created, kMessageParts, kNoCreation, text);
    SetItemText(kCreatedItem, text);
    GetInfoTime(modified, kMessageParts, kNoModification, text);
    SetItemText(kModifiedItem, text);
    NumToString(size, text);
    SetItemText(kSizeItem, text);
    ToPString(std::to_string(place.top) + ", " + std::to_string(place.left) + ", " + std::to_string(place.bottom) +
                  ", " + std::to_string(place.right),
              text);
    SetItemText(kPlaceItem, text);

    const bool block = member(itsObject, CBlock);
    // Items 13 to 18 are the rows for blocks, labels included. They are shown or hidden at each
    // update, so the window is right whatever state the items began in.
    for (int16_t item = kFirstBlockRow; item <= kLastBlockRow && window != nullptr; ++item)
        if (CView* view = window->FindViewByID(item)) {
            if (block) view->Show();
            else view->Hide();
        }
    // The cast to CBlock below is valid only past this point.
    if (!block) return;
    CVocab* vocab = static_cast<CBlock*>(itsObject)->itsVocab;
    CLibrary* library = vocab != nullptr ? vocab->itsLibrary : nullptr;
    if (library != nullptr) {
        std::string path;
        // When no full path can be made, the library's bare file name is shown instead.
        if (MacNameToPath(library->vRefNum, library->dirID, library->fileName, &path) != noErr)
            path.assign(reinterpret_cast<const char*>(library->fileName + 1), library->fileName[0]);
        ToPString(path, text);
    } else {
        GetIndString(text, kErrorList, kNoLibrary);
    }
    SetItemText(kLibraryItem, text);
    // With no vocab the header time is 0, so both rows show their never-set texts.
    GetInfoTime(HeaderTime(vocab, kHeaderCreated), kFileStrings, kNoTypeCreation, text);
    SetItemText(kTypeCreatedItem, text);
    GetInfoTime(HeaderTime(vocab, kHeaderModified), kFileStrings, kNoTypeModification, text);
    SetItemText(kTypeModifiedItem, text);
}
