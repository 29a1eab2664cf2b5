// Sounds by name: the ".wav" suffix is added only when the name lacks it, the caller's
// name stays as it was, a real wave file plays on the dummy audio output and a missing
// or damaged one does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/sound/WaveSound.h"
#include "shell/sound/Sounds.h"
#include "testsupport/TempPath.h"

namespace {

struct PName {
    Str255 s;
    explicit PName(const std::string& t) {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
};

void Put(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One tenth of a second of 8-bit mono silence at 8 kHz.
std::string Wave() {
    const uint32_t samples = 800;
    std::string b = "RIFF";
    Put(b, 36 + samples, 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2), Put(b, 1, 2), Put(b, 8000, 4), Put(b, 8000, 4), Put(b, 1, 2), Put(b, 8, 2);
    b += "data";
    Put(b, samples, 4);
    b.append(samples, '\x80');
    return b;
}

TEST(Sounds, SuffixIsAddedOnlyWhenMissing) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"bell", "bell.wav"}, {"bell.WAV", "bell.WAV"}, {"bell.wav", "bell.wav"},
                 {"bell.wma", "bell.wma.wav"}, {"", ".wav"}};
    for (const auto& c : cases) {
        PName name(c.name);
        EXPECT_EQ(SoundFileName(name.s), c.file);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name.s + 1), name.s[0]), c.name);   // unchanged
    }
    EXPECT_EQ(SoundFileName(PName(std::string(253, 'a')).s).size(), 255u);
}

TEST(Sounds, WaveFilesPlayAndOthersDoNot) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const testsupport::TempFolder temp("sound");
    const std::string good = temp.Path("crack.wav"), bad = temp.Path("bad.wav");
    std::ofstream(good, std::ios::binary) << Wave();
    std::ofstream(bad, std::ios::binary) << "RIFF....not a wave";
    EXPECT_TRUE(PlayWaveFile(good));
    EXPECT_TRUE(PlayWaveFile(good));    // the second cuts the first off
    EXPECT_FALSE(PlayWaveFile(bad));
    EXPECT_FALSE(PlayWaveFile(temp.Path("missing.wav")));
    // By name with a full path, the suffix added.
    const std::string stem = good.substr(0, good.size() - 4);
    EXPECT_EQ(winPlaySound(PName(stem).s), 1);
    StopWaveSound();
}

}  // namespace
