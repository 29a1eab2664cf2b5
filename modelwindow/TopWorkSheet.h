// modelwindow/TopWorkSheet.h
#pragma once
// The worksheet of the front window.

class CWorkSht;

// The worksheet shown by the pane at point (10, 10) of the front window, or by the
// panorama of the scroll pane there; null when no window is in front or no worksheet is
// shown there.
CWorkSht* GetTopWorkSheet();
