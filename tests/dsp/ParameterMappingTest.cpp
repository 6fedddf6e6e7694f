/*
 * Checks the conversions between a normalised 0 to 1 value and a linear, stepped, logarithmic or
 * decibel scale. A table pins single results, including inputs outside the range and inputs with
 * no finite answer, and one loop judges each row by the kind of result it expects. A second test
 * sends values through a mapping and its inverse and expects them back.
 */
#include "dsp/ParameterMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Near compares with a wanted value; the other kinds look only at what sort of non-finite number
// came out.
enum class Expect { Near, NaN, MinusInf, NotFinite };

// One table row. The call text labels a failure, and want and tol are read only for Near, so the
// other kinds fill them with 0.
struct MappingCase {
    std::string call;
    std::function<double()> f;
    Expect kind;
    double want;
    double tol;
};

const double nan = std::numeric_limits<double>::quiet_NaN();
// "Within the last bits of a double" for values of a few thousand.
const double lastBits = 1e-12;
// Exact results (integer arithmetic or an exact double product) are compared exactly.
const double exact = 0.0;

TEST(ParameterMapping, GivesTheDocumentedValuesIncludingUnclampedAndNonFiniteCases)
{
    // Worked rows: range(0.1, 0.02, 1.0) is 0.02 + 0.1 * 0.98 = 0.118. For position(0.25, 3), 1 +
    // 0.25 * 2 = 1.5 rounds up to 2, while 1.3 gives 3.6 and so 4, one past the last step. The
    // logarithmic midpoint of 40 and 4000 is their geometric mean, sqrt(160000) = 400.
    // iposition(2, 1) is 1 / 0 and iposition(1, 1) is 0 / 0.
    const std::vector<MappingCase> cases = {
        {"range(0.5, -15, 15)", [] { return range(0.5, -15, 15); }, Expect::Near, 0.0, exact},
        {"range(0.1, 0.02, 1.0)", [] { return range(0.1, 0.02, 1.0); }, Expect::Near, 0.118, 1e-15},
        {"range(1.0, 0.02, 1.0)", [] { return range(1.0, 0.02, 1.0); }, Expect::Near, 1.0, exact},
        {"range(1.5, 0, 10) extrapolates", [] { return range(1.5, 0, 10); }, Expect::Near, 15.0, exact},
        {"irange(15, 0, 10)", [] { return irange(15, 0, 10); }, Expect::Near, 1.5, exact},

        {"limitrange(-0.2, 10, 20)", [] { return limitrange(-0.2, 10, 20); }, Expect::Near, 10.0, exact},
        {"limitrange(1.7, 10, 20)", [] { return limitrange(1.7, 10, 20); }, Expect::Near, 20.0, exact},
        {"limitrange(0.5, 10, 20)", [] { return limitrange(0.5, 10, 20); }, Expect::Near, 15.0, exact},
        {"limitrange(NaN, 10, 20)", [] { return limitrange(nan, 10, 20); }, Expect::NaN, 0, 0},

        {"position(0, 3)", [] { return double(position(0.0, 3)); }, Expect::Near, 1, exact},
        {"position(0.2499, 3)", [] { return double(position(0.2499, 3)); }, Expect::Near, 1, exact},
        {"position(0.25, 3) rounds the half up", [] { return double(position(0.25, 3)); }, Expect::Near, 2, exact},
        {"position(0.5, 3)", [] { return double(position(0.5, 3)); }, Expect::Near, 2, exact},
        {"position(0.7499, 3)", [] { return double(position(0.7499, 3)); }, Expect::Near, 2, exact},
        {"position(0.75, 3) rounds the half up", [] { return double(position(0.75, 3)); }, Expect::Near, 3, exact},
        {"position(1, 3)", [] { return double(position(1.0, 3)); }, Expect::Near, 3, exact},
        {"position(1.3, 3) is not clamped", [] { return double(position(1.3, 3)); }, Expect::Near, 4, exact},
        {"position(-0.3, 3) is not clamped", [] { return double(position(-0.3, 3)); }, Expect::Near, 0, exact},
        {"position(-7.5, 1)", [] { return double(position(-7.5, 1)); }, Expect::Near, 1, exact},
        {"position(0.6, 1)", [] { return double(position(0.6, 1)); }, Expect::Near, 1, exact},
        {"position(1e9, 1)", [] { return double(position(1e9, 1)); }, Expect::Near, 1, exact},

        {"iposition(2, 3)", [] { return iposition(2, 3); }, Expect::Near, 0.5, exact},
        {"iposition(2, 1) divides by zero", [] { return iposition(2, 1); }, Expect::NotFinite, 0, 0},
        {"iposition(1, 1) divides zero by zero", [] { return iposition(1, 1); }, Expect::NotFinite, 0, 0},

        {"rangeLog(0, 40, 4000)", [] { return rangeLog(0, 40, 4000); }, Expect::Near, 40, lastBits},
        {"rangeLog(0.5, 40, 4000)", [] { return rangeLog(0.5, 40, 4000); }, Expect::Near, 400, lastBits},
        {"rangeLog(1, 40, 4000)", [] { return rangeLog(1, 40, 4000); }, Expect::Near, 4000, lastBits},
        {"irangeLog(400, 40, 4000)", [] { return irangeLog(400, 40, 4000); }, Expect::Near, 0.5, 1e-15},

        {"fromDb(-6)", [] { return fromDb(-6); }, Expect::Near, 0.501187, 1e-6},
        {"fromDb(0)", [] { return fromDb(0); }, Expect::Near, 1.0, exact},
        {"toDb(0.1)", [] { return toDb(0.1); }, Expect::Near, -20.0, 1e-13},
        {"rangeDb(0.5, -20, 0)", [] { return rangeDb(0.5, -20, 0); }, Expect::Near, fromDb(-10), exact},
        {"irangeDb(1.0, -20, 0)", [] { return irangeDb(1.0, -20, 0); }, Expect::Near, 1.0, exact},

        {"toDb(0)", [] { return toDb(0.0); }, Expect::MinusInf, 0, 0},
        {"toDb(-1)", [] { return toDb(-1.0); }, Expect::NaN, 0, 0},
    };

    for (const MappingCase& c : cases) {
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(c.call);
        const double got = c.f();
        switch (c.kind) {
        case Expect::Near:
            // A zero tolerance selects plain equality, with no allowance for rounding. A NaN
            // result fails either comparison.
            if (c.tol == 0.0)
                EXPECT_EQ(got, c.want);
            else
                EXPECT_NEAR(got, c.want, c.tol);
            break;
        case Expect::NaN:
            // NaN equals nothing, itself included, so it needs a test of its own.
            EXPECT_TRUE(std::isnan(got)) << got;
            break;
        case Expect::MinusInf:
            // The sign is checked too, since isinf also accepts plus infinity.
            EXPECT_TRUE(std::isinf(got) && got < 0) << got;
            break;
        case Expect::NotFinite:
            // Accepts an infinity or NaN, which covers both divisions by zero in the table.
            EXPECT_FALSE(std::isfinite(got)) << got;
            break;
        }
    }
}

// Each inverse undoes its forward mapping across the range.
TEST(ParameterMapping, InversesRecoverTheNormalisedValue)
{
    for (double x : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        SCOPED_TRACE(x);
        // Rounding of one log/pow round trip.
        const double tol = 1e-12;
        EXPECT_NEAR(irange(range(x, -15, 15), -15, 15), x, tol);
        EXPECT_NEAR(irangeLog(rangeLog(x, 40, 4000), 40, 4000), x, tol);
        EXPECT_NEAR(irangeDb(rangeDb(x, -20, 6), -20, 6), x, tol);
        // This one runs the other way round, from decibels to a factor and back, so the tolerance
        // applies to values between -20 and 6 rather than 0 and 1.
        EXPECT_NEAR(toDb(fromDb(range(x, -20, 6))), range(x, -20, 6), tol);
    }
    // Steps count from 1, and four of them sit at 0, 1/3, 2/3 and 1. Thirds are inexact in a
    // double, but position rounds to the nearest step, so the comparison can be exact.
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(position(iposition(p, 4), 4), p);
}

} // namespace
