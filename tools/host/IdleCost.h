#pragma once

namespace tq::host
{

// CPU time spent while the host sat idle, in percent of one core.
struct IdleCost
{
    double seconds = 0.0;
    double messageThreadPercent = 0.0;
    double processPercent = 0.0;
};

// Leaves the message loop to itself for the given time, blocking between
// events as a DAW's loop does (so the loop adds no polling of its own), and
// measures the message thread's CPU time and the whole process's meanwhile.
// Runs on the message thread, as often as needed.
IdleCost measureIdleCost(double seconds);

} // namespace tq::host
