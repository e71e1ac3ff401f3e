#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

struct ScopeRing;

// Copies the newest count samples of a ring into destination, oldest first.
// Takes no lock: the audio thread may be writing meanwhile, so a copy can mix
// old and new samples, which a picture of the output tolerates. A null ring
// reads as silence.
void readScopeRing(const ScopeRing* ring, float* destination, int count) noexcept;

// Turns the output's latest samples into the two rows of the visualiser's
// audio texture: a smoothed spectrum (row 0) and a smoothed waveform (row 1),
// both 0..1. Holds no GL state, so it runs and is tested without a context.
// One thread at a time (the render thread while a context lives); every
// buffer is allocated up front, so a frame allocates nothing.
class ScopeAnalysis
{
public:
    static constexpr int fftOrder = 9;
    static constexpr int rowLength = 1 << fftOrder; // 512 texels per row
    static constexpr int copyLength = 2048;         // samples read from each ring

    ScopeAnalysis();

    // Spectrum back to 0 and waveform back to the centre line (0.5).
    void reset() noexcept;

    // Reads both rings and blends one frame into the rows.
    void analyse(const ScopeRing* left, const ScopeRing* right) noexcept;

    // The same from copies already taken: only the first rowLength samples of
    // each channel are used.
    void analyseSamples(const float* left, const float* right) noexcept;

    const float* spectrumRow() const noexcept { return spectrum.data(); }
    const float* waveRow() const noexcept { return wave.data(); }

private:
    juce::dsp::FFT fft;
    std::array<float, rowLength> hannWindow{};
    std::array<float, 2 * rowLength> fftData{};
    std::array<float, rowLength> spectrum{}, wave{};
    std::array<float, rowLength> spectrumSmooth{}, waveSmooth{};
    std::array<float, copyLength> leftCopy{}, rightCopy{};
};
