#include "editor/visualiser/ScopeAnalysis.h"

#include "core/processor/ScopeRing.h"

#include <algorithm>
#include <cmath>

void readScopeRing(const ScopeRing* ring, float* destination, int count) noexcept
{
    if (ring == nullptr)
    {
        std::fill(destination, destination + count, 0.0f);
        return;
    }

    // Acquire pairs with the audio thread's release: the samples before the
    // index are at least as new as the block that moved it.
    const int writeIndex = ring->writeIndex.load(std::memory_order_acquire);
    const int start = ((writeIndex - count) % ScopeRing::size + ScopeRing::size) % ScopeRing::size;
    for (int i = 0; i < count; ++i)
        destination[i] = ring->samples[(size_t)((start + i) % ScopeRing::size)].load();
}

ScopeAnalysis::ScopeAnalysis()
    : fft(fftOrder)
{
    // Periodic, so the 512 points tile: the analysis sees no seam.
    for (size_t i = 0; i < hannWindow.size(); ++i)
        hannWindow[i] =
            (1.0f - std::cos(juce::MathConstants<float>::twoPi * (float)i / (float)rowLength)) * 0.5f;
    reset();
}

void ScopeAnalysis::reset() noexcept
{
    spectrumSmooth.fill(0.0f);
    waveSmooth.fill(0.5f);
    spectrum = spectrumSmooth;
    wave = waveSmooth;
}

void ScopeAnalysis::analyse(const ScopeRing* left, const ScopeRing* right) noexcept
{
    readScopeRing(left, leftCopy.data(), copyLength);
    readScopeRing(right, rightCopy.data(), copyLength);
    analyseSamples(leftCopy.data(), rightCopy.data());
}

void ScopeAnalysis::analyseSamples(const float* left, const float* right) noexcept
{
    // The mono mix maps -1..1 onto 0..1; the 0.3 / 0.7 blend smooths over frames.
    for (size_t k = 0; k < (size_t)rowLength; ++k)
    {
        const float mono = (left[k] + right[k]) * 0.5f;
        waveSmooth[k] = (mono * 0.5f + 0.5f) * 0.3f + waveSmooth[k] * 0.7f;
        wave[k] = waveSmooth[k];
    }

    fftData.fill(0.0f);
    for (size_t i = 0; i < (size_t)rowLength; ++i)
        fftData[i] = hannWindow[i] * ((left[i] + right[i]) * 0.5f);
    fft.performFrequencyOnlyForwardTransform(fftData.data(), false);

    // -100 dB maps to 0 and -30 dB to 1; bins above Nyquist mirror those below.
    for (size_t k = 0; k < (size_t)rowLength; ++k)
    {
        const float magnitude = fftData[k] / (float)rowLength;
        const float level =
            juce::jlimit(0.0f, 1.0f, (20.0f * std::log10(std::max(magnitude, 1.0e-10f)) + 100.0f) / 70.0f);
        spectrumSmooth[k] = spectrumSmooth[k] * 0.8f + level * 0.2f;
        spectrum[k] = spectrumSmooth[k];
    }
}
