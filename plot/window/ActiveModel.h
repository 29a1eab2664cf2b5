// plot/window/ActiveModel.h
#pragma once
// A plot window brought forward makes the model of its plotter the active model.

class CGrafData;

// As the model's own window does; never while a run or block code is going on.
void MakeOwningModelActive(CGrafData* plot);
