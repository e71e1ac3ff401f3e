#pragma once

#include "engine/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tq
{

// Pole of a 5 Hz one-pole high-pass at the given rate.
double dcBlockerPole(double sampleRate) noexcept;

// One channel of the voice's DC blocker.
struct DCBlocker
{
    double pole = 0.9999;
    double x1 = 0.0, y1 = 0.0;

    double process(double x) noexcept
    {
        const double y = x - x1 + pole * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void clear() noexcept { x1 = y1 = 0.0; }
};

// One channel of the wave folder: three progressively engaged stages (sine
// fold with feedback and bias, a second sine fold, tanh saturation), the bias
// removed by its own DC blocker, cross-faded with the dry input by the amount.
struct FoldStage
{
    float pole = 0.9993f;
    float previous = 0.0f;
    float u1 = 0.0f, y1 = 0.0f;

    // Below this amount the stage is bypassed and its state left alone.
    static constexpr float minimumAmount = 0.001f;

    float process(float x, float amount) noexcept
    {
        if (amount < minimumAmount)
            return x;

        constexpr float pif = 3.14159265f;
        const float s = amount;
        const float s2 = s * s;
        float u = std::sin(((s2 * 15.0f + 1.0f) * x + s2 * 0.35f * previous + s * 0.15f) * pif * 0.5f);
        if (s > 0.3f)
            u += (std::sin(u * pif) - u) * ((s - 0.3f) * 1.4285715f) * 0.5f;
        if (s > 0.6f)
            u += (fastTanh(u * 2.5f) - u) * ((s - 0.6f) * 2.5f);

        previous = u;
        u -= s * 0.15f;

        const float y = pole * y1 + (u - u1);
        u1 = u;
        y1 = y;
        return x + (y - x) * s;
    }

    void clear() noexcept { previous = u1 = y1 = 0.0f; }
};

// The XOR bit stage's pattern while it is on.
constexpr std::int16_t xorPattern = 0x5A5A;

// Quantises to 16 bits and flips the mask's bits; non-finite input gives 0.
float xorSample(float x, std::int16_t mask) noexcept;

// Saturation by drive (limited to 1..10), then the voice's volume. The limit
// works on the bit patterns, as fastTanh's does, so that the drive loop stays
// free of branches and vectorises: negative floats read as negative integers
// and end at 1, a NaN drive at 1 or 10.
inline float driveSample(float x, float drive, float volume) noexcept
{
    std::int32_t bits;
    std::memcpy(&bits, &drive, sizeof bits);
    bits = std::clamp(bits, std::int32_t{ 0x3f800000 }, std::int32_t{ 0x41200000 }); // 1.0f, 10.0f
    float limited;
    std::memcpy(&limited, &bits, sizeof limited);
    return fastTanh(limited * x) * volume;
}

} // namespace tq
