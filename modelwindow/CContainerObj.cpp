// modelwindow/CContainerObj.cpp
#include "modelwindow/CContainerObj.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CContainerResizeTask.h"
#include "modelwindow/CEmbed.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/embed/StandardInsert.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/windows/Windows.h"

// Keeps an embedded object on a worksheet: its frame, selection, drawing, mouse handling and file
// records. The embedded content itself is handled by a CEmbed that each object owns, and frame
// changes made here are passed on to it. Storage read from a file waits in storedBytes until
// activation gives it to the embed; writing takes the embed's storage if it has any and the
// waiting bytes otherwise. Objects come into being through the record reader, by copying, or by
// inserting a file.
DEFINE_CLASS_INFO(CContainerObj, CWorkShtObj)

CWorkShtObj* theCurrentObject = nullptr;

namespace {

// Image offsets taken back by the reader.
constexpr int32_t kImageGlobalIndex = 6;
constexpr int32_t kImageObjIndex = 10;
constexpr int32_t kImageKind = 17;
constexpr int32_t kImageFrame = 18;
// The frame is four 16-bit values, so it ends at 18 + 8 = 26; a shorter image cannot supply the
// fields the reader takes.
constexpr int32_t kImageFieldsEnd = 26;

// The first frame of a new object, and the size of one whose extent is not known
// (508 tenths of a millimetre).
constexpr int16_t kFirstSide = 100;
// 508 * 0.2834645669 rounds to 144 points.
constexpr int32_t kUnknownExtent = 508;
// Tenths of a millimetre to points.
constexpr double kTenthMmToPoints = 0.2834645669;

// Verb commands: 9021 runs verb 0, up to 9033 for verb 12.
constexpr int32_t kCmdFirstVerb = 9021;
constexpr int32_t kCmdEditVerb = 9022;

CWorkShtObj* MakeForRecord(CWorkSht* worksheet) {
    auto* obj = new CContainerObj;
    // The frame is a placeholder; reading the record replaces it.
    const Rect r = {0, 0, kFirstSide, kFirstSide};
    obj->IContainerObj(&r, worksheet);
    return obj;
}

void WriteChunk(CKorvanFile* file, int32_t tag, const uint8_t* bytes, int32_t count) {
    // A chunk is the tag, a 32-bit count, then that many bytes. An empty chunk still has its tag
    // and a zero count, which the reader relies on to stay in step.
    WriteRecordTag(file, tag);
    file->WriteLong(&count);
    if (count > 0) file->WriteSome(bytes, count);
}

}  // namespace

void CContainerObj::IContainerObj(const Rect* r, CWorkSht* worksheet) {
    IWorkShtObj(r, worksheet);
    objKind = kObjContainerKind;
    embed = new CEmbed;
    embed->IEmbed(this, nullptr, 0, r, false);
    // An object may be made without a worksheet; the embed then gets a null pane here and is given
    // the current one again at each draw.
    CPane* pane = worksheet != nullptr ? worksheet->pane : nullptr;
    embed->SetCurrentWindow(pane, this, nullptr, 0, *r, false);
}

void CContainerObj::Dispose() {
    // The menus' current object must not go on pointing at an object being disposed of.
    if (theCurrentObject == this) theCurrentObject = nullptr;
    CloseDocs(nullptr);
    RemoveFromBlockLists();
    if (embed != nullptr) embed->Dispose();
    embed = nullptr;
    storedBytes.clear();
    storedImage.clear();
    CWorkShtObj::Dispose();
}

