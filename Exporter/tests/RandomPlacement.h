#pragma once
// Random scenes for the invariant tests: one seeded generator and the places,
// turns and scales drawn from it. A test that fails names its round, and the
// seed makes that round come back.
#include <random>

#include "maxsdk/Max.h"

namespace zyexp::test {

class RandomPlacement {
public:
    explicit RandomPlacement(unsigned seed) : rng_(seed) {}

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    // 0 ... n - 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(float p) { return uniform(0, 1) < p; }
    Point3 point(float range) { return Point3(uniform(-range, range), uniform(-range, range), uniform(-range, range)); }
    // About a random axis by up to about half a turn either way.
    Quat rotation()
    {
        Point3 axis = point(1);
        if (Length(axis) < 1e-3f)
            axis = Point3(0, 0, 1);
        return Quat(AngAxis(Normalize(axis), uniform(-3.1f, 3.1f)));
    }
    // Factors in [lo, hi] along a turned stretch axis; the x factor negated
    // (a mirror) with the chance given.
    ScaleValue scale(float lo, float hi, float mirrorChance = 0)
    {
        Point3 s(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi));
        if (mirrorChance > 0 && chance(mirrorChance))
            s.x = -s.x;
        return ScaleValue(s, rotation());
    }
    std::mt19937& engine() { return rng_; }

private:
    std::mt19937 rng_;
};

} // namespace zyexp::test
