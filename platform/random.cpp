#include "platform/random.h"

#include <cstring>

namespace vs {

double SystemRandom::next() { return dist_(gen_); }

void SystemRandom::reseed(double timeOfDay)
{
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof timeOfDay);
    std::memcpy(&bits, &timeOfDay, sizeof bits);
    // Mixing in the draw count keeps two reseeds in the same millisecond apart.
    static std::uint64_t calls = 0;
    std::seed_seq seq{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32),
                      static_cast<std::uint32_t>(++calls)};
    gen_.seed(seq);
}

}  // namespace vs
