/*
 * Computes the DC blocker's pole and the XOR stage's samples.
 */
#include "engine/ShapingStages.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

double dcBlockerPole(double sampleRate) noexcept
{
    // About 0.99929 at 44100 Hz.
    return 1.0 - 10.0 * pi / sampleRate;
}

float xorSample(float x, std::int16_t mask) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    // 0.5 becomes 0x3FFF; mask 0x5A5A makes it 0x65A5, about 0.794.
    const int q = (int)(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
    const auto flipped = (std::int16_t)(std::uint16_t)(((unsigned)q & 0xFFFFu) ^ (std::uint16_t)mask);
    return (float)flipped / 32767.0f;
}

} // namespace tq
