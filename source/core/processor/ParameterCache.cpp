#include "core/processor/ParameterListeners.h"

namespace
{
// Harmonic and shaper parameters carry their table index in two digits.
juce::String indexedID(const char* prefix, int index)
{
    return prefix + juce::String(index).paddedLeft('0', 2);
}

constexpr const char* harmonicPrefixes[] = { "MOD1_H", "MOD2_H", "CAR_H" };
constexpr const char* shaperPrefix = "SHAPER_S";
} // namespace

void TarquellProcessor::cacheParameterPointers()
{
    auto raw = [this](const juce::String& id) { return apvts.getRawParameterValue(id); };
    auto& e = engineParams;

    e.mod1On = raw("MOD1_ON");
    e.mod1Wave = raw("MOD1_WAVE");
    e.mod1Kb = raw("MOD1_KB");
    e.mod1Level = raw("MOD1_LEVEL");
    e.mod1Coarse = raw("MOD1_COARSE");
    e.mod1Fine = raw("MOD1_FINE");
    e.mod1FixedFreq = raw("MOD1_FIXED_FREQ");
    e.mod1Multi = raw("MOD1_MULTI");
    e.env1A = raw("ENV1_A");
    e.env1D = raw("ENV1_D");
    e.env1S = raw("ENV1_S");
    e.env1R = raw("ENV1_R");

    e.mod2On = raw("MOD2_ON");
    e.mod2Wave = raw("MOD2_WAVE");
    e.mod2Kb = raw("MOD2_KB");
    e.mod2Level = raw("MOD2_LEVEL");
    e.mod2Coarse = raw("MOD2_COARSE");
    e.mod2Fine = raw("MOD2_FINE");
    e.mod2FixedFreq = raw("MOD2_FIXED_FREQ");
    e.mod2Multi = raw("MOD2_MULTI");
    e.env2A = raw("ENV2_A");
    e.env2D = raw("ENV2_D");
    e.env2S = raw("ENV2_S");
    e.env2R = raw("ENV2_R");

    e.carWave = raw("CAR_WAVE");
    e.carCoarse = raw("CAR_COARSE");
    e.carFine = raw("CAR_FINE");
    e.carFixedFreq = raw("CAR_FIXED_FREQ");
    e.carMulti = raw("CAR_MULTI");
    e.carKb = raw("CAR_KB");
    e.carNoise = raw("CAR_NOISE");
    e.carSpread = raw("CAR_SPREAD");
    e.env3A = raw("ENV3_A");
    e.env3D = raw("ENV3_D");
    e.env3S = raw("ENV3_S");
    e.env3R = raw("ENV3_R");

    e.tremor = raw("TREMOR");
    e.vein = raw("VEIN");
    e.flux = raw("FLUX");
    e.xorOn = raw("XOR_ON");
    e.sync = raw("SYNC");
    e.fmAlgo = raw("FM_ALGO");

    e.penvOn = raw("PENV_ON");
    e.penvAmt = raw("PENV_AMT");
    e.penvA = raw("PENV_A");
    e.penvD = raw("PENV_D");
    e.penvS = raw("PENV_S");
    e.penvR = raw("PENV_R");

    e.filtOn = raw("FILT_ON");
    e.filtCutoff = raw("FILT_CUTOFF");
    e.filtRes = raw("FILT_RES");
    e.filtType = raw("FILT_TYPE");

    e.volume = raw("VOLUME");
    e.drive = raw("DRIVE");
    e.mono = raw("MONO");
    e.retrig = raw("RETRIG");
    e.porta = raw("PORTA");
    e.dispAmt = raw("DISP_AMT");
    e.carDrift = raw("CAR_DRIFT");
    e.vortex = raw("VORTEX");
    e.helix = raw("HELIX");
    e.plasma = raw("PLASMA");
    e.macroTime = raw("MACRO_TIME");
    e.octave = raw("OCTAVE");

    delayParams = { raw("DLY_ON"),   raw("DLY_TIME"), raw("DLY_SYNC"), raw("DLY_FEED"),
                    raw("DLY_DAMP"), raw("DLY_MIX"),  raw("DLY_PING"), raw("DLY_SPREAD") };
    reverbParams = { raw("REV_ON"),  raw("REV_SIZE"),  raw("REV_DAMP"),
                     raw("REV_MIX"), raw("REV_WIDTH"), raw("REV_PDLY") };
    liquidParams = { raw("LIQ_ON"),   raw("LIQ_RATE"), raw("LIQ_DEPTH"),
                     raw("LIQ_TONE"), raw("LIQ_FEED"), raw("LIQ_MIX") };
    rubberParams = { raw("RUB_ON"),   raw("RUB_TONE"), raw("RUB_STRETCH"),
                     raw("RUB_WARP"), raw("RUB_MIX"),  raw("RUB_FEED") };
    shaperParams = { raw("SHAPER_ON"), raw("SHAPER_SYNC"), raw("SHAPER_RATE"), raw("SHAPER_DEPTH"),
                     raw("SHAPER_RETRIG") };

    for (int n = 0; n < 3; ++n)
    {
        const juce::String prefix = "LFO" + juce::String(n + 1) + "_";
        auto& r = lfoRouting[(size_t)n];
        r.rate = raw(prefix + "RATE");
        r.wave = raw(prefix + "WAVE");
        r.sync = raw(prefix + "SYNC");
        r.retrig = raw(prefix + "RETRIG");
        for (int slot = 0; slot < tq::LFORouting::numSlots; ++slot)
        {
            r.dest[(size_t)slot] = raw(prefix + "DEST" + juce::String(slot + 1));
            r.amt[(size_t)slot] = raw(prefix + "AMT" + juce::String(slot + 1));
        }
    }
}

