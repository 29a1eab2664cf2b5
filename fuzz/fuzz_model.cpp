// fuzz/fuzz_model.cpp
// Reads the input as a model file, with a library of one block type open so that block
// records bind and their stored data is converted. A model that reads is written and
// read back twice: the second and third writes must give the same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/PreferenceGlobals.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put8(Bytes& b, int v) { b.push_back(uint8_t(v)); }
void Put16(Bytes& b, int v) { int16_t s = int16_t(v); b.insert(b.end(), reinterpret_cast<uint8_t*>(&s), reinterpret_cast<uint8_t*>(&s) + 2); }
void Put32(Bytes& b, int32_t v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
void PutName(Bytes& b, const std::string& s) {
    Put8(b, int(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    if ((s.size() + 1) % 2 != 0) Put8(b, 0);
}

// The block type "Tank" of the model tests: two data handles, an output and an input, a
// number field, a check box and a 2 x 2 data table, two statics and a real array.
Bytes TankPARM() {
    Bytes b;
    Put8(b, 2); Put8(b, 0); Put16(b, 2800); Put32(b, 0); Put32(b, 1000); Put16(b, 0); Put8(b, 0); Put8(b, 0);
    Put8(b, 2); Put8(b, 84); Put8(b, 0); Put8(b, 0); Put32(b, 0x1234); Put16(b, 0); Put32(b, 2000);
    b.insert(b.end(), 16, 0);
    Put16(b, 2);
    for (int i = 0; i < 2; ++i) {
        Put8(b, i == 0 ? 1 : 0); Put8(b, 0);
        Put16(b, 10 * i); Put16(b, 0); Put16(b, 10 * i + 8); Put16(b, 8);
    }
    return b;
}
Bytes TankMSTA() {
    Bytes b;
    Put16(b, 0); Put16(b, 0); Put16(b, 100); Put16(b, 200); Put32(b, 0); Put32(b, 0);
    struct Item { int kind, item, rows, columns; const char* name; };
    const Item items[] = {{5, 1, 0, 0, "Rate"}, {2, 2, 0, 0, "On"}, {7, 3, 2, 2, "Table"}};
    Put16(b, 3);
    for (const Item& it : items) {
        Put8(b, it.kind); Put8(b, 0); Put8(b, it.item); Put8(b, 0);
        Put16(b, it.rows); Put8(b, it.columns); Put8(b, 0);
        PutName(b, it.name);
    }
    return b;
}
Bytes TankMSTT() {
    Bytes b;
    Put32(b, 12); Put32(b, 42); Put16(b, 3); Put16(b, 0);
    struct Var { int kind, handle, count; const char* name; };
    const Var vars[] = {{3, 0, 1, "Count"}, {6, 0, 1, "Level"}, {6, 1, 0, "History"}};
    for (const Var& v : vars) {
        Put8(b, v.kind); Put8(b, v.handle); Put16(b, 0); Put32(b, v.count);
        PutName(b, v.name);
    }
    return b;
}
Bytes TankDITL() {
    Bytes b;
    Put16(b, 2);
    for (const char* t : {"Rate", "On", "Table"}) {
        Put32(b, 0); Put16(b, 0); Put16(b, 0); Put16(b, 10); Put16(b, 50); Put8(b, 8);
        b.push_back(uint8_t(std::strlen(t)));
        b.insert(b.end(), t, t + std::strlen(t));
        if (std::strlen(t) % 2 != 0) Put8(b, 0);
    }
    return b;
}

struct Scratch {
    std::string folder;
    std::string model;
    std::string first;
    std::string second;
};

const Scratch& Setup() {
    static const Scratch scratch = [] {
        struct stat st{};
        std::string base = (::stat("/dev/shm", &st) == 0 && ::access("/dev/shm", W_OK) == 0) ? "/dev/shm" : "/tmp";
        Scratch s;
        s.folder = base + "/fuzz_model." + std::to_string(::getpid());
        std::filesystem::create_directories(s.folder);
        s.model = s.folder + "/input.mok";
        s.first = s.folder + "/first.mok";
        s.second = s.folder + "/second.mok";

        FSSpec fsSpec;
        PathToFSSpec(s.folder + "/Tanks.lik", &fsSpec);
        HCreate(fsSpec.vRefNum, fsSpec.parID, fsSpec.name, kKorvanCreator, kLibraryType);
        HCreateResFile(fsSpec.vRefNum, fsSpec.parID, fsSpec.name);
        const int16_t ref = HOpenResFile(fsSpec.vRefNum, fsSpec.parID, fsSpec.name, 3);
        UseResFile(ref);
        const std::pair<ResType, Bytes> resources[] = {
            {'PARM', TankPARM()}, {'MSTA', TankMSTA()}, {'MSTT', TankMSTT()}, {'DITL', TankDITL()}};
        for (const auto& [type, bytes] : resources) {
            Handle h = NewHandle(Size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            AddResource(h, type, 1024, reinterpret_cast<const unsigned char*>("\x04Tank"));
        }
        CloseResFile(ref);

        gLibsHandler = new CLibsHandler;
        gLibsHandler->ILibsHandler();
        fileGet where = {};
        where.vRefNum = fsSpec.vRefNum;
        where.dirID = fsSpec.parID;
        std::memcpy(where.fileName, fsSpec.name, fsSpec.name[0] + 1u);
        if (gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false) == nullptr)
            std::abort();
        // A library recorded in a folder that is not there is otherwise looked for through
        // the whole volume, which here is the whole file system: minutes per input.
        gAutoSearch = false;
        return s;
    }();
    return scratch;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads `path`; null when the reader refused it.
CWorkSht* TryRead(const std::string& path, ModelDocument* doc) {
    CWorkSht* ws = nullptr;
    TRY {
        ws = ReadModelFile(path, doc);
    } CATCH {
        ws = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    return ws;
}

// Reads `from` and writes what was read to `to`; false when the reader refused it.
bool RoundTrip(const std::string& from, const std::string& to) {
    ModelDocument doc;
    CWorkSht* ws = TryRead(from, &doc);
    if (ws == nullptr)
        return false;
    WriteModelFile(to, ws, doc);
    ws->Dispose();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Scratch& s = Setup();
    WriteFile(s.model, data, size);
    if (!RoundTrip(s.model, s.first))
        return 0;
    // Reading renumbers what it cannot keep (an object stored without a block number gets
    // one) and records each object's number as read as its previous number, so the first
    // write can differ from the input; from then on a model must come back as written.
    if (!RoundTrip(s.first, s.second) || !RoundTrip(s.second, s.model))
        std::abort();   // what we wrote must read
    if (ReadFile(s.second) != ReadFile(s.model))
        std::abort();
    return 0;
}
