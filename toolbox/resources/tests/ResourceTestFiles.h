// toolbox/resources/tests/ResourceTestFiles.h
#pragma once
// A temporary folder per test and helpers to make and read resource files in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

// Gives each resource test its own folder and known resource settings, and closes what the test
// opened. Create makes a file and passes it to Open, which notes the reference number in opened_;
// TearDown closes those numbers before the members, temp_ among them, are destroyed. The swapping
// settings are global, so they are reset both before and after a test to keep one test from
// affecting the next.
class ResourceFilesTest : public testing::Test {
protected:
    void SetUp() override {
        SetResByteSwapping(kTrue);
        SetAppByteSwap(nullptr, nullptr);
        SetResLoad(kTrue);
    }
    void TearDown() override {
        for (int16_t refNum : opened_) CloseResFile(refNum);   // unknown ones answer an error only
        SetResByteSwapping(kTrue);
        SetAppByteSwap(nullptr, nullptr);
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    int16_t Open(const std::string& name, SInt8 permission = 3) {
        const int16_t refNum = OpenResFileAtPath(PathOf(name), permission);
        // Only positive numbers are noted; a failed open is still returned for the test to check.
        if (refNum > 0) opened_.push_back(refNum);
        return refNum;
    }

    int16_t Create(const std::string& name) {
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // answers one.
        EXPECT_EQ(CreateResFileAtPath(PathOf(name)), noErr);
        return Open(name);
    }

    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static Handle HandleOf(const std::vector<uint8_t>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        // An empty vector gives a handle of size 0, with nothing copied.
        if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(*h));
        return h;
    }
    static std::vector<uint8_t> BytesOf(Handle h) {
        if (h == nullptr || *h == nullptr) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        return std::vector<uint8_t>(p, p + GetHandleSize(h));
    }
    // A length-prefixed string of a literal.
    static std::vector<unsigned char> P(const std::string& s) {
        // One byte holds the length, so a name can have at most 255 characters; "ab" becomes 2,
        // 'a', 'b'.
        std::vector<unsigned char> p(s.size() + 1);
        p[0] = static_cast<unsigned char>(s.size());
        std::copy(s.begin(), s.end(), p.begin() + 1);
        return p;
    }

    void Add(ResType type, int16_t id, const std::vector<uint8_t>& bytes, const std::string& name = "") {
        const auto pname = P(name);
        // The Resource Manager takes the new handle over, so it is not disposed here.
        AddResource(HandleOf(bytes), type, id, pname.data());
        ASSERT_EQ(ResError(), noErr);
    }

    // Must stay declared before dir_, which is initialized from it.
    const testsupport::TempFolder temp_{"res"};
    const std::string dir_ = temp_.Path();
    std::vector<int16_t> opened_;
};
