// runtime/globalarrays/tests/GlobalArrayFixture.h
#pragma once
// A model document's database reference made the active model's for each test, the run-
// time errors the functions raise recorded, and small helpers for names and cells.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "model/globalarrays/KvDB.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "testsupport/Failures.h"

namespace gatest {

using runtime::test::ErrorRecorder;
using testsupport::PName;
using testsupport::Text;

inline KvDB* gModelDB = nullptr;
inline bool gHasModel = true;
inline KvDB** ModelDB() { return gHasModel ? &gModelDB : nullptr; }

class GlobalArrayTest : public testing::Test {
protected:
    void SetUp() override {
        gModelDB = nullptr;
        gHasModel = true;
        previous_ = SetActiveModelDatabaseSource(&ModelDB);
    }
    void TearDown() override {
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        SetActiveModelDatabaseSource(previous_);
    }
    // The one error raised since the last Clear, as "number: context".
    std::string OnlyError() {
        const auto& e = ErrorRecorder::Errors();
        if (e.size() != 1) return "errors: " + std::to_string(e.size());
        return std::to_string(e[0].number) + ":" + e[0].context;
    }
    ErrorRecorder errors_;
    ActiveModelDatabaseSource previous_ = nullptr;
};

inline uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

}  // namespace gatest
