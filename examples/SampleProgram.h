// examples/SampleProgram.h
#pragma once
// What the programs that open and run models without windows share (the program, the
// model writer, the benchmarks and the tests; each starts with app/Program.h): the
// sample library opened through the libraries handler, a model document's run setup and
// report switches, and the blocks of a model that found no block type.
#include <string>
#include <vector>

#include "model/run/RunLoop.h"

class CLibrary;
class CWorkSht;
struct ModelDocRecord;
struct ReportTraceSettings;

namespace sample {

// Opens the library file at `path` (UTF-8) through the libraries handler, making the
// handler when there is none yet; null when it cannot be opened.
CLibrary* OpenSampleLibrary(const std::string& path);
// Closes every open library and the libraries handler.
void CloseLibraries();

// The blocks of `ws` that have no block type, as "label (block type)" in object order.
std::vector<std::string> UnboundBlocks(CWorkSht* ws);

// The run setup and the report and trace switches kept in a model document's record, and
// back.
RunSetupValues RunSetupOf(const ModelDocRecord& doc);
ReportTraceSettings ReportSettingsOf(const ModelDocRecord& doc);
void StoreRunSetup(const RunSetupValues& setup, bool report, ModelDocRecord* doc);

}  // namespace sample
