// framework/core/UrgentChores.cpp
#include "framework/core/UrgentChores.h"

#include <deque>

#include "framework/core/CChore.h"

namespace {

// Holds chores in a first-in, first-out queue, runs each once and disposes of it. The queue is
// built on first use, so static initialisation order does not matter.
std::deque<CChore*>& Queue() {
    static std::deque<CChore*> queue;
    return queue;
}

}  // namespace

void AssignUrgentChore(CChore* chore) {
    if (chore != nullptr) Queue().push_back(chore);
}

void PerformUrgentChores() {
    while (!Queue().empty()) {
        CChore* chore = Queue().front();
        // Taken off before Perform, so a nested call does not run the same chore again.
        Queue().pop_front();
        int32_t maxSleep = 0x7FFFFFFF;
        chore->Perform(&maxSleep);
        chore->Dispose();
    }
}

int CountUrgentChores() { return static_cast<int>(Queue().size()); }
