// framework/core/tests/ScreenEnvironment.cpp
// QuickDraw's screen (1024 by 768) is made once before the tests, so that alerts are
// placed on it and its memory is not counted as a test's leak.
#include <gtest/gtest.h>

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

class ScreenEnvironment : public testing::Environment {
public:
    void SetUp() override { InitGraf(&qd.thePort); }
};

testing::Environment* const kScreen = testing::AddGlobalTestEnvironment(new ScreenEnvironment);

}  // namespace
