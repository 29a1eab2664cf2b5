// model/files/ModelFile.h
#pragma once
// The whole model file: header, 'DOCU', 'WDST', 'LIBS', the global-array database and
// breakpoint records, the worksheet section and 'ENDF'. Nothing here needs a window, so
// build-time programs and tests write and read models with it.
//
// Writing a model:
//     CWorkSht* ws = new CWorkSht;
//     ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
//     CBlock* b = new CBlock;
//     b->IBlock(vocab, ws, Point{40, 60});      // a block type of an open library
//     b->PutInBlockLists(false);
//     ...                                       // wires: ws->MakeCon(&wire, false)
//     ModelDocument doc;                        // the document fields; defaults of a new model
//     doc.doc.endTime = 100.0;
//     WriteModelFile("/path/Sample.mok", ws, doc);
// Reading one (libraries of its 'LIBS' table are opened through gLibsHandler):
//     ModelDocument doc;
//     CWorkSht* ws = ReadModelFile("/path/Sample.mok", &doc);   // the caller disposes it
// Both raise the framework failure on a bad file (error 1 with message 85 and friends of
// string list 300, or the File Manager's error).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/blocks/CBreakPointList.h"
#include "model/files/ModelFileRecords.h"

class CKorvanFile;
class CResFile;
class CWorkSht;
struct KvDB;
struct ModelDocument;

// The connection attributes of a new model: visible, colour 5, width 1.
constexpr int32_t kNewModelConnectionAttributes = int32_t(0x80051000u);

// The global arrays of a model document, shared by the document's copies like a shared
// pointer. It keeps its database in one slot of its own, so that while the model is
// active the arrays block code creates land in the document.
class ModelDatabase {
public:
    KvDB* get() const { return holder_ != nullptr ? holder_->database : nullptr; }
    // A new holder owns `database` and frees it with `dispose`; other copies keep theirs.
    void reset(KvDB* database, void (*dispose)(KvDB*));
    void reset() { holder_.reset(); }
    friend bool operator==(const ModelDatabase& d, std::nullptr_t) { return d.get() == nullptr; }

    struct Holder {
        KvDB* database = nullptr;
        void (*dispose)(KvDB*) = nullptr;
        ~Holder();
    };

private:
    std::shared_ptr<Holder> holder_;
    friend void ActivateModelDatabase(ModelDocument* document);
};

// What a model file holds besides its worksheet; a new one holds a new model's settings.
struct ModelDocument {
    ModelDocument() { doc.connectionAttributes = kNewModelConnectionAttributes; }

    ModelFileHeader header;              // as read; writing always writes this machine, 2805
    ModelDocRecord doc;
    ModelNames names;
    LibraryTable libs;                   // as read; the writer builds it from the blocks
    ModelDatabase database;              // the global arrays; null for none
    // The breakpoint list; null until the model's first breakpoint is set. Reading a
    // model file always gives a new list.
    std::shared_ptr<CBreakPointList> breakpoints;
};

// Writes the whole file from its start; with `selectedOnly` only the selected objects.
void WriteKorvanModel(CKorvanFile* file, CResFile* resFile, CWorkSht* worksheet,
                      const ModelDocument& document, Boolean selectedOnly);
// Reads the file into `document` and the empty `worksheet`. With a position target the
// merge form: the document keeps its settings, what is read is merged at the target,
// selected, and `area` receives the rectangle it covers. `name` (may be null) is the
// file's name; a file older than 2800 read with a name and no target is converted: the
// name gets the conversion suffix and the answer is true. On failure `document` and the
// worksheet are left as they were.
Boolean ReadKorvanModel(CKorvanFile* file, CResFile* resFile, CWorkSht* worksheet,
                        ModelDocument* document, Point* target, Rect* area, StringPtr name);

// The document's global arrays become the active model's (the database that block code
// and the run's reset reach) and stay so until another document is activated; null
// leaves no model active. ReadModelFile activates the document it read.
void ActivateModelDatabase(ModelDocument* document);

// The same over a host path (UTF-8). ReadModelFile answers a new top-level worksheet.
// WriteModelFile writes a scratch file "es??????.mok" of a name no other save uses, in the
// folder of the model's file, and once that is complete and on the disk exchanges it with
// the model's file in one step: a save that fails leaves the model's file as it was, byte
// for byte, removes the scratch file and raises the real error. The saved file keeps the
// old one's permissions and group; a symbolic link is saved through to the file it names,
// and a file with other names (hard links) takes the new content in place. With
// `keepBackup` the previous version (when it was not empty) stays as the backup, the name
// with its last three characters replaced by "bak". With `selectedOnly` the file holds the
// selected objects alone. Answers what the user should hear although the model was saved
// (the previous version could not be named as the backup), or nothing.
std::string WriteModelFile(const std::string& path, CWorkSht* worksheet, const ModelDocument& document,
                           bool keepBackup = false, bool selectedOnly = false);
// Writes the model over its own file, truncating it first: what the user chose when the
// volume has no room for the scratch file beside it. A failure part way leaves the file
// damaged; the failure is raised.
void WriteModelFileInPlace(const std::string& path, CWorkSht* worksheet, const ModelDocument& document);
// Whether WriteModelFile could make the model's file at `path`, found without writing it:
// the folder must take a new file (a scratch file is made there and removed at once), and
// no folder or other non-file may stand at the path. noErr, or the file system's error.
OSErr CanMakeModelFileAt(const std::string& path);
CWorkSht* ReadModelFile(const std::string& path, ModelDocument* document);
// The bytes a save would write now (through a scratch file of the temporary folder, gone
// again at once), to tell whether anything the file holds has changed; empty when they
// cannot be written.
std::string ModelImage(CWorkSht* worksheet, const ModelDocument& document);

// Raises the failure that names what is wrong when `path` is no file that a model could be
// read from: a folder, a device, or a symbolic link that loops. Answers quietly otherwise
// (a file that is not there, or a pipe, is left to the File Manager).
void FailUnlessModelFileKind(const std::string& path);

constexpr int16_t kMsgConnectionsLost = 176;
constexpr int16_t kConversionAlert = 149;
