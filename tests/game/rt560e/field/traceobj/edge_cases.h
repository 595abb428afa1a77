#pragma once
// One table type for the numeric edge cases of the game objects: a case runs
// a small scene and answers one number, compared with what it should be.

#include <gtest/gtest.h>

struct EdgeCase {
    const char* name;
    float (*run)();
    float expected;
};

class EdgeCaseTest : public ::testing::TestWithParam<EdgeCase> {};

inline std::string EdgeCaseName(const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; }
