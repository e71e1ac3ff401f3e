#include "core/base/PluginLog.h"
#include "core/base/StateIdentifiers.h"
#include "core/base/StateMigration.h"
#include "core/base/StoredXml.h"
#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "core/processor/StateNumbers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier presetIndexAttribute{ "_presetIndex" };
const juce::Identifier isUserPresetAttribute{ "_isUserPreset" };
const juce::Identifier userPresetNameAttribute{ "_userPresetName" };
const juce::Identifier displayNameAttribute{ "_displayName" };
const juce::Identifier shaperTableAttribute{ "shaperTable" };

constexpr int tableSteps = 32;
constexpr float maxStoredAmplitude = 16.0f;

juce::Identifier lfoAttribute(int n, const char* kind)
{
    return juce::Identifier("lfo" + juce::String(n) + kind);
}

juce::StringArray splitAtCommas(const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens(text, ",", "");
    return parts;
}

// The editor keeps the points of a curve at least 0.001 apart, so no curve it
// makes has more than about a thousand; a stored curve is read up to this
// many points. (Fitting tensions costs a few microseconds a point: a crafted
// curve of hundreds of thousands would stall the load.)
constexpr int maxStoredCurvePoints = 4096;

// The curve text up to its maxStoredCurvePoints-th point, or nothing when it
// is not longer.
std::optional<juce::String> curveTextBeyondLimit(const juce::String& text)
{
    const std::string_view bytes(text.toRawUTF8());
    size_t at = 0;
    for (int separators = 0; separators < maxStoredCurvePoints; ++separators)
    {
        at = bytes.find(';', at);
        if (at == std::string_view::npos)
            return std::nullopt;
        ++at;
    }
    return juce::String::fromUTF8(bytes.data(), (int)at - 1);
}

float storedFloat(const juce::String& text, float fallback)
{
    const auto value = tq::parseFiniteNumber(text);
    return value.has_value() ? (float)*value : fallback;
}
} // namespace

void TarquellProcessor::migrateState(juce::ValueTree& state)
{
    newerSchemaVersion.store(tq::migrateStateTree(state));
}

void TarquellProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const std::lock_guard lock(stateLock);
    auto state = apvts.copyState();

    const int stored = state.hasProperty(tq::stateIds::schemaVersion) ? tq::readSchemaVersion(state) : 1;
    state.setProperty(tq::stateIds::schemaVersion, juce::jmax(stored, tq::currentSchemaVersion), nullptr);

    state.setProperty(presetIndexAttribute, presetIndex.load(), nullptr);
    state.setProperty(isUserPresetAttribute, isUserPreset.load(), nullptr);
    state.setProperty(userPresetNameAttribute, userPresetName, nullptr);
    {
        const juce::SpinLock::ScopedLockType guard(displayNameLock);
        state.setProperty(displayNameAttribute, displayName, nullptr);
    }

    writeTableAttributes(state);

    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TarquellProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const std::lock_guard lock(stateLock);
    freshInstance.store(false);
    auto& log = tq::PluginLog::instance();

    if (data == nullptr || sizeInBytes <= 0)
    {
        log.log(
            tq::PluginLog::Error,
            juce::String::fromUTF8("setStateInformation: empty payload \xe2\x80\x94 keeping current state."));
        return;
    }

    const auto xml = tq::parseStoredXmlBlob(data, sizeInBytes, "setStateInformation");
    if (xml == nullptr)
    {
        log.log(tq::PluginLog::Error, juce::String::fromUTF8("setStateInformation: XML parse failed (size=") +
                                          juce::String(sizeInBytes) +
                                          juce::String::fromUTF8(") \xe2\x80\x94 keeping current state."));
        setStatusMessage(juce::String::fromUTF8("Invalid plugin state \xe2\x80\x94 XML parse failed"));
        return;
    }

    // Compared exactly: JUCE's hasTagName ignores case.
    if (xml->getTagName() != apvts.state.getType().toString())
    {
        log.log(tq::PluginLog::Error, "setStateInformation: unexpected root tag '" + xml->getTagName() +
                                          juce::String::fromUTF8("' \xe2\x80\x94 keeping current state."));
        setStatusMessage(juce::String::fromUTF8("Invalid plugin state \xe2\x80\x94 wrong root tag"));
        return;
    }

    resetRequested.store(true);

    auto state = juce::ValueTree::fromXml(*xml);
    migrateState(state);
    readTableAttributes(state);

    if (newerSchemaVersion.load() != 0)
        setStatusMessage(juce::String::fromUTF8(
            "This project was saved with a newer version of Tarquell \xe2\x80\x94 settings this version "
            "doesn't know are kept but inactive. Please update."));

    if (state.hasProperty(presetIndexAttribute))
    {
        // -1 is what a save with no preset selected writes: the restored sound
        // is no preset. Other indices outside the list keep the current one.
        const int index = (int)state[presetIndexAttribute];
        if (index == -1 || juce::isPositiveAndBelow(index, getNumPresetEntries()))
            presetIndex = index;
    }
    if (state.hasProperty(isUserPresetAttribute))
        isUserPreset = (bool)state[isUserPresetAttribute];
    if (state.hasProperty(userPresetNameAttribute))
        setUserPresetName(state[userPresetNameAttribute].toString());
    if (state.hasProperty(displayNameAttribute))
        setDisplayName(state[displayNameAttribute].toString());

    for (const auto& attribute :
         { presetIndexAttribute, isUserPresetAttribute, userPresetNameAttribute, displayNameAttribute })
        state.removeProperty(attribute, nullptr);

    replaceParameterState(state);
    pushTablesToParameters();
    finishStateApply();

    if (programSinceLastBlock.exchange(false))
        announceValuesNextBlock.store(true);
}

