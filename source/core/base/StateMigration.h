#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tq
{

// The schema that this build writes and that every older state is brought to.
constexpr int currentSchemaVersion = 7;

// A frequency multiple expressed as the operators' coarse ratio (0 stands for
// 0.5, otherwise the ratio itself) plus the remaining detune in cents.
struct RatioAndCents
{
    int coarse = 1;
    double cents = 0.0;
};

// The root's "schemaVersion" as an integer; 1 when it is missing or not a number.
int readSchemaVersion(const juce::ValueTree& state);

// The coarse ratio (0..48) nearest to x on a logarithmic scale, and the cents
// left over. Ties keep the smaller ratio. An x that has no finite logarithm
// gives ratio 1 and 0 cents.
RatioAndCents frequencyToRatio(double x);

// Appends a PARAM child with "id" and a numeric "value" at the end of the root.
void addParamChild(juce::ValueTree& state, const juce::String& id, double value);

// Rewrites an older state in place into the current schema and stamps it with
// currentSchemaVersion. A state from a newer build is left untouched and
// logged. Returns that newer schema number, or 0 when the state was migrated
// or already current.
int migrateStateTree(juce::ValueTree& state);

// The individual migration steps, in the order older schemas need them.
void migrateOperatorPitch(juce::ValueTree& state);
void addDefaultLFOParameters(juce::ValueTree& state);
void renameMacroParameters(juce::ValueTree& state);
void removeLFOVelocityParameters(juce::ValueTree& state);
void buildLFOCurvesFromWaves(juce::ValueTree& state);
void dropLegacyLFOTables(juce::ValueTree& state);
void addShaperRetrigParameter(juce::ValueTree& state);

} // namespace tq
