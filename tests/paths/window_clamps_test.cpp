/*
 * Checks the clamps with the screen size passed in as fixed numbers, so the results do not depend
 * on the machine's own display.
 */
#include "common/window_clamps.h"

#include <gtest/gtest.h>

TEST(WindowClamps, StoredPositionsOffTheScreenGoToZero) {
  // A stored x stays within 50 to 1270 and a y within 0 to 1014, ten pixels short of 1280 by 1024.
  const struct {
    int x, y;
    int outX, outY;
  } cases[] = {
      {49, 100, 0, 100}, {50, 100, 50, 100}, {1270, 1014, 1270, 1014}, {1271, 1015, 0, 0},
      {-300, -1, 0, 0},  {600, 0, 600, 0},
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    ClampStoredPosition(&x, &y, 1280, 1024);
    EXPECT_EQ(x, c.outX) << c.x;
    EXPECT_EQ(y, c.outY) << c.y;
  }
}

TEST(WindowClamps, WindowStaysLeftOfTheScreenEdge) {
  EXPECT_EQ(ClampXToScreen(100, 320, 1280), 100);
  EXPECT_EQ(ClampXToScreen(953, 320, 1280), 953);
  // The limit is 1280 - 320 - 7 = 953; a window wider than the screen gets a negative x, 1280 -
  // 1400 - 7 = -127.
  EXPECT_EQ(ClampXToScreen(1200, 320, 1280), 953);
  EXPECT_EQ(ClampXToScreen(1200, 1400, 1280), -127);
}
