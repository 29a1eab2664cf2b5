// shell/scrap/AppScrap.cpp
#include "shell/scrap/AppScrap.h"

#include <algorithm>
#include <cstring>

#include "shell/pictures/Metafiles.h"
#include "shell/scrap/ClipboardPictures.h"
#include "shell/scrap/ClipboardText.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The scrap types carried unchanged, with their formats.
struct PrivateType {
    ResType type;
    const char* format;
};
// Put and Get both look here, so a row added carries its type in both directions. A type that is
// not listed and is neither 'TEXT' nor 'PICT' is refused by Put and answered with noTypeErr by
// Get.
constexpr PrivateType kPrivateTypes[] = {
    {'KV3B', CF_KORVAN3SCRAP},
    {'MOBJ', CF_MOBJ},
    {'styl', CF_MACSTYL},
};

// Metafiles on the clipboard, by the names other programs use for them; the first of each
// kind is the one this program offers.
constexpr const char* kEnhancedMetafileFormats[] = {"image/x-emf", "image/emf"};
constexpr const char* kPlainMetafileFormats[] = {"image/x-wmf", "image/wmf"};

// Null means that the type is not private, and the callers go on to text and pictures.
const char* PrivateFormat(ResType type) {
    for (const PrivateType& p : kPrivateTypes)
        if (p.type == type) return p.format;
    return nullptr;
}

// Fills `dest` (when not null) with `data`; answers the length or the memory error.
int32_t Deliver(const std::string& data, Handle dest) {
    if (dest != nullptr) {
        SetHandleSize(dest, static_cast<Size>(data.size()));
        // Toolbox errors are negative and a length never is, so one return value serves for both.
        // The check comes before the copy because the handle keeps its old size when it cannot
        // grow.
        if (MemError() != noErr) return MemError();
        if (!data.empty()) std::memcpy(*dest, data.data(), data.size());
    }
    return static_cast<int32_t>(data.size());
}

}  // namespace

AppScrap& TheAppScrap() {
    static AppScrap bridge;
    return bridge;
}

void AppScrap::Zeroed() {
    items_.clear();
    // Putting the empty list takes the program's earlier items off the clipboard as well.
    host::Clipboard().Put(items_);
}

// The host gets the whole list at each call, so 'styl' put after 'TEXT' leaves both on offer. A
// format already in the list keeps its position and gets new data.
bool AppScrap::Offer(const char* format, std::string data) {
    bool replaced = false;
    for (auto& item : items_)
        if (item.first == format) {
            item.second = std::move(data);
            replaced = true;
            break;
        }
    if (!replaced) items_.emplace_back(format, std::move(data));
    return host::Clipboard().Put(items_);
}

bool AppScrap::Put(ResType theType, const void* data, int32_t length) {
    // Null data is accepted with length 0 alone. A negative length must stop here, as the cast to
    // size_t below would turn -1 into a huge size.
    if (length < 0 || (length > 0 && data == nullptr)) return false;
    const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    if (const char* format = PrivateFormat(theType)) return Offer(format, bytes);
    if (theType == 'TEXT') return Offer(host::kTextFormat, ScrapTextToClipboard(bytes));
    if (theType == 'PICT') {
        // A picture empties the clipboard first: writers that put it beside other types
        // put it first.
        items_.clear();
        std::string png, enhanced, plain;
        // A conversion that fails just leaves its format out. These items are only collected in
        // items_; the Offer at the end puts them on the clipboard together with the unchanged
        // picture.
        if (PictureToPng(data, length, png)) items_.emplace_back(host::kPngFormat, std::move(png));
        if (PictureToMetafile(data, length, MetafileKind::kEnhanced, enhanced))
            items_.emplace_back(kEnhancedMetafileFormats[0], std::move(enhanced));
        if (PictureToMetafile(data, length, MetafileKind::kPlain, plain))
            items_.emplace_back(kPlainMetafileFormats[0], std::move(plain));
        return Offer(CF_MacPICT, bytes);
    }
    return false;
}

