// runtime/environment/BlockLabels.cpp
#include "runtime/environment/BlockLabels.h"

#include <cstring>
#include <string>

#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/messages/BlockNumbers.h"
#include "toolbox/files/Files.h"
#include "toolbox/text/MacRoman.h"

namespace runtime {

namespace {

// The strip under a block in which its label is drawn.
constexpr int16_t kLabelWidth = 100, kLabelHeight = 15;

// Has the pane showing the object's worksheet redraw `r`; nothing without a pane.
void Redraw(CWorkShtObj* obj, const Rect& r) {
    CWorkSht* ws = obj->itsWorkSht;
    if (ws == nullptr || ws->pane == nullptr) return;
    TheWorksheetView().RefreshRect(ws->pane, &r);
}

Rect LabelArea(const CWorkShtObj* obj) {
    const Rect& frame = obj->modWhere;
    // Centres the strip on the frame: edges 100 and 140 give the middle 120, so the strip runs
    // from 70 to 170; with a frame bottom of 60 it lies between 60 and 75.
    const int16_t middle = static_cast<int16_t>((frame.left + frame.right) / 2);
    return Rect{frame.bottom, static_cast<int16_t>(middle - kLabelWidth / 2), static_cast<int16_t>(frame.bottom + kLabelHeight),
                static_cast<int16_t>(middle + kLabelWidth / 2)};
}

}  // namespace

PStr blockName(PStr result, int32_t block) {
    // Emptied first, so a number that names no block returns a length byte of 0 rather than the
    // buffer's old content.
    result[0] = 0;
    if (CWorkShtObj* obj = BlockObject(block)) obj->GetName(result);
    return result;
}

PStr GetBlockLabel(PStr result, int32_t block) {
    result[0] = 0;
    if (CWorkShtObj* obj = BlockObject(block)) obj->GetLabel(result);
    return result;
}

void SetBlockLabel(int32_t block, const unsigned char* label) {
    CWorkShtObj* obj = BlockObject(block);
    if (obj == nullptr) return;
    obj->SetLabel(label);
    // One rectangle covers frame and strip: a frame from 100 to 140 widens to 70 to 170, while a
    // frame wider than the strip keeps its own edges.
    Rect both = obj->modWhere;
    const Rect area = LabelArea(obj);
    both.bottom = area.bottom;
    if (area.left < both.left) both.left = area.left;
    if (area.right > both.right) both.right = area.right;
    Redraw(obj, both);
}

void ShowBlockLabel(int32_t block, int32_t show) {
    CWorkShtObj* obj = BlockObject(block);
    if (obj == nullptr) return;
    // Only the low byte is kept, so 256 is stored as 0.
    obj->showLabel = static_cast<uint8_t>(show & 0xFF);
    Redraw(obj, LabelArea(obj));
}

PStr GetLibraryPathName(PStr result, int32_t block, int32_t which) {
    result[0] = 0;
    CWorkShtObj* obj = BlockObject(block);
    if (obj == nullptr || (obj->objKind != kObjLibraryBlock && obj->objKind != kObjHBlock)) return result;
    auto* b = dynamic_cast<CBlock*>(obj);
    CLibrary* library = b != nullptr && b->itsVocab != nullptr ? b->itsVocab->itsLibrary : nullptr;
    if (library == nullptr) return result;
    // The library keeps its name in upper case; the file on the disk has its own.
    std::string path;
    if (MacNameToPath(library->vRefNum, library->dirID, library->fileName, &path) != noErr) return result;
    const size_t slash = path.rfind('/');
    // For "/Libs/a" the parts are "a" and "/Libs"; for "/a" the folder stays "/" instead of
    // becoming empty.
    const std::string part = which == 2 ? path.substr(slash + 1) : path.substr(0, slash == 0 ? 1 : slash);
    const std::string mac = Utf8ToMacRoman(part);
    // Measured after the conversion, because an accented letter takes two bytes in UTF-8 but one
    // in Mac Roman; the length byte can hold no more than 255.
    if (mac.size() > 255) return result;   // a cut path would name another folder
    result[0] = static_cast<unsigned char>(mac.size());
    std::memcpy(result + 1, mac.data(), mac.size());
    return result;
}

}  // namespace runtime
