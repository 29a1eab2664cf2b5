// model/worksheet/BlockHotLinks.cpp
#include "model/worksheet/BlockHotLinks.h"

namespace {

// Holds the installed links by pointer, not owned, so they must outlive their use here.
BlockHotLinks sNoLinks;
BlockHotLinks* sLinks = &sNoLinks;

}  // namespace

BlockHotLinks& TheBlockHotLinks() { return *sLinks; }
void SetBlockHotLinks(BlockHotLinks& links) { sLinks = &links; }
void ResetBlockHotLinks() { sLinks = &sNoLinks; }