void TarquellProcessor::addParameterListeners()
{
    removeParameterListeners();

    curveListener = std::make_unique<CurveListener>(*this);
    for (const auto& id : curveParameterIDs())
        apvts.addParameterListener(id, curveListener.get());

    dirtyListener = std::make_unique<DirtyListener>(*this);
    for (const auto& id : allParameterIDs())
        apvts.addParameterListener(id, dirtyListener.get());
}

void TarquellProcessor::removeParameterListeners()
{
    if (curveListener != nullptr)
        for (const auto& id : curveParameterIDs())
            apvts.removeParameterListener(id, curveListener.get());

    if (dirtyListener != nullptr)
        for (const auto& id : allParameterIDs())
            apvts.removeParameterListener(id, dirtyListener.get());
}

juce::StringArray TarquellProcessor::curveParameterIDs()
{
    juce::StringArray ids;
    for (const char* prefix : harmonicPrefixes)
        for (int i = 0; i < 32; ++i)
            ids.add(indexedID(prefix, i));
    for (int i = 0; i < 32; ++i)
        ids.add(indexedID(shaperPrefix, i));
    return ids;
}

juce::StringArray TarquellProcessor::allParameterIDs() const
{
    juce::StringArray ids;
    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            ids.add(withID->getParameterID());
    return ids;
}

void TarquellProcessor::pushTablesToParameters()
{
    applyingState.store(true);

    auto push = [this](const juce::String& id, float value)
    {
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    };

    tq::HarmonicWavetable* wavetables[] = { &mod1Harmonics, &mod2Harmonics, &carHarmonics };
    for (size_t w = 0; w < 3; ++w)
        for (int i = 0; i < 32; ++i)
            push(indexedID(harmonicPrefixes[w], i), wavetables[w]->amplitudes[(size_t)i].load());

    for (int i = 0; i < 32; ++i)
        push(indexedID(shaperPrefix, i), shaperTable[(size_t)i].load());

    applyingState.store(false);
}

void TarquellProcessor::curveParameterChanged(const juce::String& parameterID, float newValue)
{
    auto indexAfter = [&parameterID](const char* prefix)
    { return parameterID.substring((int)std::strlen(prefix)).getIntValue(); };
    auto inTable = [](int index) { return index >= 0 && index < 32; };

    tq::HarmonicWavetable* wavetables[] = { &mod1Harmonics, &mod2Harmonics, &carHarmonics };
    for (size_t w = 0; w < 3; ++w)
    {
        if (parameterID.startsWith(harmonicPrefixes[w]))
        {
            const int index = indexAfter(harmonicPrefixes[w]);
            if (inTable(index))
            {
                wavetables[w]->amplitudes[(size_t)index].store(newValue);
                wavetables[w]->markDirty();
            }
            return;
        }
    }

    if (parameterID.startsWith(shaperPrefix))
    {
        const int index = indexAfter(shaperPrefix);
        if (inTable(index))
            shaperTable[(size_t)index].store(newValue);
    }
}

void TarquellProcessor::markCleanAfterLoad()
{
    isDirty.store(false);
    suppressDirty.store(true);
    const auto generation = ++cleanGeneration;

    juce::WeakReference<TarquellProcessor> weakThis(this);
    juce::Timer::callAfterDelay(quietPeriodMs,
                                [weakThis, generation]
                                {
                                    if (auto* processor = weakThis.get())
                                    {
                                        if (processor->cleanGeneration.load() == generation)
                                        {
                                            processor->suppressDirty.store(false);
                                            processor->isDirty.store(false);
                                        }
                                    }
                                });
}

void TarquellProcessor::markModified()
{
    ++cleanGeneration;
    suppressDirty.store(false);
    isDirty.store(true);
}
