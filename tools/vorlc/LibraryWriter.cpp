// tools/vorlc/LibraryWriter.cpp
#include "tools/vorlc/LibraryWriter.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Tokenizer.h"
#include "devtools/driver/IncludeFiles.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/StoredIcon.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ErrorWords.h"
#include "shell/NameChecks.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

#include <algorithm>
#include <cstddef>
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

// Where a connector sits in the icon's frame: inputs down the left side, outputs down
// the right (IconFrame).
struct ConnectorPlace {
    Rect rect;
    bool output;
};
std::vector<ConnectorPlace> ConnectorPlaces(const std::vector<std::string>& names) {
    std::vector<ConnectorPlace> places;
    int16_t inputs = 0, outputs = 0;
    for (const std::string& name : names) {
        const bool output = IsOutputName(name);
        const int16_t top = static_cast<int16_t>(kConnectorPitch * (output ? outputs++ : inputs++));
        const int16_t left = output ? kIconWidth - kConnectorSide : 0;
        places.push_back({Rect{top, left, static_cast<int16_t>(top + kConnectorSide),
                               static_cast<int16_t>(left + kConnectorSide)},
                          output});
    }
    return places;
}

Handle MakeParm(const vorl::CompiledBlock& block, const std::vector<std::string>& names, bool debugging,
                const std::vector<std::string>& tabs) {
    const int16_t connectors = static_cast<int16_t>(names.size());
    std::vector<uint8_t> p(parm::kHeaderSize + parm::kConnectorSize * connectors, 0);
    const std::vector<ConnectorPlace> places = ConnectorPlaces(names);
    for (int16_t k = 0; k < connectors; ++k) {
        uint8_t* r = p.data() + parm::kHeaderSize + parm::kConnectorSize * k;
        r[0] = places[k].output ? 1 : 0;
        r[1] = kAnyConnectorType;
        parm::Put16(r, 2, places[k].rect.top);
        parm::Put16(r, 4, places[k].rect.left);
        parm::Put16(r, 6, places[k].rect.bottom);
        parm::Put16(r, 8, places[k].rect.right);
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
    // The strings after the connectors: the block type's own (none), then the tab names,
    // each padded to an even length.
    if (!tabs.empty()) {
        p[parm::kNumTabs] = static_cast<uint8_t>(tabs.size());
        p.push_back(0);
        p.push_back(0);
        for (const std::string& t : tabs) {
            const size_t n = std::min<size_t>(t.size(), 31);
            p.push_back(static_cast<uint8_t>(n));
            p.insert(p.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
            if (n % 2 == 0) p.push_back(0);
        }
    }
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

// --- The dialog ---------------------------------------------------------------------------
// Standard dialog item types.
constexpr uint8_t kDitlUser = 0, kDitlEmbed = 2, kDitlPopup = 3, kDitlButton = 4, kDitlCheckBox = 5, kDitlRadio = 6, kDitlStatic = 8,
                  kDitlEdit = 16;
constexpr int16_t kMargin = 10, kRowPitch = 24, kLabelRight = 150, kFieldLeft = 160, kFieldRight = 240,
                  kControlRight = 300, kEmbedSide = 100;
// A table item is the scroll pane of a block's data table: it shows the row-number column
// and the data columns whole, and the title row and the rows, up to a few of each (more
// scroll), with room for the scroll bars and the frame (the grid starts a pixel in, and
// its last row's line lies below the row). The sizes are those of the block tables' grid.
constexpr int16_t kTableRowHeight = 12, kTableColumnWidth = 76, kTableRowNumberWidth = 33;
constexpr int16_t kTableBarsAcross = 18, kTableBarsDown = 20;
constexpr int kTableColumnsShown = 4, kTableRowsShown = 10;
constexpr int16_t kFrameWidening = 8;
// OK and Cancel: the last row, right-aligned under the items, OK on the right.
constexpr int16_t kButtonWidth = 60, kButtonHeight = 20, kButtonGap = 10, kButtonsAbove = 8;

struct DitlItem {
    Rect r;
    uint8_t type;
    std::string text;
    uint8_t tab = 0;      // that of the item, or of the item a label names
    bool label = false;   // the label of a field or a table
};

Rect MakeRect(int top, int left, int bottom, int right) {
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                static_cast<int16_t>(right)};
}

// Every block dialog's items 1 and 2: its OK and Cancel buttons.
std::vector<DialogItem> WithOkAndCancel(const std::vector<DialogItem>& items) {
    std::vector<DialogItem> all;
    DialogItem ok;
    ok.kind = kMstaButton;
    ok.message = "OK";
    ok.label = "OK";
    DialogItem cancel = ok;
    cancel.message = "Cancel";
    cancel.label = "Cancel";
    all.push_back(ok);
    all.push_back(cancel);
    all.insert(all.end(), items.begin(), items.end());
    return all;
}

// The dialog's items: the given items first (OK and Cancel at the head), so that item k
// of the list is dialog item k, then the labels of the fields and tables. The items on
// every tab (tab 0) come first, one row under the other; each tab's own items follow
// under them from the same place, since only one tab shows at a time. The buttons go in
// a row under everything else, their right edge at the widest item's.
std::vector<DitlItem> LayOut(const std::vector<DialogItem>& items) {
    std::vector<DitlItem> ditl, labels;
    int tops[16];
    std::fill(std::begin(tops), std::end(tops), int{kMargin});
    std::vector<size_t> buttons;
    for (const DialogItem& it : items) {
        const uint8_t tab = it.tab & 0x0F;
        int& top = tops[tab];
        const size_t firstItem = ditl.size(), firstLabel = labels.size();
        switch (it.kind) {
        case kMstaButton:
            buttons.push_back(ditl.size());
            ditl.push_back({Rect{}, kDitlButton, it.label});
            break;
        case kMstaCheckBox:
        case kMstaRadio:
            ditl.push_back({MakeRect(top, kMargin, top + 18, kControlRight),
                            it.kind == kMstaCheckBox ? kDitlCheckBox : kDitlRadio, it.label});
            top += kRowPitch;
            break;
        case kMstaStatic:
            ditl.push_back({MakeRect(top, kMargin, top + 16, kControlRight), kDitlStatic, it.label});
            top += kRowPitch;
            break;
        case kMstaEmbedded:   // a square that shows the object
            labels.push_back({MakeRect(top, kMargin, top + 16, kControlRight), kDitlStatic, it.label});
            top += 20;
            ditl.push_back({MakeRect(top, kMargin, top + kEmbedSide, kMargin + kEmbedSide), kDitlEmbed, std::string()});
            top += kEmbedSide + kRowPitch - 16;
            break;
        case kMstaPopup:   // the item's text is its choices
            ditl.push_back({MakeRect(top, kMargin, top + 18, kControlRight), kDitlPopup, it.label});
            top += kRowPitch;
            break;
        case kMstaDataTable: {
            labels.push_back({MakeRect(top, kMargin, top + 16, kControlRight), kDitlStatic, it.label});
            top += 20;
            const int rows = std::clamp<int>(it.rows, 1, kTableRowsShown) + 1;   // and the title row
            const int columns = std::clamp<int>(it.columns, 1, kTableColumnsShown);
            const int bottom = top + kTableRowHeight * rows + kTableBarsDown;
            const int right = kMargin + kTableRowNumberWidth + kTableColumnWidth * columns + kTableBarsAcross;
            ditl.push_back({MakeRect(top, kMargin, bottom, right), kDitlUser, std::string()});
            top = bottom + kRowPitch - 16;
            break;
        }
        default:   // number and text fields
            labels.push_back({MakeRect(top + 2, kMargin, top + 18, kLabelRight), kDitlStatic, it.label});
            ditl.push_back({MakeRect(top, kFieldLeft, top + 16, kFieldRight), kDitlEdit, std::string()});
            top += kRowPitch;
            break;
        }
        for (size_t k = firstItem; k < ditl.size(); ++k) ditl[k].tab = tab;
        for (size_t k = firstLabel; k < labels.size(); ++k) {
            labels[k].tab = tab;
            labels[k].label = true;
        }
    }
    ditl.insert(ditl.end(), labels.begin(), labels.end());
    // Each tab's rows go under those on every tab.
    const int16_t tabsDown = static_cast<int16_t>(tops[0] - kMargin);
    for (DitlItem& it : ditl)
        if (it.tab != 0) OffsetRect(&it.r, 0, tabsDown);
    int top = tops[0];
    for (int t = 1; t < 16; ++t) top = std::max(top, tops[t] + tabsDown);
    int right = kFieldRight;
    for (const DitlItem& it : ditl) right = std::max<int>(right, it.r.right);
    top += kButtonsAbove - (kRowPitch - 16);
    for (size_t b : buttons) {   // OK first: the rightmost
        ditl[b].r = MakeRect(top, right - kButtonWidth, top + kButtonHeight, right);
        right -= kButtonWidth + kButtonGap;
    }
    return ditl;
}

// 'DITL' in memory order: the item count minus one, then per item a zero placeholder, the
// rectangle, the type, the data's length and the data, padded to an even length.
Handle MakeDitl(const std::vector<DitlItem>& items) {
    std::vector<uint8_t> d(2);
    parm::Put16(d.data(), 0, static_cast<int16_t>(items.size() - 1));
    for (const DitlItem& it : items) {
        const size_t at = d.size();
        d.resize(at + 14, 0);                                    //  0 placeholder
        parm::Put16(d.data(), static_cast<int32_t>(at + 4), it.r.top);     //  4 rectangle
        parm::Put16(d.data(), static_cast<int32_t>(at + 6), it.r.left);
        parm::Put16(d.data(), static_cast<int32_t>(at + 8), it.r.bottom);
        parm::Put16(d.data(), static_cast<int32_t>(at + 10), it.r.right);
        d[at + 12] = it.type;                                    // 12 type
        const size_t n = std::min<size_t>(it.text.size(), 255);
        d[at + 13] = static_cast<uint8_t>(n);                    // 13 data length
        d.insert(d.end(), it.text.begin(), it.text.begin() + static_cast<std::ptrdiff_t>(n));
        if (d.size() % 2) d.push_back(0);
    }
    return HandleOf(d.data(), d.size());
}

// The labels that get an item record: in a dialog with tabs, every one, so that each
// shows on the tab of the item it names (an item without a record shows on every tab).
// A dialog without tabs keeps its labels without records, as it always had them.
std::vector<DialogItem> LabelRecords(const std::vector<DitlItem>& ditl, bool withTabs) {
    std::vector<DialogItem> records;
    if (!withTabs) return records;
    for (const DitlItem& it : ditl) {
        if (!it.label) continue;
        DialogItem label;
        label.kind = kMstaStatic;   // static text holds no value and has no name
        label.tab = it.tab;
        records.push_back(label);
    }
    return records;
}

// 'MSTA' in memory order: the dialog's frame (from the canvas origin, where the items are
// placed, to the bottom and right of the items widened by 8), the two sizes (written by the compile), the count and one record per
// item (kind, radio group, item number, format, rows or text length, columns, flags, name).
// The labels' records, when they have them, come last, numbered as the labels in the
// list: a value lies after the values of the records before it, and a label has none,
// so no item's value or place in the table moves for them.
Handle MakeMsta(const std::vector<DialogItem>& given, const std::vector<DitlItem>& ditl, bool withTabs) {
    std::vector<DialogItem> items = given;
    const std::vector<DialogItem> labels = LabelRecords(ditl, withTabs);
    items.insert(items.end(), labels.begin(), labels.end());
    std::vector<uint8_t> m(kMstaFirstRecord, 0);
    if (!ditl.empty()) {
        // The dialog's size is right - left: the items' margin on the left and top counts.
        Rect frame{0, 0, 0, 0};
        for (const DitlItem& it : ditl) {
            frame.bottom = std::max(frame.bottom, it.r.bottom);
            frame.right = std::max(frame.right, it.r.right);
        }
        parm::Put16(m.data(), 0, frame.top);
        parm::Put16(m.data(), 2, frame.left);
        parm::Put16(m.data(), 4, static_cast<int16_t>(frame.bottom + kFrameWidening));
        parm::Put16(m.data(), 6, static_cast<int16_t>(frame.right + kFrameWidening));
    }
    parm::Put16(m.data(), kMstaCountOffset, static_cast<int16_t>(items.size()));
    int16_t number = 0;
    for (const DialogItem& it : items) {
        ++number;
        const size_t at = m.size();
        const size_t name = std::min<size_t>(it.message.size(), 31);
        m.resize(at + ((name & ~size_t{1}) + 10), 0);
        m[at + 0] = it.kind;
        m[at + 1] = it.radioGroup;
        m[at + 2] = static_cast<uint8_t>(number & 0xFF);
        parm::Put16(m.data(), static_cast<int32_t>(at + kMstaRowsOffset), it.rows);
        m[at + kMstaColumnsOffset] = it.columns;
        m[at + kMstaFlagsOffset] = static_cast<uint8_t>(((number >> 8) << 6) | (it.tab & 0x0F));
        m[at + kMstaNameOffset] = static_cast<uint8_t>(name);
        std::memcpy(m.data() + at + kMstaNameOffset + 1, it.message.data(), name);
    }
    return HandleOf(m.data(), m.size());
}

// --- The icon -------------------------------------------------------------------------------
constexpr int16_t kIconTextSize = 9;
// Where the icon's picture lies, across and down, in the coordinates of its objects.
constexpr int16_t kIconAt = 10;

// The icon's frame: the body between the connector columns, tall enough for every connector.
Rect IconFrame(int16_t inputs, int16_t outputs) {
    const int16_t rows = std::max<int16_t>(std::max(inputs, outputs), 2);
    return MakeRect(0, 0, kConnectorPitch * rows, kIconWidth);
}

// The colour connectors are drawn in: entry 5 of the worksheet palette ('clut' 1001 of
// the program's resources, items laid out eight to a column), black without it.
RGBColor ConnectorColour() {
    constexpr int16_t kPaletteTable = 1001, kConnectorItem = 5;
    constexpr int16_t entry = ((kConnectorItem - 1) % 8) * 32 + (kConnectorItem - 1) / 8;
    Handle table = GetResource('clut', kPaletteTable);
    if (table == nullptr) return RGBColor{0, 0, 0};
    const auto* ct = reinterpret_cast<const ColorTable*>(*table);
    const size_t need = offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * (entry + 1);
    if (static_cast<size_t>(GetHandleSize(table)) < need || ct->ctSize < entry) return RGBColor{0, 0, 0};
    const auto& rgb = ct->ctTable[entry].rgb;
    return RGBColor{rgb.red, rgb.green, rgb.blue};
}

// The connectors of the icon, as the worksheet shows them: each universal connector a
// circle round a 6-pixel square, an output's square framed twice, so that a user sees
// where a connection can be drawn from.
void DrawConnectors(const std::vector<ConnectorPlace>& connectors) {
    const RGBColor colour = ConnectorColour();
    PenNormal();
    RGBForeColor(&colour);
    for (const ConnectorPlace& c : connectors) {
        Rect outline = c.rect;
        FrameOval(&outline);
        Rect square = outline;
        InsetRect(&square, 2, 2);
        EraseRect(&square);
        FrameRect(&square);
        if (c.output) {
            InsetRect(&square, 1, 1);
            FrameRect(&square);
        }
    }
    ForeColor(blackColor);
}

// A picture of a rounded body between the connectors, with the caption centred in it;
// with the connectors drawn, as the worksheet shows the block, or without them, as the
// icon editor's picture object under its connector objects.
Handle MakeIcon(const std::string& caption, const Rect& frame, const std::vector<ConnectorPlace>& connectors,
                bool withConnectors) {
    static bool started = false;
    static GWorldPtr world = nullptr;
    if (!started) {
        // The icon is drawn off screen: a program that has no screen yet gets one of a
        // single pixel, and one that has its own keeps it.
        if (qd.screenBits.baseAddr == nullptr) {
            SetScreenSize(1, 1);
            InitGraf(&qd.thePort);
        }
        const Rect bounds = MakeRect(0, 0, 64, 64);
        if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return nullptr;
        started = true;
    }
    if (world == nullptr) return nullptr;
    SetGWorld(world, nullptr);
    PicHandle pic = OpenPicture(&frame);
    if (pic == nullptr) return nullptr;
    Rect body = frame;
    InsetRect(&body, kConnectorSide / 2, 1);
    EraseRoundRect(&body, 8, 8);
    FrameRoundRect(&body, 8, 8);
    Str255 text;
    text[0] = static_cast<unsigned char>(std::min<size_t>(caption.size(), 255));
    std::memcpy(text + 1, caption.data(), text[0]);
    TextFont(geneva);
    TextSize(kIconTextSize);
    const int16_t width = StringWidth(text);
    MoveTo(static_cast<int16_t>((frame.left + frame.right - width) / 2),
           static_cast<int16_t>((frame.top + frame.bottom + kIconTextSize) / 2 - 1));
    DrawString(text);
    if (withConnectors) DrawConnectors(connectors);
    ClosePicture();
    return reinterpret_cast<Handle>(pic);
}

// The icon's objects ('MOBJ') in the picture's own coordinates: the body's picture, the
// connectors of the header and the animation objects. Takes `body`.
Handle IconObjects(Handle body, Handle header, const std::vector<Rect>& animations) {
    if (body == nullptr) return nullptr;
    const Rect frame = (*reinterpret_cast<PicHandle>(body))->picFrame;
    Handle objects = StoredIconObjects(body, header, Point{frame.top, frame.left}, animations);
    DisposeHandle(body);
    return objects;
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

bool ParseDialogItem(const std::string& text, DialogItem& item) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        parts.push_back(text.substr(from, colon - from));
    parts.push_back(text.substr(from));
    if (parts.size() < 3 || parts.size() > 5) return false;
    struct Kind { const char* name; uint8_t kind; size_t numbers; };
    constexpr Kind kKinds[] = {{"number", kMstaNumber, 0}, {"check", kMstaCheckBox, 0}, {"radio", kMstaRadio, 1},
                               {"text", kMstaText, 1},     {"table", kMstaDataTable, 2}, {"static", kMstaStatic, 0},
                               {"popup", kMstaPopup, 0},   {"embed", kMstaEmbedded, 0}};
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (parts[0] == k.name) kind = &k;
    if (kind == nullptr || parts.size() != 3 + kind->numbers) return false;
    if (parts[1].size() > 31 || (kind->kind != kMstaStatic && parts[1].empty()) || parts[2].size() > 255) return false;
    int numbers[2] = {0, 0};
    for (size_t i = 0; i < kind->numbers; ++i) {
        const std::string& n = parts[3 + i];
        if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos) return false;
        numbers[i] = std::stoi(n);
    }
    item = DialogItem{};
    item.kind = kind->kind;
    item.message = parts[1];
    item.label = parts[2];
    switch (kind->kind) {
    case kMstaRadio:
        if (numbers[0] > 255) return false;
        item.radioGroup = static_cast<uint8_t>(numbers[0]);
        break;
    case kMstaText:
        if (numbers[0] < 1 || numbers[0] > 255) return false;
        item.rows = static_cast<int16_t>(numbers[0]);
        break;
    case kMstaDataTable:
        if (numbers[0] < 1 || numbers[0] > 1000 || numbers[1] < 1 || numbers[1] > 255) return false;
        item.rows = static_cast<int16_t>(numbers[0]);
        item.columns = static_cast<uint8_t>(numbers[1]);
        break;
    default:
        break;
    }
    return true;
}

std::string CompileErrorLine(const vorl::CompileErrorReport& error, const std::string& sourceName,
                             const std::string& source) {
    std::string file = sourceName.empty() ? "source" : sourceName;
    int32_t column = vorl::errpos;
    if (error.level == 0) {
        // Counted in the source itself, so that a line longer than the tokenizer's line
        // buffer still gives the column in the whole line.
        const size_t at = std::min<size_t>(static_cast<size_t>(std::max<int32_t>(error.offset, 0)), source.size());
        const size_t lineEnd = at == 0 ? std::string::npos : source.find_last_of("\r\n", at - 1);
        column = static_cast<int32_t>(at - (lineEnd == std::string::npos ? 0 : lineEnd + 1)) + 1;
    } else if (error.includeNumber >= 1 && static_cast<size_t>(error.includeNumber) <= vorl::includeFileNames.size()) {
        // The include's text is gone once the compile ends; the tokenizer's place in its
        // line stays.
        std::string name = vorl::includeFileNames[static_cast<size_t>(error.includeNumber - 1)];
        std::replace(name.begin(), name.end(), '\\', '/');
        file = (std::filesystem::path(vorl::gExtensionsFolder) / name).string();
    } else {
        file = "include " + std::to_string(error.includeNumber);
    }
    std::string line = file + ":" + std::to_string(error.line) + ":" + std::to_string(std::max<int32_t>(column, 1)) + ":";
    if (error.number != 0) line += " error " + std::to_string(error.number) + ":";
    // The texts are the program's Mac Roman (the end of the source is "No Vorl\xAB Script").
    if (!error.message.empty()) line += " " + MacRomanForTerminal(error.message);
    if (!error.symbolName.empty()) line += " (" + MacRomanForTerminal(error.symbolName) + ")";
    return line;
}

namespace {

// A block type checked and compiled, waiting to be written into its library.
struct CompiledBlockType {
    const BlockTypeFiles* files = nullptr;
    std::vector<DitlItem> ditl;
    Handle msta = nullptr;   // with the two sizes the compile wrote into it
    vorl::CompiledBlock block;
};

void Discard(std::vector<CompiledBlockType>& compiled) {
    for (CompiledBlockType& c : compiled) {
        c.block.Dispose();
        DisposeHandle(c.msta);
    }
    compiled.clear();
}

// Checks and compiles one block type; an empty text when `out` holds it, else what went
// wrong (`inSource` set for a compile error).
std::string CompileBlockType(const BlockTypeFiles& files, CompiledBlockType& out, bool* inSource) {
    if (files.blockName.empty() || files.blockName.size() > 31) return "A block type's name has 1 to 31 characters.";
    for (const std::string& c : files.connectors) {
        Str255 n;
        n[0] = static_cast<unsigned char>(std::min<size_t>(c.size(), 255));
        std::memcpy(n + 1, c.data(), n[0]);
        Boolean output = false;
        if (c.size() > 255 || ConNameBad(n, &output))
            return "\"" + c + "\" is not a connector name (letters, digits and underscores ending in In or Out).";
    }
    if (files.items.size() > 1021) return "A block has at most 1,021 dialog items besides OK and Cancel.";
    if (files.tabs.size() > 16) return "A block's dialog has at most 16 tabs.";
    if (!files.animations.empty() && files.iconText.empty()) return "Animation objects lie in an icon: give the block an icon.";
    if (files.animations.size() > 255) return "An icon holds at most 255 animation objects.";
    for (const Rect& r : files.animations)
        if (EmptyRect(&r)) return "An animation object needs a rectangle with its bottom below its top and its right beyond its left.";
    for (const std::string& t : files.tabs)
        if (t.empty() || t.size() > 31) return "\"" + t + "\" is not a tab name (1 to 31 characters).";
    // An item's record holds its tab in 4 bits, 0 for every tab: the 16th tab can be named
    // but hold no item of its own.
    for (const DialogItem& it : files.items)
        if (it.tab > 15)
            return "The dialog item \"" + (it.message.empty() ? it.label : it.message) + "\" lies on tab " +
                   std::to_string(it.tab) + (it.tab <= files.tabs.size() ? ", " + files.tabs[it.tab - 1] : "") +
                   ": an item lies on one of tabs 1 to 15, or on every tab when given before the first tab.";
    if (!files.extensionsFolder.empty()) vorl::gExtensionsFolder = files.extensionsFolder;
    const std::vector<DialogItem> items = WithOkAndCancel(files.items);
    out.files = &files;
    out.ditl = LayOut(items);
    // An item record holds a 10-bit item number: with tabs, the labels have records too.
    const bool withTabs = !files.tabs.empty();
    if (withTabs && out.ditl.size() > 1023)
        return "A block's dialog with tabs has at most 1,021 items besides OK and Cancel, the labels of its "
               "fields and tables counted.";
    out.msta = MakeMsta(items, out.ditl, withTabs);
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(files.source.data());
    src.size = static_cast<int32_t>(files.source.size());
    src.msta = out.msta;
    src.connectors = files.connectors;
    src.debugging = files.debugging;
    vorl::CompileErrorReport error;
    if (vorl::Compile(src, out.block, &error) != 0) {
        DisposeHandle(out.msta);
        out.msta = nullptr;
        if (inSource) *inSource = true;
        return CompileErrorLine(error, files.sourceName, files.source);
    }
    return std::string();
}

// Adds the block type's resources to the current resource file, replacing those of a
// block type of that name; the file's map owns its handles from then on.
void AddBlockType(CompiledBlockType& c) {
    const BlockTypeFiles& files = *c.files;
    Str255 name;
    name[0] = static_cast<unsigned char>(files.blockName.size());
    std::memcpy(name + 1, files.blockName.data(), files.blockName.size());
    RemoveBlockType(name);
    Write(HandleOf(files.source.data(), files.source.size()), 'VORL', name);
    Write(MakeClst(files.connectors), 'CLST', name);
    Handle header = MakeParm(c.block, files.connectors, files.debugging, files.tabs);
    if (header != nullptr && !files.animations.empty()) (*header)[parm::kHasAnimation] = 1;
    Write(header, 'PARM', name);
    Write(MakeDitl(c.ditl), 'DITL', name);
    Write(c.msta, 'MSTA', name);
    Write(c.block.code, 'MCOD', name);
    Write(c.block.mstt, 'MSTT', name);
    Write(c.block.dbug, 'DBUG', name);
    if (!files.iconText.empty()) {
        int16_t inputs = 0, outputs = 0;
        for (const std::string& con : files.connectors) ++(IsOutputName(con) ? outputs : inputs);
        // Drawn where the icon editor would have it, off its canvas's corner; the header
        // places the connectors from the picture's corner all the same.
        Rect frame = IconFrame(inputs, outputs);
        OffsetRect(&frame, kIconAt, kIconAt);
        std::vector<ConnectorPlace> places = ConnectorPlaces(files.connectors);
        for (ConnectorPlace& p : places) OffsetRect(&p.rect, kIconAt, kIconAt);
        Write(MakeIcon(files.iconText, frame, places, true), 'PICT', name);
        Write(IconObjects(MakeIcon(files.iconText, frame, places, false), Get1NamedResource('PARM', name),
                          files.animations),
              'MOBJ', name);
    }
    if (!files.help.empty()) Write(HandleOf(files.help.data(), files.help.size()), 'HELP', name);
    c.msta = c.block.code = c.block.mstt = c.block.dbug = nullptr;
}

// Writes the compiled block types into the library: into a copy beside it, which takes
// the library's place once it is complete and on the disk, so that a write that fails
// leaves the library as it was.
std::string WriteLibrary(const std::string& libraryPath, std::vector<CompiledBlockType>& compiled) {
    const std::filesystem::path library(libraryPath);
    const std::string copy = (library.parent_path() / ("es______" + library.extension().string())).string();
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    const bool existed = std::filesystem::exists(library, ec);
    if (existed ? !std::filesystem::copy_file(library, copy, ec) : CreateResFileAtPath(copy) != noErr) {
        Discard(compiled);
        std::filesystem::remove(copy, ec);
        return "The library " + libraryPath + " cannot be " + (existed ? "copied" : "made") + ".";
    }
    const int16_t saved = CurResFile();
    const int16_t ref = OpenResFileAtPath(copy, 3);
    if (ref == kResFileNotOpened) {
        const OSErr err = ResError();
        Discard(compiled);
        std::filesystem::remove(copy, ec);
        return "The library " + libraryPath + " cannot be opened: " + ErrorInWords(err);
    }
    UseResFile(ref);
    OSErr written = noErr;
    for (CompiledBlockType& c : compiled) {
        AddBlockType(c);
        if (written == noErr) written = ResError();
    }
    compiled.clear();
    UpdateResFile(ref);
    const OSErr updated = ResError();
    CloseResFile(ref);
    if (saved) UseResFile(saved);
    OSErr err = written != noErr ? written : updated;
    if (err == noErr) err = FlushVol(nullptr, kHostVRefNum);
    FSSpec from, to;
    if (err == noErr) err = PathToFSSpec(copy, &from);
    if (err == noErr) {
        const OSErr found = PathToFSSpec(libraryPath, &to);
        if (found == noErr) {
            err = FSpExchangeFiles(&from, &to);
            if (err == noErr) FSpDelete(&from);   // the previous library
        } else {
            err = found == fnfErr ? FSpRename(&from, to.name) : found;
        }
    }
    if (err == noErr) err = FlushVol(nullptr, kHostVRefNum);
    if (err != noErr) {
        std::filesystem::remove(copy, ec);
        // A library's resources are found through 24-bit offsets: past 16 MB the block
        // types cannot be added (a handler of several hundred thousand statements).
        if (err == addResFailed)
            return "The library " + libraryPath + " could not be written: its block types would make it larger "
                   "than the 16 MB a library can hold";
        return "The library " + libraryPath + " could not be written: " + ErrorInWords(err);
    }
    return std::string();
}

}  // namespace

std::string CompileIntoLibrary(const std::vector<BlockTypeFiles>& blockTypes, bool* inSource) {
    if (inSource) *inSource = false;
    std::vector<CompiledBlockType> compiled;
    std::string problem;
    bool problemInSource = false;
    for (const BlockTypeFiles& files : blockTypes) {
        CompiledBlockType c;
        problem = CompileBlockType(files, c, &problemInSource);
        if (!problem.empty()) break;
        compiled.push_back(c);
    }
    // The ones compiled before a failure are written all the same; a failure to write
    // them comes first, as it came before the failed one was compiled.
    if (!compiled.empty()) {
        const std::string notWritten = WriteLibrary(blockTypes.front().libraryPath, compiled);
        if (!notWritten.empty()) return notWritten;
    }
    if (inSource) *inSource = problemInSource;
    return problem;
}

std::string CompileIntoLibrary(const BlockTypeFiles& files, bool* inSource) {
    return CompileIntoLibrary(std::vector<BlockTypeFiles>{files}, inSource);
}

}  // namespace vorlc
