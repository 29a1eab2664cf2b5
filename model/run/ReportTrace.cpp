// model/run/ReportTrace.cpp
#include "model/run/ReportTrace.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/CVocab.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/DateText.h"

ReportTraceSettings gReportTraceSettings;
ChooseFileProc gChooseReportFile = nullptr;
ClockProc gReportClock = nullptr;
int32_t gReportOrderFlag = 0;

namespace {

// The texts the files are written with.
constexpr const char* kReportPrompt = "Save the report as:";
constexpr const char* kReportDefaultName = "Report.txt";
constexpr const char* kTracePrompt = "Save the trace as:";
constexpr const char* kTraceDefaultName = "Trace.txt";
constexpr const char* kReportHeader[2] = {"Report", "Statistics report"};
constexpr const char* kTraceHeader = "Trace";
constexpr const char* kRunLabel = "Run ";
constexpr const char* kStepLabel = " Step ";

// The two files, numbered 1 (report) and 2 (trace) while open.
std::FILE* sFiles[2] = {nullptr, nullptr};
constexpr double kReportNumber = 1.0;
constexpr double kTraceNumber = 2.0;

// One piece of text as a line: its characters, a carriage return and a line feed.
void WriteLine(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputs("\r\n", f);
}

uint32_t Now() {
    if (gReportClock != nullptr) return gReportClock();
    // Seconds from 1904 to 1970, then the wall clock.
    constexpr uint32_t k1904To1970 = 2082844800u;
    return k1904To1970 + static_cast<uint32_t>(std::time(nullptr));
}

std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void WriteHeaders(std::FILE* f, const char* header) {
    if (globals.CURRENTSIM != 0) WriteLine(f, "\r\r" + std::string(64, '*') + "\r\r");
    unsigned char date[256], time[256];
    int32_t seconds = static_cast<int32_t>(Now());
    runtime::dateToString(date, seconds);
    runtime::timeToString(time, seconds);
    WriteLine(f, std::string(header) + " - " + PString(date) + " " + PString(time));
    WriteLine(f, kRunLabel + std::to_string(globals.CURRENTSIM) + "\r");
}

std::FILE* OpenChosen(const char* prompt, const char* defaultName, std::string& path) {
    path = gChooseReportFile != nullptr ? gChooseReportFile(prompt, defaultName) : std::string();
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (f == nullptr) path.clear();
    return f;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::FILE* ReportTraceFile(double refNum) {
    if (refNum == kReportNumber) return sFiles[0];
    if (refNum == kTraceNumber) return sFiles[1];
    return nullptr;
}

void ReportTraceOpen() {
    ReportTraceSettings& s = gReportTraceSettings;
    gReportOn = s.reportOn;
    gReportRefNum = 0.0;
    s.reportPath.clear();
    if (s.reportOn && (sFiles[0] = OpenChosen(kReportPrompt, kReportDefaultName, s.reportPath)))
        gReportRefNum = kReportNumber;
    gTraceOn = s.traceOn;
    gTraceRefNum = 0.0;
    s.tracePath.clear();
    if (s.traceOn && (sFiles[1] = OpenChosen(kTracePrompt, kTraceDefaultName, s.tracePath)))
        gTraceRefNum = kTraceNumber;
}

void ReportTraceClose() {
    for (std::FILE*& f : sFiles) {
        if (f != nullptr) std::fclose(f);
        f = nullptr;
    }
    gReportRefNum = 0.0;
    gReportOn = false;
    gTraceRefNum = 0.0;
    gTraceOn = false;
}

void WriteRunHeaders() {
    const ReportTraceSettings& s = gReportTraceSettings;
    if (s.reportOn && sFiles[0] != nullptr) WriteHeaders(sFiles[0], kReportHeader[s.reportType == 1 ? 1 : 0]);
    if (s.traceOn && sFiles[1] != nullptr) WriteHeaders(sFiles[1], kTraceHeader);
}

void WriteTraceStep() {
    if (!gReportTraceSettings.traceOn || sFiles[1] == nullptr) return;
    WriteLine(sFiles[1], "-----------------------" + std::string(kStepLabel) + std::to_string(globals.CURRENTSTEP) +
                             "  -----------------------");
}

void SendReports(CList* order, CWorkShtObj** current) {
    // Blocks marked for the report, grouped by type string in name order; blocks
    // without a type string come last.
    struct Entry {
        std::string key;
        CBlock* block;
    };
    std::vector<Entry> typed, untyped;
    int32_t n = order != nullptr ? order->GetNumItems() : 0;
    for (int32_t i = 1; i <= n; ++i) {
        CObject* o = order->NthItem(i);
        if (!member(o, CBlock)) continue;
        auto* b = static_cast<CBlock*>(o);
        if (b->itsVocab == nullptr || !b->GetReportOn()) continue;
        Str255 type;
        Boolean star = false;
        b->itsVocab->GetBlockTypeString(type, &star);
        std::string key = Lower(PString(type).substr(0, 31));
        (key.empty() ? untyped : typed).push_back({key, b});
    }
    std::stable_sort(typed.begin(), typed.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::string lastKey;
    bool first = true;
    for (const Entry& e : typed) {
        if (first || e.key != lastKey) gReportOrderFlag = 1;
        first = false;
        lastKey = e.key;
        *current = e.block;
        e.block->CallMod(BLOCKREPORT, true, true);
        gReportOrderFlag = 0;
    }
    gReportOrderFlag = 1;
    for (const Entry& e : untyped) {
        *current = e.block;
        e.block->CallMod(BLOCKREPORT, true, true);
        gReportOrderFlag = 0;
    }
}

namespace {

void Mark(CWorkSht* ws, bool selectedOnly, bool report, Boolean on) {
    if (ws->objects == nullptr) return;
    for (int32_t i = 0; i < ws->objects->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i));
        if (obj == nullptr || (selectedOnly && !obj->selected)) continue;
        if (report) obj->SetReportOn(on);
        else obj->SetTraceOn(on);
    }
}

}  // namespace

void ReportAddSelected(CWorkSht* ws) { Mark(ws, true, true, true); }
void ReportRemoveSelected(CWorkSht* ws) { Mark(ws, true, true, false); }
void ReportAddAll(CWorkSht* ws) { Mark(ws, false, true, true); }
void ReportRemoveAll(CWorkSht* ws) { Mark(ws, false, true, false); }
void TraceAddSelected(CWorkSht* ws) { Mark(ws, true, false, true); }
void TraceRemoveSelected(CWorkSht* ws) { Mark(ws, true, false, false); }
void TraceAddAll(CWorkSht* ws) { Mark(ws, false, false, true); }
void TraceRemoveAll(CWorkSht* ws) { Mark(ws, false, false, false); }
