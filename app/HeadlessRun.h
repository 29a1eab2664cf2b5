// app/HeadlessRun.h
#pragma once
// Running a model without windows: how batch users and CI run the program.
#include <string>

// Opens the model at `path` and runs it with its run setup; the report (when the model
// asks for one) goes beside the model. The sample library beside the program is opened
// first, so that the model's blocks find their block types wherever it was written.
// Returns the program's exit status for this model: 0 when the run ended normally.
int RunModelHeadless(const std::string& path, const std::string& programFolder);
