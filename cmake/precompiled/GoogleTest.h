// GoogleTest, precompiled once per test binary.
#pragma once
#include <gtest/gtest.h>
