// A file name of this test process's own in the temporary folder: several builds' tests
// may run at once on one machine, each with its own copy of a file.
#pragma once

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

inline std::string temp_path(const std::string& name)
{
    return testing::TempDir() + "dravolin_" + std::to_string(getpid()) + "_" + name;
}
