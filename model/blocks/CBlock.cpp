// model/blocks/CBlock.cpp
#include "model/blocks/CBlock.h"
#include "model/worksheet/BlockCallChanges.h"

#include <cstring>

#include "model/blocks/BlockCallState.h"
#include "model/blocks/SimulateFlag.h"
#include "model/blocks/TypedValues.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/DebuggerWindows.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocks/ErrorReporter.h"
#include "machine/KeptInPlace.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Builds a block on a worksheet, owns its data and frees it, and gives access to its connectors.
// The shared state is the dataHandles table: numVars addresses of variable handles, then one
// signed node number per connector. IBlock fills it from a block type, or leaves an empty block
// for the record reader, which later calls LinkNodes to hand out nodes. RelinkAllNodes turns the
// nodes into addresses of worksheet values inside data handle 0, and the indexed connector calls
// read and write through those addresses. Dispose needs the table until variables and nodes are
// gone.
DEFINE_CLASS_INFO(CBlock, CWorkShtObj)

uint64_t gSimulateFlagChanges = 0;
uint64_t gReportMarkChanges = 0;

namespace {
constexpr int16_t kObjectNames = 200;
constexpr int16_t kBlockTypeName = 2;
constexpr int16_t kErrGetConnector = 146;
constexpr int16_t kErrSetConnector = 147;

// The frame of a block type's icon moved to (0, 0) and then to `where`; the empty
// rectangle at `where` without an icon.
Rect IconFrame(CVocab* vocab, Point where) {
    Rect frame = {where.v, where.h, where.v, where.h};
    Handle pict = vocab != nullptr ? vocab->Res(kVocabPICT) : nullptr;
    if (pict == nullptr)
        return frame;
    LoadResource(pict);
    // Ten bytes are the 16-bit size and the 8-byte frame; a shorter picture has no frame to read.
    if (*pict == nullptr || GetHandleSize(pict) < 10)
        return frame;
    Rect pf;
    std::memcpy(&pf, *pict + 2, sizeof pf);   // picFrame after the 16-bit size
    // Only the frame's extent counts: with a frame from 20 to 52 and where.v 100, the bottom is
    // 100 + 32 = 132.
    frame.bottom = static_cast<int16_t>(where.v + (pf.bottom - pf.top));
    frame.right = static_cast<int16_t>(where.h + (pf.right - pf.left));
    return frame;
}
}  // namespace

