// The update checker's small state file and the 24-hour rule.

#include "services/CanonicalJson.h"
#include "services/UpdateChecker.h"

#include <cmath>
#include <cstring>

namespace tq
{
namespace
{
juce::int64 integerOf(const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return (juce::int64)value;
    if (value.isDouble() && std::isfinite((double)value) && std::abs((double)value) < 9.0e18)
        return (juce::int64)(double)value;
    return 0;
}
} // namespace

bool UpdateChecker::isCheckDue(const State& state, juce::int64 nowMs)
{
    const bool checkedRecently =
        state.lastCheckMs > 0 && state.lastCheckMs <= nowMs && nowMs - state.lastCheckMs < checkIntervalMs;
    return !checkedRecently;
}

juce::String UpdateChecker::stateToJson(const State& state)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("lastCheckMs", state.lastCheckMs);
    object->setProperty("skippedVersion", state.skippedVersion);
    object->setProperty("snoozeUntilMs", state.snoozeUntilMs);
    return juce::JSON::toString(juce::var(object), false); // multi-line, CR LF line ends
}

UpdateChecker::State UpdateChecker::readStateFile(const juce::File& file)
{
    // Anything but a small, well-formed UTF-8 JSON object reads as the empty
    // state, which the next change then writes back whole.
    State state;
    if (!file.existsAsFile() || file.getSize() > maxStateFileBytes)
        return state;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return state;
    const auto* text = static_cast<const char*>(bytes.getData());
    if (std::memchr(text, 0, bytes.getSize()) != nullptr ||
        !juce::CharPointer_UTF8::isValidString(text, (int)bytes.getSize()))
        return state;

    // Read with the depth limit of the service replies: a damaged file of
    // nothing but "[" would overflow the stack in JUCE's recursive parser.
    const auto parsed = parseJsonFromService(bytes.toString());
    if (!parsed.isObject())
        return state;

    state.lastCheckMs = integerOf(parsed["lastCheckMs"]);
    if (parsed["skippedVersion"].isString())
        state.skippedVersion = parsed["skippedVersion"].toString();
    state.snoozeUntilMs = integerOf(parsed["snoozeUntilMs"]);
    return state;
}

} // namespace tq
