// shell/help/HelpCalls.cpp
#include "shell/help/HelpCalls.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "shell/help/CHelpBox.h"
#include "shell/host/Launching.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/text/TextUtils.h"

// Turns a request for help into one of two actions: an HTML file goes to the desktop's opener
// under its resolved path, and anything else is answered by the help window, on a matching topic
// or on its list. gAppHelpPath is joined to a bare name as it stands, so its final slash has to be
// there before the file can be found.
std::string gAppHelpPath;
Str255 gMainHelpFile = {0};
int16_t gMainHelpFileType = 0;
int32_t gHelpContext = 0;

std::string HelpFilePath(ConstStr255Param fileName) {
    const std::string name = FromPascal(fileName);
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) return name;
    const std::string inFolder = gAppHelpPath + name;
    std::error_code ec;
    if (!gAppHelpPath.empty() && std::filesystem::exists(inFolder, ec)) return inFolder;
    return name;
}

int CallHelp(ConstStr255Param fileName, int16_t command, ConstStr255Param data, Boolean html) {
    if (fileName == nullptr || fileName[0] == 0) return 0;
    const std::string path = HelpFilePath(fileName);
    // HTML help returns before data is looked at, so a null data is allowed here.
    if (html) return OpenWithDesktop(path);
    if (data == nullptr || theHelpBox == nullptr) return 0;
    // The classic help file is the help window: a keyword shows the topic of that name,
    // every other command its list of topics.
    if (command == kHelpKey || command == kHelpPartialKey) {
        for (size_t i = 0; i < theHelpBox->topics.size(); ++i) {
            ConstStr255Param name = theHelpBox->topics[i].topicName;
            const bool whole = EqualString(name, data, false, false);
            Str255 head;
            // Cut to the shorter of the two lengths, so a partial key "run" is compared with "Run"
            // out of "Running a model"; a key longer than the name fails the length test below.
            head[0] = std::min(name[0], data[0]);
            std::memcpy(head + 1, name + 1, head[0]);
            const bool start = command == kHelpPartialKey && data[0] <= name[0] && EqualString(head, data, false, false);
            if (whole || start) {
                theHelpBox->SetHelp(static_cast<int16_t>(i + 1));
                theHelpBox->Activate();
                return 0;
            }
        }
    }
    theHelpBox->Topics();
    theHelpBox->Activate();
    return 0;
}

void QuitHelp() {
    if (theHelpBox != nullptr && theHelpBox->window != nullptr) theHelpBox->CloseWind(theHelpBox->window);
}
