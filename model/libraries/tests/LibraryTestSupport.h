// model/libraries/tests/LibraryTestSupport.h
#pragma once
// Fixtures of the library tests: a scratch folder to hold library files, the libraries
// handler with gLibs, and builders of library files with block types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CList.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

namespace libtest {

using namespace modeltest;

// Gives each test its own scratch folder, a fresh libraries handler and a clock it can set. Tests
// write a file with MakeFile, load it with Open, and read results back through BlockNames,
// OpenNames or Registry. SetUp has to run first, since it finds the volume and directory numbers
// that MakeFile and Open use. TearDown closes the libraries before it drops the list and the
// handler, because closing a library also changes the registry.
class LibraryFixture : public testing::Test {
protected:
    void SetUp() override {
        dialogs::ClearAlertLog();
        FSSpec fsSpec;
        // The file "probe" is not created; its path serves to get the folder's volume and
        // directory numbers.
        PathToFSSpec(folder_ + "/probe", &fsSpec);
        vRefNum_ = fsSpec.vRefNum;
        dirID_ = fsSpec.parID;
        gKorvanUserNumber = 1;
        CtoP(gKorvanUserNumberStr, "1");
        // A function without captures can read gMinute because it is static. For the same reason
        // its value outlives a test and is set again here.
        gRegistryMinute = [] { return static_cast<int16_t>(gMinute); };
        gMinute = 30;
        gLibsHandler = new CLibsHandler;
        gLibsHandler->ILibsHandler();
        gAutoSearch = true;
    }
    void TearDown() override {
        CloseAll();
        __ForgetObject(gLibs);
        __ForgetObject(gLibsHandler);
        ResetLibraryDialogs();
        ResetModelDocuments();
        dialogs::ClearAlertLog();
    }
    static void CtoP(Str255 p, const char* c) {
        p[0] = static_cast<unsigned char>(std::strlen(c));
        // The length must fit in one byte, so c may have at most 255 characters; no terminator is
        // written.
        std::memcpy(p + 1, c, p[0]);
    }
    void CloseAll() {
        while (gLibs != nullptr && gLibs->GetNumItems() > 0) {
            CObject* lib = gLibs->NthItem(1);
            // Taken out of the list before it is disposed, so gLibs does not hold a dead object.
            gLibs->Remove(lib);
            lib->Dispose();
        }
    }
    fileGet Where(const std::string& name) const {
        fileGet w = {};
        w.vRefNum = vRefNum_;
        w.dirID = dirID_;
        CtoP(w.fileName, name.c_str());
        return w;
    }
    // An empty library file in the folder, with the given resources (memory order).
    void MakeFile(const std::string& name,
                  const std::vector<std::tuple<ResType, int16_t, std::string, Bytes>>& resources = {},
                  OSType type = kLibraryType) {
        Str255 n;
        CtoP(n, name.c_str());
        HCreate(vRefNum_, dirID_, n, 'DORO', type);
        HCreateResFile(vRefNum_, dirID_, n);
        const int16_t ref = HOpenResFile(vRefNum_, dirID_, n, 3);
        UseResFile(ref);
        // Here type is the resource type and hides the file type parameter, which HCreate has
        // already used.
        for (const auto& [type, id, resName, bytes] : resources) {
            Handle h = NewHandle(static_cast<Size>(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            Str255 rn;
            CtoP(rn, resName.c_str());
            // The handle passes to the current resource file, which writes it out and frees it on
            // closing.
            AddResource(h, type, id, rn);
        }
        CloseResFile(ref);
    }
    CLibrary* Open(const std::string& name) {
        fileGet w = Where(name);
        return gLibsHandler->OpenLibrary(&w, nullptr, nullptr, false);
    }
    static std::vector<std::string> BlockNames(CLibrary* lib) {
        std::vector<std::string> names;
        for (int32_t i = 1; i <= lib->blockList->GetNumItems(); ++i)
            names.push_back(ToString(static_cast<CVocab*>(lib->blockList->NthItem(i))->vocabName));
        return names;
    }
    static std::vector<std::string> OpenNames() {
        std::vector<std::string> names;
        for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i)
            names.push_back(ToString(static_cast<CLibrary*>(gLibs->NthItem(i))->fileName));
        return names;
    }
    std::string Registry() const {
        std::FILE* f = std::fopen((folder_ + "/libshare.dat").c_str(), "rb");
        // Tells a missing registry from an empty one, which would give "".
        if (f == nullptr) return "(none)";
        std::string s;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }

    static inline int gMinute = 30;
    ProgramTexts texts_;
    const testsupport::TempFolder temp_{"libs"};
    // Built from temp_, so it must stay declared after it.
    const std::string folder_ = temp_.Path();
    int16_t vRefNum_ = 0;
    int32_t dirID_ = 0;
};

}  // namespace libtest
