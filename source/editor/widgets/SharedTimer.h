#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A timer for the editor's many periodic refreshes (knob rings, section
// labels, graph displays), used as juce::Timer is: derive, override
// timerCallback, startTimerHz. All SharedTimers of the process tick from one
// clock, and while a window is on screen that clock runs on the window's
// frames: JUCE's timer thread posts a message and is woken again for every
// timer that fires, so eighty timers of their own cost an idle editor more
// than all that they draw, whereas frames come anyway, and a repaint asked
// for in a tick is painted in that same frame.
//
// A timer ticks at its rate to the nearest frame (every third frame for
// 20 Hz at 60 frames a second). Without a window delivering frames, a JUCE
// timer of the clock's own ticks instead. Message thread only.
class SharedTimer
{
public:
    SharedTimer() = default;
    virtual ~SharedTimer();

    virtual void timerCallback() = 0;

    // Starts ticking, or changes the rate of a running timer. A rate below 1
    // stops it.
    void startTimerHz(int hz);
    void stopTimer();

    bool isTimerRunning() const noexcept { return rate > 0; }
    int getTimerHz() const noexcept { return rate; }

    // Lends a window's frames to the clock while that window is on screen.
    // The editor holds one.
    class FrameSource
    {
    public:
        explicit FrameSource(juce::Component& window);

    private:
        juce::VBlankAttachment attachment;
    };

private:
    int rate = 0;

    JUCE_DECLARE_NON_COPYABLE(SharedTimer)
};
