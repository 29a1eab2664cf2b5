// plot/model/PlotStore.h
#pragma once
// The plot subsystem's side of what blocks need of their plotters (model/blocks/
// PlotterStore.h): plotters read and written as plot models.

// Makes the plot models the blocks' plotters; called once by the program's start-up.
void InstallPlotterStore();
