// blockcall/EmitTemplates.h
#pragma once
// The fixed vocabulary of compiled block code: 88 instruction templates that the code
// generator copies and then completes (registers, displacements, immediates).
#include <cstdint>

constexpr int kTemplateCount = 88;
constexpr int kLongestTemplate = 37;   // template 0, the entry stub
constexpr int kEntryStubLength = 37;

// The templates by name; the numbers are the ones stored code was built from. Where two
// numbers carry the same bytes each keeps its own name, since the code generator picks
// them for different constructs.
enum class Tmpl : int16_t {
    EntryStub = 0,              // entry of every block code: jumps to the message's handler
    ReturnZero = 1,             // mov eax, 0; ret: a message without a handler
    EndHandler = 2,             // mov eax, 0; leave; ret
    EnterChecked = 3,           // stack check, then enter with the frame size
    Return = 4,                 // leave; ret: a function whose result is placed
    RealConstant = 5,           // a double kept in the code, copied into a frame temporary
    LoadIndirect = 6,           // mov r, [r + disp]
    AddRegisterToItself = 7,    // add r, r
    LoadImmediate = 8,          // mov r, imm32
    CopyRegister = 9,           // mov r, r (not emitted)
    StoreAt = 10,               // mov [base + disp], r
    StoreThrough = 11,          // mov [base], r
    StoreToTemporary = 12,      // mov [base + disp], r (the bytes of StoreAt)
    StoreWordThrough = 13,      // mov word [base], ax
    StoreWordAt = 14,           // mov word [base + disp], ax
    CopyReal = 15,              // fld qword [a + disp]; fstp qword [b + disp]
    LoadThrough = 16,           // mov r, [base]
    LoadAt = 17,                // mov r, [base + disp]
    LoadWordSigned = 18,        // movsx r, word [base + disp]
    AddThrough = 19,            // add r, [base]
    AddAt = 20,                 // add r, [base + disp]
    AddRegister = 21,           // add r, r
    SubtractThrough = 22,       // sub r, [base]
    SubtractAt = 23,            // sub r, [base + disp]
    SubtractRegister = 24,      // sub r, r
    PushRegister = 25,          // push r
    PushAddress = 26,           // lea r, [base + disp]; push r
    LoadAddress = 27,           // lea r, [base + disp]
    PushStringLiteral = 28,     // push a literal kept in the code and a destination buffer
    PushReal = 29,              // push an 8-byte real from memory, high half first
    PushValue = 30,             // push r (the bytes of PushRegister)
    PushThrough = 31,           // push [r]
    PushAt = 32,                // push [r + disp]
    PushAtToo = 33,             // push [r + disp] (the bytes of PushAt; not emitted)
    SystemCall = 34,            // call a jump-table slot through the trampoline
    CallFunction = 35,          // call a function of the same code; drop its arguments
    SwitchDispatch = 36,        // jump through the case table that follows
    MoveResult = 37,            // a system function's integer result into a register
    WidenResult = 38,           // movsx r, ax
    Jump = 39,                  // jmp rel32
    JumpIfLessOrEqual = 40,     // jle rel32 (not emitted)
    JumpIfEqual = 41,           // je rel32
    NilArrayCheck = 42,         // a null array address calls the nil-array error
    JumpIfNotEqual = 43,        // jne rel32
    IndexCheck = 44,            // an index not below the size calls the index error
    CompareRegisters = 45,      // cmp r, r
    CompareAt = 46,             // cmp r, [base + disp]
    PushImmediate = 47,         // push imm32
    PushCode = 48,              // push imm32 (the bytes of PushImmediate)
    Decrement = 49,             // sub r, 1 (not emitted)
    Negate = 50,                // neg r
    AddImmediate = 51,          // add r, imm32
    AddSmallImmediate = 52,     // add r, imm8 (1 to 127)
    SetIfLess = 53,             // setl; movzx: an integer comparison's 0 or 1
    SetIfLessOrEqual = 54,
    SetIfEqual = 55,
    SetIfNotEqual = 56,
    SetIfGreaterOrEqual = 57,
    SetIfGreater = 58,
    CallSlot = 59,              // call [esi + disp]: a slot called directly
    AbortCountdown = 60,        // count down; a negative count calls the abort poll
    CompareWithZero = 61,       // cmp r, 0
    Enter = 62,                 // enter with the frame size; save EBX; clear the real result
    ShiftLeftTwo = 63,          // shl r, 2 (not emitted)
    CallThroughVariable = 64,   // call a function address kept in a variable
    LoadReal = 65,              // fld qword [ebp + disp]
    LoadInteger = 66,           // fild [ebp + disp]
    StoreReal = 67,             // fstp qword [ebp + disp]
    StoreInteger = 68,          // fistp [ebp + disp] (not emitted)
    ChangeSign = 69,            // fchs
    AddReal = 70,               // fadd qword [ebp + disp]
    AddInteger = 71,            // fiadd [ebp + disp]
    CompareReal = 72,           // fcomp; the status word into the flags
    CompareInteger = 73,        // ficomp; the status word into the flags
    RealToLogical = 74,         // 1 when the real is not 0 (a not-a-number gives 0)
    DivideByReal = 75,
    DivideByInteger = 76,
    MultiplyByReal = 77,
    MultiplyByInteger = 78,
    SubtractReal = 79,
    SubtractInteger = 80,
    Wait = 81,                  // (not emitted)
    RealLess = 82,              // after CompareReal/CompareInteger: 0 or 1 into r
    RealGreater = 83,
    RealLessOrEqual = 84,
    RealGreaterOrEqual = 85,
    RealEqual = 86,
    RealNotEqual = 87,          // 1 when unordered
};

