// modelwindow/CEmbed.cpp
#include "modelwindow/CEmbed.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CChore.h"
#include "framework/views/CPane.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "shell/embed/EmbedPictures.h"
#include "shell/host/Launching.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

// Keeps one embedded object as the bytes of a compound file and derives from them what it shows: a
// name, a picture or an error text. Bytes come in through EstablishStorage or CreateFromFile, and
// Load must parse them before the object can be drawn from its picture or activated. Activate
// writes the object's data to a file in a temporary folder and hands it to the desktop. An idle
// chore then compares that file's time and size with the recorded ones and passes changes to
// ReplaceNative, which rebuilds and parses the storage again. The embeds share the set of live
// embeds and the pointer to the current one; Dispose takes an embed out of both.
DEFINE_CLASS_INFO(CEmbed, CObject)

int32_t embedID = 1;
void (*gEmbedChanged)(CEmbed* embed) = nullptr;
CEmbed* theCurrentEmbed = nullptr;

namespace {

// The embeds alive, for the idle check of their opened files.
std::set<CEmbed*>& LiveEmbeds() {
    // Built at the first call, so it does not depend on the order in which static objects of
    // different files are set up.
    static std::set<CEmbed*> live;
    return live;
}

// Looks at the opened files about once a second while any is open.
class CEmbedFilesChore : public CChore {
    DECLARE_CLASS_INFO(CEmbedFilesChore)
public:
    void Perform(int32_t* maxSleep) override {
        const uint32_t now = TickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
        // 0x0000002C is 60 ticks, one second.
        if (now - lastCheck >= kPeriod) {
            lastCheck = now;
            CEmbed::TakeBackAllOpenedFiles();
        }
        // Caps the sleep so that the event loop comes back in time for the next check; a shorter
        // sleep asked for by someone else is kept.
        if (*maxSleep > static_cast<int32_t>(kPeriod)) *maxSleep = kPeriod;
    }
    static constexpr uint32_t kPeriod = 60;
    uint32_t lastCheck = 0;
};
CEmbedFilesChore* gEmbedFilesChore = nullptr;

void WatchOpenedFiles() {
    // One chore serves all embeds and is made at the first opened file. Without an application
    // nothing is made, so a later call can still do it.
    if (gEmbedFilesChore != nullptr || gApplication == nullptr) return;
    gEmbedFilesChore = new CEmbedFilesChore;
    gApplication->AssignIdleChore(gEmbedFilesChore);
}

// The static picture classes: a metafile and a bitmap that are no object of a program.
constexpr uint8_t kPictureMetafileClass[16] = {0x15, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr uint8_t kPictureDibClass[16] = {0x16, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// The diagonal lines over an object that is open in its program.
constexpr Pattern kOpenShading = {{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}};

// A file that cannot be opened leaves `out` as it was; an empty file succeeds with no bytes.
bool ReadWholeFile(const std::string& path, StreamBytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, const StreamBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, because a full disk may show only when the buffered bytes are
    // really written. A file that did not open ends here as false too.
    return static_cast<bool>(out.flush());
}

// The presentation a file of a drawable kind gives: a metafile (without its placeable
// header), an enhanced metafile or a bitmap (without its file header); false otherwise.
bool PresentationOfFile(const StreamBytes& file, Presentation* p) {
    // The kind is judged from the bytes, not from the file's name. A metafile or bitmap that is no
    // longer than its header is refused: 22 bytes of wmf give false, 100 bytes give 78 bytes of
    // data.
    const std::string kind = KindExtension(file);
    constexpr size_t kPlaceableHeader = 22, kBitmapFileHeader = 14;
    *p = Presentation{};
    p->aspect = kAspectContent;
    if (kind == "wmf" && file.size() > kPlaceableHeader) {
        p->format = kFormatMetafilePict;
        p->data.assign(file.begin() + kPlaceableHeader, file.end());
    } else if (kind == "emf") {
        p->format = kFormatEnhMetafile;
        // An enhanced metafile is kept whole: it has no file wrapper to strip.
        p->data = file;
    } else if (kind == "bmp" && file.size() > kBitmapFileHeader) {
        p->format = kFormatDib;
        p->data.assign(file.begin() + kBitmapFileHeader, file.end());
    } else {
        return false;
    }
    return true;
}

}  // namespace

DEFINE_CLASS_INFO(CEmbedFilesChore, CChore)

void EmbedError(int16_t message, const std::string& text) {
    Str255 extra;
    // A Pascal string holds at most 255 characters, so a longer text is cut instead of overrunning
    // `extra`.
    SetPString(text.substr(0, 255), extra);
    error(message, extra, false);
}

// The class comes as a Pascal string, its length in byte 0 and its text from byte 1; null is taken
// as an empty name.
void EmbedClassError(ConstStr255Param classString) {
    // Classes name object servers of another system; none run here.
    const std::string name = classString != nullptr ? std::string(reinterpret_cast<const char*>(classString + 1), classString[0]) : "";
    EmbedError(kMsgObjectNotMade, "No program of this computer makes objects of the class \"" + name +
                                      "\"; insert a file instead.");
}

void CEmbed::IEmbed(COLEObject* anOwner, CBlock* aBlock, int32_t anItem, const Rect* r, Boolean isDialogItem) {
    tenantNumber = embedID++;
    owner = anOwner;
    block = aBlock;
    itemNumber = anItem;
    dialogItem = isDialogItem;
    left = r->left, top = r->top, right = r->right, bottom = r->bottom;
    // The set holds bare pointers, so Dispose has to take this one out again before the object
    // goes.
    LiveEmbeds().insert(this);
}

void CEmbed::Dispose() {
    // Must come before the object goes: the idle check follows every pointer it finds in the set.
    LiveEmbeds().erase(this);
    if (theCurrentEmbed == this) theCurrentEmbed = nullptr;
    ForgetExport();
    if (picture != nullptr) KillPicture(picture);
    picture = nullptr;
    CObject::Dispose();
}

// Only copies the bytes. The streams, name and picture still belong to the earlier storage until
// Load parses the new one. Emptying the storage also returns 1; it is Load that then reports the
// missing data.
int32_t CEmbed::EstablishStorage(const void* bytes, int32_t count) {
    if (bytes == nullptr || count <= 0) {
        storage.clear();
        return 1;
    }
    const auto* b = static_cast<const uint8_t*>(bytes);
    storage.assign(b, b + count);
    return 1;
}

// Derives the streams, name, tenant type and picture from `storage`. All but the tenant type are
// reset first, so nothing of the former object survives a failure. On false, `error` holds the
// reason in words, which the callers put into their message.
bool CEmbed::ParseStorage(std::string* error) {
    content = CompoundFile{};
    name.clear();
    isPackage = false;
    if (picture != nullptr) KillPicture(picture);
    picture = nullptr;
    if (!ReadCompoundFile(storage.data(), storage.size(), &content, error)) return false;

    // The pointer it returns points into `content` and holds only until `content` is changed.
    const auto find = [&](const char* stream) -> const StreamBytes* {
        auto it = content.streams.find(stream);
        return it == content.streams.end() ? nullptr : &it->second;
    };
    ObjectTypeNames names;
    if (const StreamBytes* s = find(kCompObjStream)) names = ReadTypeNames(*s);
    // Either mark is enough: the class number or the program name in the type stream.
    isPackage = std::memcmp(content.classID, kPackageClassID, 16) == 0 || names.progID == "Package";
    // HasVerbs depends on this: the two picture classes count as static and cannot be activated,
    // any other class counts as embedded.
    tenantType = std::memcmp(content.classID, kPictureMetafileClass, 16) == 0 ||
                         std::memcmp(content.classID, kPictureDibClass, 16) == 0
                     ? kTenantStatic
                     : kTenantEmbedded;
    name = names.userType;
    if (isPackage) {
        const StreamBytes* s = find(kNativeStream);
        StreamBytes native;
        PackagedFile package;
        if (s == nullptr || !ReadNativeData(*s, &native, error) || !ReadPackage(native, &package, error)) {
            // The two readers are handed `error` to fill; a missing stream never reaches them, so
            // its reason is set here.
            if (s == nullptr) *error = "its packaged file is missing";
            return false;
        }
        // For a package this replaces the type name. ExportNative uses it unchanged as a file
        // name, which is why it goes through SafeFileName here.
        name = SafeFileName(package.label, SafeFileName(package.sourcePath, "Package"));
    }
    // After a successful parse the name is never empty; the messages and the icon's caption rely
    // on that.
    if (name.empty()) name = "Embedded object";
    if (const StreamBytes* s = find(kPresentationStream)) {
        Presentation p;
        std::string why;
        // A picture that cannot be read leaves the icon and the name: the object itself is whole.
        if (ReadPresentation(*s, &p, &why)) picture = PresentationPicture(p, &why);
    }
    return true;
}

int32_t CEmbed::Load(Rect r) {
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    // Set even when loading fails, so CreateFromFile cannot later put another object into this
    // embed.
    created = true;
    std::string why;
    if (storage.empty()) {
        loadError = "it has no stored data";
    } else if (!ParseStorage(&why)) {
        loadError = why;
    } else {
        // An error text left from an earlier failure would otherwise stay available through
        // LoadError.
        loadError.clear();
        objectPresent = true;
        return 1;
    }
    objectPresent = false;
    // A parse that failed early has left the name empty, and both the message and the icon need
    // one.
    if (name.empty()) name = "Embedded object";
    EmbedError(kMsgObjectNotLoaded, "\"" + name + "\": " + loadError + ".");
    return 0;
}

int32_t CEmbed::CreateFromFile(const std::string& path) {
    // An embed is filled once; a second call returns 0 without a message. A failure before Load
    // leaves `created` unset, so another file can still be tried.
    if (created) return 0;
    StreamBytes bytes;
    if (!ReadWholeFile(path, &bytes)) {
        EmbedError(kMsgObjectNotMade, "The file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".");
        return 0;
    }
    PackagedFile package;
    package.label = SafeFileName(path, "file");
    package.sourcePath = path;
    package.tempPath = path;
    package.contents = std::move(bytes);
    // Builds the smallest compound file that ParseStorage recognises as a package: class number,
    // header, type names and packaged file, plus a picture if the file can be drawn.
    CompoundFile made;
    std::memcpy(made.classID, kPackageClassID, 16);
    made.streams[kOleStream] = MakeOleHeader();
    made.streams[kCompObjStream] = MakeCompObj("Package", "Package");
    made.streams[kNativeStream] = MakeNativeData(MakePackage(package));
    Presentation p;
    // Reads from package.contents, since `bytes` was moved into it above.
    if (PresentationOfFile(package.contents, &p)) made.streams[kPresentationStream] = MakePresentation(p);
    std::string why;
    StreamBytes image;
    if (!WriteCompoundFile(made, &image, &why)) {
        EmbedError(kMsgObjectNotMade, why + ".");
        return 0;
    }
    // The image is built aside, so a failed write has not touched the storage.
    storage = std::move(image);
    tenantType = kTenantFromFile;
    // Reads back the bytes just made, so a new object is set up by the same steps as a stored one.
    // The rectangle stays as it is.
    return Load(GetRect());
}

// Finds the object's data in one of three places: the packaged file, the whole storage if that is
// itself a document, or a native or contents stream whose bytes show their kind. The result is
// written to the embed's own temporary folder, and its time and size are noted for
// TakeBackOpenedFile.
bool CEmbed::ExportNative(std::string* path, std::string* error) {
    StreamBytes data;
    std::string fileName;
    auto native = content.streams.find(kNativeStream);
    if (isPackage && native != content.streams.end()) {
        StreamBytes bytes;
        PackagedFile package;
        if (!ReadNativeData(native->second, &bytes, error) || !ReadPackage(bytes, &package, error)) return false;
        data = std::move(package.contents);
        fileName = name;
    } else if (const std::string document = DocumentExtension(content); !document.empty()) {
        // The storage is the document: written out whole, as its own program keeps it.
        data = storage;
        fileName = SafeFileName(name, "object") + "." + document;
    } else {
        // A native stream or a contents stream whose bytes show their kind.
        StreamBytes bytes;
        std::string ext;
        if (native != content.streams.end() && ReadNativeData(native->second, &bytes, error))
            ext = KindExtension(bytes);
        auto contents = content.streams.find(kContentsStream);
        // The contents stream is tried only if the native stream gave no kind. ReplaceNative
        // chooses the stream to write to by the same test.
        if (ext.empty() && contents != content.streams.end()) {
            bytes = contents->second;
            ext = KindExtension(bytes);
        }
        if (ext.empty()) {
            *error = "no program of this computer is known for an object of the kind \"" + name + "\"";
            return false;
        }
        data = std::move(bytes);
        fileName = SafeFileName(name, "object") + "." + ext;
    }
    // The folder is made at the first export and used again until ForgetExport removes it.
    if (exportDir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvan-object-XXXXXX";
        // mkdtemp replaces the six X in place, so it needs the writable buffer; afterwards
        // `pattern` holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = std::string("no folder for its file could be made: ") + std::strerror(errno);
            return false;
        }
        exportDir = pattern;
    }
    const std::string target = exportDir + "/" + fileName;
    if (target != exportPath) {
        // The name or kind changed since the last export. The old file has to go, because
        // ForgetExport can remove the folder only when it is empty.
        if (!exportPath.empty()) unlink(exportPath.c_str());
        exportPath = target;
    }
    struct stat st;
    if (!WriteWholeFile(exportPath, data) || stat(exportPath.c_str(), &st) != 0) {
        *error = "its file could not be written: " + std::string(std::strerror(errno));
        return false;
    }
    // Noted after the write, so that the embed's own writing is not taken for a change made by the
    // other program.
    exportTime = st.st_mtim;
    exportSize = st.st_size;
    *path = exportPath;
    return true;
}

// Puts the contents of a changed file back where ExportNative took them from. It works on a copy
// of the streams and gives false with the reason in `error`.
bool CEmbed::ReplaceNative(const StreamBytes& contents, std::string* error) {
    CompoundFile changed = content;
    auto native = changed.streams.find(kNativeStream);
    Presentation p;
    const bool drawable = PresentationOfFile(contents, &p);
    // Only the packaged contents change; the label and paths stay, so the object keeps its name
    // and its file name.
    if (isPackage && native != changed.streams.end()) {
        StreamBytes bytes;
        PackagedFile package;
        if (!ReadNativeData(native->second, &bytes, error) || !ReadPackage(bytes, &package, error)) return false;
        package.contents = contents;
        native->second = MakeNativeData(MakePackage(package));
    } else if (!DocumentExtension(content).empty()) {
        // The saved document becomes the storage. What only an embedded object holds (its
        // header, its type names: the streams whose names begin with a control character)
        // stays, except the cached picture, which showed the old document.
        std::string why;
        CompoundFile saved;
        if (!ReadCompoundFile(contents.data(), contents.size(), &saved, &why)) {
            *error = "the saved file is no document of its kind: " + why;
            return false;
        }
        // Only top-level streams are carried over: a path starting with byte 1 stays, one starting
        // with byte 2 or holding a slash does not. emplace never overwrites, so a stream that the
        // saved document has under the same path wins.
        for (const auto& [path, bytes] : content.streams)
            if (!path.empty() && static_cast<unsigned char>(path[0]) < 0x20 && path[0] != '\2' &&
                path.find('/') == std::string::npos)
                saved.streams.emplace(path, bytes);
        // ParseStorage reads the tenant type from the class, so the object keeps its own whatever
        // the saved file says.
        std::memcpy(saved.classID, content.classID, 16);
        changed = std::move(saved);
    } else {
        StreamBytes old;
        std::string ignored;
        // An unreadable native stream is no failure here, hence the ignored reason: the data then
        // belongs in the contents stream.
        if (native != changed.streams.end() && ReadNativeData(native->second, &old, &ignored) && !KindExtension(old).empty())
            native->second = MakeNativeData(contents);
        else
            changed.streams[kContentsStream] = contents;
        // The cached picture showed the old data: without a new one the icon stands for it.
        if (!drawable) changed.streams.erase(kPresentationStream);
    }
    if (drawable) changed.streams[kPresentationStream] = MakePresentation(p);
    StreamBytes image;
    if (!WriteCompoundFile(changed, &image, error)) return false;
    // Up to this line the embed is unchanged, so each failure above leaves the old object whole.
    // ParseStorage then derives name, picture and streams from the new bytes.
    storage = std::move(image);
    if (!ParseStorage(error)) return false;
    return true;
}

bool CEmbed::TakeBackOpenedFile() {
    if (exportPath.empty()) return false;
    struct stat st;
    // No alert when the file is not there at the moment; the next check looks again.
    if (stat(exportPath.c_str(), &st) != 0) return false;
    // Nanoseconds and size are compared too, so a second save within the same second still counts
    // as a change.
    if (st.st_mtim.tv_sec == exportTime.tv_sec && st.st_mtim.tv_nsec == exportTime.tv_nsec && st.st_size == exportSize)
        return false;
    // Noted before the file is read, so a file that cannot be taken is reported once and not at
    // every check.
    exportTime = st.st_mtim;
    exportSize = st.st_size;
    StreamBytes bytes;
    std::string why;
    if (!ReadWholeFile(exportPath, &bytes)) {
        EmbedError(kMsgObjectNotLoaded, "\"" + name + "\": its changed file cannot be read: " + std::strerror(errno) + ".");
        return false;
    }
    if (!ReplaceNative(bytes, &why)) {
        EmbedError(kMsgObjectNotLoaded, "\"" + name + "\": its changed file was not taken: " + why + ".");
        return false;
    }
    Changed();
    return true;
}

void CEmbed::TakeBackAllOpenedFiles() {
    // A copy: taking a file back may show an alert, during which embeds may go.
    const std::set<CEmbed*> live = LiveEmbeds();
    // Each pointer is looked up in the current set before it is followed, so an embed disposed of
    // during an earlier turn is skipped.
    for (CEmbed* e : live)
        if (LiveEmbeds().count(e) != 0 && !e->exportPath.empty()) e->TakeBackOpenedFile();
}

void CEmbed::ForgetExport() {
    if (!exportPath.empty()) unlink(exportPath.c_str());
    // The file goes first, since rmdir removes only an empty folder. If another program left files
    // of its own there, the folder stays.
    if (!exportDir.empty()) rmdir(exportDir.c_str());
    exportPath.clear();
    exportDir.clear();
}

// Used when the data changed: a worksheet becomes dirty and the object's area is drawn again.
// Redraw is the counterpart for a change of looks only, which must not mark the worksheet.
void CEmbed::Changed() {
    if (member(owner, CWorkShtObj)) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(owner);
        if (obj->itsWorkSht != nullptr) {
            obj->itsWorkSht->SetDirty();
            Rect r;
            obj->GetModWhere(&r, true, false);
            TheWorksheetView().RefreshRect(obj->itsWorkSht->pane, &r);
        }
    }
    // Called whoever the owner is, worksheet objects included.
    if (gEmbedChanged != nullptr) gEmbedChanged(this);
}

void CEmbed::Redraw() {
    if (member(owner, CWorkShtObj)) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(owner);
        if (obj->itsWorkSht != nullptr) {
            Rect r;
            obj->GetModWhere(&r, true, false);
            TheWorksheetView().RefreshRect(obj->itsWorkSht->pane, &r);
        }
    } else if (pane != nullptr) {
        pane->Refresh();
    }
}

