// model/run/ProfileFile.h
#pragma once
// The block profile of a run: a table of the time spent in each block's code, written as
// a text file after the steps of the first run.
#include <string>

class CWorkSht;

// Where the profile is written: Profile.txt in the program's folder.
extern std::string gProfilePath;
// Whether the last profile was written whole, so that the end of the simulation shows it.
extern bool gProfileWritten;

// Makes the zeroed table for the blocks of the model (`count` positions and the total).
void ProfileStart(int32_t count);
// Writes the table to gProfilePath and frees it; true when the file was written.
bool ProfileWrite(CWorkSht* ws);
// Frees the table without writing.
void ProfileEnd();