constexpr int16_t Number(Tmpl t) { return static_cast<int16_t>(t); }
constexpr Tmpl Offset(Tmpl t, int by) { return static_cast<Tmpl>(static_cast<int16_t>(t) + by); }

// Where the code generator completes a template, counted from its first byte.
namespace patch {
// A one-byte opcode with a ModRM byte: the ModRM, then a disp32 when the template has one.
constexpr int32_t kModRM = 1;
constexpr int32_t kDisp = 2;
constexpr int32_t kDispAfterModRM = kDisp - kModRM;
// A two-byte opcode (0F xx, or 66 xx): StoreWordAt, LoadWordSigned, WidenResult.
constexpr int32_t kModRMAfterPrefix = 2;
constexpr int32_t kDispAfterPrefix = 3;
// The 32-bit immediate of LoadImmediate and PushImmediate/PushCode; LoadImmediate's
// register lies in its opcode byte.
constexpr int32_t kImmediate = 1;
constexpr int32_t kLoadImmediateOpcode = 0;
// AddImmediate / AddSmallImmediate: the immediate after the ModRM byte.
constexpr int32_t kAddImmediate = 2;
// Jumps: the rel32 of Jump, and of the conditional ones (two opcode bytes).
constexpr int32_t kJumpDistance = 1;
constexpr int32_t kConditionalJumpDistance = 2;
// EnterChecked: the stack limit's record offset, the stack-overflow slot's field.
constexpr int32_t kStackLimitDisp = 2;
constexpr int32_t kStackOverflowSlot = 10;
// RealConstant: the double, the pop into a register, the load through it, the store
// into the frame temporary.
constexpr int32_t kRealConstantValue = 5;
constexpr int32_t kRealConstantPop = 13;
constexpr int32_t kRealConstantLoad = 15;
constexpr int32_t kRealConstantStore = 17;
constexpr int32_t kRealConstantStoreDisp = 18;
// PushStringLiteral: the distance to the literal, the buffer's ModRM and displacement.
constexpr int32_t kStringLiteralDistance = 8;
constexpr int32_t kStringBufferModRM = 14;
constexpr int32_t kStringBufferDisp = 15;
// CopyReal: the load's ModRM and disp32, then the store's.
constexpr int32_t kCopyRealStoreModRM = 7;
constexpr int32_t kCopyRealStoreDisp = 8;
// PushAddress: the push's opcode, which holds the register.
constexpr int32_t kPushAddressPush = 6;
// PushReal: the two pushes and the step between them, each naming the register.
constexpr int32_t kPushRealHigh = 7;
constexpr int32_t kPushRealStep = 9;
constexpr int32_t kPushRealLow = 12;
// SystemCall / CallThroughVariable: the slot field (or variable) loaded into EAX, the
// trampoline's field, the argument bytes removed afterwards.
constexpr int32_t kCallTarget = 2;
constexpr int32_t kCallTrampoline = 8;
constexpr int32_t kCallArgumentBytes = 14;
// CallFunction: the distance to the function, the argument bytes.
constexpr int32_t kCallFunctionDistance = 1;
constexpr int32_t kCallFunctionArgumentBytes = 7;
// NilArrayCheck / IndexCheck: the include number, the source line, the name code and
// the error slot's field.
constexpr int32_t kCheckInclude = 3;
constexpr int32_t kCheckLine = 8;
constexpr int32_t kCheckName = 13;
constexpr int32_t kCheckSlot = 19;
// CallSlot: the slot's field.
constexpr int32_t kCallSlotField = 2;
// AbortCountdown: the countdown's record offset, the abort poll slot's field.
constexpr int32_t kCountdownDisp = 3;
constexpr int32_t kCountdownSlot = 11;
// SetIf*: the setcc's ModRM, then the widening movzx's.
constexpr int32_t kSetModRM = 2;
constexpr int32_t kSetWidenModRM = 5;
// RealToLogical: the setne's ModRM and the widening movzx's.
constexpr int32_t kLogicalSetModRM = 18;
constexpr int32_t kLogicalWidenModRM = 21;
// Real comparison results: the two register loads of 1 and 0.
constexpr int32_t kRealResultOne = 4;
constexpr int32_t kRealResultZero = 11;
}  // namespace patch

// Copies template `templateNumber` to `destination` (which must have room) and answers
// its length; 0 for a number outside 0-87.
int16_t emitWinMCOD(int16_t templateNumber, void* destination);
inline int16_t emitWinMCOD(Tmpl t, void* destination) { return emitWinMCOD(Number(t), destination); }
// The length of a template, 0 for a number outside 0-87.
int16_t TemplateLength(int16_t templateNumber);
inline int16_t TemplateLength(Tmpl t) { return TemplateLength(Number(t)); }
