// shell/help/HelpTopics.h
#pragma once
// The topic table of the help window: every 'HELP' text resource of the program's
// resource file except the six that are not topics, and every 'HELP' resource of each
// open library, named after its block type and its library, sorted by name ignoring
// case and diacritical marks. The texts are not loaded until a topic is shown.
#include <vector>

#include "toolbox/MacTypes.h"

constexpr ResType kHelpType = 'HELP';
constexpr ResType kHelpStyleType = 'styl';
// The program's 'HELP' resources that are not topics.
inline constexpr int16_t kNotTopicIDs[] = {256, 267, 268, 269, 270, 950};
constexpr int kTopicNameLength = 69;

struct HelpTopic {
    Str255 topicName;          // at most 69 characters
    Handle helpText;           // the 'HELP' resource, not loaded
    Handle helpStyle;          // the 'styl' resource of the same name, or none
};

// An open library as the topic table sees it.
struct HelpLibrary {
    int16_t resFile;
    Str255 name;
};

// The table, sorted. The current resource file is the program's again afterwards.
std::vector<HelpTopic> BuildHelpTopics(int16_t programResFile, const std::vector<HelpLibrary>& libraries,
                                       ConstStr255Param libraryPrefix, ConstStr255Param librarySuffix);
// The number (from 1) of the first topic whose text is that very handle; 0 for none.
int16_t FindHelpTopic(const std::vector<HelpTopic>& topics, Handle helpText);
