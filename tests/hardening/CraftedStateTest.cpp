#include <gtest/gtest.h>

#include "core/base/StoredXml.h"
#include "core/processor/PluginProcessor.h"
#include "hardening/MutationCorpus.h"
#include "support/CraftedStates.h"
#include "support/LogTail.h"
#include "support/ProcessorSnapshot.h"
#include "support/TempDataRoot.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// States and presets made from a valid state to lead JUCE's reader where the
// plug-in's checks do not look: every way in (the host's state, a user preset
// file, preset text and the reader that downloaded presets go through) must
// refuse them with one line and no change, or read them as the checks saw
// them, and never crash or hang.

namespace
{
using tq::test::CraftedStates;

// The bytes a string holds (JUCE's own count re-encodes what it decodes, which
// differs for the overlong forms below).
size_t rawSize(const juce::String& text)
{
    return std::strlen(text.toRawUTF8());
}

class CraftedStateLoads : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    juce::String valid = CraftedStates::validXml(processor);

    void SetUp() override { processor.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.3f); }

    struct Load
    {
        const char* path;
        std::function<void(const juce::String&)> run;
    };

    // The ways a stored text reaches the processor.
    std::vector<Load> loads()
    {
        return {
            { "host state",
              [this](const juce::String& xml)
              {
                  const auto blob = tq::test::MutationCorpus::wrapAsStateBlob(xml.toRawUTF8(), rawSize(xml));
                  processor.setStateInformation(blob.getData(), (int)blob.getSize());
              } },
            { "user preset file",
              [this](const juce::String& xml)
              {
                  const auto file = TarquellProcessor::getUserPresetFolder().getChildFile("Crafted.prst");
                  ASSERT_TRUE(file.replaceWithData(xml.toRawUTF8(), rawSize(xml)));
                  processor.loadUserPreset("Crafted");
              } },
            { "preset text", [this](const juce::String& xml) { processor.loadPresetFromXml(xml); } },
        };
    }

    // Every load of the text is refused with exactly one line that begins
    // with the loader's name, and changes nothing.
    void expectRefusedEverywhere(const juce::String& xml)
    {
        for (const auto& load : loads())
        {
            SCOPED_TRACE(load.path);
            const tq::test::ProcessorSnapshot before(processor);
            const int generation = processor.stateGeneration.load();
            const tq::test::LogTail log;
            load.run(xml);
            EXPECT_EQ(processor.stateGeneration.load(), generation);
            EXPECT_TRUE(tq::test::ProcessorSnapshot(processor) == before);
            const auto lines = log.newLines();
            ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
            EXPECT_TRUE(lines[0].contains("] setStateInformation: ") ||
                        lines[0].contains("] loadUserPreset: ") || lines[0].contains("] loadPresetFromXml: "))
                << lines[0];
        }
    }
};

juce::String fromBytes(const std::string& text)
{
    // Kept byte for byte, as a file or a host block would bring it.
    return juce::String(juce::CharPointer_UTF8(text.data()),
                        juce::CharPointer_UTF8(text.data() + text.size()));
}

// The depth check and JUCE's reader once disagreed on what is markup, and the
// nesting after any of these reached JUCE's recursive reader and overflowed
// the stack.
TEST_F(CraftedStateLoads, NestingHiddenFromTheDepthCheckIsRefusedByEveryLoad)
{
    const auto nested = CraftedStates::nestedElements(300000);
    const std::pair<const char*, juce::String> cases[] = {
        { "an entity named like a comment", CraftedStates::withContentFirst(valid, "&<!--;" + nested) },
        { "an instruction in the prolog holding '>'",
          CraftedStates::withContentFirst(CraftedStates::withRootStart(valid, "<?x > <!-- ?><TarquellState"),
                                          nested) },
        { "brackets in a document type declaration",
          CraftedStates::withContentFirst(
              CraftedStates::withRootStart(valid, "<!DOCTYPE R <x><!-- >><TarquellState"), nested) },
        { "an entity whose name is elements", CraftedStates::withContentFirst(valid, "&" + nested + ";") },
        { "an instruction among the elements that hides the end tags",
          CraftedStates::withContentFirst(valid, juce::String::repeatedString("<A><?x?>", 300000)) },
    };
    for (const auto& [what, xml] : cases)
    {
        SCOPED_TRACE(what);
        expectRefusedEverywhere(xml);
        EXPECT_EQ(tq::parseStoredXml(xml), nullptr) << "the reader of downloaded presets";
    }
}

