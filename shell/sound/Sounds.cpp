// shell/sound/Sounds.cpp
#include "shell/sound/Sounds.h"

#include <algorithm>

#include "host/sound/WaveSound.h"
#include "shell/dll/DLLs.h"

// Turns a length-prefixed name into a wave file name and starts that file: a name beginning with a
// slash is a full path, another is looked for in the extensions folder, and the player's answer
// becomes 1 or 0.
std::string SoundFileName(ConstStr255Param name) {
    std::string file(reinterpret_cast<const char*>(name + 1), name[0]);
    const size_t n = file.size();
    const bool hasSuffix = n >= 4 && (file[n - 1] == 'v' || file[n - 1] == 'V') && file[n - 4] == '.';
    if (!hasSuffix) file = (file + ".wav").substr(0, 255);
    return file;
}

Byte winPlaySound(ConstStr255Param name) {
    const std::string file = SoundFileName(name);
    const std::string path = !file.empty() && file[0] == '/' ? file : ExtensionsFolder() + "/" + file;
    return PlayWaveFile(path) ? 1 : 0;
}