// With a null vocab the block gets a frame of no size, no table and no nodes; the record reader
// builds it this way and then takes the fields from the file.
void CBlock::IBlock(CVocab* vocab, CWorkSht* worksheet, Point where) {
    BlockCallsChanged();
    Rect frame = IconFrame(vocab, where);
    IWorkShtObj(&frame, worksheet);

    // The pointers are cleared first because later steps test them: Dispose frees what is not
    // null, and the record reader disposes of an existing drawList before it puts in its own.
    itsVocab = nullptr;
    libIndex = 0;
    staticSize = dialogSize = 0;
    loadCount = 0;
    executing = messageGuard = 0;
    openDoc = nullptr;
    savedRect = Rect{0, 0, 0, 0};
    savedPoint = Point{0, 0};
    for (CObject*& p : plotters) p = nullptr;
    serverList = nullptr;
    columnWidths = nullptr;
    sections = nullptr;
    radioList = nullptr;
    drawList = nullptr;
    hWorkSht = hConTexts = nullptr;
    controlPane = nullptr;
    sensitivity = nullptr;
    reportOn = traceOn = feedback = lastTab = reportSent = highlight = optimizer = 0;
    numVars = 0;
    conMsgBase = 0;
    dataHandles = nullptr;
    adviseRecords = debugDoc = embeds = nullptr;
    zero = 0;
    for (int32_t& w : reservedWords) w = 0;
    keptRecords = nullptr;
    label[0] = 0;
    blockTypeName[0] = 0;
    showLabel = 1;
    libraryFlag = 1;
    simulateFlag = 1;
    msgLimit = kDefaultMessageLimit;
    currentMessage = -1;

    if (vocab != nullptr) {
        numCons = static_cast<uint8_t>(vocab->NumConnectors());
        itsVocab = vocab;
        Handle parmH = vocab->blockHeader;
        // The count is taken as an unsigned byte, so 200 stays 200 and does not turn negative
        // where char is signed.
        numVars = parmH != nullptr ? static_cast<uint8_t>((*parmH)[parm::kNumDataHandles]) : 0;
        conMsgBase = vocab->ConMsgBase();
        msgLimit = static_cast<uint8_t>(vocab->MessageBase());
        libIndex = vocab->itsLibrary != nullptr ? LibraryPosition(vocab->itsLibrary) : 0;

        // Four bytes per entry, variables first: with 3 variables and 2 connectors the table has
        // 20 bytes and connector 1 lies at 4 * (3 + 1) = 16. A block with neither still gets one
        // zero entry, so the handle is never empty.
        int32_t entries = numVars + numCons;
        dataHandles = NewHandleClear(entries > 0 ? 4 * entries : 4);
        if (dataHandles == nullptr)
            Failure(memFullErr, 0);
        std::memcpy(blockTypeName, vocab->vocabName, vocab->vocabName[0] + 1u);
        // Must follow the table and both counts, since SetNode drops a node when there is no table
        // or the connector is out of range.
        AllocateNodes();

        Handle msta = vocab->Res(kVocabMSTA);
        if (msta != nullptr) {
            LoadResource(msta);
            // The item table stays locked while another resource may be loaded and the data handle
            // is allocated; its former state is put back on the failure path too.
            SignedByte mstaState = HGetState(msta);
            HLock(msta);
            AreaSizes(vocab, &staticSize, &dialogSize);
            int32_t header = HeaderSize();
            Handle data0 = NewHandleClear(header + staticSize + dialogSize);
            if (data0 == nullptr) {
                HSetState(msta, mstaState);
                Failure(memFullErr, 0);
            }
            // Entered in the table before it is filled, so from here the block owns the handle and
            // Dispose will free it.
            reinterpret_cast<uint32_t*>(*dataHandles)[0] = arena::AddressOf(data0);
            HLock(data0);
            // The first long is the header's own size. The record writer starts saving handle 0 at
            // that offset, which keeps the session's addresses out of the file.
            parm::Put32(*data0, 0, header);
            parm::Put32(*data0, kData0CodeEntry,
                        static_cast<int32_t>(arena::AddressOf(vocab->Res(kVocabMCOD))));
            parm::Put32(*data0, kData0Block, static_cast<int32_t>(arena::AddressOf(this)));
            CreateData0(msta, *data0 + header, 0);
            HUnlock(data0);
            HSetState(msta, mstaState);
        }
        BuildAnimationList();
    }
    objKind = kObjLibraryBlock;
}

// Takes the sizes from MSTT, except on machine type 1, and otherwise from MSTA; with neither at
// hand both are 0. Only MSTT is loaded here, so the caller must have loaded MSTA beforehand.
void CBlock::AreaSizes(CVocab* vocab, int32_t* statics, int32_t* dialog) {
    *statics = *dialog = 0;
    Handle mstt = vocab->Res(kVocabMSTT);
    if (mstt != nullptr && gMachineType != 1)
        LoadResource(mstt);
    Handle msta = vocab->Res(kVocabMSTA);
    if (mstt != nullptr && gMachineType != 1 && *mstt != nullptr && GetHandleSize(mstt) >= 8) {
        *statics = parm::Get32(*mstt, kMsttStaticSizeOffset);
        *dialog = parm::Get32(*mstt, kMsttDialogSizeOffset);
    } else if (msta != nullptr && *msta != nullptr && GetHandleSize(msta) >= kMstaCountOffset) {
        *statics = parm::Get32(*msta, kMstaStaticSizeOffset);
        *dialog = parm::Get32(*msta, kMstaDialogSizeOffset);
    }
    // A damaged size, from either table, must not make a huge or negative data handle.
    if (*statics < 0 || *statics > 0x1000000) *statics = 0;
    // Each area is judged alone: 0x1000000 bytes still passes, one byte more or a negative size
    // counts as 0, and the other area keeps its value.
    if (*dialog < 0 || *dialog > 0x1000000) *dialog = 0;
}

