// model/blocks/CBlock.h
#pragma once
// One placed instance of a library block type: its label, its dialog values and static
// variables in data handle 0 (whose contents are the block context that its compiled
// code receives), its dynamic arrays, the links of its connectors into the worksheet's
// nets and value store, and the one door through which its code is called.
#include "model/worksheet/CWorkShtObj.h"

class CKorvanFile;
class CList;
struct TableBinding;
struct senseStuff;

// The start of data handle 0: header size, code entry, the block, then per variable an
// (address, size) pair and per connector the address of its value.
constexpr int32_t kData0Fixed = 12;
constexpr int32_t kData0CodeEntry = 4;
constexpr int32_t kData0Block = 8;
constexpr int32_t Data0HeaderSize(int32_t variables, int32_t connectors) {
    return kData0Fixed + 8 * variables + 4 * connectors;
}

constexpr uint8_t kDefaultMessageLimit = 16;   // until the block type sets it
constexpr int32_t kLabelLength = 15;
constexpr char kUniversalConType = 15;

// Counts changes of blocks' report and trace marks, so that a step's run made for the marks
// as they stood is made again.
extern uint64_t gReportMarkChanges;

class CBlock : public CWorkShtObj {
    DECLARE_CLASS_INFO(CBlock)
public:
    // A fully made block of `vocab` placed at `where`; with a null block type only the
    // base and the cleared fields (a block about to be read or pasted).
    virtual void IBlock(CVocab* vocab, CWorkSht* worksheet, Point where);
    void Dispose() override;

    void DisposeBitPic() override;
    void CloseTextAnimation() override;
    void CloseDocs(CVocab* vocab) override;
    void CloseDebuggerDocs(CVocab* vocab) override;
    void GetLabel(Str255 label) override;
    void SetLabel(ConstStr255Param label) override;   // cut to 15 characters
    void GetName(Str255 name) override;
    void GetTypeName(Str255 name) override;

    // Connector links: minus a value slot, a 1-based net number, or 0.
    int32_t GetNode(uint8_t con) override;
    void SetNode(uint8_t con, int32_t node) override;
    uint8_t GetConInOut(uint8_t con) override;
    char GetConType(uint8_t con) override;
    CNetList* GetNetList(uint8_t con) override;
    void AllocateNodes() override;
    void DisposeNodes() override;
    void RelinkAllNodes() override;
    // The links of a block just read or pasted (`file` is for hierarchical blocks).
    virtual void LinkNodes(CKorvanFile* file);
    // A connector's value through data handle 0; run-time errors 147 and 146 when the
    // index is outside the connectors.
    virtual void SetIndexedConVal(int32_t con, double value);
    virtual double GetIndexedConVal(int32_t con);

    Boolean GetReportOn() override { return reportOn; }
    void SetReportOn(Boolean on) override {
        reportOn = on ? 1 : 0;
        ++gReportMarkChanges;
    }
    Boolean GetTraceOn() override { return traceOn; }
    void SetTraceOn(Boolean on) override {
        traceOn = on ? 1 : 0;
        ++gReportMarkChanges;
    }

    // Binding to the block type by name (BlockBinding.cpp).
    Boolean LinkModVocab() override;
    Boolean TypeMissing() override { return objKind == kObjLibraryBlock && itsVocab == nullptr; }
    virtual Boolean FindModVocab(int16_t kind);
    Boolean CheckChangedVocab(CVocab* vocab) override;
    void FlagUsed() override;

    // Calling the code (BlockCall.cpp).
    int16_t LoadMod(int16_t message) override;
    void UnloadMod(Boolean force) override;
    void CleanMod() override;
    Boolean CallMod(int16_t message, Boolean inRun, Boolean checkLimit) override;
    virtual Boolean CallModDirectly(int16_t message, Boolean ignored, Boolean checkLimit);
    void DoStepSizeMsg(double step, double* smallest) override;
    void DoResumeSim() override;

    // Connector messages (ConnectorMessages.cpp).
    virtual void SendConnectorMsg(int16_t routing, uint8_t con);
    void ReceiveConnectorMsg(int16_t routing, int16_t con) override;
    virtual void GetConMsgsFirst(uint8_t con);

