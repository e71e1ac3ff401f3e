#pragma once

namespace tq::driftSine
{

// sin(2 pi phase) for the oscillators' drift, within 1e-11 of std::sin and
// without its general range reduction: the phase folds onto a quarter cycle
// either side of 0, where the Taylor series to the 15th power is evaluated in
// powers of a^2 side by side. The scalar oscillator and the lanes evaluate it
// with these constants in the same order, so both give the same bits.
constexpr double twoPi = 6.283185307179586476925286766559;

// 1 / n! for the odd n up to 15, with the series' alternating signs.
constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0;
constexpr double c11 = -1.0 / 39916800.0, c13 = 1.0 / 6227020800.0, c15 = -1.0 / 1307674368000.0;

// The drift's random walk of its rate, in cycles per second, and its depth.
constexpr double walkRate = 44100.0;
constexpr double minimumRate = 0.05, maximumRate = 5.0;
constexpr double depth = 0.04;

} // namespace tq::driftSine