// JUCE decodes overlong UTF-8 forms, so "\xC0\xBC" is a '<' to its reader
// that no byte search finds: an instruction followed by text made it loop for
// ever. Such text is now read as Windows-1252, as JUCE reads files that are
// not UTF-8, where these bytes are letters.
TEST_F(CraftedStateLoads, OverlongUtf8CannotSmuggleAnInstructionIntoTheReader)
{
    TarquellProcessor reference;
    const auto blob = tq::test::MutationCorpus::wrapAsStateBlob(valid);
    reference.setStateInformation(blob.getData(), (int)blob.getSize());
    const tq::test::ProcessorSnapshot validLoaded(reference);

    for (const auto* inserted : { "<\xc0\xbfx?>text", "\xc0\xbc?x?>text", "\xe0\x80\xbc?x?>text" })
    {
        SCOPED_TRACE(inserted);
        auto text = std::string(valid.toRawUTF8());
        text.insert(text.find('>') + 1, inserted);
        const auto crafted = fromBytes(text);
        for (const auto& load : loads())
        {
            SCOPED_TRACE(load.path);
            const tq::test::ProcessorSnapshot before(processor);
            load.run(crafted);
            const tq::test::ProcessorSnapshot after(processor);
            // Read as text beside the elements (the state then loads) or as a
            // malformed tag (refused, nothing changed): never as an instruction.
            EXPECT_TRUE(after == validLoaded || after == before)
                << after.firstDifferenceFrom(validLoaded, processor);
            EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty());
        }
    }
}

TEST_F(CraftedStateLoads, ARootTagThatDiffersOnlyInCaseIsRefused)
{
    const auto lower = valid.replace("TarquellState", "tarquellstate");
    expectRefusedEverywhere(lower);
}

// Instructions among the elements are read as text, but CDATA sections and
// comments keep their text: downloads write what they read back to disk.
TEST(StoredXmlText, CdataSectionsAndCommentsKeepTheirText)
{
    const auto root =
        tq::parseStoredXml("<R><![CDATA[a <?b?> c]]><!-- d <?e?> --><P v=\"<?f?>\"/><?g?>h</R>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildElement(0)->getText(), "a <?b?> c");
    EXPECT_EQ(root->getChildByName("P")->getStringAttribute("v"), "<?f?>");
    EXPECT_EQ(root->getAllSubText(), "a <?b?> c<?g?>h");
}

// Unknown attributes and entries beyond limits far above what the plug-in
// writes are dropped with one warning line; the rest of the state applies.
// (What they cost to load and save is in bench/StateBench.cpp.)
TEST_F(CraftedStateLoads, AttributesAndEntriesBeyondTheLimitsAreDroppedWithOneWarning)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "unknown attributes on the root", CraftedStates::withUnknownAttributes(valid, 5000) },
        { "entries of one parameter",
          CraftedStates::withDuplicateEntries(valid, tq::maxStoredChildElements + 10) },
    };
    for (const auto& [what, xml] : cases)
    {
        SCOPED_TRACE(what);
        const tq::test::LogTail log;
        const auto blob = tq::test::MutationCorpus::wrapAsStateBlob(xml);
        processor.setStateInformation(blob.getData(), (int)blob.getSize());

        const auto lines = log.newLines();
        ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
        EXPECT_TRUE(lines[0].contains("[WARN ] setStateInformation: dropped")) << lines[0];

        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        const auto savedXml = tq::parseStoredXmlBlob(saved.getData(), (int)saved.getSize());
        ASSERT_NE(savedXml, nullptr);
        EXPECT_LE(savedXml->getNumAttributes(), tq::maxStoredElementAttributes);
        EXPECT_LE(savedXml->getNumChildElements(), tq::maxStoredChildElements);
        EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty());
    }
}

// A curve is read up to a number of points far above what the editor can
// make (it keeps points 0.001 apart); fitting tensions to the points of a
// crafted curve of hundreds of thousands once stalled the load for a minute.
TEST_F(CraftedStateLoads, ACurveBeyondTheLimitIsReadUpToItWithOneWarning)
{
    const tq::test::LogTail log;
    const auto blob = tq::test::MutationCorpus::wrapAsStateBlob(CraftedStates::withCurvePoints(valid, 20000));
    processor.setStateInformation(blob.getData(), (int)blob.getSize());

    const auto lines = log.newLines();
    ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
    EXPECT_TRUE(lines[0].contains("[WARN ] readTableAttributes: lfo1Curve holds more than 4096 points"))
        << lines[0];

    const auto points = processor.lfos[0].getCurvePoints();
    ASSERT_EQ(points.size(), 4096u);
    int bent = 0;
    for (const auto& p : points)
        bent += p.tension != 0.0f ? 1 : 0;
    EXPECT_GT(bent, 1000); // two-field points get fitted tensions
    EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty());
}
} // namespace
