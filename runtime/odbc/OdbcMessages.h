// runtime/odbc/OdbcMessages.h
#pragma once
// How the driver manager's and the drivers' diagnostics reach the user: message boxes
// built from the diagnostic records of a handle.
#include <sql.h>

#include <string>

// A message box with a title line, the information icon (or the exclamation icon) and
// an OK button; it waits for the user.
void ShowOdbcMessage(const std::string& title, const std::string& text, bool information);

// Whether results with information and the truncation notices are shown (on at start).
extern bool successInfo;

// Shows the diagnostic records of `handle` for the result `code`: nothing for a result
// with information while `successInfo` is off, nor for a handle without records; the
// lines go into boxes of at most 65,792 characters, the later ones titled "continued".
void DisplayError(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle);
