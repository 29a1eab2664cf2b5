// model/blocktypes/ModelError.h
#pragma once
// The program's error alert: message `number` of string list 300 followed by an extra
// text, shown as note alert 134 (^0 the message, ^1 the text). Everything of the model
// reports its refusals through it.
#include "toolbox/MacTypes.h"

constexpr int16_t kErrorMessageList = 300;
constexpr int16_t kProgramErrorAlert = 134;

// Number 0 with no text shows nothing; number 0 shows the text alone; a number whose
// message is empty or missing shows the internal-problem text. `speak` asks for the
// speech hook, which this system does not have, so the alert is shown.
void error(int16_t number, ConstStr255Param text, Boolean speak);
