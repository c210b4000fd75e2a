#include "platform/sim/sim_session.h"

#include <gtest/gtest.h>

TEST(smoke, startsAndClicks) {
    tavrel::sim::SimSession s;
    EXPECT_EQ(s.caption("Text2"), "1");
    s.click("cmdStart");
    s.runMs(1000);
    EXPECT_EQ(s.desktop().mouseEvents.size(), 2u);
}
