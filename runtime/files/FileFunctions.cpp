// runtime/files/FileFunctions.cpp
#include "runtime/files/FileFunctions.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrorHook.h"
#include "framework/core/ToolboxUtils.h"
#include "model/run/ReportTrace.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/arrays/DynamicArrays.h"
#include "shell/ErrorAlert.h"
#include "shell/documents/CTextDoc.h"
#include "shell/host/HostPaths.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/FolderListing.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/windows/Windows.h"

namespace runtime {

int32_t gStripLFs = 1;
unsigned char gLastDelimiter = 0;

namespace {

constexpr OSType kTextType = 'TEXT', kDataType = 'DATA', kLayoutType = 'LAY ', kTraceType = 'ATF ';
constexpr OSType kNewFileCreator = 'DORO';
// The prompt window stands this much above the open dialog.
constexpr int16_t kPromptGap = 16;
// GetDirectoryContents grows its arrays by this many entries.
constexpr int32_t kListGrowth = 100;
constexpr int16_t kArrayMemoryMessage = 34;

std::string Text(const unsigned char* p) { return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Sets a length-prefixed result from host (UTF-8) text; empty when it does not fit, since
// a cut path would name another file.
void SetResultPath(unsigned char* result, const std::string& utf8) {
    const std::string mac = Utf8ToMacRoman(utf8);
    if (mac.size() > 255) {
        result[0] = 0;
        return;
    }
    result[0] = static_cast<unsigned char>(mac.size());
    std::memcpy(result + 1, mac.data(), mac.size());
}

std::string ModelFolder() {
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    if (!TheModelDocuments().ActiveModelFolder(&vRefNum, &dirID)) return {};
    return PathForDirID(vRefNum, dirID);
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// Writes all of `n` bytes at the descriptor's position.
bool WriteAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Loads the next 256-byte block of the file into the buffer.
void LoadBlock(OpenFileEntry& e) {
    const off_t at = static_cast<off_t>(e.blocksRead) * kReadBlockSize;
    ssize_t n;
    do n = pread(e.fd, e.buffer, kReadBlockSize, at);
    while (n < 0 && errno == EINTR);
    e.count = n > 0 ? static_cast<int32_t>(n) : 0;   // an error reads as the end
    e.position = 0;
    ++e.blocksRead;
    e.mark = at + e.count;
}

void ResetBuffer(OpenFileEntry& e) {
    e.position = -1;
    e.count = 0;
    e.blocksRead = 0;
}

// Enters an opened file in the table; 0 (and error 45) when the table is full, the file
// then closed again.
int32_t Enter(int fd, const std::string& path, const unsigned char* name) {
    OpenFileEntry* e = NewOpenFileEntry();
    if (e == nullptr) {
        close(fd);
        RaiseRuntimeError(kErrOpenFilesFull);
        return 0;
    }
    e->fd = fd;
    e->path = path;
    std::memcpy(e->name, name, name[0] + 1u);
    ResetBuffer(*e);
    e->mark = 0;
    return e->refNum;
}

// The prompt window (dialog 510) above the open dialog, showing `prompt`; disposed with
// the object.
class PromptWindow {
public:
    PromptWindow(const unsigned char* prompt, Point dialogAt) {
        dialog_ = GetNewDialog(kFilePromptDialog, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
        if (dialog_ == nullptr) return;
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(dialog_, 1, &type, &h, &box);
        if (h != nullptr && prompt != nullptr) SetDialogItemText(h, prompt);
        const Rect& r = dialog_->portRect;
        const int16_t height = static_cast<int16_t>(r.bottom - r.top);
        MoveWindow(dialog_, dialogAt.h, static_cast<int16_t>(std::max<int>(GetMBarHeight(), dialogAt.v - kPromptGap - height)),
                   false);
        ShowWindow(dialog_);
        DrawDialog(dialog_);
    }
    ~PromptWindow() {
        if (dialog_ != nullptr) DisposeDialog(dialog_);
    }
    PromptWindow(const PromptWindow&) = delete;
    PromptWindow& operator=(const PromptWindow&) = delete;

private:
    DialogPtr dialog_ = nullptr;
};

// The host path of a dialog's good reply; empty when there is none.
std::string ReplyPath(const SFReply& reply) {
    std::string path;
    if (!reply.good || MacNameToPath(reply.vRefNum, 0, reply.fName, &path) != noErr) return {};
    return path;
}

// The open dialog for fileOpen: files of the types `types` (none: text, data and layout
// files). Afterwards the current folder is the chosen file's.
std::string ChooseFileToOpen(const unsigned char* prompt, std::vector<OSType> types) {
    if (types.empty()) types = {kTextType, kDataType, kLayoutType};
    Point where;
    FindDlogPosition('DLOG', sfGetDialogID, &where);
    SFReply reply{};
    {
        PromptWindow window(prompt, where);
        static const unsigned char kNoPrompt[1] = {0};
        SFGetFile(where, kNoPrompt, nullptr, static_cast<int16_t>(types.size()), types.data(), nullptr, &reply);
    }
    const std::string path = ReplyPath(reply);
    if (!path.empty()) HSetVol(nullptr, reply.vRefNum, 0);
    return path;
}

// The entries of the folder whose names have no form in the program's one-byte text,
// which a listing leaves out.
int32_t NamesWithoutText(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int32_t count = 0;
    std::string mac;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !MacNameFromHostName(name, &mac)) ++count;
    }
    closedir(dir);
    return count;
}

// The put-file dialog for fileNew; `offered` (a host path, or empty for the program's
// untitled name) gives the name shown and the folder the dialog opens in.
std::string ChooseFileToWrite(const unsigned char* prompt, const std::string& offered) {
    Str255 text, defaultName;
    if (prompt == nullptr || prompt[0] == 0) {
        GetIndString(text, kMessageParts, kNewFilePrompt);
        prompt = text;
    }
    GetIndString(defaultName, kFrameworkTexts, kUntitledName);
    const int32_t savedFolder = LMGetCurDirStore();
    if (!offered.empty()) {
        const std::filesystem::path file(offered);
        const std::string leaf = Utf8ToMacRoman(file.filename().string());
        if (!leaf.empty() && leaf.size() <= 255) {
            defaultName[0] = static_cast<unsigned char>(leaf.size());
            std::memcpy(defaultName + 1, leaf.data(), leaf.size());
        }
        int32_t folder = 0;
        if (DirIDForPath(file.parent_path().string(), &folder) == noErr) LMSetCurDirStore(folder);
    }
    Point where;
    FindDlogPosition('DLOG', sfPutDialogID, &where);
    SFReply reply{};
    SFPPutFile(where, prompt, defaultName, nullptr, &reply, sfPutDialogID, nullptr);
    if (!reply.good) LMSetCurDirStore(savedFolder);   // a dialog given up moves nothing
    return ReplyPath(reply);
}

// Refuses, in words, a file the program holds open as a document: block code would empty
// or remove a model, a library or an include file under its window.
bool RefuseOpenDocument(const std::string& path) {
    if (!IsOpenDocumentFile(path)) return false;
    RaiseRuntimeError(kErrOpenDocument, Utf8ToMacRoman(std::filesystem::path(path).filename().string()).c_str());
    return true;
}

}  // namespace

unsigned char DelimiterOf(const unsigned char* delimiters) {
    return delimiters != nullptr && delimiters[0] > 0 ? delimiters[1] : '\t';
}

std::string ResolveBlockPath(const unsigned char* name, bool programFolder) {
    const std::string utf8 = MacRomanToUtf8(Text(name));
    if (!utf8.empty() && utf8[0] == '/') return utf8;
    std::string folder = ModelFolder();
    if (folder.empty()) folder = programFolder ? AppFolder() : CurrentFolder();
    if (folder.empty()) folder = CurrentFolder();
    if (folder.back() != '/') folder += '/';
    return folder + utf8;
}

FieldEnd ReadField(OpenFileEntry& e, unsigned char delimiter, unsigned char* field) {
    if (e.position < 0 || e.position == kReadBlockSize) LoadBlock(e);
    if (e.count == 0) return FieldEnd::kEndOfFile;
    if (e.position > e.count) return FieldEnd::kPastEnd;
    int len = 0;
    FieldEnd end = FieldEnd::kLength;
    for (;;) {
        if (e.position == kReadBlockSize) LoadBlock(e);
        if (e.position >= e.count) {
            // The end of the data read: the next read reports past end.
            gLastDelimiter = 0;
            e.position = e.count + 1;
            end = FieldEnd::kEndOfData;
            break;
        }
        const unsigned char c = e.buffer[e.position];
        // Text files here mostly end their lines with a bare line feed: while line feeds
        // are stripped, one ends a line as a carriage return does (and is recorded as one,
        // so that callers see a line end); a carriage return and line feed count once.
        const bool lineFeedEnd = c == '\n' && gStripLFs != 0;
        if (c == delimiter || c == '\r' || lineFeedEnd) {
            if (delimiter == ' ' && c == ' ' && len == 0) {   // runs of spaces separate fields
                ++e.position;
                continue;
            }
            gLastDelimiter = c == delimiter ? c : '\r';
            ++e.position;
            // Only a carriage return takes the line feed after it: after a delimiter a
            // line feed still ends the line (a trailing delimiter keeps its row).
            if (gStripLFs != 0 && c == '\r') {
                if (e.position == kReadBlockSize) LoadBlock(e);
                if (e.position < e.count && e.buffer[e.position] == '\n') ++e.position;
            }
            end = FieldEnd::kDelimiter;
            break;
        }
        ++e.position;
        field[++len] = c;
        if (len == 255) break;   // the rest becomes the next field
    }
    field[0] = static_cast<unsigned char>(len);
    return end;
}

bool AppendToFile(OpenFileEntry& e, const char* bytes, size_t n) {
    const off_t end = lseek(e.fd, 0, SEEK_END);
    if (end < 0 || !WriteAll(e.fd, bytes, n)) return false;
    e.mark = end + static_cast<off_t>(n);
    return true;
}

int32_t fileOpen(const unsigned char* name, const unsigned char* prompt) {
    std::string given = Text(name);
    std::vector<OSType> types;
    if (given.size() >= 2 && given[0] == '*' && given[1] == '.') {
        const char first = given.size() > 2 ? given[2] : 0;
        const char second = given.size() > 3 ? given[3] : 0;
        if (first == 'T' || first == 't') types = {kTextType};
        else if (first == 'D' || first == 'd') types = {kDataType};
        else if (first == 'L' || first == 'l') types = {kLayoutType};
        else if (second == 'A' || second == 'a') types = {kTraceType};
        given.clear();
    }
    std::string path;
    Str255 stored;
    if (given.empty()) {
        path = ChooseFileToOpen(prompt, types);
        if (path.empty()) return 0;   // cancelled
        Utf8ToPString(path, stored);
    } else {
        path = ResolveBlockPath(name);
        std::memcpy(stored, name, name[0] + 1u);
    }
    if (OpenFileEntry* already = OpenFileByPath(path)) return already->refNum;
    if (!CloseTextDoc(path)) return 0;   // the user kept a window's unsaved edits
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A file the user may only read can still be read; writing to it reports error 47.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st{};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return 0;
    }
    return Enter(fd, path, stored);
}

std::string NewFilePath(const unsigned char* name, const unsigned char* prompt, bool* asked) {
    const bool named = name != nullptr && name[0] != 0;
    const bool forced = gForceFileNewDlg;
    gForceFileNewDlg = false;
    if (asked != nullptr) *asked = forced || !named;
    if (forced || !named) return ChooseFileToWrite(prompt, named ? ResolveBlockPath(name) : std::string());
    return ResolveBlockPath(name);
}

int32_t fileNew(const unsigned char* name, const unsigned char* prompt) {
    bool asked = false;
    const std::string path = NewFilePath(name, prompt, &asked);
    if (path.empty()) return 0;   // cancelled
    Str255 stored;
    if (asked) Utf8ToPString(path, stored);
    else std::memcpy(stored, name, name[0] + 1u);
    // A full table is reported before the file is touched, so that nothing is emptied.
    bool free = false;
    for (const OpenFileEntry& e : gOpenFiles) free |= e.refNum == 0;
    if (!free) {
        RaiseRuntimeError(kErrOpenFilesFull);
        return 0;
    }
    if (RefuseOpenDocument(path)) return 0;
    if (!CloseTextDoc(path)) return 0;   // the user kept a window's unsaved edits
    const bool existed = access(path.c_str(), F_OK) == 0;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    struct stat st{};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
        close(fd);
        return 0;
    }
    if (!existed) {
        FSSpec spec;
        if (PathToFSSpec(path, &spec) == noErr) {
            FInfo info{};
            if (FSpGetFInfo(&spec, &info) == noErr) {
                info.fdType = kTextType;
                info.fdCreator = kNewFileCreator;
                FSpSetFInfo(&spec, &info);
            }
        }
    }
    return Enter(fd, path, stored);
}

