// runtime/links/ServedPanes.cpp
#include "runtime/links/ServedPanes.h"

namespace runtime {

namespace {
// Holds the installed panes by address, so they must outlive their use; the do-nothing sNone
// stands in otherwise.
ServedPanes sNone;
ServedPanes* sPanes = &sNone;
}  // namespace

ServedPanes& TheServedPanes() { return *sPanes; }
void SetServedPanes(ServedPanes& panes) { sPanes = &panes; }
void ResetServedPanes() { sPanes = &sNone; }

}  // namespace runtime