void TarquellProcessor::replaceParameterState(juce::ValueTree& state)
{
    sanitiseParameterValues(state);
    completeParameterValues(state);
    applyingState.store(true);
    apvts.replaceState(state);
    applyingState.store(false);
}

void TarquellProcessor::finishStateApply()
{
    // Parameter changes reach the tree on JUCE's timer, as undoable property
    // changes; flushing them first keeps the cleared history from gaining a
    // step that would revert the load. The history is then cleared under the
    // tree's own lock, which that timer takes too: a host may apply a state
    // from another thread while the message thread flushes into the history.
    // (Replacing the state with itself changes nothing else.)
    apvts.copyState();
    apvts.replaceState(apvts.state);
    // The loaded curves stand, whatever waves changed before the load.
    discardWaveChanges();
    ++stateGeneration;
    markCleanAfterLoad();
}

void TarquellProcessor::sanitiseParameterValues(juce::ValueTree& state) const
{
    for (auto child : state)
    {
        if (!child.hasType(tq::stateIds::paramType) || !child.hasProperty(tq::stateIds::value))
            continue;

        auto* parameter =
            dynamic_cast<juce::RangedAudioParameter*>(apvts.getParameter(child[tq::stateIds::id].toString()));
        if (parameter == nullptr)
            continue; // unknown identifiers are kept but never applied

        if (!tq::parseFiniteNumber(child[tq::stateIds::value].toString()).has_value())
            child.setProperty(tq::stateIds::value, parameter->convertFrom0to1(parameter->getDefaultValue()),
                              nullptr);
    }
}

