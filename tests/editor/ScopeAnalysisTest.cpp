#include "editor/visualiser/ScopeAnalysis.h"
#include "core/processor/ScopeRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int rowLength = ScopeAnalysis::rowLength;
constexpr int frames = 80; // 0.8^80: the smoothing has settled to well below 1e-6

std::vector<float> sineAtBin(int bin, float amplitude)
{
    std::vector<float> samples((size_t)ScopeAnalysis::copyLength);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude *
                     std::sin(juce::MathConstants<float>::twoPi * (float)bin * (float)i / (float)rowLength);
    return samples;
}

// The level a bin maps to: -100 dB is 0, -30 dB is 1.
float levelOf(float magnitude)
{
    return juce::jlimit(0.0f, 1.0f, (20.0f * std::log10(std::max(magnitude, 1.0e-10f)) + 100.0f) / 70.0f);
}

TEST(ScopeRingRead, CopiesTheNewestSamplesOldestFirstAcrossTheWrap)
{
    ScopeRing ring;
    std::vector<float> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)i;
    ring.write(ramp.data(), 1000);
    ring.write(ramp.data() + 1000, 2000); // the write index wraps inside this block
    ASSERT_EQ(ring.writeIndex.load(), 3000 % ScopeRing::size);

    for (int count : { 1, 512, ScopeRing::size })
    {
        std::vector<float> copy((size_t)count, -1.0f);
        readScopeRing(&ring, copy.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(copy[(size_t)i], (float)(3000 - count + i)) << "count " << count << ", entry " << i;
    }

    std::vector<float> fromNothing(16, 1.0f);
    readScopeRing(nullptr, fromNothing.data(), 16);
    for (auto value : fromNothing)
        EXPECT_EQ(value, 0.0f);
}

struct AnalysisCase
{
    const char* name;
    // The samples of one frame (both channels alike); frame number given.
    std::function<std::vector<float>(int)> signal;
    std::function<void(const float* spectrum, const float* wave)> check;
};

// CTest's test names carry the printed parameter: the case's name, not its bytes.
void PrintTo(const AnalysisCase& analysisCase, std::ostream* out)
{
    *out << analysisCase.name;
}

class ScopeAnalysisRows : public ::testing::TestWithParam<AnalysisCase>
{
};

TEST_P(ScopeAnalysisRows, SettleToTheRowsTheSignalImplies)
{
    const auto& testCase = GetParam();
    ScopeAnalysis analysis;
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto samples = testCase.signal(frame);
        analysis.analyseSamples(samples.data(), samples.data());
    }

    const float* spectrum = analysis.spectrumRow();
    const float* wave = analysis.waveRow();
    for (int k = 0; k < rowLength; ++k)
    {
        ASSERT_TRUE(spectrum[k] >= 0.0f && spectrum[k] <= 1.0f) << "spectrum " << k << " = " << spectrum[k];
        ASSERT_TRUE(wave[k] >= 0.0f && wave[k] <= 1.0f) << "wave " << k << " = " << wave[k];
    }
    testCase.check(spectrum, wave);
}

