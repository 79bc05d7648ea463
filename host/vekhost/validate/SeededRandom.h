// SeededRandom.h - random numbers that are the same for a seed on every
// machine and compiler, so a failing check replays from its seed. The
// standard distributions are implementation-defined, hence none here.
#ifndef VEKHOST_VEKHOST_VALIDATE_SEEDEDRANDOM_H
#define VEKHOST_VEKHOST_VALIDATE_SEEDEDRANDOM_H

#include <cstdint>

namespace vekHost {

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}

    // SplitMix64.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1; bound must not be 0.
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
    // From low up to (not including) high.
    float Between(float low, float high) {
        const double unit = static_cast<double>(Next() >> 11) / 9007199254740992.0;  // 2^53
        return static_cast<float>(low + (static_cast<double>(high) - low) * unit);
    }

private:
    uint64_t state_;
};

// The seed of a round: round 1 uses the seed itself, so a failing round's
// printed seed, given as --seed, replays it as round 1.
inline uint64_t RoundSeed(uint64_t seed, int32_t round) {
    if (round <= 1) return seed;
    SeededRandom mixer(seed ^ (static_cast<uint64_t>(round) * 0xD1B54A32D192ED03ull));
    return mixer.Next();
}

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_SEEDEDRANDOM_H
