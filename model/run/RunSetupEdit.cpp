// model/run/RunSetupEdit.cpp
#include "model/run/RunSetupEdit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "model/files/ModelFileRecords.h"
#include "shell/TextToNumber.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

double TextToReal(const std::string& text) {
    Str255 p;
    const size_t n = std::min<size_t>(text.size(), 255);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, text.data(), n);
    return str2numDouble(p);
}

// A whole number as typed: blanks around it, a sign and digits; empty text is 0, and a
// number beyond a long is held at its end, so that the range checks still see it too large.
// False for any other text, which the toolbox's conversion would read character by
// character into a number nobody typed ("2 " as 4).
bool TextToInteger(const std::string& text, int32_t* value) {
    *value = 0;
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return true;
    int64_t typed = 0;
    if (!WholeNumberText(std::string_view(text).substr(first, last - first + 1), &typed)) return false;
    *value = static_cast<int32_t>(std::clamp<int64_t>(typed, INT32_MIN, INT32_MAX));
    return true;
}

std::string IntegerText(int32_t value) { return std::to_string(value); }

// A real field as typed, blanks around it aside. The text the field shows for `shown` gives
// `shown` itself rather than the number rounded to the field's width, so that confirming
// again without a change changes nothing. Empty text is NoValue, which the checks report.
// False for any other text: the program's number reader would take "0.5.1" as 0.5 and
// "1.0.0000001" as 1 without a word.
bool TextToReal(const std::string& text, double shown, double* value) {
    if (text == RunSetupNumberText(shown)) {
        *value = shown;
        return true;
    }
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) {
        *value = DOUBLENANU;
        return true;
    }
    return RealNumberText(std::string_view(text).substr(first, last - first + 1), value);
}

// Real-to-integer conversions of the dialog truncate toward zero; beyond the range of a
// long the value is held at its end, so that the range checks still see it too large.
int32_t Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

double EvenStep(double start, double end, int32_t steps) {
    return steps < 2 ? end - start : (end - start) / (steps - 1);
}

// The start and end times as typed; one that is no number is NoValue.
void TimesFrom(const RunSetupTexts& texts, double* start, double* end) {
    if (!TextToReal(texts.startTime, *start, start)) *start = DOUBLENANU;
    if (!TextToReal(texts.endTime, *end, end)) *end = DOUBLENANU;
}

}  // namespace

