// testsupport/PrintToPdf.h
#pragma once
// A model printed into a PDF file as the Print command prints it once its dialogs are
// answered: the job dialog takes the file and the page range, and the printer prints the
// parts its options name (the caller sets them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modelwindow/CWorksheetPrinter.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"

namespace testsupport {

inline void PrintModelToPdf(CWorksheetPrinter* printer, const std::string& pdf, int16_t first = 1,
                            int16_t last = 9999) {
    ASSERT_NE(printer, nullptr);
    PrScriptJobAnswer(PrJobAnswer{true, pdf, first, last, 1});
    THPrint record = printer->GetPrintRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(PrJobDialog(record));
    printer->firstPage = first;
    printer->lastPage = last;
    printer->printKind = printer->who();
    printer->DoPrintAll();
}

// One word of a printed page as pdftotext finds it: its page (from 1), its box in points
// from the page's top left, and its text.
struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// Every word of every page of `pdf`, page by page in the order pdftotext reads them.
inline std::vector<PdfWord> PdfWords(const std::string& pdf) {
    std::string out;
    if (FILE* p = popen(("pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    std::vector<PdfWord> words;
    int page = 0;
    auto number = [&](size_t from, const char* name) {
        const size_t at = out.find(name, from);
        return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + std::char_traits<char>::length(name));
    };
    for (size_t at = 0; (at = out.find('<', at)) != std::string::npos; ++at) {
        if (out.compare(at, 6, "<page ") == 0) {
            ++page;
        } else if (out.compare(at, 6, "<word ") == 0) {
            const size_t close = out.find('>', at), end = out.find("</word>", at);
            if (close == std::string::npos || end == std::string::npos) break;
            words.push_back({page, number(at, "xMin=\""), number(at, "yMin=\""), number(at, "xMax=\""),
                             number(at, "yMax=\""), out.substr(close + 1, end - close - 1)});
        }
    }
    return words;
}

// Whether two words of one page are printed over each other (their boxes share more than
// a sliver each way).
inline bool PrintedOver(const PdfWord& a, const PdfWord& b) {
    constexpr double kSliver = 1.5;
    return a.page == b.page && std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kSliver &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kSliver;
}

}  // namespace testsupport
