// fuzz/fuzz_library_window.cpp
// Opens the input as a block library and places one block of each of its types on a
// model's worksheet, as a person does from the Library menu: the icons are drawn at
// several zooms, each block's dialog (with its help) is opened and drawn, and the model
// is printed and saved again.
#include <algorithm>

#include "examples/SampleProgram.h"
#include "fuzz/WindowFuzzing.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"

namespace {

// The most block types of one library placed: each opens a dialog.
constexpr int32_t kMostTypes = 24;

void Forget(CLibrary* lib) {
    if (lib == nullptr || gLibs == nullptr) return;
    gLibs->Remove(lib);
    lib->Dispose();
}

}  // namespace

// The program's objects (the application, its help, the open libraries) live until the
// process ends, as they do in the program: they are not leaks.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    windowfuzz::Session& s = windowfuzz::Start();
    static const std::string model = [&] {
        const std::string path = s.folder + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }();
    // A new name each time: the program knows an open library by its file.
    static int serial = 0;
    const std::string path = s.folder + "/Fuzz" + std::to_string(++serial % 2) + ".lik";
    windowfuzz::WriteFile(path, data, size);
    if (!s.app->OpenModelPath(model) || gActiveModelDoc == nullptr) std::abort();   // the seed model opens
    CWorkShtDoc* doc = gActiveModelDoc;
    CLibrary* lib = nullptr;
    TRY {
        lib = sample::OpenSampleLibrary(path);
    } CATCH {
        lib = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    if (lib != nullptr && lib->blockList != nullptr) {
        const int32_t count = std::min<int32_t>(lib->blockList->GetNumItems(), kMostTypes);
        for (int32_t i = 1; i <= count; ++i) {
            auto* vocab = static_cast<CVocab*>(lib->blockList->NthItem(i));
            TRY {
                auto* b = new CBlock;
                b->IBlock(vocab, doc->worksheet, Point{static_cast<int16_t>(40 + 10 * i), static_cast<int16_t>(300)});
                b->PutInBlockLists(false);
                b->DoubleClick(Point{0, 0}, 0, 0, false);   // the dialog, with its help
                windowfuzz::Pump(s);
            } CATCH {
                NO_PROPAGATE;
            } ENDTRY
            doc->window->Select();
        }
        windowfuzz::LookPrintAndSave(s, doc);
    }
    windowfuzz::CloseModels(s);
    Forget(lib);
    return 0;
}