void expectSineRows(const float* spectrum, const float* wave, int bin, float amplitude)
{
    // A bin-centred sine under a periodic Hann window: its bin holds N/4 of
    // the amplitude, each neighbour half that, every other bin nothing. The
    // upper half mirrors the lower.
    const float peak = levelOf(amplitude / 4.0f), shoulder = levelOf(amplitude / 8.0f);
    for (int k = 0; k < rowLength; ++k)
    {
        const int distance = std::min(std::abs(k - bin), std::abs(k - (rowLength - bin)));
        const float expected = distance == 0 ? peak : distance == 1 ? shoulder : 0.0f;
        ASSERT_NEAR(spectrum[k], expected, 2.0e-3f) << "bin " << k;
    }
    const auto samples = sineAtBin(bin, amplitude);
    for (int k = 0; k < rowLength; ++k)
        ASSERT_NEAR(wave[k], samples[(size_t)k] * 0.5f + 0.5f, 1.0e-5f) << "wave " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ScopeAnalysisRows,
    ::testing::Values(AnalysisCase{ "Silence",
                                    [](int)
                                    { return std::vector<float>((size_t)ScopeAnalysis::copyLength, 0.0f); },
                                    [](const float* spectrum, const float* wave)
                                    {
                                        for (int k = 0; k < rowLength; ++k)
                                        {
                                            EXPECT_EQ(spectrum[k], 0.0f) << "bin " << k;
                                            EXPECT_NEAR(wave[k], 0.5f, 1.0e-6f) << "wave " << k;
                                        }
                                    } },
                      // Full scale: the bin and its neighbours lie above -30 dB and clamp to 1.
                      AnalysisCase{ "FullScaleSineAtBin8", [](int) { return sineAtBin(8, 1.0f); },
                                    [](const float* s, const float* w) { expectSineRows(s, w, 8, 1.0f); } },
                      AnalysisCase{ "FullScaleSineAtBin100", [](int) { return sineAtBin(100, 1.0f); },
                                    [](const float* s, const float* w) { expectSineRows(s, w, 100, 1.0f); } },
                      // Quiet enough that the bins land inside the -100..-30 dB scale.
                      AnalysisCase{ "QuietSineAtBin40", [](int) { return sineAtBin(40, 0.01f); },
                                    [](const float* s, const float* w) { expectSineRows(s, w, 40, 0.01f); } },
                      AnalysisCase{ "QuietSineAtBin230", [](int) { return sineAtBin(230, 0.003f); },
                                    [](const float* s, const float* w)
                                    { expectSineRows(s, w, 230, 0.003f); } },
                      AnalysisCase{ "FullScaleNoise",
                                    [](int frame)
                                    {
                                        juce::Random random(1000 + frame);
                                        std::vector<float> samples((size_t)ScopeAnalysis::copyLength);
                                        for (auto& s : samples)
                                            s = random.nextFloat() * 2.0f - 1.0f;
                                        return samples;
                                    },
                                    [](const float* spectrum, const float* wave)
                                    {
                                        // White noise of variance 1/3 spreads about -36 dB into
                                        // every bin (0.9 on the scale); the waveform keeps to
                                        // its centre on average.
                                        double spectrumSum = 0.0, waveSum = 0.0;
                                        for (int k = 0; k < rowLength; ++k)
                                        {
                                            EXPECT_GT(spectrum[k], 0.6f) << "bin " << k;
                                            spectrumSum += spectrum[k];
                                            waveSum += wave[k];
                                        }
                                        EXPECT_NEAR(spectrumSum / rowLength, 0.9, 0.05);
                                        EXPECT_NEAR(waveSum / rowLength, 0.5, 0.05);
                                    } }),
    [](const ::testing::TestParamInfo<AnalysisCase>& param) { return std::string(param.param.name); });

TEST(ScopeAnalysisSmoothing, BlendsOneFifthOfAFrameIntoTheSpectrumAndResetGoesBackToRest)
{
    ScopeAnalysis analysis;
    const auto loud = sineAtBin(16, 1.0f);
    analysis.analyseSamples(loud.data(), loud.data());
    EXPECT_NEAR(analysis.spectrumRow()[16], 0.2f, 1.0e-6f);
    // Sample 8 is the sine's first peak (a quarter of its 32-sample period).
    EXPECT_NEAR(analysis.waveRow()[8], (1.0f * 0.5f + 0.5f) * 0.3f + 0.5f * 0.7f, 1.0e-5f);

    analysis.reset();
    for (int k = 0; k < rowLength; ++k)
    {
        ASSERT_EQ(analysis.spectrumRow()[k], 0.0f);
        ASSERT_EQ(analysis.waveRow()[k], 0.5f);
    }
}

TEST(ScopeAnalysisRings, ReadsOnlyTheOldestQuarterOfTheNewest2048Samples)
{
    // The rows come from the first 512 of the 2048 newest samples: a burst in
    // the newest three quarters leaves them at rest.
    ScopeRing left, right;
    std::vector<float> samples((size_t)ScopeRing::size, 0.0f);
    for (size_t i = rowLength; i < samples.size(); ++i)
        samples[i] = 0.9f;
    left.write(samples.data(), (int)samples.size());
    right.write(samples.data(), (int)samples.size());

    ScopeAnalysis analysis;
    analysis.analyse(&left, &right);
    for (int k = 0; k < rowLength; ++k)
    {
        ASSERT_EQ(analysis.spectrumRow()[k], 0.0f) << "bin " << k;
        ASSERT_NEAR(analysis.waveRow()[k], 0.5f, 1.0e-6f) << "wave " << k;
    }
}
} // namespace
