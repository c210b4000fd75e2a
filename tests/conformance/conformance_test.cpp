// The table played as one Google Test per scenario on the driver that this test program is built with.
// A scenario that needs what the driver cannot produce is reported skipped, with the driver's reason.
#include "tests/conformance/driver_factory.h"
#include "tests/conformance/runner.h"

#include <gtest/gtest.h>

namespace tavrel::conformance {
namespace {

class Conformance : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Conformance, scenario) {
    const Scenario& scenario = scenarios()[GetParam()];
    std::unique_ptr<Driver> driver = makeDriver();
    if (driver == nullptr) {
        GTEST_SKIP() << driverUnavailable();
    }
    const Outcome outcome = play(scenario, *driver);
    if (outcome.skipped) {
        GTEST_SKIP() << *outcome.skipped;
    }
    for (const std::string& failure : outcome.failures) {
        ADD_FAILURE() << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Conformance, ::testing::Range<std::size_t>(0, scenarios().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& test) {
                             return std::string(scenarios()[test.param].name);
                         });

} // namespace
} // namespace tavrel::conformance
