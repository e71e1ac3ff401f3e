/*
 * Caches each routing slot's raw values and parameters, so reads are single relaxed atomic loads
 * and writes go through the parameter. Until bind has found them the pointers are null: reads give
 * 0 and writes do nothing. Indices are not range-checked.
 */
#include "editor/widgets/ModulationSlots.h"

#include "editor/widgets/ModulationParamIds.h"
#include "engine/LFODest.h"

void ModulationSlots::bind(juce::AudioProcessorValueTreeState* tree)
{
    if (tree == boundTree)
        return;

    boundTree = tree;
    const auto& ids = modulationParamIds();

    for (int i = 0; i < numSlots; ++i)
    {
        auto& s = slots[(size_t)i];
        // Reset first, so that binding null leaves no pointer into the previous tree.
        s = {};
        if (tree == nullptr)
            continue;
        const auto& destinationId = ids[i];
        // For index 9 (LFO 1, slot 2) the destination is at 9 and the amount at 33.
        const auto& amountId = ids[i + numSlots];
        s.rawDestination = tree->getRawParameterValue(destinationId);
        s.rawAmount = tree->getRawParameterValue(amountId);
        s.destination = tree->getParameter(destinationId);
        s.amount = tree->getParameter(amountId);
    }
}

int ModulationSlots::destinationAt(int index) const
{
    const auto* raw = slots[(size_t)index].rawDestination;
    return raw != nullptr ? (int)raw->load(std::memory_order_relaxed) : 0;
}

float ModulationSlots::amountAt(int index) const
{
    const auto* raw = slots[(size_t)index].rawAmount;
    return raw != nullptr ? raw->load(std::memory_order_relaxed) : 0.0f;
}

bool ModulationSlots::targets(int index, int destination) const
{
    // Without the range check, a knob with no destination would match every unrouted slot.
    return destination > tq::None && destination < tq::NumDestinations && destinationAt(index) == destination;
}

void ModulationSlots::setDestination(int index, int destination)
{
    write(slots[(size_t)index].destination, (float)destination);
}

void ModulationSlots::setAmount(int index, float amount)
{
    write(slots[(size_t)index].amount, amount);
}

void ModulationSlots::clear(int index)
{
    setDestination(index, tq::None);
    setAmount(index, 0.0f);
}

void ModulationSlots::write(juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}