CObject* CContainerObj::Copy() {
    auto* copy = static_cast<CContainerObj*>(CWorkShtObj::Copy());
    // The copy's containers and embed are its own, never the bits of this object's.
    new (&copy->storedBytes) std::vector<uint8_t>(storedBytes);
    // Construction in place runs no destructor on what the base copy left in these members. A
    // plain assignment would treat that as a live vector and could free its buffer.
    new (&copy->storedImage) std::vector<uint8_t>(storedImage);
    copy->embed = new CEmbed;
    const Rect r = modWhere;
    copy->embed->IEmbed(copy, nullptr, 0, &r, false);
    // After activation storedBytes is empty and the embed has the content, so the copy's waiting
    // bytes come from there. The copy's own embed takes them when the copy is activated.
    if (embed != nullptr && embed->HasStorage()) copy->storedBytes = embed->StorageBytes();
    return copy;
}

int32_t CContainerObj::EmbedActivate(int32_t verb) { return embed != nullptr ? embed->Activate(verb) : false; }

int32_t CContainerObj::UpdateRect(Rect r) {
    // Scale 0 is normal size. In a zoomed worksheet the rectangle is passed to the embed but does
    // not replace modWhere, which stays unzoomed.
    if (itsWorkSht == nullptr || itsWorkSht->GetScale() == 0) modWhere = r;
    if (embed != nullptr) embed->RectSet(r, false);
    return 0;
}

void CContainerObj::SelectWkObj(Boolean redraw, Boolean force) {
    CWorkShtObj::SelectWkObj(redraw, force);
    if (embed != nullptr) embed->Select(true, false);
}

void CContainerObj::UnselectWkObj(Boolean redraw) {
    CWorkShtObj::UnselectWkObj(redraw);
    if (embed != nullptr) embed->Select(false, false);
}

int32_t CContainerObj::GetItsEmbedAsALong() { return embed != nullptr ? embed->tenantNumber : 0; }

void CContainerObj::CopyCmd(Boolean) {}

void CContainerObj::ClearCmd() {
    Rect r;
    // The frame is fetched before the object leaves the lists and is used afterwards to repaint
    // the gap. The object is taken out but not disposed of here.
    GetModWhere(&r, true, false);
    RemoveFromBlockLists();
    if (itsWorkSht != nullptr) TheWorksheetView().RefreshRect(itsWorkSht->pane, &r);
}

void CContainerObj::Move(int16_t h, int16_t v, Boolean redraw) {
    CWorkShtObj::Move(h, v, redraw);
    // The base class moves the frame first; the embed is then given the resulting modWhere, not
    // the offsets.
    if (embed != nullptr) embed->RectSet(modWhere, false);
}

void CContainerObj::SetModWhere(const Rect* r) {
    CWorkShtObj::SetModWhere(r);
    if (embed != nullptr) embed->RectSet(*r, true);
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
}

int16_t CContainerObj::LoadMod(int16_t) {
    objKind = kObjContainerKind;
    return 0;
}

void CContainerObj::Draw(const Rect* area, Boolean printing) {
    if (!invisible) DrawBlock(area, printing);
}

void CContainerObj::DrawBlock(const Rect* area, Boolean printing) {
    if (invisible || embed == nullptr) return;
    Rect r, meet;
    GetModWhere(&r, true, false);
    // A null area means draw without clipping; otherwise an object wholly outside the area is
    // skipped.
    if (area != nullptr && !SectRect(&r, area, &meet)) return;
    CPane* pane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
    // The embed is told the pane and the shown frame before each draw, since zooming makes that
    // frame differ from modWhere.
    embed->SetCurrentWindow(pane, this, nullptr, 0, r, false);
    embed->Draw(area, printing, false);
    if (!printing) DrawObjectHandle();
}

void CContainerObj::DrawObjectHandle() {
    if (!selected) return;
    Rect r;
    GetModWhere(&r, true, false);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenPat(&qd.gray);
    MacFrameRect(&r);
    PenNormal();
    // For a frame ending at right 100 and bottom 100 the handle covers 94 to 100 both ways. It is
    // erased before it is framed so that the object's picture does not show through.
    Rect handle = {static_cast<int16_t>(r.bottom - kContainerHandleSize),
                   static_cast<int16_t>(r.right - kContainerHandleSize), r.bottom, r.right};
    EraseRect(&handle);
    MacFrameRect(&handle);
}

