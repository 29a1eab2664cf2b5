// shell/WindowUpdates.h
#pragma once
// Keeping windows drawn around long modal work.
class CDirector;

// Updates the director's window at once, when it has one.
void myForceUpdate(CDirector* director);
// Three times in a row, when any event is waiting, lets the switchboard process one
// event, so that windows uncovered by a dialog are drawn again.
void DialogDeactivate();