// Remembers the arena address of the block's variable area, so that AddressOf runs only after a
// change.
uint32_t CBlock::ContextAddress() {
    Handle h = DataHandle(0);
    Ptr p = h != nullptr ? *h : nullptr;
    // Both are compared because a handle can stay the same while its memory moves, and a new
    // handle can come to use the same memory.
    if (h != knownContextHandle_ || p != knownContext_) {
        knownContextHandle_ = h;
        knownContext_ = p;
        knownContextAddress_ = arena::AddressOf(p);
    }
    return knownContextAddress_;
}

// The order matters: documents close while the data still exists, and variables and nodes go
// before the table that names them.
void CBlock::Dispose() {
    BlockCallsChanged();
    if (gAbortedBlock == this)
        gAbortedBlock = nullptr;
    TheBlockArrays().BlockDisposed(this);
    CloseDocs(nullptr);
    __ForgetObject(radioList);
    for (int32_t i = 0; i < numVars; ++i) {
        Handle h = DataHandle(i);
        if (h != nullptr) {
            // Another block's variable area may come to lie where this one did.
            if (i == 0) machine::ForgetKeptInPlace(arena::AddressOf(*h));
            HUnlock(h);
            DisposeHandle(h);
            // Cleared at once, so that later steps looking up this variable do not find a freed
            // handle.
            reinterpret_cast<uint32_t*>(*dataHandles)[i] = 0;
        }
    }
    for (CObject*& p : plotters) __ForgetObject(p);
    DisposeNodes();
    __ForgetObject(sensitivity);
    ForgetTypedValues(this);
    if (drawList != nullptr) {
        TheWorksheetView().DisposeDrawList(drawList);   // with its objects
        drawList = nullptr;
    }
    // Not earlier: the variable loop and DisposeNodes both read this table.
    __ForgetHandle(dataHandles);
    __ForgetHandle(columnWidths);
    DisposePanes();
    __ForgetObject(embeds);
    __ForgetObject(keptRecords);
    CWorkShtObj::Dispose();
}

// A null vocab closes the documents whatever the block's type; otherwise only blocks of that very
// type respond.
void CBlock::CloseDocs(CVocab* vocab) {
    if (vocab != nullptr && vocab != itsVocab)
        return;
    CWorkShtObj::CloseDocs(vocab);
    __ForgetObject(debugDoc);
    __ForgetObject(openDoc);
}

// Same choice by type as CloseDocs, but openDoc stays open.
void CBlock::CloseDebuggerDocs(CVocab* vocab) {
    if (vocab != nullptr && vocab != itsVocab)
        return;
    CWorkShtObj::CloseDebuggerDocs(vocab);
    __ForgetObject(debugDoc);
}

void CBlock::CloseTextAnimation() { __ForgetObject(controlPane); }

// True only when a new window was made. A window already open is brought forward and the answer is
// false, as it is for a type without source.
Boolean CBlock::OpenDebuggingWindow() {
    if (itsVocab == nullptr || itsVocab->Res(kVocabVORL) == nullptr)
        return false;   // no source to show
    if (itsWorkSht != nullptr)
        itsWorkSht->TopWorkSht()->OpenBreakPoints();
    if (debugDoc != nullptr) {
        TheWorksheetView().SelectWindow(debugDoc);
        return false;
    }
    Boolean opened = false;
    TRY {
        debugDoc = TheDebuggerWindows().NewBlockDebuggerWindow(this);
        opened = debugDoc != nullptr;
    } CATCH {
        __ForgetObject(debugDoc);
        NO_PROPAGATE;   // reported where it failed; the window does not open
    } ENDTRY
    if (opened)
        TheWorksheetView().SelectWindow(debugDoc);
    return opened;
}

