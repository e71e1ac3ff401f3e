/*
 * Pins the exact texts the sectionText formatters give, mostly at values where rounding, sign or
 * unit changes. The tests pass tables of formatter, input and expected text to expectTexts, which
 * carries on after a mismatch and names the value that failed.
 */
#include "editor/sections/SectionFormatters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::test
{
namespace
{

struct Case
{
    // A plain function pointer: an entry takes one float, returns a juce::String and can carry no
    // state.
    juce::String (*format)(float);
    float value;
    const char* text;
};

void expectTexts(std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.format(c.value), juce::String(c.text)) << "value " << c.value;
}

using namespace sectionText;

TEST(SectionFormatters, SharedPercentTimeAndLevelTexts)
{
    // percent cuts the fraction off, so 0.999 gives 99% and not 100%. time changes from
    // milliseconds to seconds at exactly 1.0, and there it rounds: 4.567 gives 4.57s.
    expectTexts({ { percent, 0.0f, "0%" },
                  { percent, 0.5f, "50%" },
                  { percent, 0.999f, "99%" },
                  { percent, 1.0f, "100%" },
                  { time, 0.0f, "0.0ms" },
                  { time, 0.25f, "250.0ms" },
                  { time, 0.0015f, "1.5ms" },
                  { time, 0.9999f, "999.9ms" },
                  { time, 1.0f, "1.00s" },
                  { time, 4.567f, "4.57s" },
                  { level, 0.75f, "0.750" },
                  { level, 1.0f, "1.000" },
                  { level, 0.0f, "0.000" } });
}

TEST(SectionFormatters, OperatorTuningTexts)
{
    // ratio and frequency drop the fraction, and a ratio below 1 reads x0.5. cents shows a plus
    // only above 0.5, although the number itself is truncated. For 1 to 5 multiplier is 10^(n -
    // 4), so 3 gives x0.1; 0, -3 and NaN give x0, and 9 stays at x10.
    expectTexts({ { ratio, 0.0f, "x0.5" },
                  { ratio, 0.9f, "x0.5" },
                  { ratio, 1.0f, "x1" },
                  { ratio, 7.0f, "x7" },
                  { ratio, 7.9f, "x7" },
                  { frequency, 999.9f, "999 Hz" },
                  { frequency, 440.0f, "440 Hz" },
                  { frequency, 1000.0f, "1.0k Hz" },
                  { frequency, 1500.0f, "1.5k Hz" },
                  { cents, 0.6f, "+0ct" },
                  { cents, 0.5f, "0ct" },
                  { cents, -0.5f, "0ct" },
                  { cents, 0.0f, "0ct" },
                  { cents, 12.7f, "+12ct" },
                  { cents, -12.7f, "-12ct" },
                  { multiplier, 0.0f, "x0" },
                  { multiplier, 1.0f, "x0.001" },
                  { multiplier, 2.0f, "x0.01" },
                  { multiplier, 3.0f, "x0.1" },
                  { multiplier, 4.0f, "x1" },
                  { multiplier, 5.0f, "x10" },
                  { multiplier, -3.0f, "x0" },
                  { multiplier, 9.0f, "x10" },
                  { multiplier, std::numeric_limits<float>::quiet_NaN(), "x0" } });
}

TEST(SectionFormatters, MacroFilterGlobalAndPitchTexts)
{
    // The macroTime points fit 4^(2v - 1): 0 gives 0.25, 0.5 gives 1 and 1 gives 4. portamento
    // leaves out a zero decimal, so 0.25 reads 250ms where time gives 250.0ms. semitones truncates
    // towards zero and loses its sign when nothing is left: -7.5 gives -7st, -0.4 gives 0st.
    expectTexts({ { macroTime, 0.0f, "0.25x" },
                  { macroTime, 0.5f, "1.00x" },
                  { macroTime, 1.0f, "4.00x" },
                  { cutoff, 999.0f, "999Hz" },
                  { cutoff, 20.0f, "20Hz" },
                  { cutoff, 1000.0f, "1.0kHz" },
                  { cutoff, 12000.0f, "12.0kHz" },
                  { drive, 1.0f, "1.0x" },
                  { drive, 10.0f, "10.0x" },
                  { drive, 2.54f, "2.5x" },
                  { portamento, 0.25f, "250ms" },
                  { portamento, 0.0f, "0ms" },
                  { portamento, 0.1234f, "123.4ms" },
                  { portamento, 1.5f, "1.50s" },
                  { semitones, 12.9f, "+12st" },
                  { semitones, -7.5f, "-7st" },
                  { semitones, 0.4f, "0st" },
                  { semitones, -0.4f, "0st" } });
}

} // namespace
} // namespace tq::test
