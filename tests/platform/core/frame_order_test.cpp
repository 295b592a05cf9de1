#include <gtest/gtest.h>

#include "tests/support/test_program.h"

TEST(Smoke, Builds) { zb::test::TestGame g; EXPECT_EQ(g.runtime->frameCount(), 0u); }