// The picture and region belong to the block type, so dropping them here affects every block that
// shares it.
void CBlock::DisposeBitPic() {
    if (itsVocab == nullptr)
        return;
    __ForgetHandle(itsVocab->iconPicture);
    __ForgetHandle(itsVocab->iconRegion);
}

void CBlock::GetLabel(Str255 text) { std::memcpy(text, label, label[0] + 1u); }

void CBlock::SetLabel(ConstStr255Param text) {
    // The caller's string is shortened with the label, as callers rely on.
    unsigned char* caller = const_cast<unsigned char*>(text);
    // The length byte is cut before the copy, which keeps the copy within the label field. A
    // longer string is changed in place, so it must lie in writable memory.
    if (caller[0] > kLabelLength)
        caller[0] = kLabelLength;
    std::memcpy(label, caller, caller[0] + 1u);
    RefreshArea(0, true);
}

// Does nothing until the worksheet has a pane. A positive grow widens the area, as a negative
// inset moves each edge outwards: with 3, edges 10 and 50 become 7 and 53.
void CBlock::RefreshArea(int16_t grow, Boolean withLabel) {
    if (itsWorkSht == nullptr || itsWorkSht->pane == nullptr)
        return;
    WorksheetView& view = TheWorksheetView();
    view.PreparePane(itsWorkSht->pane);
    Rect r;
    GetModWhere(&r, withLabel, false);
    InsetRect(&r, static_cast<int16_t>(-grow), static_cast<int16_t>(-grow));
    view.RefreshRect(itsWorkSht->pane, &r);
}

void CBlock::GetName(Str255 name) { std::memcpy(name, blockTypeName, blockTypeName[0] + 1u); }

// Gives the general word for this kind of object from the string list, the same for all library
// blocks; GetName gives the name of the block's own type.
void CBlock::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kBlockTypeName); }

// The sign of a node matters: below 0 it names a value slot directly, above 0 a net of the
// worksheet, and 0 means no node.
int32_t CBlock::GetNode(uint8_t con) {
    if (con >= numCons || dataHandles == nullptr)
        return 0;
    return parm::Get32(*dataHandles, 4 * (numVars + con));
}

void CBlock::SetNode(uint8_t con, int32_t node) {
    if (con >= numCons || dataHandles == nullptr)
        return;
    parm::Put32(*dataHandles, 4 * (numVars + con), node);
}

// The result points into the header handle's memory, so it must not be kept across anything that
// could move that memory. The limit is the type's own connector count, not the block's numCons.
const unsigned char* CBlock::ConnectorRecord(uint8_t con) const {
    if (itsVocab == nullptr || itsVocab->blockHeader == nullptr || con >= itsVocab->NumConnectors())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(*itsVocab->blockHeader) + parm::kHeaderSize +
           parm::kConnectorSize * con;
}

uint8_t CBlock::GetConInOut(uint8_t con) {
    const unsigned char* r = ConnectorRecord(con);
    return r != nullptr ? r[0] : 0;
}

char CBlock::GetConType(uint8_t con) {
    const unsigned char* r = ConnectorRecord(con);
    return r != nullptr ? static_cast<char>(r[1]) : 0;
}

CNetList* CBlock::GetNetList(uint8_t con) {
    return itsWorkSht != nullptr ? itsWorkSht->NetAt(GetNode(con)) : nullptr;
}

// Overwrites whatever node a connector had without releasing it, so it suits only connectors that
// hold none.
void CBlock::AllocateNodes() {
    if (itsVocab == nullptr || itsWorkSht == nullptr)
        return;
    for (int c = 0; c < numCons; ++c)
        SetNode(static_cast<uint8_t>(c), itsWorkSht->GetNewStorageNode());
}

