#pragma once

#include <QList>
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

// Hands out a fixed sequence (cycling), records how often it was reseeded.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(QList<double> values = {0.5}) : values_(std::move(values)) {}
    double next() override;
    void reseed(double) override { ++reseeds; }
    void setValues(QList<double> values) { values_ = std::move(values); pos_ = 0; }

    int draws = 0;
    int reseeds = 0;

private:
    QList<double> values_;
    qsizetype pos_ = 0;
};

}  // namespace vs
