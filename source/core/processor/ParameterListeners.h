#pragma once

#include "core/processor/PluginProcessor.h"

// The listeners run on whichever thread changed the parameter, possibly the
// audio thread, so they only write flags and single table entries.
class TarquellProcessor::CurveListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit CurveListener(TarquellProcessor& p)
        : owner(&p)
    {
    }

    void parameterChanged(const juce::String& parameterID, float newValue) override
    {
        if (!owner->applyingState.load())
            owner->curveParameterChanged(parameterID, newValue);
    }

private:
    TarquellProcessor* owner;
};

class TarquellProcessor::DirtyListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit DirtyListener(TarquellProcessor& p)
        : owner(&p)
    {
    }

    void parameterChanged(const juce::String&, float) override
    {
        if (!owner->applyingState.load() && !owner->suppressDirty.load())
            owner->isDirty.store(true);
    }

private:
    TarquellProcessor* owner;
};

// One per LFO, so that the audio thread never compares identifiers: it only
// marks the LFO whose wave changed.
class TarquellProcessor::WaveListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    WaveListener(TarquellProcessor& p, int lfoIndex)
        : owner(&p)
        , lfo(lfoIndex)
    {
    }

    void parameterChanged(const juce::String&, float) override { owner->waveParameterChanged(lfo); }

private:
    TarquellProcessor* owner;
    int lfo;
};
