// tools/vorlc/LibraryWriter.cpp
#include "tools/vorlc/LibraryWriter.h"

#include "devtools/compiler/CompileError.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

#include <cstring>
#include <ctime>
#include <filesystem>

namespace vorlc {

namespace {

constexpr ResType kBlockTypes[] = {'PICT', 'MCOD', 'MOBJ', 'HELP', 'styl', 'VORL', 'CLST',
                                   'DITL', 'MSTA', 'PARM', 'WKST', 'MSTT', 'MCO2', 'DBUG'};
constexpr int16_t kFirstNumber = 1024;
constexpr uint32_t kMacEpochOffset = 2082844800u;   // 1904 to 1970

Handle HandleOf(const void* data, size_t size) {
    Handle h = NewHandle(static_cast<Size>(size));
    if (h && size) BlockMoveData(data, *h, static_cast<Size>(size));
    return h;
}

// A fresh number of at least 1024 for the type in the current file.
int16_t FreshNumber(ResType type) {
    int16_t id = Unique1ID(type);
    while (id < kFirstNumber) id = Unique1ID(type);
    return id;
}

void Write(Handle h, ResType type, ConstStr255Param name) {
    if (!h) return;
    if (GetHandleSize(h) == 0) {
        DisposeHandle(h);
        return;
    }
    AddResource(h, type, FreshNumber(type), name);
}

Handle MakeParm(const vorl::CompiledBlock& block, int16_t connectors, bool debugging) {
    std::vector<uint8_t> p(parm::kHeaderSize + parm::kConnectorSize * connectors, 0);
    p[parm::kNumDataHandles] = static_cast<uint8_t>(block.numDataHandles);
    p[parm::kBlockKind] = 0;
    parm::Put16(p.data(), parm::kVersion, parm::kCurrentVersion);
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr)) + kMacEpochOffset;
    parm::Put32(p.data(), parm::kModifiedDate, static_cast<int32_t>(now));
    parm::Put16(p.data(), parm::kConMsgBase, block.firstConnectorMsg);
    p[parm::kMachineFlags] = 2;
    p[parm::kSysMsgCount] = vorl::kSystemMessages;
    p[parm::kDebugMsgs] = block.debugMsgs ? 1 : 0;
    parm::Put32(p.data(), parm::kCodeCRC, block.sourceChecksum);
    parm::Put32(p.data(), parm::kCompileDate, static_cast<int32_t>(now));
    p[parm::kDebugCode] = debugging ? 1 : 0;
    p[31] = block.dragClone ? 1 : 0;
    parm::Put16(p.data(), parm::kNumConnectors, connectors);
    return HandleOf(p.data(), p.size());
}

Handle MakeClst(const std::vector<std::string>& names) {
    std::vector<uint8_t> c;
    for (const std::string& n : names) {
        c.push_back(static_cast<uint8_t>(n.size()));
        c.insert(c.end(), n.begin(), n.end());
        c.push_back(255);
    }
    c.push_back(0);
    return HandleOf(c.data(), c.size());
}

// 'MSTA' without dialog items: the frame, the two sizes (10-byte count) and no records.
Handle MakeMsta(const vorl::CompiledBlock& block) {
    std::vector<uint8_t> m(18, 0);
    parm::Put32(m.data(), 8, block.staticSize10);
    parm::Put32(m.data(), 12, block.dialogSize10);
    return HandleOf(m.data(), m.size());
}

void RemoveBlockType(ConstStr255Param name) {
    for (ResType type : kBlockTypes) {
        while (Handle h = Get1NamedResource(type, name)) {
            RemoveResource(h);
            DisposeHandle(h);
        }
    }
}

}  // namespace

std::string CompileIntoLibrary(const BlockTypeFiles& files) {
    if (files.blockName.empty() || files.blockName.size() > 31) return "A block type's name has 1 to 31 characters.";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(files.source.data());
    src.size = static_cast<int32_t>(files.source.size());
    src.connectors = files.connectors;
    src.debugging = files.debugging;
    vorl::CompiledBlock block;
    vorl::CompileErrorReport error;
    if (vorl::Compile(src, block, &error) != 0) {
        std::string text = error.message;
        if (!error.symbolName.empty()) text += " (" + error.symbolName + ")";
        text += error.level > 0 ? " in include " + std::to_string(error.includeNumber) : "";
        return text + " at line " + std::to_string(error.line);
    }
    if (!std::filesystem::exists(files.libraryPath)) {
        if (CreateResFileAtPath(files.libraryPath) != noErr) {
            block.Dispose();
            return "The library " + files.libraryPath + " cannot be made.";
        }
    }
    const int16_t saved = CurResFile();
    const int16_t ref = OpenResFileAtPath(files.libraryPath, 3);
    if (ref == kResFileNotOpened) {
        block.Dispose();
        return "The library " + files.libraryPath + " cannot be opened.";
    }
    UseResFile(ref);
    Str255 name;
    name[0] = static_cast<unsigned char>(files.blockName.size());
    std::memcpy(name + 1, files.blockName.data(), files.blockName.size());
    RemoveBlockType(name);
    Write(HandleOf(files.source.data(), files.source.size()), 'VORL', name);
    Write(MakeClst(files.connectors), 'CLST', name);
    Write(MakeParm(block, static_cast<int16_t>(files.connectors.size()), files.debugging), 'PARM', name);
    Write(MakeMsta(block), 'MSTA', name);
    Write(block.code, 'MCOD', name);
    Write(block.mstt, 'MSTT', name);
    Write(block.dbug, 'DBUG', name);
    block.code = block.mstt = block.dbug = nullptr;   // the resource map owns them now
    const OSErr written = ResError();
    UpdateResFile(ref);
    const OSErr updated = ResError();
    CloseResFile(ref);
    if (saved) UseResFile(saved);
    if (written != noErr || updated != noErr) return "The library could not be written (error " + std::to_string(updated ? updated : written) + ").";
    return std::string();
}

}  // namespace vorlc
