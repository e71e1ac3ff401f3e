#pragma once

#include <juce_core/juce_core.h>

// The identifiers of the 24 LFO routing slots: first the 24 LFO<n>_DEST<m>,
// then the 24 LFO<n>_AMT<m>, each half ordered by LFO then slot. Slot m (1..8)
// of LFO i (0..2) has its destination at 8 i + m - 1 and its amount 24 further.
const juce::StringArray& modulationParamIds();
