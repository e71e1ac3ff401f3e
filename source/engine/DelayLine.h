#pragma once

#include <algorithm>
#include <vector>

namespace tq
{

// A circular float line. Reading n back (0..length) returns the sample written
// n writes ago; reading length back gives the oldest, the one at writeIndex.
struct DelayLine
{
    std::vector<float> buffer;
    int writeIndex = 0;
    int length = 0;

    // Allocates; call from preparation only.
    void resize(int newLength)
    {
        length = newLength;
        buffer.resize(static_cast<size_t>(newLength), 0.0f);
        writeIndex = 0;
    }

    void clear()
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    float read(int samplesBack) const noexcept
    {
        const int index = writeIndex - samplesBack;
        return buffer[static_cast<size_t>(index < 0 ? index + length : index)];
    }

    float oldest() const noexcept { return buffer[static_cast<size_t>(writeIndex)]; }

    void write(float value) noexcept
    {
        buffer[static_cast<size_t>(writeIndex)] = value;
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    // Schroeder allpass over the full length with coefficient g.
    float allpass(float input, float g) noexcept
    {
        const float delayed = oldest();
        const float v = input + g * delayed;
        write(v);
        return delayed - g * v;
    }
};

} // namespace tq