Boolean CContainerObj::PtInObjectHandle(Point pt) {
    Rect r;
    GetModWhere(&r, true, false);
    // This must stay the same rectangle as the one DrawObjectHandle paints, or clicks would miss
    // the visible square. PtInRect leaves out the bottom and right edges, so a handle from 94 to
    // 100 accepts 94 to 99.
    const Rect handle = {static_cast<int16_t>(r.bottom - kContainerHandleSize),
                         static_cast<int16_t>(r.right - kContainerHandleSize), r.bottom, r.right};
    return PtInRect(pt, &handle);
}

Boolean CContainerObj::DoClickObj(Point pt, int16_t modifiers, int32_t) {
    // Only clicks on the handle are dealt with here; false leaves others to the caller.
    if (!PtInObjectHandle(pt)) return false;
    if (selected && (modifiers & shiftKey) != 0) {
        UnselectWkObj(true);
        return true;   // the click is taken: no resize, no new selection
    }
    SelectWkObj(true, true);
    CWorkShtPane* pane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
    // Selecting may have been refused, so the flag is tested again before a resize starts.
    if (pane == nullptr || !selected) return false;
    pane->Prepare();
    auto* task = new CContainerResizeTask;
    task->IContainerResizeTask(kUndoContainerResize, nullptr, pane, this, pt);
    int32_t w = 0, h = 0;
    pane->GetPixelExtent(&w, &h);
    // LongPt and LongRect put the vertical value first, hence v before h and the height before the
    // width.
    const LongPt start = {pt.v, pt.h};
    const LongRect bounds = {0, 0, h, w};
    pane->TrackMouse(task, &start, &bounds);
    // A resize that moved the corner is handed to the pane's supervisor, which can then undo it.
    // One that ended where it began is disposed of here, so no empty undo step is left.
    if (task->Resized()) {
        pane->GetSupervisor()->Notify(task);
        return true;
    }
    task->Dispose();
    return false;
}

void CContainerObj::DoubleClick(Point, int16_t, int32_t, Boolean force) {
    // The force flag overrides invisibility but not the zoom check below.
    if (invisible && !force) return;
    if (itsWorkSht != nullptr && itsWorkSht->GetScale() != 0) {
        error(kMsgObjectOnlyAtNormalSize, nullptr, false);
        return;
    }
    if (embed != nullptr) embed->Activate(kVerbPrimary);
}

void CContainerObj::TweekMenu() {
    theCurrentObject = this;
    if (gBartender != nullptr && embed != nullptr && embed->HasVerbs()) {
        gBartender->EnableCmd(kCmdFirstVerb);
        gBartender->EnableCmd(kCmdEditVerb);
    }
}

void CContainerObj::ActivateEmbed() {
    // The created flag makes repeated calls harmless: storage is handed over and loaded once.
    if (embed == nullptr || embed->created) return;
    // The order matters: the embed must receive the bytes before they are cleared, and must have
    // its storage before Load.
    embed->EstablishStorage(storedBytes.data(), static_cast<int32_t>(storedBytes.size()));
    storedBytes.clear();
    storedBytes.shrink_to_fit();
    embed->Load(modWhere);
}

void CContainerObj::GetName(Str255 name) {
    name[0] = 0;
    if (embed == nullptr) return;
    const std::string& n = embed->Name();
    // The length byte of a Pascal string holds at most 255, so a name of 300 characters is cut to
    // its first 255.
    const size_t count = n.size() < 255 ? n.size() : 255;
    name[0] = static_cast<uint8_t>(count);
    std::memcpy(name + 1, n.data(), count);
}

