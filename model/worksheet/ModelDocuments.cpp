// model/worksheet/ModelDocuments.cpp
#include "model/worksheet/ModelDocuments.h"

#include <filesystem>
#include <system_error>

#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/docs/CDocument.h"
#include "framework/docs/CFile.h"
#include "toolbox/files/Files.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {

// Tells whether a path names a file the program holds open, and keeps the pointer to the object
// that answers for model documents. IsOpenDocumentFile asks that object first, then the open
// resource files, and last walks the application's directors for document windows. Until start-up
// installs another object, a default that holds no files answers.
ModelDocuments sNoDocuments;
ModelDocuments* sDocuments = &sNoDocuments;

}  // namespace

ModelDocuments& TheModelDocuments() { return *sDocuments; }
// Only the address is kept, so the object has to stay alive until another is set or
// ResetModelDocuments is called.
void SetModelDocuments(ModelDocuments& documents) { sDocuments = &documents; }
void ResetModelDocuments() { sDocuments = &sNoDocuments; }

namespace {

// The file of a document window, when it has one: the same file as `path`.
bool DocumentHolds(CDocument* doc, const std::string& path) {
    if (doc->file == nullptr) return false;
    // A plain text window lets its file go when it closes (asking about its edits).
    Str255 itsClass;
    doc->GetClassNameTCL(itsClass);
    // A Pascal string: octal 010 is the length byte, 8 for the letters of CTextDoc.
    static constexpr unsigned char kTextClass[] = "\010CTextDoc";
    if (EqualString(itsClass, kTextClass, true, true)) return false;
    FSSpec spec;
    doc->file->GetFSSpec(&spec);
    std::string held;
    if (FSSpecToPath(&spec, &held) != noErr) return false;
    std::error_code ec;
    // Compares the files themselves, so different spellings of a path or a link still match; an
    // error, such as a missing file, counts as not held.
    return std::filesystem::equivalent(held, path, ec);
}

}  // namespace

Boolean IsOpenDocumentFile(const std::string& path) {
    if (path.empty()) return false;
    if (TheModelDocuments().HoldsModelFile(path) || ResFileAtPath(path) != 0) return true;
    // Before the application object exists there are no document windows to search.
    if (gApplication == nullptr || gApplication->directors == nullptr) return false;
    CList* directors = gApplication->directors;
    for (int32_t i = 1; i <= directors->GetNumItems(); ++i) {
        CObject* item = directors->NthItem(i);
        if (member(item, CDocument) && DocumentHolds(static_cast<CDocument*>(item), path)) return true;
    }
    return false;
}
