/*
 * Compares plug-in state saved by a processor in the test with the same state after the built
 * bundle has loaded and saved it. Each state is kept as parsed XML in memory and written as a blob
 * to one folder; the host then reads that folder and fills a second one, which is compared file by
 * file. The same processor makes the states and later supplies the parameter ranges for the
 * comparison, so it has to outlive the host run.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/HostProcess.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <memory>
#include <vector>

// Two hundred random states, saved in-process, go through the built bundle in
// one host process (each loaded into the same instance and saved again) and
// must come back whole: every attribute as the same text, so tables and curves
// exactly, and every parameter within 1e-6 of its normalised range.

namespace
{
constexpr int numStates = 200;

std::unique_ptr<juce::XmlElement> stateXml(const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
}

// Names the preset context differently in every state, in more than ASCII,
// so that a state that kept its predecessor's context would show.
void nameTheContext(TarquellProcessor& processor, int index, juce::Random& random)
{
    processor.presetIndex = random.nextInt(processor.getNumPrograms());
    processor.isUserPreset = random.nextBool();
    processor.userPresetName = juce::String::fromUTF8("B\xc3\xa4ss \xe2\x99\xaf ") + juce::String(index);
    processor.setDisplayName(random.nextBool()
                                 ? juce::String()
                                 : juce::String::fromUTF8("\xf0\x9d\x84\x9e Random ") + juce::String(index));
}

TEST(BundleStateRoundTrip, TwoHundredRandomStatesComeBackWholeThroughOneHost)
{
    const tq::test::ScopedTempDataRoot dataRoot;
    const auto in = dataRoot.root().getChildFile("states-in"),
               out = dataRoot.root().getChildFile("states-out");
    ASSERT_TRUE(in.createDirectory() && out.createDirectory());

    TarquellProcessor processor;
    // The fixed seed gives the same sequence on each run. Both helpers draw from this one
    // generator, so an added or reordered draw changes the states that follow.
    juce::Random random(20261218);
    std::vector<std::unique_ptr<juce::XmlElement>> saved;
    for (int i = 0; i < numStates; ++i)
    {
        tq::test::randomiseState(processor, random);
        nameTheContext(processor, i, random);
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        saved.push_back(stateXml(blob));
        // The index ties a file to its entry in saved: state 7 is state-007 in both folders.
        ASSERT_TRUE(in.getChildFile("state-" + juce::String(i).paddedLeft('0', 3))
                        .replaceWithData(blob.getData(), blob.getSize()));
    }

    // Set before the host starts, because a child process takes its environment at launch.
    const tq::test::ScopedEnvironmentVariable root("TARQUELL_DATA_ROOT", dataRoot.root().getFullPathName());
    const auto result = tq::test::runHost({ tq::test::builtBundle().getFullPathName(), "--resave-states",
                                            in.getFullPathName(), out.getFullPathName() });
    // Checked before the output, so that a hang is reported as one and not as a missing summary
    // line.
    ASSERT_FALSE(result.timedOut) << "the host hung";
    ASSERT_TRUE(result.output.contains("Resaved " + juce::String(numStates) + " states")) << result.output;
    std::cout << "[          ] " << numStates << " states through the bundle in " << result.seconds << " s"
              << std::endl;

    for (int i = 0; i < numStates; ++i)
    {
        SCOPED_TRACE("state " + juce::String(i).toStdString());
        juce::MemoryBlock blob;
        ASSERT_TRUE(out.getChildFile("state-" + juce::String(i).paddedLeft('0', 3)).loadFileAsData(blob));
        const auto back = stateXml(blob);
        const auto& before = saved[(size_t)i];
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(before->getNumChildElements(), 286);
        EXPECT_EQ(back->getNumChildElements(), 286);

        // A missing attribute reads back as an empty string, which would match an empty original;
        // the equal count catches that, and also attributes that were added.
        EXPECT_EQ(back->getNumAttributes(), before->getNumAttributes());
        for (int a = 0; a < before->getNumAttributes(); ++a)
            EXPECT_EQ(back->getStringAttribute(before->getAttributeName(a)), before->getAttributeValue(a))
                << before->getAttributeName(a);

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            const auto id = ranged->getParameterID();
            const auto* was = before->getChildByAttribute("id", id);
            const auto* is = back->getChildByAttribute("id", id);
            ASSERT_TRUE(was != nullptr && is != nullptr) << id;
            // Stored values are in each parameter's own units, so they are normalised to make one
            // tolerance fit all. On a linear range of 0 to 20000, a difference of 0.01 becomes
            // 5e-7 and passes.
            const auto normalised = [&](const juce::XmlElement* param)
            { return ranged->convertTo0to1((float)param->getDoubleAttribute("value")); };
            EXPECT_NEAR(normalised(is), normalised(was), 1e-6) << id;
        }
    }
}
} // namespace