bool AppScrap::ChangedOutside() {
    const uint32_t now = host::Clipboard().OutsideChanges();
    if (seenOnce_ && now == seenOutside_) return false;
    // The first call has no earlier count to compare with, so any count but 0 is a change. Counts
    // of 0, 0, 3, 3, 4 in a row answer false, false, true, false, true.
    const bool changed = !seenOnce_ ? now != 0 : true;
    seenOnce_ = true;
    seenOutside_ = now;
    if (changed) {
        // The program's own items are outdated now; kept, they would return to the clipboard with
        // the next Offer.
        items_.clear();
        // The list is renewed nowhere else, so Get finds nothing until this method has answered
        // true once.
        offered_ = host::Clipboard().Formats();
    }
    return changed;
}

bool AppScrap::Take(const char* format, std::string& data) {
    if (std::find(offered_.begin(), offered_.end(), format) == offered_.end()) return false;
    return host::Clipboard().Get(format, data);
}

bool AppScrap::TakeMetafile(std::string& data) {
    // An item that is listed but empty is passed over, and the next name is tried.
    for (const char* format : kEnhancedMetafileFormats)
        if (Take(format, data) && !data.empty()) return true;
    for (const char* format : kPlainMetafileFormats)
        if (Take(format, data) && !data.empty()) return true;
    return false;
}

int32_t AppScrap::Get(ResType theType, Handle hDest) {
    std::string data;
    if (const char* format = PrivateFormat(theType)) {
        // An empty private item counts as none, while text that is present but empty is still
        // delivered below.
        if (!Take(format, data) || data.empty()) return noTypeErr;
        return Deliver(data, hDest);
    }
    if (theType == 'TEXT') {
        if (!Take(host::kTextFormat, data) && !Take("text/plain;charset=utf-8", data)) return noTypeErr;
        return Deliver(ClipboardTextToScrap(data), hDest);
    }
    if (theType == 'PICT') {
        // The toolbox form comes first because it needs no conversion.
        if (Take(CF_MacPICT, data) && !data.empty()) return Deliver(data, hDest);
        PicHandle picture = nullptr;
        // A PNG on offer settles the matter: if it does not decode, the metafiles are not tried
        // and the answer is noTypeErr.
        if (Take(host::kPngFormat, data)) {
            picture = PngToPicture(data);
        } else if (TakeMetafile(data)) {
            // A clipboard with only a metafile: through the picture filter. A metafile that
            // does not convert is no picture at all.
            int32_t size = static_cast<int32_t>(data.size());
            if (ConvertWMFToPict(nullptr, &picture, data.data(), true, &size, false) != 0) picture = nullptr;
        }
        if (picture == nullptr) return noTypeErr;
        const auto h = reinterpret_cast<Handle>(picture);
        HLock(h);
        // The bytes are copied out so that the picture can be released before Deliver, whatever
        // Deliver answers.
        const std::string bytes(*h, static_cast<size_t>(GetHandleSize(h)));
        HUnlock(h);
        KillPicture(picture);
        return Deliver(bytes, hDest);
    }
    return noTypeErr;
}

bool myAppScrap(int16_t operation, ResType scrapType, int32_t* value, const void* data, Handle dest) {
    AppScrap& bridge = TheAppScrap();
    // For a put `value` is the input length and must be there; for a get it is just an output and
    // may be null.
    if (operation == kScrapPut) return value != nullptr && bridge.Put(scrapType, data, *value);
    if (operation != kScrapGet) return false;
    const int32_t result = bridge.Get(scrapType, dest);
    if (value != nullptr) *value = result;
    // An item of length 0 counts as found, since errors alone are negative.
    return result >= 0;
}

// Goes straight to Offer without the type table. Unlike Put, this and the two functions below
// refuse null data even when the length is 0.
bool PutKORVAN3SCRAPOnClipboard(int32_t length, const void* data) {
    return length >= 0 && data != nullptr && TheAppScrap().Offer(CF_KORVAN3SCRAP, std::string(static_cast<const char*>(data), length));
}

bool PutMOBJOnClipboard(int32_t length, const void* data) {
    return length >= 0 && data != nullptr && TheAppScrap().Offer(CF_MOBJ, std::string(static_cast<const char*>(data), length));
}

bool PutSTYLOnClipboard(int32_t length, const void* data) {
    return length >= 0 && data != nullptr && TheAppScrap().Offer(CF_MACSTYL, std::string(static_cast<const char*>(data), length));
}

int32_t myGetEverything(const char* format, Handle dest) {
    std::string data;
    // Asks the host directly and not through Take, so it does not depend on the formats noted by
    // ChangedOutside.
    if (!host::Clipboard().Get(format, data)) return 0;
    return Deliver(data, dest);
}
