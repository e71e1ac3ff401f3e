#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/HostProcess.h"
#include "support/HostRunFixture.h"

#include <limits>
#include <map>

// JUCE's VST3 client ends every state block with its own private data, its
// size as a 64-bit number and the text "JUCEPrivateData". A block whose
// trailer claims more than the block holds (damaged on disk, or made so) goes
// through the built bundle the way a DAW hands it over: the host must survive
// it, and the plug-in must read its own part of the block as it would read a
// block without any trailer.

namespace
{
using tq::test::describe;
using tq::test::runHost;

const juce::String pluginBundle = tq::test::builtBundle().getFullPathName();
const char* const privateDataIdentifier = "JUCEPrivateData";

// The plug-in's own part of a block: "VC2!", the 32-bit length of the XML,
// the XML and a zero byte.
size_t pluginPartSize(const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 8 || juce::String(static_cast<const char*>(blob.getData()), 4) != "VC2!")
        return 0;
    return 9 + (size_t)juce::ByteOrder::littleEndianInt(static_cast<const char*>(blob.getData()) + 4);
}

juce::MemoryBlock withTrailer(const juce::MemoryBlock& blob, size_t keep, juce::int64 claimedSize)
{
    juce::MemoryOutputStream out;
    out.write(blob.getData(), keep);
    out.writeInt64(claimedSize); // little-endian, as JUCE's client writes it
    out << privateDataIdentifier;
    return out.getMemoryBlock();
}

// Every PARAM value, normalised through the processor's own ranges, and the
// root attributes, of the state in a block.
struct StateView
{
    std::map<juce::String, juce::String> attributes;
    std::map<juce::String, float> values;
};

StateView viewOf(const juce::MemoryBlock& blob, TarquellProcessor& processor)
{
    StateView view;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    if (xml == nullptr)
        return view;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        view.attributes[xml->getAttributeName(i)] = xml->getAttributeValue(i);
    for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
    {
        const auto id = param->getStringAttribute("id");
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(processor.apvts.getParameter(id)))
            view.values[id] = parameter->convertTo0to1((float)param->getDoubleAttribute("value"));
    }
    return view;
}

using HostPrivateDataTrailer = tq::test::HostRunFixture;

TEST_F(HostPrivateDataTrailer, AClaimedSizeTheBlockCannotHoldLoadsThePluginsPartInsteadOfCrashing)
{
    const auto valid = work.getChildFile("valid.state");
    const auto saved = runHost({ pluginBundle, "--program", "11", "--save-state", valid.getFullPathName() });
    ASSERT_EQ(saved.exitCode, 0) << describe(saved);

    juce::MemoryBlock validBlob;
    ASSERT_TRUE(valid.loadFileAsData(validBlob));
    const auto keep = pluginPartSize(validBlob);
    ASSERT_GT(keep, 8u);
    ASSERT_LT(keep, validBlob.getSize()) << "the saved block has no trailer of JUCE's";
    ASSERT_EQ(static_cast<const char*>(validBlob.getData())[keep - 1], 0);

    // The trailer holds 15 text bytes, the size and, before the private
    // data, 8 more bytes: the most private data a block of keep + 23 bytes
    // can hold is keep - 8 bytes.
    const auto mostThatFits = (juce::int64)keep - 8;
    const struct
    {
        const char* what;
        juce::int64 claimedSize;
    } cases[]{
        { "48-bit size", (juce::int64)0xffffffffffffLL },
        { "size of -1", -1 },
        { "most negative size", std::numeric_limits<juce::int64>::min() },
        { "largest 64-bit size", std::numeric_limits<juce::int64>::max() },
        { "one byte more than fits", mostThatFits + 1 },
    };

    TarquellProcessor processor;
    const auto expected = viewOf(validBlob, processor);
    ASSERT_EQ(expected.values.size(), 286u);
    ASSERT_EQ(expected.attributes.at("_presetIndex"), "11");

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto crafted = work.getChildFile("crafted.state"), back = work.getChildFile("back.state");
        const auto blob = withTrailer(validBlob, keep, c.claimedSize);
        ASSERT_TRUE(crafted.replaceWithData(blob.getData(), blob.getSize()));
        back.deleteFile();

        const auto run = runHost({ pluginBundle, "--load-state", crafted.getFullPathName(), "--save-state",
                                   back.getFullPathName() });
        ASSERT_FALSE(run.timedOut) << "the host hung";
        ASSERT_TRUE(run.output.contains("Saved state to")) << "the host died: " << describe(run);

        juce::MemoryBlock backBlob;
        ASSERT_TRUE(back.loadFileAsData(backBlob));
        const auto loaded = viewOf(backBlob, processor);
        EXPECT_EQ(loaded.attributes, expected.attributes);
        ASSERT_EQ(loaded.values.size(), expected.values.size());
        for (const auto& [id, value] : expected.values)
            EXPECT_NEAR(loaded.values.at(id), value, 1e-6) << id;
    }
}
} // namespace
