// model/worksheet/ObjectImage.h
#pragma once
// The first 56 bytes of every placed object's stored image (the fields of CWorkShtObj
// after the 8-byte object header), shared by block, text object and junction dot
// records, and the 'WIRE' records that an object writes just ahead of its own record.
#include "toolbox/MacTypes.h"

class CKorvanFile;
class CWorkShtObj;

constexpr int32_t kObjImageSize = 56;

// Lays the object's fields down in this machine's order; pointers as presence marks.
void WriteObjImage(const CWorkShtObj* obj, uint8_t* image);
// Swaps the numeric fields in place when `swap`, then takes them into the object. The
// owning worksheet, the selected flag, the wire count and the get-info window are not
// taken (the reader sets them).
void ReadObjImage(CWorkShtObj* obj, uint8_t* image, bool swap);

// Writes a 'WIRE' chunk for every wire whose A end is this object at the connector being
// scanned (with `selectedOnly`, only wires whose B end is selected), connector by
// connector, so that each wire is written once.
void WriteObjectWires(CWorkShtObj* obj, CKorvanFile* file, Boolean selectedOnly);
// The same for the wires kept for missing blocks whose A end is `obj` at `con`
// (ConnectObjRecord.cpp).
void WriteMissingBlockWires(CWorkShtObj* obj, uint8_t con, CKorvanFile* file, Boolean selectedOnly);
// The stand-in texts of missing blocks alive; none, and no worksheet is searched for them.
extern int32_t gMissingBlockStandIns;
