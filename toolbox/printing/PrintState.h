// toolbox/printing/PrintState.h
#pragma once
// What the Printing Manager's files share: the error, the open count and the output file.
#include <string>

#include "toolbox/printing/Printing.h"

namespace printing {

struct State {
    OSErr error = noErr;
    int openCount = 0;
    std::string outputPath;         // chosen by the last job dialog
    std::string printer;            // the printer it chose; empty: the PDF file
};
State& Manager();

// True when the handle holds a whole print record; sets paramErr otherwise.
bool UsableRecord(THPrint hPrint);

}  // namespace printing
