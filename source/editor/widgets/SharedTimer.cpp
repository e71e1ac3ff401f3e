#include "editor/widgets/SharedTimer.h"

#include <algorithm>
#include <vector>

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The one clock of every SharedTimer: groups of timers by rate, each with the
// time its next tick is due. Frames tick whatever group is due; a JUCE timer
// stands in while no frame has come for a while.
class Clock : private juce::Timer
{
public:
    static Clock& instance()
    {
        static Clock clock;
        return clock;
    }

    void add(SharedTimer& timer, int hz)
    {
        auto& group = groupFor(hz);
        if (group.isEmpty())
            group.nextDue = nowMs() + group.periodMs;
        group.members.push_back(&timer);
        armStandIn();
    }

    void remove(SharedTimer& timer, int hz)
    {
        auto& group = groupFor(hz);
        const auto found = std::find(group.members.begin(), group.members.end(), &timer);
        if (found == group.members.end())
            return;
        // A tick in progress walks the lists: the slot is emptied now and
        // swept once the tick is over.
        *found = nullptr;
        if (depth == 0)
            sweep();
        armStandIn();
    }

    void frame()
    {
        lastFrameMs = nowMs();
        tickDue(lastFrameMs);
        armStandIn();
    }

private:
    struct Group
    {
        int hz = 0;
        double periodMs = 0.0;
        double nextDue = 0.0;
        std::vector<SharedTimer*> members;

        bool isEmpty() const
        {
            return std::none_of(members.begin(), members.end(), [](auto* m) { return m != nullptr; });
        }
    };

    // Frames jitter by a millisecond or two: a tick this close to due goes
    // now rather than a whole frame late.
    static constexpr double earlyMs = 3.0;
    // No frame for this long means no window shows them; the stand-in ticks.
    static constexpr double frameSilenceMs = 100.0;
    static constexpr int standInMs = 10;
    // While frames come, the stand-in only looks now and then whether they stop.
    static constexpr int watchMs = 250;

    Group& groupFor(int hz)
    {
        for (auto& group : groups)
            if (group.hz == hz)
                return group;
        groups.push_back({ hz, 1000.0 / hz, 0.0, {} });
        return groups.back();
    }

    bool framesFlowing(double now) const { return now - lastFrameMs < frameSilenceMs; }

    void tickDue(double now)
    {
        ++depth;
        // By index throughout: a tick may start or stop timers, which grows
        // the lists (a new rate adds a group).
        for (size_t g = 0; g < groups.size(); ++g)
        {
            if (groups[g].isEmpty() || now < groups[g].nextDue - earlyMs)
                continue;
            groups[g].nextDue += groups[g].periodMs;
            if (groups[g].nextDue <= now)
                groups[g].nextDue = now + groups[g].periodMs; // after a stall, no burst of ticks
            for (size_t i = 0; i < groups[g].members.size(); ++i)
                if (auto* member = groups[g].members[i])
                    member->timerCallback();
        }
        if (--depth == 0)
            sweep();
    }

    void sweep()
    {
        for (auto& group : groups)
            group.members.erase(std::remove(group.members.begin(), group.members.end(), nullptr),
                                group.members.end());
    }

    // The stand-in runs fast while no frames come, slowly while they do, and
    // not at all without members. Its interval changes only with that mode,
    // as restarting a JUCE timer wakes the timer thread.
    void armStandIn()
    {
        const bool anyMember =
            std::any_of(groups.begin(), groups.end(), [](const Group& g) { return !g.isEmpty(); });
        const int interval = !anyMember ? 0 : framesFlowing(nowMs()) ? watchMs : standInMs;
        if (interval == 0)
            stopTimer();
        else if (getTimerInterval() != interval)
            startTimer(interval);
    }

    void timerCallback() override
    {
        const auto now = nowMs();
        if (!framesFlowing(now))
            tickDue(now);
        armStandIn();
    }

    std::vector<Group> groups;
    double lastFrameMs = -1.0e9;
    int depth = 0;
};
} // namespace

SharedTimer::~SharedTimer()
{
    stopTimer();
}

void SharedTimer::startTimerHz(int hz)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (hz == rate)
        return;
    stopTimer();
    if (hz < 1)
        return;
    rate = hz;
    Clock::instance().add(*this, hz);
}

void SharedTimer::stopTimer()
{
    if (rate <= 0)
        return;
    JUCE_ASSERT_MESSAGE_THREAD
    Clock::instance().remove(*this, rate);
    rate = 0;
}

SharedTimer::FrameSource::FrameSource(juce::Component& window)
    : attachment(&window, [] { Clock::instance().frame(); })
{
}
