// shell/dll/ExportBridge.cpp
#include "shell/dll/ExportBridge.h"

#include <dlfcn.h>
#include <ffi.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "machine/KeptInPlace.h"
#include "machine/Machine.h"

namespace {

// Gives native exports 32-bit addresses that block code can call, and converts arguments and
// results on the way. BlockCallAddress takes a free bridge, reads the export's signature from its
// library, prepares the libffi call and registers the bridge's host function with the machine. A
// later call arrives in that function, which passes its own index to CallBridge; this reads the
// stack by the signature and enters the export. The bridges are shared state, and
// ForgetExportBridges has to be called when the libraries are freed so that no bridge keeps a
// dangling function.
struct BlockCallSignature {
    const char* name;
    const char* signature;
};

// Each bridge is a host function of its own, so that the machine's host-call address
// tells which export is meant.
constexpr size_t kBridges = 256;

struct Bridge {
    bool used = false;
    void* module = nullptr;
    std::string name;
    void* function = nullptr;      // null once forgotten
    // True only when the signature was parsed and libffi accepted it; without that, cif must not
    // be used.
    bool described = false;
    ExportSignature signature;
    ffi_cif cif{};
    // The prepared cif points into this vector, so it has to stay unchanged for as long as the
    // bridge is in use.
    std::vector<ffi_type*> types;
    uint32_t address = 0;
};
std::array<Bridge, kBridges> gBridges;

// The default serves the result letter 'v'; argument letters are limited to i, d and p by
// ParseExportSignature.
ffi_type* TypeOf(char letter) {
    switch (letter) {
        case 'i': return &ffi_type_sint32;
        case 'd': return &ffi_type_double;
        case 'p': return &ffi_type_pointer;
        default: return &ffi_type_void;
    }
}

void Fail(machine::Machine& m, const Bridge& b, const std::string& why) {
    m.Abandon(machine::kErrorNoNumber, "The DLL function " + b.name + " " + why);
}

void CallBridge(size_t index, machine::Machine& m) {
    Bridge& b = gBridges[index];
    if (b.function == nullptr) return Fail(m, b, "is no longer loaded.");
    if (!b.described) return Fail(m, b, "does not describe its arguments for block code.");
    const size_t n = b.signature.arguments.size();
    // All four are given their full size at once, because values holds addresses of elements in
    // the others and growth would move them.
    std::vector<int32_t> ints(n);
    std::vector<double> reals(n);
    std::vector<void*> pointers(n);
    std::vector<void*> values(n);
    // For "d(pdi)" the pointer is read at ESP+4, the double at ESP+8 and the integer at ESP+16,
    // since a double moves the position by 8 and the others by 4.
    uint32_t at = m.R(machine::ESP) + 4;   // above the return address
    for (size_t k = 0; k < n; ++k) {
        const char letter = b.signature.arguments[k];
        const uint32_t slots = letter == 'd' ? 8 : 4;
        if (!m.Readable(at, slots)) return Fail(m, b, "was called with fewer arguments than it takes.");
        if (letter == 'd') {
            // The low half of the double lies at the lower address; the bits are joined as an
            // integer and copied, which keeps them exact.
            const uint64_t bits = uint64_t{m.Read32(at + 4)} << 32 | m.Read32(at);
            std::memcpy(&reals[k], &bits, 8);
            values[k] = &reals[k];
        } else if (letter == 'p') {
            const uint32_t address = m.Read32(at);
            if (address != 0 && !m.Readable(address, 1))
                return Fail(m, b, "was given an address outside the block code's space.");
            // The machine's address is used as the host pointer without translation. Zero passes
            // through as a null pointer.
            pointers[k] = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
            values[k] = &pointers[k];
            // The function may keep it: the calling block's variable area (which its code
            // reaches through EDI), where its arrays and strings lie, stays where it is.
            if (address != 0) machine::KeepInPlace(m.R(machine::EDI));
        } else {
            ints[k] = static_cast<int32_t>(m.Read32(at));
            values[k] = &ints[k];
        }
        at += slots;
    }
    switch (b.signature.result) {
        case 'i': {
            // libffi widens an integer result to a full register, so a plain 32-bit variable would
            // be overrun; the value is narrowed afterwards for EAX.
            ffi_sarg result = 0;
            ffi_call(&b.cif, FFI_FN(b.function), &result, values.data());
            m.R(machine::EAX) = static_cast<uint32_t>(static_cast<int32_t>(result));
            break;
        }
        case 'd': {
            double result = 0;
            ffi_call(&b.cif, FFI_FN(b.function), &result, values.data());
            m.PushReal(result);
            break;
        }
        default:
            ffi_call(&b.cif, FFI_FN(b.function), nullptr, values.data());
            break;
    }
}

// A host function receives only the machine, so the bridge's index has to be fixed in the function
// itself, one instance for each index.
template <size_t K>
void BridgeAt(machine::Machine& m) {
    CallBridge(K, m);
}

template <size_t... K>
constexpr std::array<machine::HostFn, sizeof...(K)> BridgeFunctions(std::index_sequence<K...>) {
    return {&BridgeAt<K>...};
}
constexpr auto kBridgeFunctions = BridgeFunctions(std::make_index_sequence<kBridges>{});

}  // namespace

