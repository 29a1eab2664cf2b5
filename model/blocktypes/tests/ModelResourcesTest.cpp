// model/blocktypes/tests/ModelResourcesTest.cpp
// The model's texts as the build compiles them into Korvan.RSR.
#include <gtest/gtest.h>

#include <string>

#include "model/blocktypes/tests/ModelTestSupport.h"
#include "shell/ErrorAlert.h"   // kErrorMessageList
#include "testsupport/ProgramResources.h"

namespace {

using namespace modeltest;

using ModelResources = testsupport::ProgramResourcesTest;

TEST_F(ModelResources, MessagesTheModelShows) {
    for (int16_t n : {2, 4, 9, 50, 82, 87, 97, 130, 192, 207, 220, 244}) {
        SCOPED_TRACE(testing::Message() << "message " << n);
        Str255 text;
        GetIndString(text, kErrorMessageList, n);
        EXPECT_GT(text[0], 0);
    }
    // The debug notices: items 1 to 3 for debugging messages, 1 and 4 as a library with
    // block types compiled for debugging opens.
    for (int16_t n : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "notice part " << n);
        Str255 text;
        GetIndString(text, 138, n);
        EXPECT_GT(text[0], 0);
    }
}

}  // namespace
