// model/globalarrays/KvDBReset.h
#pragma once
// The reset of a model's global arrays at the start of a run.
#include <cstdint>

struct KvDB;

// The reset at the start of run `run` (CURRENTSIM): every array in use with storage, a
// non-zero initialising mode and keep-across-runs 0 (or run 0) gets its cells reset.
// The run loop calls it for the active model just before INITSIM.
void InitKvDBs(KvDB* database, int32_t run);
