#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Where an ADSR envelope's corners fall across a graph of width W starting at
// left edge L. A segment's width grows with the square root of its time, so
// short times stay visible; the longest envelope (5 s attack, 5 s decay, 8 s
// release) spans the whole width, the sustain plateau a fixed 14 %.
struct EnvelopeGeometry
{
    float segment = 0.0f; // width of a 5-second attack or decay
    float release = 0.0f; // width of an 8-second release
    float plateau = 0.0f; // width of the sustain segment
    float tA = 0.0f, tD = 0.0f, tR = 0.0f;
    float attackEndX = 0.0f, decayEndX = 0.0f, sustainEndX = 0.0f, releaseEndX = 0.0f;

    static EnvelopeGeometry compute(float left, float width, float attack, float decay, float releaseTime)
    {
        EnvelopeGeometry g;
        width = juce::jmax(0.0f, width);
        g.segment = width * 0.86f * 0.2777778f;
        g.release = width * 0.86f * 0.44444445f;
        g.plateau = width * 0.14f;
        g.tA = std::sqrt(juce::jlimit(0.0f, 1.0f, attack / 5.0f));
        g.tD = std::sqrt(juce::jlimit(0.0f, 1.0f, decay / 5.0f));
        g.tR = std::sqrt(juce::jlimit(0.0f, 1.0f, releaseTime * 0.125f));
        g.attackEndX = left + g.tA * g.segment;
        g.decayEndX = g.attackEndX + g.tD * g.segment;
        g.sustainEndX = g.decayEndX + g.plateau;
        g.releaseEndX = g.sustainEndX + g.tR * g.release;
        return g;
    }
};
