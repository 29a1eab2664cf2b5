// draw/TabProcs.h
#pragma once
// Text drawing and measuring that honour tabs: while a text-edit record is drawn or
// measured (gCurTE set) a tab moves the pen to the next multiple of tabWidth from the
// record's left edge, clearing the gap it skips. At other times the hooks are the
// standard procedures (or oldTextProc and oldTextMeas when those are set).
#include "toolbox/quickdraw/QDTypes.h"

// The standard procedures with the text and measure ones replaced; filled at start-up.
extern QDProcs gTabProcs;
extern QDTextProcPtr gStdTxProc;
extern QDTxMeasProcPtr gStdTxMeas;
// Procedures to chain to; null: the standard ones.
extern QDTextProcPtr oldTextProc;
extern QDTxMeasProcPtr oldTextMeas;

void tabTxWrite(int16_t byteCount, const void* textAddr, Point numer, Point denom);
int16_t tabTxMeasure(int16_t byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info);

// Fills gTabProcs (and the saved standard procedures) once.
void InitTabProcs();
// A record with all four hooks of the program: the tab text and measure procedures and
// the rectangle and region procedures of transparent text.
void SetTabProcs(QDProcs* procs);
