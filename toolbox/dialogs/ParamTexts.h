// toolbox/dialogs/ParamTexts.h
#pragma once
// The texts ParamText set, put in place of ^0..^3 in an item's text.
#include <string>

namespace dialogs {

std::string SubstituteParamText(const std::string& text);

}  // namespace dialogs