void TarquellProcessor::completeParameterValues(juce::ValueTree& state) const
{
    // JUCE gives a parameter that a tree holds no value for its default, but
    // leaves its entry in the tree without a value unless that moved it; the
    // first change after that enters the tree outside the undo history, so no
    // undo could bring it back. The default is written in beforehand instead,
    // and missing entries are added where and in the order JUCE adds them.
    std::map<juce::String, juce::ValueTree> entries; // the last entry of an id is the one JUCE applies
    for (auto child : state)
        if (child.hasProperty(tq::stateIds::id))
            entries[child[tq::stateIds::id].toString()] = child;

    std::vector<std::pair<juce::String, float>> missing; // identifier and default
    for (auto* each : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(each);
        if (parameter == nullptr)
            continue;
        const auto parameterID = parameter->getParameterID();
        const float defaultValue = parameter->convertFrom0to1(parameter->getDefaultValue());

        const auto entry = entries.find(parameterID);
        if (entry == entries.end())
            missing.emplace_back(parameterID, defaultValue);
        else if (!entry->second.hasProperty(tq::stateIds::value))
            entry->second.setProperty(tq::stateIds::value, defaultValue, nullptr);
    }

    std::sort(missing.begin(), missing.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (const auto& [parameterID, defaultValue] : missing)
    {
        juce::ValueTree entry(tq::stateIds::paramType);
        entry.setProperty(tq::stateIds::id, parameterID, nullptr);
        entry.setProperty(tq::stateIds::value, defaultValue, nullptr);
        state.appendChild(entry, nullptr);
    }
}

void TarquellProcessor::writeTableAttributes(juce::ValueTree& state)
{
    float steps[tableSteps];
    for (int i = 0; i < tableSteps; ++i)
        steps[i] = shaperTable[(size_t)i].load();
    state.setProperty(shaperTableAttribute, tq::joinFixed(steps, tableSteps, 3), nullptr);

    for (int n = 1; n <= 3; ++n)
        state.setProperty(lfoAttribute(n, "Curve"), lfos[(size_t)n - 1].getCurveString(), nullptr);

    const std::pair<const char*, tq::HarmonicWavetable*> spectra[] = { { "mod1Harmonics", &mod1Harmonics },
                                                                       { "mod2Harmonics", &mod2Harmonics },
                                                                       { "carHarmonics", &carHarmonics } };
    for (const auto& [name, table] : spectra)
    {
        float amplitudes[tq::HarmonicWavetable::numHarmonics];
        for (int i = 0; i < tq::HarmonicWavetable::numHarmonics; ++i)
            amplitudes[i] = table->amplitudes[(size_t)i].load();
        state.setProperty(name, tq::joinFixed(amplitudes, tq::HarmonicWavetable::numHarmonics, 4), nullptr);
    }
}

void TarquellProcessor::readTableAttributes(const juce::ValueTree& state)
{
    const auto shaperText = state[shaperTableAttribute].toString();
    const auto shaperParts = splitAtCommas(shaperText);
    const bool shaperComplete = shaperText.isNotEmpty() && shaperParts.size() >= tableSteps;
    for (int i = 0; i < tableSteps; ++i)
    {
        const float fallback = tq::VolumeShaper::defaultSteps[(size_t)i];
        const float step = shaperComplete ? storedFloat(shaperParts[i], fallback) : fallback;
        shaperTable[(size_t)i].store(juce::jlimit(0.0f, 1.0f, step));
    }

    for (int n = 1; n <= 3; ++n)
    {
        auto& lfo = lfos[(size_t)n - 1];
        if (state.hasProperty(lfoAttribute(n, "Curve")))
        {
            const auto text = state[lfoAttribute(n, "Curve")].toString();
            const auto bounded = curveTextBeyondLimit(text);
            if (bounded.has_value())
                tq::PluginLog::instance().log(
                    tq::PluginLog::Warn, "readTableAttributes: lfo" + juce::String(n) +
                                             "Curve holds more than " + juce::String(maxStoredCurvePoints) +
                                             " points; the rest are dropped.");
            lfo.setCurveFromString(bounded.value_or(text));
        }
        else if (state.hasProperty(lfoAttribute(n, "Table")))
        {
            lfo.setTableFromString(state[lfoAttribute(n, "Table")].toString());
        }
        else
        {
            const auto waveID = tq::paramIds::lfoWave(n);
            int wave = 0;
            for (const auto& child : state)
            {
                if (child.hasType(tq::stateIds::paramType) && child[tq::stateIds::id].toString() == waveID)
                {
                    const float stored = storedFloat(child[tq::stateIds::value].toString(), 0.0f);
                    wave = std::abs(stored) < 1.0e6f ? (int)stored : 0;
                    break;
                }
            }
            lfo.setCurvePoints(tq::LFO::defaultCurveForWave(wave));
        }
    }

    readHarmonicsAttribute(state, "mod1Harmonics", mod1Harmonics);
    readHarmonicsAttribute(state, "mod2Harmonics", mod2Harmonics);
    readHarmonicsAttribute(state, "carHarmonics", carHarmonics);
}

void TarquellProcessor::readHarmonicsAttribute(const juce::ValueTree& state, const juce::Identifier& name,
                                               tq::HarmonicWavetable& table)
{
    const bool present = state.hasProperty(name);
    const auto parts = splitAtCommas(state[name].toString());

    for (int i = 0; i < tq::HarmonicWavetable::numHarmonics; ++i)
    {
        const float silentOrFundamental = (i == 0 && !present) ? 1.0f : 0.0f;
        float amplitude = silentOrFundamental;
        if (present && i < parts.size())
            amplitude = juce::jlimit(0.0f, maxStoredAmplitude, storedFloat(parts[i], i == 0 ? 1.0f : 0.0f));
        table.amplitudes[(size_t)i].store(amplitude);
    }
    table.rebuild();
}