// '*OLB' (the 480-byte image), '*OLS' (the storage length and bytes), '*OLF' (the tenant
// number in the place of a length). The reader is entered after the tag '*OLB'.
void CContainerObj::WriteKorvanDataFile(CKorvanFile* file, CResFile*, Boolean) {
    // The embed is updated before its storage bytes are fetched below.
    if (embed != nullptr) embed->Update();
    std::vector<uint8_t> image = storedImage;
    // A full-size image kept from reading serves as the base, so bytes this code does not
    // interpret survive a save. Otherwise a zeroed image is filled from the object.
    if (image.size() != static_cast<size_t>(kContainerImageSize)) {
        image.assign(kContainerImageSize, 0);
        WriteObjImage(this, image.data());
    }
    // Indexes, kind and frame may have changed since the image was read, so they are overwritten
    // in either case.
    stored::Put32(image.data(), kImageGlobalIndex, globalIndex);
    stored::Put32(image.data(), kImageObjIndex, objIndex);
    image[kImageKind] = kObjContainerKind;
    stored::PutRect(image.data(), kImageFrame, modWhere);
    WriteChunk(file, kTagContainer, image.data(), kContainerImageSize);
    // Bytes that could not be read are written back as they came: they are the user's.
    const std::vector<uint8_t>& bytes = embed != nullptr && embed->HasStorage() ? embed->StorageBytes() : storedBytes;
    WriteChunk(file, kTagContainerStorage, bytes.data(), static_cast<int32_t>(bytes.size()));
    WriteRecordTag(file, kTagContainerTenant);
    int32_t tenant = embed != nullptr ? embed->tenantNumber : 0;
    file->WriteLong(&tenant);
}

void CContainerObj::ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile*) {
    itsWorkSht = worksheet;
    const bool swap = RecordSwapping(file);
    const int32_t length = ReadRecordLength(file);
    std::vector<uint8_t> image = ReadChunkBytes(file, length);
    // Images from 26 bytes up are accepted, but only one of exactly 480 bytes is kept for writing
    // back.
    if (image.size() < static_cast<size_t>(kImageFieldsEnd)) FailDamagedRecord();
    if (ReadRecordTag(file) != kTagContainerStorage) FailDamagedRecord();
    storedBytes = ReadChunkBytes(file, ReadRecordLength(file));
    // The tenant part is optional. When another tag follows, it is stepped back over so that the
    // next reader finds it.
    if (ReadRecordTag(file) == kTagContainerTenant) {
        int32_t tenant = 0;
        file->ReadLong(&tenant);
        if (embed != nullptr) embed->tenantNumber = tenant;
        // Keeps embedID above the tenant numbers read, so a later object cannot take one already
        // in use: with embedID at 5, reading 7 raises it to 8.
        if (embedID <= tenant) embedID = tenant + 1;
    } else {
        StepBackTag(file);
    }
    if (swap) {
        // Swapping is done in place on the local image and covers just the multi-byte fields read
        // below; the kind is a single byte.
        ByteSwapLong(image.data() + kImageGlobalIndex);
        ByteSwapLong(image.data() + kImageObjIndex);
        ByteSwapRect(image.data() + kImageFrame);
    }
    // The fields must be taken before the image is moved into storedImage, which leaves the local
    // vector without its bytes.
    globalIndex = stored::Get32(image.data(), kImageGlobalIndex);
    objIndex = stored::Get32(image.data(), kImageObjIndex);
    modWhere = stored::GetRect(image.data(), kImageFrame);
    // An image in the other byte order is not written back: this machine writes its own.
    if (!swap && image.size() == static_cast<size_t>(kContainerImageSize)) storedImage = std::move(image);
    if (embed != nullptr) embed->RectSet(modWhere, false);
}

