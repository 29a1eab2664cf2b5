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
#include <tuple>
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

template <typename T>
T ReadArg(Machine& m, uint32_t at, bool& ok) {
    if constexpr (std::is_same_v<T, double>) {
        const uint64_t bits = uint64_t{Slot(at + 4)} << 32 | Slot(at);
        double d;
        __builtin_memcpy(&d, &bits, 8);
        return d;
    } else if constexpr (std::is_pointer_v<T>) {
        const uint32_t a = Slot(at);
        if (a != 0 && !m.Readable(a, 1)) ok = false;
        return reinterpret_cast<T>(static_cast<uintptr_t>(a));
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "unsupported argument type");
        return static_cast<T>(Slot(at));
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

template <typename... A, size_t... I>
constexpr auto Offsets(std::index_sequence<I...>) {
    constexpr uint32_t sizes[] = {SlotBytes<A>()..., 0};
    struct Result { uint32_t at[sizeof...(A) + 1]; } result{};
    (void)sizes;
    uint32_t sum = 0;
    for (size_t k = 0; k < sizeof...(A); ++k) {
        result.at[k] = sum;
        sum += sizes[k];
    }
    return result;
}

template <auto F, typename R, typename... A, size_t... I>
void Invoke(Machine& m, R (*)(A...), std::index_sequence<I...> seq) {
    constexpr auto offsets = Offsets<A...>(seq);
    (void)offsets;
    const uint32_t base = m.R(ESP) + 4;   // above the return address
    constexpr uint32_t total = (SlotBytes<A>() + ... + 0u);
    // The slots are looked at once, as a whole; the function does not run when any of
    // them, or any memory an address among them names, lies outside the arena.
    const bool inside = m.Readable(base, total == 0 ? 1 : total);
    bool ok = inside;
    std::tuple<A...> args{(inside ? ReadArg<A>(m, base + offsets.at[I], ok) : A{})...};
    if (!ok) {
        m.Abandon(kErrorNoNumber, "A system function was given an address outside the block code's space.");
        return;
    }
    if constexpr (std::is_void_v<R>) {
        F(std::get<I>(args)...);
    } else {
        PutResult(m, F(std::get<I>(args)...));
    }
}

// Invoke's reading and call for the direct form: false, F not run, where Invoke would
// raise the error over the arguments.
template <auto F, typename R, typename... A, size_t... I>
bool InvokeDirect(Machine& m, DirectResult& out, R (*)(A...), std::index_sequence<I...> seq) {
    constexpr auto offsets = Offsets<A...>(seq);
    (void)offsets;
    const uint32_t base = m.R(ESP) + 4;
    constexpr uint32_t total = (SlotBytes<A>() + ... + 0u);
    if (!m.Readable(base, total == 0 ? 1 : total)) return false;
    bool ok = true;
    std::tuple<A...> args{ReadArg<A>(m, base + offsets.at[I], ok)...};
    if (!ok) return false;
    if constexpr (std::is_void_v<R>) {
        F(std::get<I>(args)...);
    } else if constexpr (std::is_floating_point_v<R>) {
        out.real = static_cast<long double>(F(std::get<I>(args)...));
        out.reals = 1;
    } else {
        PutResult(m, F(std::get<I>(args)...));
    }
    return true;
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

// Gives Native<F> its direct form.
template <auto F, auto Applies = nullptr>
void BindDirect() {
    RegisterDirect(&Native<F>, &Direct<F, Applies>);
}

// Lets translated code skip Native<F> while the word and the byte are both zero (see
// SkipWhileClear): F has no result and only plain-value arguments, and does nothing then.
template <auto F>
void BindSkipWhileClear(const int32_t* word, const uint8_t* byte) {
    [&]<typename... A>(void (*)(A...)) {
        static_assert((!std::is_pointer_v<A> && ...), "an address argument is checked by the ordinary way");
        RegisterSkip(&Native<F>, SkipWhileClear{word, byte, (detail::SlotBytes<A>() + ... + 0u)});
    }(F);
}

}  // namespace machine
