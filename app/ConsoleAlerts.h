// app/ConsoleAlerts.h
#pragma once
// The program without a screen shows its alerts on stderr: each alert's texts on one
// line, answered by its default item as a user pressing Return would.
void InstallConsoleAlerts();
void RemoveConsoleAlerts();
// The alerts written so far: a run during which one was shown did not go as planned.
int ConsoleAlertsShown();