    // Copy, paste and clear through the private scrap, and duplicates (BlockClipboard.cpp).
    CObject* Copy() override;
    int32_t GetSize(Boolean withIcon) override;
    void CopyCmd(Boolean selectedOnly) override;
    void PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) override;
    void ClearCmd() override;
    virtual void CopyNets(Boolean selectedOnly);
    virtual void CopyTypeHandle(Boolean ignored);

    // The default of every dialog item of 'MSTA' `msta` that starts at or after byte
    // `start` of the dialog-value area at `dest`.
    virtual void CreateData0(Handle msta, Ptr dest, int32_t start);

    // Cells of the block's data tables by row and column (DialogData.cpp).
    virtual double getValue(int32_t row, int32_t column, const TableBinding& binding);
    virtual void setValue(double value, int32_t row, int32_t column, const TableBinding& binding);
    virtual void getString(int32_t row, int32_t column, Str255 text, const TableBinding& binding);
    // Shortens the caller's string to the cell.
    virtual void setString(int32_t row, int32_t column, StringPtr text, const TableBinding& binding);
    virtual int32_t lastRowWithData(int32_t first, int32_t last, int32_t firstColumn, int32_t lastColumn,
                                    const TableBinding& binding);
    // The selection's cells as text (tabs between cells, returns after rows), or null.
    // The debugger's questions (BlockDebugging.cpp): the location record of the variable
    // `name` as seen from `line` of source file `fileNumber` (a new pointer the caller
    // disposes, null when the name is unknown), and the breakpoint on a line.
    virtual Ptr GetVarLocFromName(ConstStr255Param name, int32_t line, int32_t fileNumber);
    int32_t LineIsBreakPoint(int32_t line, int32_t fileNumber, Boolean evaluate, int32_t frameBase) override;
    // Whether code passing the line goes on, as far as its breakpoint (if any) can be weighed
    // without loading a resource or failing: false where it stops, or where that is not known
    // here, which LineIsBreakPoint then tells.
    bool BreakPointLetsPass(int32_t line, int32_t fileNumber, int32_t frameBase) noexcept;
    virtual Handle createData(const TableBinding& binding);
    virtual void addData(Handle text, const TableBinding& binding);
    virtual void ClearDynamicDTCells(int32_t firstRow, int32_t rows, int32_t columns, int32_t array);
    virtual void ClearGADTCells(int32_t firstRow, int32_t rows, int32_t columns, int32_t array);

    // Sensitivity records applied before each run (Sensitivity.cpp). `readFromFile` and
    // `getValueFromFile` take a 0-based row and column.
    void checkSensitivity() override;
    virtual double randomSensitivity(senseStuff record, int32_t run, int32_t index);
    virtual double readFromFile(ConstStr255Param fileName, int32_t row, int32_t column);
    virtual double getValueFromFile(Handle text, int32_t row, int32_t column);

    // Rectangles, drawing and hit testing (BlockDrawing.cpp).
    void GetModWhere(Rect* r, Boolean withExtras, Boolean unscaled) override;
    void GetConRect(uint8_t con, Rect* r, Boolean unscaled) override;
    int32_t GetPartHit(Point pt, uint8_t* con) override;
    void Draw(const Rect* clip, Boolean plain) override;
    void DrawBlock(const Rect* clip, Boolean plain) override;
    virtual void DrawAnimation(const Rect* clip, const Rect* blockRect);
    void DrawWires(Boolean flag) override;
    void EraseWires() override;

    // Editing on the worksheet (BlockEditing.cpp).
    void DoubleClick(Point pt, int16_t modifiers, int32_t animate, Boolean force) override;
    // A code block's type opens in its structure window.
    Boolean OpenStructure() override;
    // The block's own debugger window (for setting breakpoints before a run), opened or
    // brought forward; true when one opened. The type is compiled with debugging first
    // when it was not.
    Boolean OpenDebuggingWindow() override;
    // Opens the block's dialog as a double click does, without the zoom; closes it as
    // its close box does.
    void OpenDialogBox(Boolean flag) override;
    void CloseDialogBox() override;
    Boolean GotClick(Point pt, int16_t modifiers, int32_t when) override;
    void Move(int16_t h, int16_t v, Boolean redraw) override;
    void SelectAndScrollTo(Boolean redraw, Boolean force) override;
    int16_t HowConnected() override;
    // Cuts every wire at the block; each cut wire is appended to `cutWires` when given.
    virtual void Disconnect(CNetList* cutWires);
    Boolean BlockOrParentSelected(CWorkSht* worksheet) override;
    Boolean HandlesDragClone() override;
    uint8_t* FramedFlag() override { return &highlight; }

    // Client panes, column widths, animation and links (BlockClients.cpp).
    virtual void AddServerItem(CObject* pane, CObject* owner);
    void RemoveServerItem(CObject* pane) override;
    int16_t GetServerIndex(CObject* pane) override;
    virtual void UpdatePaneList(int16_t item, void* value);
    void HidePanes() override;
    void ShowPanes() override;
    void RefreshAllClients() override;
    void UpdateAllTables() override;
    virtual void DisposePanes();
    // The clone panes of the block's items are hidden, forgotten by their lists and
    // disposed (the block is going away).
    void DisposeClientPanes();
    virtual int16_t GetDTColumnWidth(CObject* tablePane, int32_t ignored, int16_t column);
    // The 1-based position of the column-width record of the table item `tableName`
    // (compared case-insensitively over 31 characters), 0 when there is none.
    int16_t ColumnWidthRecord(ConstStr255Param tableName) const;
    virtual void SetDTColumnWidth(CObject* tablePane, ConstStr255Param tableName, int16_t column,
                                  int16_t width, Boolean flag);
    virtual void BuildAnimationList();
    virtual void checkLink(ConstStr255Param itemName);
    int32_t GetCorrectPaneIndex(int32_t blockNumber) override;
    virtual void writePublisher() {}
    virtual void readSubscriber() {}
    virtual void deleteSectionResources() {}
    virtual void sectionScroll() {}
    virtual void sectionCancel();

    // The block record of a model file (BlockRecord.cpp): the wires of its A ends, the
    // type tag, the image, the data handles and the parts that follow them.
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    virtual void WriteKorvanNets(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly);
    virtual void WriteKorvanTypeHandle(CKorvanFile* file);

    // Stored data handles in another layout (BlockDataConversion.cpp): the handle in the
    // current layout of the bound block type, built from the stored one.
    virtual Handle ConvertDataHandle(int32_t index, int32_t length, int32_t headerSize, CKorvanFile* file);
    virtual Handle ConvertDynamicArray(uint8_t kind, int32_t length, CKorvanFile* file);
    virtual int32_t StaticDTChange(const unsigned char* item);

    // Plotters (PlotterStore.cpp): ends the plots of the four slots after a run; whether
    // one shows a signal whose points are dynamic array `array`.
    virtual void FinishPlots();
    Boolean ShowsArrayInPlot(int32_t array);
    virtual Boolean DialogStringDelete(const unsigned char* item);

    // Data handle `i` (0: the block context's handle), null when absent. Inline: block
    // code's plotting and array functions look the handle up at every call.
    Handle DataHandle(int32_t i) const;
    // The block context: the contents of data handle 0, null without it.
    Ptr BlockContext() const;
    // The block context's 32-bit address as block code receives it: worked out again only
    // when data handle 0 or the block it holds changes (a resize may move it).
    uint32_t ContextAddress();
    int32_t HeaderSize() const { return Data0HeaderSize(numVars, numCons); }

    // What a run's passes over the blocks read and write, side by side from the object's
    // second line: a large model's run walks its blocks some twenty times, each block's lines
    // from memory every time, and these are then two or three lines of the block.
    CVocab* itsVocab;
    int16_t loadCount;
    // What a step's call of the block reads and writes, within 16 bytes.
    uint8_t executing;
    uint8_t messageGuard;
    uint8_t simulateFlag;
    int16_t currentMessage;
    uint8_t reportOn;
    uint8_t traceOn;
    uint8_t msgLimit;
    uint8_t feedback;
    uint8_t reportSent;
    int16_t numVars;
    Handle dataHandles;

