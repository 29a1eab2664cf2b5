// machine/HostCall.h
#pragma once
// Binds C++ functions of the run-time library to host-call addresses. The signature of
// the C++ function decides how its arguments are read from the machine's stack (the
// run-time library's calling convention: 4-byte slots pushed right to left, a double in
// two slots, strings and arrays by address) and where its result goes (EAX or ST0).
//   int32_t/uint32_t/int16_t/uint16_t/int8_t/uint8_t/bool  one slot (16-bit arguments
//                                                           take a whole slot)
//   double                                                  two slots
//   T* (any pointer)                                        one slot: an arena address;
//                                                           null stays null
// Results: void; an integer or pointer in EAX; a double or long double in ST0.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "machine/Machine.h"

namespace machine {

namespace detail {

template <typename T>
constexpr uint32_t SlotBytes() {
    if constexpr (std::is_same_v<T, double>) return 8;
    else return 4;
}

// The slot at `at`, which the caller has found inside the arena.
inline uint32_t Slot(uint32_t at) {
    uint32_t v;
    __builtin_memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), 4);
    return v;
}

// The argument of type T in the slots at `at`, read in place (the slots are inside the
// arena, and an address among them has been checked).
template <typename T>
T ReadArg(uint32_t at) {
    if constexpr (std::is_same_v<T, double>) {
        // Read as the two words block code pushed it as: one load across two stores still on
        // their way to the cache waits until both are there.
        uint32_t low = Slot(at);
        const uint32_t high = Slot(at + 4);
        __asm__("" : "+r"(low));   // kept two loads: merged into one, they would wait again
        const uint64_t bits = static_cast<uint64_t>(high) << 32 | low;
        double d;
        __builtin_memcpy(&d, &bits, 8);
        return d;
    } else if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(static_cast<uintptr_t>(Slot(at)));
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "unsupported argument type");
        return static_cast<T>(Slot(at));
    }
}

// Whether the argument of type T at `at` is usable: an address must be null or name a
// byte of the arena; other arguments always are.
template <typename T>
bool ArgUsable(const Machine& m, uint32_t at) {
    if constexpr (std::is_pointer_v<T>) {
        const uint32_t a = Slot(at);
        return a == 0 || m.Readable(a, 1);
    } else {
        return true;
    }
}

template <typename R>
void PutResult(Machine& m, R value) {
    if constexpr (std::is_floating_point_v<R>) {
        m.PushReal(static_cast<long double>(value));
    } else if constexpr (std::is_pointer_v<R>) {
        m.R(EAX) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    } else {
        static_assert(std::is_integral_v<R> && sizeof(R) <= 4, "unsupported result type");
        m.R(EAX) = static_cast<uint32_t>(static_cast<int32_t>(value));
    }
}

// The offset of each argument's slots from the first, known when the program is built.
template <typename... A>
struct Offsets {
    static constexpr auto kAt = [] {
        // Local, since a static array of the class being defined has no known bound yet
        // for every compiler.
        constexpr uint32_t sizes[] = {SlotBytes<A>()..., 0};
        struct Result { uint32_t at[sizeof...(A) + 1]; } result{};
        uint32_t sum = 0;
        for (size_t k = 0; k < sizeof...(A); ++k) {
            result.at[k] = sum;
            sum += sizes[k];
        }
        return result;
    }();
    static constexpr uint32_t kTotal = (SlotBytes<A>() + ... + 0u);
};

// Out of line, so that each bound function carries only a call for the refusal.
[[gnu::cold, gnu::noinline]] inline void RefuseOutside(Machine& m) {
    m.Abandon(kErrorNoNumber, "A system function was given an address outside the block code's space.");
}

template <auto F, typename R, typename... A, size_t... I>
void Invoke(Machine& m, R (*)(A...), std::index_sequence<I...>) {
    using Layout = Offsets<A...>;
    const uint32_t base = m.R(ESP) + 4;   // above the return address
    // One look at the slots as a whole, then one at each address among them: the function
    // does not run when any of them, or any memory an address names, lies outside the arena.
    if (!m.Readable(base, Layout::kTotal == 0 ? 1 : Layout::kTotal) ||
        !(ArgUsable<A>(m, base + Layout::kAt.at[I]) && ...)) [[unlikely]] {
        RefuseOutside(m);
        return;
    }
    if constexpr (std::is_void_v<R>) {
        F(ReadArg<A>(base + Layout::kAt.at[I])...);
    } else {
        PutResult(m, F(ReadArg<A>(base + Layout::kAt.at[I])...));
    }
}

// Invoke's reading and call for the direct form: false, F not run, where Invoke would
// raise the error over the arguments.
template <auto F, typename Out, typename R, typename... A, size_t... I>
bool InvokeDirect(Machine& m, Out& out, R (*)(A...), std::index_sequence<I...>) {
    using Layout = Offsets<A...>;
    const uint32_t base = m.R(ESP) + 4;
    if (!m.Readable(base, Layout::kTotal == 0 ? 1 : Layout::kTotal) ||
        !(ArgUsable<A>(m, base + Layout::kAt.at[I]) && ...)) [[unlikely]]
        return false;
    if constexpr (std::is_void_v<R>) {
        F(ReadArg<A>(base + Layout::kAt.at[I])...);
    } else if constexpr (std::is_floating_point_v<R>) {
        out.real = static_cast<decltype(out.real)>(F(ReadArg<A>(base + Layout::kAt.at[I])...));
        out.reals = 1;
    } else {
        PutResult(m, F(ReadArg<A>(base + Layout::kAt.at[I])...));
    }
    return true;
}

