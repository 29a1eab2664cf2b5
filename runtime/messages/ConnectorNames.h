// runtime/messages/ConnectorNames.h
#pragma once
// Connector names of library blocks, from their block type's connector-name list.
#include <cstdint>

// The name of connector c of object n into `dest` (empty when there is none); answers dest.
unsigned char* GetConName(unsigned char* dest, int32_t n, int32_t c);
// The number of object n's first connector named `name` (letter case ignored), or -1.
int32_t GetConNumber(int32_t n, unsigned char* name);
