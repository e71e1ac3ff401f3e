/*
 * Registers with an audio processor for its own lifetime and appends one entry per parameter
 * callback to a single list, so that a test can check how gesture begins, value changes and
 * gesture ends follow each other. The processor is held by reference and must outlive the
 * recorder, whose destructor still calls it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tq::test
{

// Records what a host would hear from a processor: value changes and the
// gestures around them, in order.
class HostNotifications : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        gestureBegin,
        change,
        gestureEnd
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit HostNotifications(juce::AudioProcessor& processorToWatch)
        : processor(processorToWatch)
    {
        processor.addListener(this);
    }

    ~HostNotifications() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // JUCE passes the normalised value here, 0 to 1, not the parameter's real one.
        events.push_back({ Kind::change, index, value });
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        // A gesture has no value, so the 0 is only filler and says nothing about the parameter.
        events.push_back({ Kind::gestureBegin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({ Kind::gestureEnd, index, 0.0f });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    // The events about one parameter.
    std::vector<Event> about(int index) const
    {
        std::vector<Event> matching;
        for (const auto& e : events)
            if (e.index == index)
                matching.push_back(e);
        return matching;
    }

    std::vector<Event> events;

private:
    juce::AudioProcessor& processor;
};

} // namespace tq::test
