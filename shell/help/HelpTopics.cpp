// shell/help/HelpTopics.cpp
#include "shell/help/HelpTopics.h"

#include <algorithm>
#include <cstring>

#include "shell/Sorting.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {

// Builds the help window's table by walking the 'HELP' resources by index, first in the program's
// file, then in each library's, and sorting the entries by name. Every walk makes its file the
// current one first, because the one-file resource calls look nowhere else; the style lookup in
// MakeTopic depends on this too. Loading is off during the walks, so handles are gathered without
// reading the texts in, and it is on again before the table is returned.
bool IsTopic(int16_t id) { return std::find(std::begin(kNotTopicIDs), std::end(kNotTopicIDs), id) == std::end(kNotTopicIDs); }

// Copies no more than the room left under limit: with 60 characters present and a limit of 69, a
// text of 20 gives its first 9. A full target takes nothing.
void Append(Str255 to, ConstStr255Param text, size_t limit) {
    const size_t n = std::min<size_t>(text[0], limit - std::min<size_t>(to[0], limit));
    std::memcpy(to + 1 + to[0], text + 1, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

HelpTopic MakeTopic(Handle help, ConstStr255Param name) {
    HelpTopic topic{};
    Append(topic.topicName, name, kTopicNameLength);
    topic.helpText = help;
    Str255 own;
    int16_t id = 0;
    ResType type = 0;
    GetResInfo(help, &id, &type, own);
    // Looked up by the resource's own name, not the shown one: "tank (Tanks)" takes the style
    // named "tank".
    topic.helpStyle = own[0] > 0 ? Get1NamedResource(kHelpStyleType, own) : nullptr;
    return topic;
}

int CompareTopics(const void* a, const void* b) {
    return RelString(static_cast<const HelpTopic*>(a)->topicName, static_cast<const HelpTopic*>(b)->topicName, false,
                     false);
}

}  // namespace

std::vector<HelpTopic> BuildHelpTopics(int16_t programResFile, const std::vector<HelpLibrary>& libraries,
                                       ConstStr255Param libraryPrefix, ConstStr255Param librarySuffix) {
    std::vector<HelpTopic> topics;
    UseResFile(programResFile);
    SetResLoad(false);
    const int16_t count = Count1Resources(kHelpType);
    for (int16_t index = 1; index <= count; ++index) {
        Handle help = Get1IndResource(kHelpType, index);
        if (help == nullptr) continue;
        Str255 name;
        int16_t id = 0;
        ResType type = 0;
        GetResInfo(help, &id, &type, name);
        if (IsTopic(id)) topics.push_back(MakeTopic(help, name));
    }
    for (const HelpLibrary& library : libraries) {
        UseResFile(library.resFile);
        const int16_t n = Count1Resources(kHelpType);
        for (int16_t index = 1; index <= n; ++index) {
            Handle help = Get1IndResource(kHelpType, index);
            if (help == nullptr) continue;
            Str255 name, full{};
            int16_t id = 0;
            ResType type = 0;
            GetResInfo(help, &id, &type, name);
            // Joined at full length here; MakeTopic then cuts the result to 69 characters.
            Append(full, name, 255);
            Append(full, libraryPrefix, 255);
            Append(full, library.name, 255);
            Append(full, librarySuffix, 255);
            topics.push_back(MakeTopic(help, full));
        }
    }
    SetResLoad(true);
    if (!topics.empty())
        qsort2(topics.data(), static_cast<uint32_t>(topics.size()), sizeof(HelpTopic), CompareTopics);
    UseResFile(programResFile);
    return topics;
}

int16_t FindHelpTopic(const std::vector<HelpTopic>& topics, Handle helpText) {
    for (size_t i = 0; i < topics.size(); ++i)
        if (topics[i].helpText == helpText) return static_cast<int16_t>(i + 1);
    return 0;
}
