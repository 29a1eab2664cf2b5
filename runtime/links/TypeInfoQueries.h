// runtime/links/TypeInfoQueries.h
#pragma once
// Block code's look into an object's automation interface before it calls it: member
// numbers and names, function descriptions (invoke kind, parameter counts and types), help
// strings and contexts and parameter names, read from the object's introspection data.
// Each query has an embed form (block number and item name) and a dispatch form.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

namespace runtime {

// The type code of a variant type, as the queries answer it.
int32_t translateVT(uint16_t vt);

int32_t OLEGetDispID(int32_t block, const unsigned char* item, const unsigned char* name);                 // 1430
unsigned char* OLEGetDispatchName(unsigned char* result, int32_t block, const unsigned char* item,
                                  int32_t dispid);                                                       // 1431
int32_t OLEGetFuncInfo(int32_t block, const unsigned char* item, int32_t index, int32_t selector);         // 1433
int32_t OLEDispatchGetFuncInfo(int32_t dispatch, int32_t index, int32_t selector);                        // 1564
int32_t OLEGetFuncIndex(int32_t block, const unsigned char* item, int32_t dispid);                        // 1565
int32_t OLEDispatchGetFuncIndex(int32_t dispatch, int32_t dispid);                                        // 1566
int32_t OLEGetHelpContext(int32_t block, const unsigned char* item, int32_t dispid);                      // 1503
int32_t OLEDispatchGetHelpContext(int32_t dispatch, int32_t dispid);                                      // 1504
int32_t OLEGetDoc(int32_t block, const unsigned char* item, KORVAN_ARRAY_PARAMS(doc), int32_t dispid,
                  int32_t kind);                                                                         // 1437
int32_t OLEDispatchGetDoc(int32_t dispatch, KORVAN_ARRAY_PARAMS(doc), int32_t dispid, int32_t kind);      // 1530
int32_t OLEGetNames(int32_t block, const unsigned char* item, KORVAN_ARRAY_PARAMS(names), int32_t dispid); // 1443
int32_t OLEDispatchGetNames(int32_t dispatch, KORVAN_ARRAY_PARAMS(names), int32_t dispid);                // 1501

}  // namespace runtime