void CContainerObj::SkipOleData(CWorkSht*, CKorvanFile* file) {
    // Walks the parts in the reader's order but keeps nothing, again stepping back when the tenant
    // part is absent, so the file ends up where a full read would leave it.
    SkipRecordBytes(file, ReadRecordLength(file));
    ReadRecordTag(file);
    SkipRecordBytes(file, ReadRecordLength(file));
    if (ReadRecordTag(file) == kTagContainerTenant) {
        int32_t tenant;
        file->ReadLong(&tenant);
    } else {
        StepBackTag(file);
    }
    if (embed != nullptr) embed->objectPresent = false;
}

CWorkShtObj* CreateAndReadContainerObj(CWorkSht* worksheet, Point where, CKorvanFile* file, CResFile* resFile) {
    auto* obj = new CContainerObj;
    const Rect r = {where.v, where.h, static_cast<int16_t>(where.v + kFirstSide),
                    static_cast<int16_t>(where.h + kFirstSide)};
    // A failure while reading disposes of the half-made object and is passed on, so the return
    // below is reached just for a complete one.
    TRY {
        obj->IContainerObj(&r, worksheet);
        obj->ReadKorvanDataFile(worksheet, file, resFile);
    } CATCH {
        obj->Dispose();
    } ENDTRY
    return obj;
}

uint8_t KorvanInsertObjectFromFile(CWorkSht* ws, const std::string& path, int32_t h, int32_t v) {
    Point place = {static_cast<int16_t>(v), static_cast<int16_t>(h)};
    // Both must be -1 to ask the worksheet for a place; a single -1 is an ordinary coordinate.
    if (h == -1 && v == -1) ws->GetPlacePt(&place);
    const Rect first = {place.v, place.h, static_cast<int16_t>(place.v + kFirstSide),
                        static_cast<int16_t>(place.h + kFirstSide)};
    auto* obj = new CContainerObj;
    obj->IContainerObj(&first, ws);
    const int32_t made = obj->embed->CreateFromFile(path);
    obj->PutInBlockLists(false);
    ChangedSimOrderOf(ws);
    // The earlier selection is dropped first so that the new object ends up as the only one
    // selected.
    ws->UnselectAll();
    if (ws->pane != nullptr) ws->pane->CalculateWorksheetBounds();
    obj->SelectWkObj(false, true);
    ws->SetDirty();
    if (made == 0) {
        obj->embed->objectPresent = false;   // the empty object stays, as a place to insert again
    } else {
        // These defaults hold if the embed supplies no extent.
        int32_t width = kUnknownExtent, height = kUnknownExtent;
        obj->embed->PresentationExtent(&width, &height);
        Rect r = first;
        // Placed at h 30, v 40 with an extent of 508 by 508, the object gets right 30 + 144 = 174
        // and bottom 40 + 144 = 184.
        r.right = static_cast<int16_t>(std::lround(place.h + width * kTenthMmToPoints));
        r.bottom = static_cast<int16_t>(std::lround(place.v + height * kTenthMmToPoints));
        obj->SetModWhere(&r);
        obj->embed->Select(true, false);
    }
    Rect shown;
    // The frame is fetched again because it may have been resized above, and the refresh needs it
    // as shown in the pane.
    obj->GetModWhere(&shown, true, false);
    TheWorksheetView().RefreshRect(ws->pane, &shown);
    return 1;
}

uint8_t KorvanInsertObject(CWorkSht* ws, ConstStr255Param classString, int32_t h, int32_t v) {
    InsertObjectRequest request;
    // Cancelling, a class-based request and an empty path all return before an object is made, so
    // the worksheet stays unchanged.
    if (StandardInsert(&request, classString) != kInsertOk) return 0;
    if (!request.fromFile) {
        EmbedClassError(classString);
        return 0;
    }
    if (request.file.empty()) {
        EmbedError(kMsgObjectNotMade, "The chosen file cannot be found.");
        return 0;
    }
    return KorvanInsertObjectFromFile(ws, request.file, h, v);
}

// The worksheet reader reaches this class through a function pointer, so this must run before a
// model holding such objects is opened.
void InstallContainerObjects() { gContainerReader = MakeForRecord; }
