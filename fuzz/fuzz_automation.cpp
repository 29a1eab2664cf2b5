// fuzz/fuzz_automation.cpp
// What other programs send to automation: the first byte chooses the reader. Even: the
// bytes as an object's introspection data (a member's arguments and annotations read
// back). Odd: the bytes as a bus message in the wire format, whose values become block
// code's variants and are sent back as bus values of their own type.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/bus/AutomationBus.h"
#include "runtime/links/AutomationVariants.h"

namespace {

int32_t NoObject(const std::string&, const std::string&) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        std::vector<host::bus::BusInterface> interfaces;
        if (host::bus::ParseIntrospection(rest, &interfaces)) {
            for (const auto& i : interfaces)
                for (const auto& m : i.members) {
                    (void)m.Annotation("HelpString");
                    for (const auto& a : m.args)
                        if (host::bus::FirstTypeLength(a.type) > a.type.size()) std::abort();
                    (void)runtime::VarTypeOfSignature(m.type);
                }
        }
        return 0;
    }
    std::vector<host::bus::BusValue> values;
    if (!host::bus::ReadMarshalledMessage(rest.data(), static_cast<int>(rest.size()), &values)) return 0;
    for (const host::bus::BusValue& v : values) {
        const runtime::Variant variant = runtime::VariantFromBus(v, "org.example.Fuzz", NoObject);
        runtime::Variant text;
        runtime::ChangeType(variant, runtime::VT_BSTR, &text);
        host::bus::BusValue back;
        runtime::VariantToBus(variant, "", &back);
    }
    return 0;
}