unsigned char* fileRead(unsigned char* result, int32_t file, const unsigned char* delimiters) {
    result[0] = 0;
    OpenFileEntry* e = OpenFileByRef(file);
    if (e == nullptr) {
        RaiseRuntimeError(kErrFileRead);
        return result;
    }
    gLastDelimiter = 0;
    const FieldEnd end = ReadField(*e, DelimiterOf(delimiters), result);
    if (end == FieldEnd::kEndOfFile || end == FieldEnd::kPastEnd) {
        result[0] = 0;
        RaiseRuntimeError(end == FieldEnd::kPastEnd ? kErrReadPastEnd : kErrFileRead);
    }
    return result;
}

void fileWrite(int32_t file, const unsigned char* value, const unsigned char* delimiters, int32_t endOfLine) {
    const unsigned char delimiter = endOfLine != 0 ? '\r' : DelimiterOf(delimiters);
    std::string bytes = Text(value);
    bytes += static_cast<char>(delimiter);
    if (delimiter == '\r') bytes += '\n';
    if (OpenFileEntry* e = OpenFileByRef(file)) {
        if (!AppendToFile(*e, bytes.data(), bytes.size())) RaiseRuntimeError(kErrFileWrite);
        return;
    }
    // The run's report and trace files, by their numbers 1 and 2.
    std::FILE* f = file != 0 ? ReportTraceFile(static_cast<double>(file)) : nullptr;
    if (f == nullptr || std::fseek(f, 0, SEEK_END) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        RaiseRuntimeError(kErrFileWrite);
}

void fileRewind(int32_t file) {
    OpenFileEntry* e = OpenFileByRef(file);
    if (e == nullptr) {
        RaiseRuntimeError(kErrFileRewind);
        return;
    }
    ResetBuffer(*e);
    if (lseek(e->fd, 0, SEEK_SET) != 0) {
        RaiseRuntimeError(kErrFileRewind);
        return;
    }
    e->mark = 0;
}

void fileClose(int32_t file) {
    OpenFileEntry* e = OpenFileByRef(file);
    if (e == nullptr) {
        RaiseRuntimeError(kErrFileClose);
        return;
    }
    CloseOpenFile(*e);
}

int32_t fileEndOfFile(int32_t file) {
    OpenFileEntry* e = OpenFileByRef(file);
    if (e == nullptr) {
        RaiseRuntimeError(kErrFileEnd);
        return 0;
    }
    if (e->position >= 0 && e->position < e->count) return 0;
    struct stat st{};
    if (fstat(e->fd, &st) != 0) {
        RaiseRuntimeError(kErrFileEnd);
        return 0;
    }
    return e->mark >= st.st_size ? 1 : 0;
}

int32_t fileGetDelimiter(int32_t) { return gLastDelimiter == '\r' ? 1 : 0; }

void stripLFs(int32_t on) { gStripLFs = on; }

int32_t FileExists(const unsigned char* name) {
    if (name == nullptr || name[0] == 0) return 0;
    struct stat st{};
    return stat(ResolveBlockPath(name, true).c_str(), &st) == 0 ? 1 : 0;
}

void FileDelete(const unsigned char* name) {
    const std::string path = ResolveBlockPath(name);
    if (RefuseOpenDocument(path)) return;
    if (unlink(path.c_str()) != 0) RaiseRuntimeError(kErrFileDelete);
}

int32_t FileIsOpen(const unsigned char* name) {
    if (name == nullptr || name[0] == 0) return 0;
    const std::string path = ResolveBlockPath(name, true);
    // Block code's own open files are in use too.
    return OpenFileByPath(path) != nullptr || WinFileIsOpen(path.c_str()) ? 1 : 0;
}

unsigned char* FileGetPathName(unsigned char* result, int32_t file) {
    result[0] = 0;
    if (const OpenFileEntry* e = OpenFileByRef(file)) SetResultPath(result, e->path);
    return result;
}

int32_t CreateFolder(const unsigned char* path) {
    if (path == nullptr || path[0] == 0) return 1;
    return mkdir(ResolveBlockPath(path).c_str(), 0777) == 0 ? 0 : 1;
}

unsigned char* StripPathIfLocal(unsigned char* result, const unsigned char* path) {
    const std::string text = Text(path);
    std::memmove(result, path, path[0] + 1u);
    const std::string model = ModelFolder();
    if (model.empty()) return result;
    const std::string folder = MacRomanToUtf8(text.substr(0, text.rfind('/') == std::string::npos ? 0 : text.rfind('/')));
    std::string modelFolder = model;
    while (modelFolder.size() > 1 && modelFolder.back() == '/') modelFolder.pop_back();
    if (folder.empty() || strcasecmp(folder.c_str(), modelFolder.c_str()) != 0) return result;
    const std::string leaf = text.substr(text.rfind('/') + 1);
    result[0] = static_cast<unsigned char>(leaf.size());
    std::memcpy(result + 1, leaf.data(), leaf.size());
    return result;
}

int32_t GetDirectoryContents(const unsigned char* folderPath, KORVAN_ARRAY_PARAMS(names), KORVAN_ARRAY_PARAMS(kinds)) {
    static const unsigned char kNoText[1] = {0};
    const ArrayArg n = KORVAN_ARRAY_ARG(names), k = KORVAN_ARRAY_ARG(kinds);
    if (n.number == 0 || n.type != kTypeString || n.rowBytes != 256) {
        error(kMsgNamesArray, kNoText, false);
        return 0;
    }
    if (k.number == 0 || k.type != kTypeInteger || k.rowBytes != 4) {
        error(kMsgKindsArray, kNoText, false);
        return 0;
    }
    CBlock* block = CurrentBlock();
    if (block == nullptr) return 0;
    ReplaceDynArrayStorage(block, n.number, nullptr);
    ReplaceDynArrayStorage(block, k.number, nullptr);
    // Listed as the File Manager lists a folder by index: by name ignoring case, without
    // the Finder-information side file, only names with a Mac form.
    std::vector<FolderEntry> listed;
    const std::string folder = ResolveBlockPath(folderPath);
    if (!ListFolder(folder, &listed)) return 0;
    if (const int32_t leftOut = NamesWithoutText(folder); leftOut > 0) {
        const std::string text = std::to_string(leftOut) + (leftOut == 1 ? " name holds" : " names hold") +
                                 " characters that the program's text cannot show and " + (leftOut == 1 ? "was" : "were") +
                                 " left out of the list of the folder " + Utf8ToMacRoman(folder);
        Str255 message;
        message[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
        std::memcpy(message + 1, text.data(), message[0]);
        error(0, message, false);
    }
    std::vector<std::pair<std::string, bool>> entries;
    for (const FolderEntry& f : listed)
        if (!f.macName.empty() && f.macName.size() <= 255) entries.emplace_back(f.macName, f.isFolder);
    const int32_t count = static_cast<int32_t>(entries.size());
    int32_t room = 0;
    Handle nameStorage = nullptr, kindStorage = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (i == room) {
            room += kListGrowth;
            nameStorage = ResizeDynArray(n.number, room * 256, kArrayMemoryMessage);
            kindStorage = nameStorage != nullptr ? ResizeDynArray(k.number, room * 4, kArrayMemoryMessage) : nullptr;
            if (nameStorage == nullptr || kindStorage == nullptr) return 0;
        }
        unsigned char* cell = reinterpret_cast<unsigned char*>(*nameStorage) + i * 256;
        cell[0] = static_cast<unsigned char>(entries[i].first.size());
        std::memcpy(cell + 1, entries[i].first.data(), entries[i].first.size());
        reinterpret_cast<int32_t*>(*kindStorage)[i] = entries[i].second ? 1 : 0;
    }
    if (count > 0) {
        if (ResizeDynArray(n.number, count * 256, kArrayMemoryMessage) == nullptr ||
            ResizeDynArray(k.number, count * 4, kArrayMemoryMessage) == nullptr)
            return 0;
    }
    return count;
}

}  // namespace runtime
