// flonet/properties/PackageUnits.cpp
#include "flonet/properties/PackageUnits.h"

#include "flonet/fluids/PropertyPackage.h"

namespace flonet {

// Looks up the selected slot's molar mass, g/mol to kg/mol, with water's also replacing a
// non-positive one.
double SelectedKgPerMol() {
    const fluids::Fluid* f = fluids::FluidInSlot(fluids::SelectedFluid());
    return f && f->Data().molarMass > 0 ? f->Data().molarMass / 1000.0 : kWaterKgPerMol;
}

}  // namespace flonet