int32_t CEmbed::Update() {
    TakeBackOpenedFile();
    return 0;
}

// Reads the stored presentation itself, so it can answer even if no picture could be made from it.
// Dividing by 10 gives the unit: 2540 becomes 254, that is 25.4 mm. On false the outputs are
// untouched.
bool CEmbed::PresentationExtent(int32_t* width, int32_t* height) const {
    auto it = content.streams.find(kPresentationStream);
    Presentation p;
    std::string why;
    if (it == content.streams.end() || !ReadPresentation(it->second, &p, &why) || p.width == 0 || p.height == 0 ||
        p.width > 1000000 || p.height > 1000000)
        return false;
    *width = static_cast<int32_t>(p.width / 10);
    *height = static_cast<int32_t>(p.height / 10);
    return true;
}

Ptr CEmbed::GetDataPtr() {
    if (storage.empty()) return nullptr;
    Ptr p = NewPtr(static_cast<Size>(storage.size()));
    // Null has two causes: an empty storage above, or no memory here.
    if (p != nullptr) std::memcpy(p, storage.data(), storage.size());
    return p;
}

Rect CEmbed::GetRect() const {
    // A Rect lists top, left, bottom, right, unlike the order of the fields; the 32-bit values are
    // narrowed to 16 bits.
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                static_cast<int16_t>(right)};
}