void CBlock::DisposeNodes() {
    if (itsWorkSht == nullptr)
        return;
    for (int c = 0; c < numCons; ++c) {
        int32_t node = GetNode(static_cast<uint8_t>(c));
        if (node != 0)
            itsWorkSht->ReleaseNode(node);
        // Zeroed after release, so a second call has nothing to release twice.
        SetNode(static_cast<uint8_t>(c), 0);
    }
}

// Nodes are never taken from the file: a block whose type was found gets fresh ones, and one
// without a type gets zeros.
void CBlock::LinkNodes(CKorvanFile*) {
    if (itsVocab == nullptr) {
        for (int c = 0; c < numCons; ++c)
            SetNode(static_cast<uint8_t>(c), 0);
        return;
    }
    AllocateNodes();
    // The record reader left this field 0, as the address saved with the block means nothing in
    // this session.
    if (Ptr data0 = BlockContext())
        parm::Put32(data0, kData0CodeEntry,
                    static_cast<int32_t>(arena::AddressOf(itsVocab->Res(kVocabMCOD))));
    CheckChangedVocab(itsVocab);
}

void CBlock::RelinkAllNodes() {
    if (itsWorkSht == nullptr || itsWorkSht->valueStore == nullptr)
        return;
    Handle data0 = DataHandle(0);
    if (data0 == nullptr)
        return;
    // The addresses stored below point into this memory, so it is locked and stays locked on
    // return; moving it would leave them all stale.
    HLock(itsWorkSht->valueStore);
    // The connector addresses follow the fixed part and 8 bytes per variable: with 2 variables,
    // connector 1 lies at kData0Fixed + 16 + 4.
    int32_t base = kData0Fixed + 8 * numVars;
    // A header cut short (a damaged read) is never written past.
    int32_t size = GetHandleSize(data0);
    for (int c = 0; c < numCons && base + 4 * c + 4 <= size; ++c) {
        int32_t link = GetNode(static_cast<uint8_t>(c));
        double* at = nullptr;
        // A link of -7 means slot 7 itself; a link of 7 means net 7, whose storage index then
        // gives the slot shared by what is wired to it.
        if (link < 0) {
            at = itsWorkSht->ValueSlot(-link);
        } else if (link > 0) {
            if (CNetList* net = itsWorkSht->NetAt(link))
                at = itsWorkSht->ValueSlot(net->GetNodeStorageIndex());
        }
        if (at != nullptr)
            parm::Put32(*data0, base + 4 * c, static_cast<int32_t>(arena::AddressOf(at)));
    }
}

// An index out of range is reported as an error, while a block without data or a connector without
// an address is passed over silently.
void CBlock::SetIndexedConVal(int32_t con, double value) {
    Ptr data0 = BlockContext();
    if (con < 0 || con >= numCons) {
        postErrorJmp(kErrSetConnector, nullptr);
        return;
    }
    if (data0 == nullptr)
        return;
    // Kept unsigned before widening to a pointer, since an address above 0x7FFFFFFF would
    // otherwise be sign-extended to a wrong one.
    uint32_t at = static_cast<uint32_t>(parm::Get32(data0, kData0Fixed + 8 * numVars + 4 * con));
    if (at != 0)
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(at)), &value, 8);
}

// Mirrors SetIndexedConVal; a bad index, missing data and an unlinked connector all give 0, so a
// caller cannot tell these from a stored 0.
double CBlock::GetIndexedConVal(int32_t con) {
    Ptr data0 = BlockContext();
    if (con < 0 || con >= numCons) {
        postErrorJmp(kErrGetConnector, nullptr);
        return 0;
    }
    double value = 0;
    if (data0 == nullptr)
        return value;
    uint32_t at = static_cast<uint32_t>(parm::Get32(data0, kData0Fixed + 8 * numVars + 4 * con));
    if (at != 0)
        std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), 8);
    return value;
}