private:
    Handle knownContextHandle_ = nullptr;
    Ptr knownContext_ = nullptr;
    uint32_t knownContextAddress_ = 0;

public:
    Handle serverList;   // client records, ended by identifier -1
    CObject* openDoc;
    CObject* sensitivity;
    CObject* plotters[4];

    Str31 blockTypeName;
    int16_t libIndex;
    int32_t staticSize;
    int32_t dialogSize;
    Rect savedRect;
    Point savedPoint;
    Handle columnWidths;
    CObject* sections;
    CList* radioList;
    CObject* drawList;
    CObject* hWorkSht;
    CObject* hConTexts;
    uint8_t libraryFlag;
    CObject* controlPane;
    uint8_t lastTab;
    uint8_t highlight;
    uint8_t optimizer;
    int16_t conMsgBase;
    Str15 label;
    CObject* adviseRecords;
    CObject* debugDoc;
    int16_t zero;
    CObject* embeds;
    int32_t reservedWords[8];
    CObject* keptRecords;   // CKeptRecords: plotters, drawings, links, embeds as read

protected:
    // Sizes of the static-variable and dialog-value areas that `vocab` asks for.
    static void AreaSizes(CVocab* vocab, int32_t* statics, int32_t* dialog);
    // The 10-byte 'PARM' record of connector `con`, null outside the block type's.
    const unsigned char* ConnectorRecord(uint8_t con) const;
    void RefreshArea(int16_t grow, Boolean withLabel);
    void ShowBlockCall();
    Boolean Simulate();
    CObject* PlotterOf(const TableBinding& binding) const;
    void StoreCell(int32_t row, int32_t column, StringPtr text, const TableBinding& binding);

private:
    void ResizeVariables(int16_t newCount);
    void ResizeConnectors(int16_t newCount);
    void UpdateData0(CVocab* vocab);
    const uint8_t* BreakPointOn(int32_t line, int32_t fileNumber, int32_t& n) const;
};

// Set while a run loads its model's blocks: LoadMod leaves linking each block's connectors
// to their values to the run, which relinks every block of the model once they are all
// loaded (nothing runs between the two that reads or moves a link).
extern Boolean gLoadLeavesRelinking;

inline Handle CBlock::DataHandle(int32_t i) const {
    if (dataHandles == nullptr || i < 0 || i >= numVars) return nullptr;
    const uint32_t h = reinterpret_cast<const uint32_t*>(*dataHandles)[i];
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(h));
}

inline Ptr CBlock::BlockContext() const {
    Handle h = DataHandle(0);
    return h != nullptr ? *h : nullptr;
}