std::string RunSetupNumberText(double value) {
    unsigned char text[256] = {0};
    myFormatter(value, 0, text, nullptr, 0, kRunSetupFieldWidth);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

void RunSetupEdit::Show(const ModelDocRecord& doc, RunSetupTexts& texts) {
    texts.hoursInADay = IntegerText(Truncate(doc.hoursPerDay));
    texts.daysInAWeek = IntegerText(Truncate(doc.daysPerWeek));
    texts.daysInAMonth = IntegerText(Truncate(doc.daysPerMonth));
    texts.daysInAYear = IntegerText(Truncate(doc.daysPerYear));
    deltaTime = doc.timeStep;
    startTime = doc.startTime;
    endTime = doc.endTime;
    numSteps = doc.numSteps;
    numSims = doc.numRuns;
    stepMode = doc.timeStepChoice;
    randomSeed = doc.randomSeed;
    simOrder = doc.simOrder;
    enterDeltaTime = doc.enterDeltaTime;
    timeUnits = doc.timeUnits;
    hoursInADay = Truncate(doc.hoursPerDay);
    daysInAWeek = Truncate(doc.daysPerWeek);
    daysInAMonth = Truncate(doc.daysPerMonth);
    daysInAYear = Truncate(doc.daysPerYear);
    orderChanged = false;
    comments.assign(reinterpret_cast<const char*>(doc.comments + 1), doc.comments[0]);
    texts.endTime = RunSetupNumberText(endTime);
    texts.startTime = RunSetupNumberText(startTime);
    texts.steps = enterDeltaTime != 0 ? RunSetupNumberText(deltaTime) : IntegerText(numSteps);
    // An order stored as 1 is the flow order.
    if (simOrder == 1) simOrder = kOrderFlow;
    texts.seed = randomSeed == 0 ? std::string() : IntegerText(randomSeed);
    texts.modernRandom = doc.modernRandom == 1;
    texts.antithetic = doc.antithetic == 1;
    texts.runs = IntegerText(numSims);
    texts.comments = comments;
    texts.timeUnits = doc.timeUnits;
    texts.lastSeed = IntegerText(doc.lastSeed);
}

int16_t RunSetupEdit::SwitchToStepSize(RunSetupTexts& texts) {
    if (enterDeltaTime == 0) {
        // Times that are no numbers give no step size; the confirm checks report them.
        TimesFrom(texts, &startTime, &endTime);
        if (!TextToInteger(texts.steps, &numSteps) || numSteps < 1) return kRunSetupTooFewSteps;
        deltaTime = EvenStep(startTime, endTime, numSteps);
        texts.steps = RunSetupNumberText(deltaTime);
    }
    enterDeltaTime = 1;
    return 0;
}

int16_t RunSetupEdit::SwitchToSteps(RunSetupTexts& texts) {
    if (enterDeltaTime != 0) {
        TimesFrom(texts, &startTime, &endTime);
        // A step size of zero or below, or no number, gives no count: the field shows none,
        // and the confirm checks report it.
        if (TextToReal(texts.steps, deltaTime, &deltaTime) && deltaTime > 0) {
            numSteps = Truncate((endTime - startTime) / deltaTime + 1.5);
            texts.steps = IntegerText(numSteps);
        } else {
            numSteps = 0;
            texts.steps.clear();
        }
    }
    enterDeltaTime = 0;
    return 0;
}

int16_t RunSetupEdit::ChooseOrder(int32_t order) {
    int16_t warning = 0;
    if (order != kOrderCustom && simOrder == kOrderCustom) warning = kRunSetupLeavingCustomOrder;
    simOrder = order;
    orderChanged = true;
    return warning;
}

int16_t RunSetupEdit::Confirm(RunSetupTexts& texts, ModelDocRecord& doc, RunSetupField* select) {
    *select = RunSetupField::none;
    RunSetupField badTime = RunSetupField::none;
    if (!TextToReal(texts.endTime, endTime, &endTime)) {
        endTime = DOUBLENANU;   // refused below
        badTime = RunSetupField::endTime;
    }
    if (!TextToReal(texts.startTime, startTime, &startTime)) {
        startTime = DOUBLENANU;
        badTime = RunSetupField::startTime;
    }
    const bool seedIsANumber = TextToInteger(texts.seed, &randomSeed);
    if (!TextToInteger(texts.runs, &numSims)) numSims = 0;   // refused below
    hoursInADay = Truncate(TextToReal(texts.hoursInADay));
    daysInAWeek = Truncate(TextToReal(texts.daysInAWeek));
    daysInAMonth = Truncate(TextToReal(texts.daysInAMonth));
    daysInAYear = Truncate(TextToReal(texts.daysInAYear));
    comments = texts.comments.substr(0, 255);
    timeUnits = texts.timeUnits;
    doc.enterDeltaTime = enterDeltaTime;
    if (enterDeltaTime == 0) {
        if (!TextToInteger(texts.steps, &numSteps)) numSteps = 0;   // refused below
        deltaTime = EvenStep(startTime, endTime, numSteps);
    } else {
        if (!TextToReal(texts.steps, deltaTime, &deltaTime)) {
            *select = RunSetupField::steps;
            return kRunSetupBadStepSize;
        }
        if (!(deltaTime > 0)) return kRunSetupBadStepSize;
        numSteps = Truncate((endTime - startTime) / deltaTime + 1.5);
        if (numSteps < 2) numSteps = 2;
        deltaTime = EvenStep(startTime, endTime, numSteps);
        // Times that are not numbers give no step size: the field keeps what was typed
        // while the check below refuses the times.
        if (std::isfinite(deltaTime) && !mNoValue(deltaTime)) texts.steps = RunSetupNumberText(deltaTime);
    }
    const double sum = startTime + endTime;
    if (mNoValue(sum) || std::isinf(sum) || std::isnan(sum)) {
        *select = badTime;
        return kRunSetupBadTimes;
    }
    if (endTime <= startTime) {
        *select = RunSetupField::endTime;
        return kRunSetupEndNotAfterStart;
    }
    if (enterDeltaTime == 0 && numSteps < 1) {
        *select = RunSetupField::steps;
        return kRunSetupTooFewSteps;
    }
    if (numSteps > kMaxRunSteps) {
        numSteps = kMaxRunSteps;
        *select = RunSetupField::steps;
        if (enterDeltaTime == 0) {
            texts.steps = IntegerText(numSteps);
            return kRunSetupTooManySteps;
        }
        deltaTime = EvenStep(startTime, endTime, numSteps);
        texts.steps = RunSetupNumberText(deltaTime);
        return kRunSetupStepSizeTooSmall;
    }
    if (numSims <= 0 || numSims >= 32768) {
        *select = RunSetupField::runs;
        return kRunSetupBadRuns;
    }
    if (!seedIsANumber) {
        *select = RunSetupField::seed;
        return kRunSetupBadSeed;
    }
    Save(texts, doc);
    return 0;
}

void RunSetupEdit::Save(const RunSetupTexts& texts, ModelDocRecord& doc) const {
    doc.timeStep = deltaTime;
    doc.startTime = startTime;
    doc.endTime = endTime;
    doc.timeUnits = timeUnits;
    doc.hoursPerDay = hoursInADay;
    doc.daysPerWeek = daysInAWeek;
    doc.daysPerMonth = daysInAMonth;
    doc.daysPerYear = daysInAYear;
    globals.DELTATIME = deltaTime;
    globals.STARTTIME = startTime;
    globals.ENDTIME = endTime;
    doc.numSteps = numSteps;
    globals.NUMSTEPS = numSteps;
    doc.numRuns = static_cast<int16_t>(numSims);
    globals.NUMSIMS = doc.numRuns;
    doc.timeStepChoice = static_cast<int16_t>(stepMode);
    globals.SIMMODE = stepMode;
    doc.randomSeed = randomSeed;
    globals.RANDOMSEED = randomSeed;
    doc.simOrder = static_cast<int16_t>(simOrder);
    globals.SIMDELAY = simOrder;
    doc.modernRandom = texts.modernRandom ? 1 : 0;
    globals.MODERNRANDOM = doc.modernRandom;
    doc.antithetic = texts.antithetic ? 1 : 0;
    globals.ANTITHETICRANDOMVARIATES = doc.antithetic;
    doc.comments[0] = static_cast<unsigned char>(comments.size());
    std::memcpy(doc.comments + 1, comments.data(), comments.size());
}