// The short way of Q (integer arguments in 4-byte slots) over the slots at `args`.
template <auto Q>
bool Quick(const uint32_t* args) noexcept {
    Machine::Get().FastFormsRan() = 1;
    Machine::Get().MakePending();
    return []<typename... A>(const uint32_t* slots, bool (*)(A...) noexcept) {
        static_assert(((std::is_integral_v<A> && sizeof(A) <= 4) && ...), "a short way takes integers only");
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return Q(static_cast<A>(slots[I])...);
        }(std::index_sequence_for<A...>{});
    }(args, Q);
}

}  // namespace detail

// The host function that runs F with its arguments from the machine's stack.
template <auto F>
void Native(Machine& m) {
    [&]<typename R, typename... A>(R (*fn)(A...)) {
        detail::Invoke<F>(m, fn, std::index_sequence_for<A...>{});
    }(F);
}

// The direct form of Native<F> (see DirectFn): the same arguments read the same way and the
// same call of F, the result handed back. `Applies`, when given, says whether the direct
// form may run now; while it answers false, F runs the ordinary way.
template <auto F, auto Applies = nullptr>
bool Direct(Machine& m, DirectResult& out) {
    if constexpr (!std::is_null_pointer_v<decltype(Applies)>) {
        if (!Applies()) return false;
    }
    return [&]<typename R, typename... A>(R (*fn)(A...)) {
        return detail::InvokeDirect<F>(m, out, fn, std::index_sequence_for<A...>{});
    }(F);
}

template <auto F, auto Applies>
uint32_t Machine::FastCall(UnitState* s) {
    return [&]<typename R, typename... A>(R (*fn)(A...)) {
        // A double result stays a double until the unit loads it.
        using Result = std::conditional_t<std::is_same_v<R, double>, DoubleResult, DirectResult>;
        return DirectCallWith<Result>(s, [fn](Machine& m, Result& out) {
            if constexpr (!std::is_null_pointer_v<decltype(Applies)>) {
                if (!Applies()) return false;
            }
            return detail::InvokeDirect<F>(m, out, fn, std::index_sequence_for<A...>{});
        });
    }(F);
}

// Gives Native<F> its direct form, which translated code calls with the form compiled in.
template <auto F, auto Applies = nullptr>
void BindDirect() {
    RegisterDirect(&Native<F>, &Direct<F, Applies>, &Machine::FastCall<F, Applies>);
}

// Lets translated code skip Native<F> while the word and the byte are both zero (see
// SkipWhileClear): F does nothing then but give `result` where it has an integer result.
// Its address arguments are checked as the ordinary way checks them.
template <auto F>
void BindSkipWhileClear(const int32_t* word, const uint8_t* byte, int32_t result = 0) {
    [&]<typename R, typename... A>(R (*)(A...)) {
        constexpr bool kHasResult = !std::is_void_v<R>;
        if constexpr (kHasResult)
            static_assert(std::is_integral_v<R> && sizeof(R) <= 4, "a real result goes on the x87 stack");
        constexpr uint32_t kAddressSlots = [] {
            constexpr bool isAddress[] = {std::is_pointer_v<A>..., false};
            uint32_t slots = 0;
            for (size_t k = 0; k < sizeof...(A); ++k) {
                if (isAddress[k]) slots |= 1u << (detail::Offsets<A...>::kAt.at[k] / 4);
            }
            return slots;
        }();
        RegisterSkip(&Native<F>, SkipWhileClear{word, byte, (detail::SlotBytes<A>() + ... + 0u), kHasResult,
                                                kHasResult ? result : 0, kAddressSlots});
    }(F);
}

// Lets translated code compute the one-step integrator F itself (see RegisterStepRule).
template <auto F>
void BindStepRule(StepRule rule, uint32_t stateBytes) {
    static_assert(std::is_same_v<decltype(F), double (*)(int16_t, int16_t, int32_t, int32_t, void*, double, double)>,
                  "an integrator step takes an array, x and h, and gives a double");
    static_assert(detail::Offsets<int16_t, int16_t, int32_t, int32_t, void*, double, double>::kTotal ==
                  kStepArgumentBytes);
    RegisterStepRule(&Native<F>, rule, stateBytes);
}

// Lets translated code test the real itself for the call of Native<F> (see
// RegisterNoValueTest).
template <auto F>
void BindNoValueTest() {
    static_assert(std::is_same_v<decltype(F), int32_t (*)(double)>, "a test of one real for no value");
    RegisterNoValueTest(&Native<F>);
}

// Lets translated code read the result of Native<F> in place (see ReadInPlace): F takes no
// arguments and gives the int32_t that `read` describes.
template <auto F>
void BindReadInPlace(const ReadInPlace& read) {
    static_assert(std::is_same_v<decltype(F), int32_t (*)()>, "a result read in place is a word, without arguments");
    RegisterReadInPlace(&Native<F>, read);
}

// Gives the bound function F the short way Q for translated code (see SetQuickHostCall):
// Q takes F's arguments, does the whole call and answers true, or answers false having
// changed nothing, and F runs.
template <auto F, auto Q>
void SetQuickWay() {
    [&]<typename... A>(void (*)(A...)) {
        SetQuickHostCall(Native<F>, &detail::Quick<Q>, detail::Offsets<A...>::kTotal);
    }(F);
}

// SetQuickWay, the short way keeping `record` (see QuickRecord), which Q arms.
template <auto F, auto Q>
void SetQuickWay(QuickRecord& record) {
    SetQuickWay<F, Q>();
    record.quick = &detail::Quick<Q>;
    record.whole = F;
    SetQuickRecord(&record);
}

}  // namespace machine
