// model/blocks/AfterCodeEnds.h
#pragma once
// What the user asked for while block code was under way (a run, or code that waits at a
// stop of the debugger) that would free what the code stands on: closing or reverting its
// model, or quitting. The code is asked to stop, as by the stop key (the user is asked
// first); the request waits until the code has ended and is then carried out by the
// program's event loop, or is dropped when the user lets the code go on.
class CObject;

enum class AfterCodeEnds { kNothing, kClose, kRevert, kQuit };

struct WaitingRequest {
    AfterCodeEnds what = AfterCodeEnds::kNothing;
    CObject* document = nullptr;   // the model document to close or revert; not owned
};

// True while a run is on or block code waits at a stop.
bool CodeUnderWay();
// Asks the code to stop and keeps the request (a later one replaces it). With `askUser`
// false (the system told the program to end) the code is stopped without a question.
void WaitForCodeToEnd(AfterCodeEnds what, CObject* document, bool askUser = true);
// The code is to stop without asking the user (read where the stop is served).
bool StopWithoutAsking();

// Statements that are no block's code (typed, or sent by another program) run while one
// of these stands; a quit then waits for them to stop as for a run.
class StatementsRun {
public:
    StatementsRun();
    ~StatementsRun();
    StatementsRun(const StatementsRun&) = delete;
    StatementsRun& operator=(const StatementsRun&) = delete;
};
bool StatementsUnderWay();
// The user let the code go on: nothing waits any longer.
void DropWhatWaitsForCodeToEnd();
// A document that is going away: a request for it is dropped.
void ForgetDocumentThatWaits(CObject* document);
// The waiting request, taken, once no code is under way and none runs; nothing before.
WaitingRequest TakeWhatWaitsForCodeToEnd();
