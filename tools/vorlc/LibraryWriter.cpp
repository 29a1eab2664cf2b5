// tools/vorlc/LibraryWriter.cpp
#include "tools/vorlc/LibraryWriter.h"

#include "devtools/compiler/CompileError.h"
#include "model/blocktypes/BlockHeader.h"
#include "shell/NameChecks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

#include <algorithm>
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

constexpr uint8_t kAnyConnectorType = 15;
constexpr int16_t kConnectorSide = 10, kConnectorPitch = 14, kIconWidth = 60;

bool IsOutputName(const std::string& name) {
    Str255 n;
    n[0] = static_cast<unsigned char>(name.size());
    std::memcpy(n + 1, name.data(), name.size());
    Boolean output = false;
    ConNameBad(n, &output);
    return output;
}

Handle MakeParm(const vorl::CompiledBlock& block, const std::vector<std::string>& names, bool debugging) {
    const int16_t connectors = static_cast<int16_t>(names.size());
    std::vector<uint8_t> p(parm::kHeaderSize + parm::kConnectorSize * connectors, 0);
    // Connectors without an icon: inputs down the left side, outputs down the right.
    int16_t inputs = 0, outputs = 0;
    for (int16_t k = 0; k < connectors; ++k) {
        const bool output = IsOutputName(names[k]);
        uint8_t* r = p.data() + parm::kHeaderSize + parm::kConnectorSize * k;
        r[0] = output ? 1 : 0;
        r[1] = kAnyConnectorType;
        const int16_t top = static_cast<int16_t>(kConnectorPitch * (output ? outputs++ : inputs++));
        const int16_t left = output ? kIconWidth - kConnectorSide : 0;
        parm::Put16(r, 2, top);
        parm::Put16(r, 4, left);
        parm::Put16(r, 6, static_cast<int16_t>(top + kConnectorSide));
        parm::Put16(r, 8, static_cast<int16_t>(left + kConnectorSide));
    }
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
    for (const std::string& c : files.connectors) {
        Str255 n;
        n[0] = static_cast<unsigned char>(std::min<size_t>(c.size(), 255));
        std::memcpy(n + 1, c.data(), n[0]);
        Boolean output = false;
        if (c.size() > 255 || ConNameBad(n, &output))
            return "\"" + c + "\" is not a connector name (letters, digits and underscores ending in In or Out).";
    }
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
    Write(MakeParm(block, files.connectors, files.debugging), 'PARM', name);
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
