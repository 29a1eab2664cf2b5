// runtime/links/IPCFunctions.h
#pragma once
// Block code's links with other programs: conversations on the session bus (connect,
// poke, execute, request, their string-array forms, the spreadsheet exchange), hot links
// of the block's dialog items, the time-out and the service's execute mode, opening
// documents and starting programs, and the front model's name.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

int32_t IPCConnect(const unsigned char* application, const unsigned char* topic);              // 1220
int32_t IPCDisconnect(int32_t conversation);                                                   // 1221
int32_t IPCPoke(int32_t conversation, const unsigned char* text, const unsigned char* item);    // 1222
int32_t IPCExecute(int32_t conversation, const unsigned char* command, const unsigned char* unused);  // 1223
unsigned char* IPCRequest(unsigned char* result, int32_t conversation, const unsigned char* item);  // 1224
int32_t IPCPokeArray(int32_t conversation, const unsigned char* item, unsigned char* delimiter,
                     KORVAN_ARRAY_PARAMS(values));                                              // 1506
int32_t IPCRequestArray(int32_t conversation, const unsigned char* item, unsigned char* delimiter,
                        KORVAN_ARRAY_PARAMS(values));                                           // 1493
double IPCSendCalcReceive(int32_t kind, double value, int32_t row, int32_t column, const unsigned char* command,
                          int32_t resultRow, int32_t resultColumn);                             // 181, 1230
void IPCSpreadSheetName(const unsigned char* topic);                                            // 1231
int32_t IPCOpenFile(const unsigned char* path);                                                 // 1161, 1229
unsigned char* IPCGetDocName(unsigned char* result);                                            // 1240
int32_t IPCAdvise(int32_t conversation, const unsigned char* linkString, int32_t block, const unsigned char* itemName,
                  int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn);  // 1299
int32_t IPCStopAdvise(int32_t conversation, int32_t linkNumber, int32_t block);                 // 1300
int32_t IPCLaunch(const unsigned char* commandLine, int32_t minimised);                         // 1301
int32_t IPCCheckConversation(int32_t conversation);                                             // 1358
void IPCSetTimeOut(int32_t milliseconds);                                                       // 1444
void IPCServerAsync(int32_t flag);                                                              // 1483
unsigned char* GetModelName(unsigned char* result);                                             // 1163
// Slot 1192: asks every publisher section of the front model to write its data. This
// system has no publish-and-subscribe sections (a block's publisher write does nothing),
// so nothing is written.
void updatePublishers();

// Opens a document with the desktop's opener: 0 opened, 1 not (run-time error 145 unless
// gSilentLoadFailure is set). A bare name is looked for beside the program first; an
// opened document keeps the busy cursor up for about four and a half seconds while its
// program starts.
int32_t WinOpenFile(const unsigned char* path);
// Set while the program opens its default model at start: a document that does not open
// then raises no error.
extern uint8_t gSilentLoadFailure;

}  // namespace runtime
