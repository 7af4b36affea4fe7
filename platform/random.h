#pragma once

#include <random>

namespace vs {

// The program's one generator of evenly spread numbers in [0, 1).
class Random {
public:
    virtual ~Random() = default;
    virtual double next() = 0;
    // Reseed from a clock reading (seconds since midnight, fractions included).
    virtual void reseed(double timeOfDay) = 0;
};

class SystemRandom final : public Random {
public:
    double next() override;
    void reseed(double timeOfDay) override;

private:
    std::mt19937_64 gen_{5489u};
    std::uniform_real_distribution<double> dist_{0.0, 1.0};
};

}  // namespace vs
