#include "engine/LFO.h"

#include "engine/SafeLimit.h"

#include <cmath>

// The text forms of a curve: the curve text of states and presets
// ("x,y,tension,type" per point, points joined by ";"), its older forms
// without types or without tensions, and the legacy sampled table.

namespace tq
{

namespace
{
// The three-field text stored tensions on an older, gentler scale.
float tensionFromThreeFieldText(float t)
{
    t = juce::jlimit(-1.0f, 1.0f, t);
    if (std::abs(t) < 1e-6f)
        return 0.0f;
    return juce::jlimit(-0.88f, 0.88f, 0.5f * t * (1.0f + 0.25f * std::abs(t)));
}
} // namespace

juce::String LFO::curveToString(const std::vector<CurvePoint>& curve)
{
    juce::StringArray tokens;
    for (const auto& p : curve)
        tokens.add(juce::String(p.x, 3) + "," + juce::String(p.y, 3) + "," + juce::String(p.tension, 3) +
                   "," + juce::String(p.type));
    return tokens.joinIntoString(";");
}

juce::String LFO::getCurveString() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return curveToString(points);
}

void LFO::setCurveFromString(const juce::String& text)
{
    if (text.isEmpty())
    {
        resetCurve();
        return;
    }

    // Numbers that do not read as finite values are taken as 0 (NaN) or limited
    // (infinities), like any other out-of-range field.
    std::vector<CurvePoint> parsed;
    bool anyTension = false, anyType = false;
    for (const auto& token : juce::StringArray::fromTokens(text, ";", ""))
    {
        const auto fields = juce::StringArray::fromTokens(token, ",", "");
        if (fields.size() < 2)
            continue;

        CurvePoint p;
        p.x = clamp01(fields[0].getFloatValue());
        p.y = clamp01(fields[1].getFloatValue());
        if (fields.size() >= 3)
        {
            p.tension = limitOrZero(fields[2].getFloatValue(), -0.99f, 0.99f);
            anyTension = true;
        }
        if (fields.size() >= 4)
        {
            p.type = fields[3].getIntValue() == 1 ? CurvePoint::stepType : CurvePoint::bendType;
            anyType = true;
        }
        parsed.push_back(p);
    }

    if (parsed.size() < 2)
    {
        resetCurve();
        return;
    }

    if (anyTension && !anyType)
        for (auto& p : parsed)
            p.tension = tensionFromThreeFieldText(p.tension);

    // Points without tensions get fitted ones; both happen under one lock so
    // that no untensioned table is ever published in between.
    const std::lock_guard<std::mutex> lock(mutex);
    applyCurve(std::move(parsed), !anyTension);
}

void LFO::setTableFromString(const juce::String& text)
{
    const auto fields = juce::StringArray::fromTokens(text, ",", "");
    if (text.isEmpty() || fields.size() < 2)
    {
        resetCurve();
        return;
    }

    std::vector<float> values;
    values.reserve((size_t)fields.size());
    for (const auto& field : fields)
        values.push_back(clamp01(field.getFloatValue()));

    // Stretch the stored values over the 128 samples, linearly between them.
    const int n = (int)values.size();
    publishSamples(
        [&values, n](int i)
        {
            const float p = (float)i / 127.0f * (float)(n - 1);
            const int j = (int)p;
            const float frac = p - (float)j;
            return (1.0f - frac) * values[(size_t)j] + frac * values[(size_t)std::min(j + 1, n - 1)];
        });
}

} // namespace tq
