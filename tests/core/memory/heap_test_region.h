#pragma once
// A committed region of the tests' own, for mspaces and heap pairs that must
// not disturb the process's heaps.

#include <cstddef>

#include "core/memory/heap.h"

class TestRegion {
public:
    explicit TestRegion(size_t size) : mBase(static_cast<char*>(MemReserveRegion(size))), mSize(size) {}
    ~TestRegion() { MemReleaseRegion(mBase); }
    TestRegion(const TestRegion&) = delete;
    TestRegion& operator=(const TestRegion&) = delete;

    char* base() const { return mBase; }
    size_t size() const { return mSize; }
    char* end() const { return mBase + mSize; }

private:
    char* mBase;
    size_t mSize;
};
