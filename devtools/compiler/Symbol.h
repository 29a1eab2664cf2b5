// devtools/compiler/Symbol.h
#pragma once
// The symbol record of the Vorl compiler and the symbol table: 256 hash chains of
// names compared without regard to letter case.
#include <cstdint>
#include <vector>

namespace vorl {

// Symbol kinds.
enum SymKind : uint8_t {
    symErr = 0, symUser = 1, symReserved = 2, symVariable = 3, symFunction = 4,
    symConstant = 5, symLabel = 6, symMessage = 7
};

// Math type codes.
enum MathType : uint8_t {
    mtNone = 0, mtByte = 1, mtShort = 2, mtInteger = 3, mtPointer = 4, mtEight = 5,
    mtReal = 6, mtString = 7, mtStr15 = 8, mtStr31 = 9
};

// Storage bases.
enum Storage : uint8_t { stFrame = 5, stGlobals = 6, stBlockData = 7, stSourceFunction = 100 };

// One parameter descriptor (24 bytes in its stored form), last parameter first.
struct ParmDesc {
    uint8_t kind;           // 3 data parameter, 4 function-pointer parameter
    uint8_t byRef;          // 0 by value, 1 by reference
    uint8_t mathType;
    uint8_t dimCount;
    int32_t strides[5];
};

constexpr int kNameSize = 64;        // the name field, zero-terminated
constexpr int kSignificantChars = 62;
constexpr int kMaxDims = 5;

struct Symbol {
    Symbol* next;                    // the hash chain
    char name[kNameSize];
    int16_t level;                   // -1 for keywords
    uint8_t kind;
    uint8_t mathType;
    uint8_t storage;
    uint8_t used;
    uint8_t assigned;
    // The value area, read by kind.
    int16_t token;                   // keyword: its token code
    int32_t constFixed;              // constant: integer value
    double constReal;                // constant: real value
    int32_t constString;             // constant: string-table offset of its text
    int16_t varClass;                // variable: 0 plain, 10 connector, 11 message, else dialog item kind
    int16_t itemNumber;              // variable: connector index or dialog item number
    int32_t handlerOffset;           // variable or message: handler-table entry offset (0 once used)
    uint8_t returnsString;           // function
    int32_t bodyOffset;              // function: code offset of its body (0 while declared only)
    int32_t argSize;                 // function: size of its arguments in bytes
    int32_t parmCount;               // function
    std::vector<ParmDesc>* parms;    // function: parameter descriptors
    uint8_t labelDefined;            // label
    int32_t labelPos;                // label: code position
    int32_t address;                 // offset from the storage base
    uint8_t dimCount;
    uint8_t dynHandle;               // dynamic-array handle number; 0 for fixed storage
    int32_t dims[kMaxDims];          // sizes while declaring, then byte strides
    int32_t totalSize;               // 0 for a dynamic array
    int32_t staticSeq;               // position among the block variables, from 1
};

// The hash of a name: the sum of its bytes in upper case, 0 to 255.
uint8_t hashit(const char* name);

// Whether two names are the same symbol name (letter case ignored).
bool SameName(const char* a, const char* b);

Symbol* findsym(const char* name);
Symbol* makesym(const char* name, uint8_t kind, int16_t level);
Symbol* forcesym(const char* name, uint8_t kind, int16_t level);
Symbol* new_sym(uint8_t kind, int16_t level);
// Removes every symbol of `level` or above and every symbol of kind user; undefined
// labels (level above 0) give error 84 and undefined functions (level 0) error 85.
void clearsym(int16_t level);
// Frees every symbol (after a compile, whatever its outcome).
void freeAllSymbols();

extern Symbol* symtab[256];
extern int32_t gSymCtr;                  // live symbol records
extern bool gAssignedFromStart;          // no block structure window is compiling

}  // namespace vorl