// Ties the embed to the pane and owner that show it now and makes it the current one, until
// another is bound or this one is disposed of.
void CEmbed::SetCurrentWindow(CPane* aPane, COLEObject* anOwner, CBlock* aBlock, int32_t anItem, Rect r, Boolean) {
    pane = aPane;
    owner = anOwner;
    theCurrentEmbed = this;
    block = aBlock;
    itemNumber = anItem;
    RectSet(r, false);
}

void CEmbed::RectSet(const Rect& r, Boolean) {
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

void CEmbed::DrawIcon(const Rect& r, const std::string& line2) {
    // A page with a folded corner, the name under it, and a second line when given.
    const int16_t cx = static_cast<int16_t>((r.left + r.right) / 2);
    // With r from 0,0 to 100 wide, the page spans 38 to 62 across and 6 to 36 down, and the
    // caption starts at 40.
    const int16_t iconTop = static_cast<int16_t>(r.top + 6);
    const Rect page = {iconTop, static_cast<int16_t>(cx - 12), static_cast<int16_t>(iconTop + 30),
                       static_cast<int16_t>(cx + 12)};
    FrameRect(&page);
    MoveTo(static_cast<int16_t>(page.right - 8), page.top);
    LineTo(static_cast<int16_t>(page.right - 8), static_cast<int16_t>(page.top + 7));
    LineTo(static_cast<int16_t>(page.right - 1), static_cast<int16_t>(page.top + 7));
    GrafPtr port;
    GetPort(&port);
    // The font settings belong to the port, not to the embed, so they are put back for whatever is
    // drawn next.
    const int16_t font = port->txFont, size = port->txSize;
    const int16_t face = port->txFace;
    TextFont(1);
    TextSize(9);
    TextFace(0);
    Rect text = {static_cast<int16_t>(page.bottom + 4), static_cast<int16_t>(r.left + 2),
                 static_cast<int16_t>(r.bottom - 2), static_cast<int16_t>(r.right - 2)};
    const std::string shown = line2.empty() ? name : name + "\r" + line2;
    // A low object has no room for the caption: with top 0 it appears only from a bottom of 43 on.
    if (text.bottom > text.top) TETextBox(shown.data(), static_cast<int32_t>(shown.size()), &text, teCenter);
    TextFont(font);
    TextSize(size);
    TextFace(face);
}

void CEmbed::Draw(const Rect* area, Boolean printing, Boolean) {
    const Rect r = GetRect();
    Rect meet;
    // A dialog item is drawn whatever the area; a null area also means to draw.
    if (area != nullptr && !dialogItem && !SectRect(&r, area, &meet)) return;
    // The port may still carry colours and a pen from other drawing, and the erasing and the lines
    // below depend on them.
    BackColor(whiteColor);
    ForeColor(blackColor);
    PenNormal();
    // A copy of the clip: the picture stays inside the object's frame.
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle frame = NewRgn();
    RectRgn(frame, &r);
    // Intersected with the clip already set, so the object cannot paint where the caller had
    // closed the port.
    SectRgn(frame, savedClip, frame);
    SetClip(frame);
    if (!printing) EraseRect(&r);
    // The cases go from best to poorest: the picture, an icon for an object without one, an icon
    // with the reason of a failed load, and a plain text when nothing was loaded.
    if (objectPresent && picture != nullptr) {
        DrawPicture(picture, &r);
    } else if (objectPresent) {
        DrawIcon(r, "");
    } else if (!loadError.empty()) {
        DrawIcon(r, "(cannot be shown: " + loadError + ")");
    } else {
        static const char kNone[] = "No embedded object.";
        // Minus one leaves out the closing zero: the array has 20 bytes, the text 19.
        TETextBox(kNone, static_cast<int32_t>(sizeof kNone - 1), &r, teCenter);
    }
    if ((stateFlags & kEmbedShownOpen) != 0) {
        PenPat(&kOpenShading);
        // patOr adds only the dark lines of the pattern, so the picture still shows between them.
        PenMode(patOr);
        PaintRect(&r);
        PenNormal();
    }
    SetClip(savedClip);
    // SetClip copies the region into the port, so both handles can go now.
    DisposeRgn(frame);
    DisposeRgn(savedClip);
    MacFrameRect(&r);
    PenNormal();
}

void CEmbed::Select(Boolean select, Boolean) {
    // Both sides are reduced to true or false first, since a Boolean may carry any nonzero value.
    // Only the flag changes; nothing is drawn.
    if (((stateFlags & kEmbedSelected) != 0) == (select != 0)) return;
    if (select) stateFlags |= kEmbedSelected;
    else stateFlags &= ~kEmbedSelected;
}

Boolean CEmbed::HasVerbs() const { return objectPresent && tenantType != kTenantStatic; }

// Changes the flag only. The shading appears at the next Draw, so the caller must ask for it, as
// Activate does with Redraw.
void CEmbed::ShowAsOpen(Boolean open) {
    if (open) stateFlags |= kEmbedShownOpen;
    else stateFlags &= ~kEmbedShownOpen;
}

Boolean CEmbed::Activate(int32_t verb) {
    if (!HasVerbs()) return false;
    // The four known verbs all do the same; any other is refused without a message.
    if (verb != kVerbPrimary && verb != kVerbShow && verb != kVerbOpen && verb != kVerbEdit) return false;
    // Must come before ExportNative, which overwrites the opened file: edits saved since the last
    // check would be lost.
    TakeBackOpenedFile();
    std::string path, why;
    if (!ExportNative(&path, &why)) {
        EmbedError(kMsgObjectNotOpened, "\"" + name + "\": " + why + ".");
        return false;
    }
    // The result is zero or an error number that strerror can put into words.
    if (const int failure = OpenWithDesktop(path); failure != 0) {
        EmbedError(kMsgObjectNotOpened, "\"" + name + "\": " + DesktopOpener() + " could not be started: " +
                                            std::strerror(failure) + ".");
        return false;
    }
    // Watching starts only once the file has been handed over. The result is false here as well,
    // so it tells the caller nothing about success; failures are shown as alerts.
    WatchOpenedFiles();
    ShowAsOpen(true);
    Redraw();
    return false;
}
