// model/run/tests/ReportFileAnswer.h
#pragma once
// The application's put-file dialog for report and trace files, answered by a function of
// the prompt (empty: cancelled). Installed for the object's life.
#include <string>

#include "model/run/RunWindowApplication.h"

namespace runtest {

class ReportFileAnswer : public RunWindowApplication {
public:
    using Answer = std::string (*)(const char* prompt, const char* defaultName);
    explicit ReportFileAnswer(Answer answer) : answer_(answer) { SetRunWindowApplication(*this); }
    ~ReportFileAnswer() override { ResetRunWindowApplication(); }
    ReportFileAnswer(const ReportFileAnswer&) = delete;
    ReportFileAnswer& operator=(const ReportFileAnswer&) = delete;

    std::string ChooseReportFile(const char* prompt, const char* defaultName) override {
        return answer_(prompt, defaultName);
    }

private:
    Answer answer_;
};

}  // namespace runtest
