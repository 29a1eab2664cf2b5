// model/worksheet/BlockHotLinks.h
#pragma once
// What the worksheet asks of the links with other programs when its objects go: a block
// that is cleared, or whose model closes, ends its hot links first, so that no partner
// keeps a link to an item that is gone. The default has no links to end; the program's
// start-up installs the links' side.
class CWorkShtObj;

class BlockHotLinks {
public:
    virtual ~BlockHotLinks() = default;
    // Ends and drops every link of the object; an object without links: nothing.
    virtual void deleteAdviseBlock(CWorkShtObj* object) { (void)object; }
};

BlockHotLinks& TheBlockHotLinks();
void SetBlockHotLinks(BlockHotLinks& links);
void ResetBlockHotLinks();
