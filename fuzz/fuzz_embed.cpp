// fuzz/fuzz_embed.cpp
// Reads the input as an embedded object's storage: the compound file, then every stream
// as a presentation (played into a picture), native data, a packaged file and type names.
// Damage must be refused in words, never read outside the input.
#include <cstdint>
#include <string>

#include "shell/embed/CompoundFile.h"
#include "shell/embed/EmbedPictures.h"
#include "shell/embed/OleStreams.h"
#include "toolbox/quickdraw/QuickDraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitGraf(&qd.thePort);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    CompoundFile file;
    std::string error;
    // The input is also taken as a stream alone, so the stream readers see it whole.
    file.streams["input"] = StreamBytes(data, data + size);
    if (!ReadCompoundFile(data, size, &file, &error)) file.streams["input"] = StreamBytes(data, data + size);
    for (const auto& [name, bytes] : file.streams) {
        Presentation p;
        if (ReadPresentation(bytes, &p, &error)) {
            if (PicHandle pic = PresentationPicture(p, &error)) KillPicture(pic);
        }
        StreamBytes native;
        PackagedFile package;
        if (ReadNativeData(bytes, &native, &error)) ReadPackage(native, &package, &error);
        ReadPackage(bytes, &package, &error);
        ReadTypeNames(bytes);
        SafeFileName(std::string(bytes.begin(), bytes.end()), "object");
    }
    return 0;
}
