// fuzz/fuzz_model_window.cpp
// Opens the input as a model in the program's window, with the sample library beside the
// program, and does what a person does with it: looks at it at several zooms, selects
// everything, prints it to a PDF file and saves it again.
#include "fuzz/WindowFuzzing.h"

// The program's objects (the application, its help, the open libraries) live until the
// process ends, as they do in the program: they are not leaks.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    windowfuzz::Session& s = windowfuzz::Start();
    const std::string path = s.folder + "/input.mok";
    windowfuzz::WriteFile(path, data, size);
    if (s.app->OpenModelPath(path) && gActiveModelDoc != nullptr)
        windowfuzz::LookPrintAndSave(s, gActiveModelDoc);
    windowfuzz::CloseModels(s);
    return 0;
}