bool ParseExportSignature(const char* text, ExportSignature* out) {
    if (text == nullptr) return false;
    const char* open = std::strchr(text, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    // The opening parenthesis has to be the second character and the first closing one the last.
    // That also refuses an empty text before its first character is looked up below, where strchr
    // would accept the NUL.
    if (open != text + 1 || close == nullptr || close[1] != 0) return false;
    if (std::strchr("idv", text[0]) == nullptr) return false;
    std::string args(open + 1, close);
    for (char c : args)
        if (std::strchr("idp", c) == nullptr) return false;
    // The result is written only after every check, so a refused text leaves *out untouched.
    out->result = text[0];
    out->arguments = std::move(args);
    return true;
}

const char* DescribedSignature(void* module, const char* exportName) {
    const auto* table = static_cast<const BlockCallSignature*>(dlsym(module, kSignatureTableName));
    if (table == nullptr) return nullptr;
    // The table ends at a null name; the limit of 4096 entries bounds the search when that end is
    // not met.
    for (size_t k = 0; k < 4096 && table[k].name != nullptr; ++k)
        if (std::strcmp(table[k].name, exportName) == 0) return table[k].signature;
    return nullptr;
}

uint32_t BlockCallAddress(void* module, const char* exportName, void* function) {
    for (Bridge& b : gBridges)
        if (b.used && b.module == module && b.name == exportName && b.function == function) return b.address;
    for (size_t k = 0; k < kBridges; ++k) {
        Bridge& b = gBridges[k];
        // A forgotten bridge counts as free, so bridges can be used again after the libraries have
        // been freed.
        if (b.used && b.function != nullptr) continue;
        b = Bridge{};
        b.used = true;
        b.module = module;
        b.name = exportName;
        b.function = function;
        b.described = ParseExportSignature(DescribedSignature(module, exportName), &b.signature);
        if (b.described) {
            // The types have to be complete before ffi_prep_cif, which keeps their address rather
            // than a copy.
            for (char c : b.signature.arguments) b.types.push_back(TypeOf(c));
            b.described = ffi_prep_cif(&b.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(b.types.size()),
                                       TypeOf(b.signature.result), b.types.data()) == FFI_OK;
        }
        b.address = machine::RegisterHostCall(kBridgeFunctions[k], "DLL function");
        return b.address;
    }
    return 0;
}

void ForgetExportBridges() {
    // The name and the used mark stay, so a call through an old address can still say which
    // function is gone.
    for (Bridge& b : gBridges) b.function = nullptr;
}
