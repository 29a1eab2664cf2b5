// tools/vorlc/LibraryWriter.h
#pragma once
// Writes a compiled block type into a library file: its source 'VORL', connector names
// 'CLST', header 'PARM', dialog item list 'DITL' and dialog-item table 'MSTA', code
// 'MCOD', static-variable table 'MSTT', and when there are ones, 'DBUG', the icon 'PICT'
// with its objects 'MOBJ' and the help text 'HELP', each named with the block type's name.
#include "devtools/compiler/CompileError.h"
#include "devtools/driver/Compile.h"
#include "toolbox/MacTypes.h"

#include <string>
#include <vector>

namespace vorlc {

// One item of the block's dialog, laid out by the writer one row under the other (each
// tab's items from the same row, under the items on every tab): a valued item (number or
// text field, check box, radio button, data table) with a label on its left, or a static
// text.
struct DialogItem {
    uint8_t kind = 5;         // 'MSTA' item kind: 2 check box, 3 radio button, 5 number
                              // field, 7 data table, 8 text field, 9 static text
    std::string message;      // the item's message name in the block's code
    std::string label;        // the text beside a field, the title of a check box or
                              // radio button, the text of a static text
    uint8_t radioGroup = 0;
    int16_t rows = 0;         // data table rows, or the stored length of a text field
    uint8_t columns = 0;      // data table columns
    uint8_t tab = 0;          // the dialog tab the item is on (0: every tab; at most 15)
};

// Parses "KIND:MESSAGE:LABEL[:N[:M]]" (KIND number, check, radio, text, table, popup
// (LABEL its choices, separated by ';') or static; N the radio group, the text length or the table's rows; M the table's
// columns). False when the text is not such an item.
bool ParseDialogItem(const std::string& text, DialogItem& item);

struct BlockTypeFiles {
    std::string libraryPath;     // the library file; made when missing
    std::string blockName;       // at most 31 characters
    std::string source;          // the Vorl text (Mac Roman, lines ending in CR)
    std::vector<std::string> connectors;
    bool debugging = false;
    std::vector<DialogItem> items;   // in dialog item number order, from 1
    std::string iconText;    // the icon's caption; no icon when empty
    std::string help;        // the help text (lines ending in CR); none when empty
    std::string sourceName;  // the source file as compile errors name it
    std::vector<std::string> tabs;   // the dialog's tab names (at most 16), tab 1 first
    std::string extensionsFolder{};  // where include files are read; vorl::gExtensionsFolder
                                     // as it stands when empty
    std::vector<Rect> animations{};  // the icon's animation objects in the icon's
                                     // coordinates, numbered from 1 in this order
};

// Compiles the block type and writes it, replacing a block type of that name. Answers
// an empty text on success, else what went wrong. A compile error reads
// "FILE:LINE:COLUMN: error N: TEXT" (see CompileErrorLine) and sets `inSource` when given.
std::string CompileIntoLibrary(const BlockTypeFiles& files, bool* inSource = nullptr);

// Compiles the block types in the order given into their library (the first one's
// libraryPath), replacing the file once for all of them. The first that fails ends the
// compile with its text, as above; the ones before it are written all the same.
std::string CompileIntoLibrary(const std::vector<BlockTypeFiles>& blockTypes, bool* inSource = nullptr);

// A compile error as one line, placed the way editors find it: the file (the source, or
// the include file in the Extensions folder it lies in), the line and the column from 1,
// then the error number (none for a syntax error, whose text says it all), the text and
// the symbol it names, both in UTF-8.
std::string CompileErrorLine(const vorl::CompileErrorReport& error, const std::string& sourceName,
                             const std::string& source);

}  // namespace vorlc
