// runtime/files/tests/FileWriteTest.cpp
// Block code's writes to the run's report file: values with their delimiters and line
// ends, and error 47 for a file that is not open.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/run/tests/ReportFileAnswer.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "blockcall/RuntimeErrorHook.h"
#include "runtime/files/FileFunctions.h"
#include "testsupport/TempPath.h"

namespace {

std::string sPath;
int32_t sError = 0;

TEST(FileWrite, ValuesDelimitersAndLineEndsGoToTheReport) {
    sPath = testsupport::TempPath("filewrite_report.txt");
    const runtest::ReportFileAnswer dialog([](const char*, const char*) { return sPath; });
    gReportTraceSettings = ReportTraceSettings{};
    gReportTraceSettings.reportOn = true;
    ReportTraceOpen();
    ASSERT_NE(gReportRefNum, 0.0);
    auto old = runtime::SetRuntimeErrorHandler([](int32_t n, const char*) { sError = n; });

    const int32_t report = static_cast<int32_t>(gReportRefNum);
    const unsigned char level[] = "\x05Level", value[] = "\x04" "12.5", comma[] = "\x01,", none[] = "\x00";
    runtime::fileWrite(report, level, none, 0);    // tab by default
    runtime::fileWrite(report, value, comma, 0);
    runtime::fileWrite(report, none, comma, 1);    // the line end wins over the delimiter
    EXPECT_EQ(sError, 0);

    struct Case { int32_t file; };
    const Case bad[] = {{0}, {report + 7}, {-1}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.file);
        sError = 0;
        runtime::fileWrite(c.file, value, none, 1);
        EXPECT_EQ(sError, runtime::kErrFileWrite);
    }
    ReportTraceClose();
    sError = 0;
    runtime::fileWrite(report, value, none, 1);   // closed with the run
    EXPECT_EQ(sError, runtime::kErrFileWrite);
    runtime::SetRuntimeErrorHandler(old);

    std::ifstream in(sPath, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "Level\t12.5,\r\n");
}

}  // namespace
