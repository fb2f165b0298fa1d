// smoke_test.cpp -- the platform constants keep the platform's values.
#include <gtest/gtest.h>

#include "platform/dx_types.h"

TEST(PlatformConstants, VertexFormatsMatchThePlatform) {
  EXPECT_EQ(dx::kSpriteVertexFormat, 0x142u);
  EXPECT_EQ(dx::kScreenVertexFormat, 0x44u);
  EXPECT_EQ(static_cast<uint32_t>(dx::E_FAIL), 0x80004005u);
  EXPECT_EQ(sizeof(dx::PresentParameters), 12 * 4 + sizeof(void*));
}
