#include "engine/ShapingStages.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float pif = 3.14159265f;
} // namespace

double dcBlockerPole(double sampleRate) noexcept
{
    return 1.0 - 10.0 * pi / sampleRate;
}

float FoldStage::process(float x, float amount) noexcept
{
    if (amount < minimumAmount)
        return x;

    const float s = amount;
    const float s2 = s * s;
    float u = std::sin(((s2 * 15.0f + 1.0f) * x + s2 * 0.35f * previous + s * 0.15f) * pif * 0.5f);
    if (s > 0.3f)
        u += (std::sin(u * pif) - u) * ((s - 0.3f) * 1.4285715f) * 0.5f;
    if (s > 0.6f)
        u += (std::tanh(u * 2.5f) - u) * ((s - 0.6f) * 2.5f);

    previous = u;
    u -= s * 0.15f;

    const float y = pole * y1 + (u - u1);
    u1 = u;
    y1 = y;
    return x + (y - x) * s;
}

float xorSample(float x, std::int16_t mask) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    const int q = (int)(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
    const auto flipped = (std::int16_t)(std::uint16_t)(((unsigned)q & 0xFFFFu) ^ (std::uint16_t)mask);
    return (float)flipped / 32767.0f;
}

float driveSample(float x, float drive, float volume) noexcept
{
    return std::tanh(std::clamp(drive, 1.0f, 10.0f) * x) * volume;
}

} // namespace tq
