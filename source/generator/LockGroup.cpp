#include "generator/PatchGenerator.h"

#include "core/processor/ParameterIds.h"

namespace
{
namespace ids = tq::paramIds;

bool startsWithAny(const juce::String& id, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (id.startsWith(prefix))
            return true;
    return false;
}

bool isAnyOf(const juce::String& id, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (id == name)
            return true;
    return false;
}

int groupNumber(LockGroup group)
{
    return static_cast<int>(group);
}
} // namespace

int PatchGenerator::lockGroupOf(const juce::String& parameterID)
{
    // The order matters: prefixes are tried before the single-word names, and
    // "SHAPER_SYNC" must reach the shaper before "SYNC" could match anything.
    if (startsWithAny(parameterID, { "MOD1_", "ENV1_" }))
        return groupNumber(LockGroup::mod1);
    if (startsWithAny(parameterID, { "MOD2_", "ENV2_" }))
        return groupNumber(LockGroup::mod2);
    if (startsWithAny(parameterID, { "CAR_", "ENV3_" }))
        return groupNumber(LockGroup::carrier);
    if (startsWithAny(parameterID, { "LFO1_", "LFO2_", "LFO3_" }) ||
        isAnyOf(parameterID, { ids::tremor, ids::vein, ids::flux }))
        return groupNumber(LockGroup::lfo);
    if (parameterID.startsWith("FILT_"))
        return groupNumber(LockGroup::filter);
    if (parameterID.startsWith("PENV_"))
        return groupNumber(LockGroup::pitchEnv);
    if (startsWithAny(parameterID, { "DLY_", "REV_", "LIQ_", "RUB_" }))
        return groupNumber(LockGroup::effects);
    if (parameterID.startsWith("SHAPER_"))
        return groupNumber(LockGroup::volShaper);
    if (isAnyOf(parameterID, { ids::vortex, ids::plasma, ids::helix, ids::macroTime }))
        return groupNumber(LockGroup::macros);
    // Sync and XOR change how the carrier sounds, so they travel with it.
    if (isAnyOf(parameterID, { ids::xorOn, ids::sync }))
        return groupNumber(LockGroup::carrier);
    return groupNumber(LockGroup::global);
}

bool PatchGenerator::isWritable(const juce::String& parameterID, int mask)
{
    if (mask == 0)
        return true;

    // The algorithm decides how the operators combine, so locking any one of
    // them protects it; the global lock does not.
    if (parameterID == ids::fmAlgo)
        return !isLocked(mask, LockGroup::mod1) && !isLocked(mask, LockGroup::mod2) &&
               !isLocked(mask, LockGroup::carrier);

    return (mask & (1 << lockGroupOf(parameterID))) == 0;
}
