// model/run/ProfileFile.cpp
#include "model/run/ProfileFile.h"

#include <cstdio>
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "shell/documents/CTextDoc.h"

// Keeps a table of the time spent in block code and turns it into a text file. ProfileStart
// allocates the shared `profile` array, ProfileWrite prints its larger entries and frees it, and
// ProfileEnd frees it unprinted. Without a table ProfileWrite returns false before touching the
// old file.
std::string gProfilePath = "Profile.txt";
bool gProfileWritten = false;

namespace {

constexpr const char* kTitle = "Block profile";
constexpr const char* kFootnote = "* Total of the blocks listed";
constexpr const char* kUnits = "Times are in seconds; shares in percent of all block code";
constexpr double kCountsPerSecond = 1e9;   // profile times are nanoseconds
constexpr double kNoTotal = 10000000000.0;
constexpr double kSmallestShare = 0.1;

}  // namespace

void ProfileStart(int32_t count) {
    ProfileEnd();
    // One slot more than the blocks: indices 0 to count - 1 are blocks, index count the total.
    profile = new double[static_cast<size_t>(count) + 1]();
    totalIndex = count;
    deep = 0;
    std::memset(inside, 0, sizeof inside);
}

void ProfileEnd() {
    delete[] profile;
    profile = nullptr;
}

bool ProfileWrite(CWorkSht* ws) {
    if (profile == nullptr) return false;
    DeleteTextDoc(gProfilePath);
    std::FILE* f = std::fopen(gProfilePath.c_str(), "w");
    if (f != nullptr) {
        std::fprintf(f, "\n%s\n", kTitle);
        double total = profile[totalIndex];
        if (total <= 0) total = kNoTotal;
        double seconds = 0, shares = 0;
        for (int32_t i = 0; i < totalIndex; ++i) {
            double share = 100.0 * profile[i] / total;
            // A skipped block is left out of both sums too. With a total of 10e9, a block at 2.5e9
            // prints 2.50 seconds and 25.0 percent.
            if (share <= kSmallestShare) continue;
            double s = profile[i] / kCountsPerSecond;
            seconds += s;
            shares += share;
            Str255 name = {0};
            // An index beyond the model's blocks still gets its row, with an empty name.
            if (ws->globalBlocks != nullptr && i < ws->globalBlocks->GetNumItems())
                if (auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->Slot(i))) obj->GetName(name);
            std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
            std::fprintf(f, "%-32s %5lu            %9.2f            %5.1f\n", text.c_str(),
                         static_cast<unsigned long>(i), s, share);
        }
        std::fprintf(f, "\t\t\t\t\t\t\t\t\t\t\t     \t   --------------------");
        std::fprintf(f, "\n\t\t\t\t\t\t\t\t\t\t\t\t  %9.2f\t\t       %5.1f * \n", seconds, shares);
        std::fprintf(f, "\n%s\n%s", kFootnote, kUnits);
        // Buffered text may reach the disk only at closing, so this result decides success.
        gProfileWritten = std::fclose(f) == 0;
    }
    ProfileEnd();
    return f != nullptr && gProfileWritten;
}
