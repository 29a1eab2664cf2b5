// framework/core/UrgentChores.h
#pragma once
// The urgent chores: work queued during an event and performed once right after it
// (the application's event loop calls PerformUrgentChores after each event). Each
// chore is performed once and then disposed.
class CChore;

void AssignUrgentChore(CChore* chore);
// Performs the queued chores in the order they were assigned, also those assigned
// while this runs, and disposes of each.
void PerformUrgentChores();
int CountUrgentChores();
