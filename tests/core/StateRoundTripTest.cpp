/*
 * Passes plugin state through the processor's save and restore calls and compares what went in
 * with what comes out. A blob comes from a saved processor or from handwritten XML framed as
 * JUCE's binary form; a processor loads it, and the test then reads its parameters, tables, status
 * text and undo history, or saves it again and compares the XML. For blobs that must be refused, a
 * snapshot taken before the call has to equal one taken after it. The last tests cover two things
 * a load can leave behind: the preset index, and parameters whose value is absent from the tree.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/LogTail.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"
#include "support/RandomState.h"

#include <cmath>

namespace
{
// The expected texts hold a dash as the three bytes e2 80 94. Building a juce::String straight
// from such a char pointer is meant for ASCII, so the bytes are decoded as UTF-8 here.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

juce::MemoryBlock saveState(TarquellProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void loadState(TarquellProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), (int)block.getSize());
}

// The XML must be well-formed: parseXML gives null for text it can't parse, and the result is
// dereferenced at once.
juce::MemoryBlock blobOf(const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
    return block;
}

// Gives null when the block isn't JUCE's binary XML. Callers that dereference the result directly
// rely on the block having just been saved by a processor.
std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
}

using tq::test::ProcessorSnapshot;

TEST(StateRoundTrip, ARandomisedStateComesBackWhole)
{
    // The seed is fixed, so a failure repeats on the next run. The generator lives outside the
    // loop, so the rounds continue one sequence instead of repeating the same state.
    juce::Random random(20261217);
    for (int round = 0; round < 5; ++round)
    {
        TarquellProcessor source;
        tq::test::randomiseState(source, random);
        const auto blob = saveState(source);

        // A new processor for each round: a value the load failed to set would show up as a
        // default, not as a leftover from the round before.
        TarquellProcessor restored;
        loadState(restored, blob);

        // The state is saved a second time from the restored processor, which tests reading and
        // writing together.
        const auto saved = xmlOf(blob);
        const auto again = xmlOf(saveState(restored));
        ASSERT_NE(saved, nullptr);
        ASSERT_NE(again, nullptr);

        // Tables and curves are written from what was read: exact text.
        for (const char* attribute : { "schemaVersion", "shaperTable", "lfo1Curve", "lfo2Curve", "lfo3Curve",
                                       "mod1Harmonics", "mod2Harmonics", "carHarmonics", "_isUserPreset",
                                       "_userPresetName", "_displayName", "_presetIndex" })
            EXPECT_EQ(saved->getStringAttribute(attribute), again->getStringAttribute(attribute))
                << attribute;

        // JUCE re-rounds skewed ranges on load, by far less than 1e-6 of the range.
        const auto sourceParameters = source.getParameters();
        // Parameters are paired by index, which holds because both processors are of the same
        // class and list their parameters in the same order.
        const auto restoredParameters = restored.getParameters();
        for (int i = 0; i < sourceParameters.size(); ++i)
            EXPECT_NEAR(sourceParameters[i]->getValue(), restoredParameters[i]->getValue(), 1e-6)
                << dynamic_cast<juce::RangedAudioParameter*>(sourceParameters[i])->getParameterID();

        // The loop above walks live parameters and would not notice an element dropped from the
        // saved tree or written twice. The fixed count does, and has to be changed along with the
        // number of elements a save writes.
        EXPECT_EQ(saved->getNumChildElements(), 286);
        EXPECT_EQ(again->getNumChildElements(), 286);
        EXPECT_TRUE(restored.isUserPreset);
        EXPECT_EQ(restored.userPresetName, "My Bass");
        EXPECT_EQ(restored.displayName, "Random");
    }
}

TEST(StateRoundTrip, ALoadLeavesNoUndoStepsAndStartsTheQuietPeriod)
{
    TarquellProcessor source;
    // The step is written to the table alone, not to the parameter SHAPER_S04. The last check
    // reads that parameter, so the value has to travel from the table through the blob into it.
    // 0.125 is exact in binary, so the text form loses nothing.
    source.shaperTable[4].store(0.125f);
    const auto blob = saveState(source);

    TarquellProcessor restored;
    // Read after construction, so that the check below counts the load alone: it must raise the
    // generation by exactly one.
    const int generation = restored.stateGeneration.load();
    loadState(restored, blob);
    // The quiet period has begun; how long it lasts is the modified marker's
    // own test, so nothing here depends on how fast the machine runs.
    EXPECT_TRUE(restored.isDirtySuppressed());
    tq::test::pumpMessages(200); // JUCE flushes parameter changes into the tree on a timer

    // Checked after the pump on purpose. Before the timer has flushed the parameters into the
    // tree, an empty history would prove nothing, since the flush is what could record undo steps
    // or mark the state as modified.
    EXPECT_FALSE(restored.undoManager.canUndo());
    EXPECT_EQ(restored.stateGeneration.load(), generation + 1);
    EXPECT_FALSE(restored.isDirty.load());
    EXPECT_TRUE(restored.resetRequested.load());
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("SHAPER_S04")->load(), 0.125f);
}

// One refused load: the payload, the end of the log line it must produce and the status text it
// must show.
struct FailureCase
{
    const char* name;
    juce::MemoryBlock blob;
    // Passes a null pointer in place of the blob's data; the size still comes from the blob.
    bool nullData;
    juce::String logLine;
    // Empty means that the failure is silent to the user, and the earlier status text must stay.
    juce::String status;
};

TEST(StateRestoreFailures, EachFailureLogsItsLineAndKeepsTheCurrentState)
{
    // The text has 18 characters and the terminating zero is not copied, which is where size=18 in
    // the expected log line comes from.
    juce::MemoryBlock garbage("not a state at all", 18);
    const FailureCase cases[] = {
        { "null data",
          {},
          true,
          utf8("setStateInformation: empty payload \xe2\x80\x94 keeping current state."),
          {} },
        { "zero bytes",
          {},
          false,
          utf8("setStateInformation: empty payload \xe2\x80\x94 keeping current state."),
          {} },
        { "garbage", garbage, false,
          utf8("setStateInformation: XML parse failed (size=18) \xe2\x80\x94 keeping current state."),
          utf8("Invalid plugin state \xe2\x80\x94 XML parse failed") },
        { "wrong root", blobOf("<OtherSynth><PARAM id=\"VOLUME\" value=\"0.1\"/></OtherSynth>"), false,
          utf8("setStateInformation: unexpected root tag 'OtherSynth' \xe2\x80\x94 keeping current state."),
          utf8("Invalid plugin state \xe2\x80\x94 wrong root tag") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TarquellProcessor processor;
        // A marker text, so that a status left alone can be told from one that was cleared.
        processor.setStatusMessage("untouched");
        // The default shape has 0 in this step, so a refused load that fell back to defaults would
        // change the snapshot.
        processor.shaperTable[0].store(0.5f);
        // Taken after the two writes above, since they belong to the state that must be kept.
        const ProcessorSnapshot before(processor);
        const tq::test::LogTail log;

        processor.setStateInformation(c.nullData ? nullptr : c.blob.getData(), (int)c.blob.getSize());

        const auto lines = log.newLines();
        // Stops the test here when the count is wrong, since the checks below read the first line.
        ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
        EXPECT_TRUE(lines[0].contains("[ERROR] "));
        EXPECT_TRUE(lines[0].endsWith(c.logLine)) << lines[0];
        EXPECT_EQ(processor.statusMessage, c.status.isEmpty() ? juce::String("untouched") : c.status);
        EXPECT_TRUE(ProcessorSnapshot(processor) == before);
        // A refused load must not ask for a reset either, while the successful load in the test
        // above must.
        EXPECT_FALSE(processor.resetRequested.load());
    }
}

TEST(StateRestore, ANewerSchemaIsAppliedFlaggedAndWrittenBack)
{
    TarquellProcessor processor;
    // FUTURE_KNOB stands for a parameter this version doesn't have. Its presence must not keep
    // VOLUME from being applied.
    loadState(processor, blobOf("<TarquellState schemaVersion=\"9\"><PARAM id=\"VOLUME\" value=\"0.25\"/>"
                                "<PARAM id=\"FUTURE_KNOB\" value=\"3\"/></TarquellState>"));

    EXPECT_EQ(processor.newerSchemaVersion.load(), 9);
    EXPECT_EQ(
        processor.statusMessage,
        utf8("This project was saved with a newer version of Tarquell \xe2\x80\x94 settings this version "
             "doesn't know are kept but inactive. Please update."));
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.25f);
    // Saving must write back the newer number. Writing this version's own would make the state
    // look older than the settings in it.
    EXPECT_EQ(xmlOf(saveState(processor))->getIntAttribute("schemaVersion"), 9);
}

// The attributes are raw text pasted into the root tag. The pointer doesn't own it, so the strings
// it points into must outlive the table of cases.
struct TableCase
{
    const char* name;
    const char* attributes;
    std::function<void(TarquellProcessor&)> check;
};

TEST(StateRestore, TableAttributesAreReadWithTheirFallbacks)
{
    // Repeats a value with commas between: a count of 3 and "0.5" give "0.5,0.5,0.5".
    auto join = [](int count, const char* value)
    {
        juce::StringArray parts;
        for (int i = 0; i < count; ++i)
            parts.add(value);
        return parts.joinIntoString(",");
    };
    // One value short of the 32 steps. The list is dropped as a whole; the 31 good values are not
    // used.
    const juce::String shaper31 = "shaperTable=\"" + join(31, "0.5") + "\"";
    // The 1.7 comes after forty values, past the 32 steps that are read. If it were read, it would
    // clamp to 1 and break the check for 0.5.
    const juce::String shaper40 = "shaperTable=\"" + join(40, "0.5") + ",1.7\"";
    // Exactly 32 values with 1.7 in front, so the list is accepted and the first step shows the
    // clamp.
    const juce::String shaperHigh = "shaperTable=\"1.7," + join(31, "0.5") + "\"";

    const TableCase cases[] = {
        { "31 shaper values give the default shape", shaper31.toRawUTF8(),
          [](TarquellProcessor& p)
          {
              EXPECT_FLOAT_EQ(p.shaperTable[0].load(), 0.0f);
              EXPECT_FLOAT_EQ(p.shaperTable[1].load(), 0.1f);
              EXPECT_FLOAT_EQ(p.shaperTable[31].load(), 0.4f);
          } },
        { "40 shaper values use the first 32", shaper40.toRawUTF8(),
          [](TarquellProcessor& p)
          {
              for (auto& step : p.shaperTable)
                  EXPECT_FLOAT_EQ(step.load(), 0.5f);
          } },
        { "shaper steps clamp to one", shaperHigh.toRawUTF8(),
          [](TarquellProcessor& p) { EXPECT_FLOAT_EQ(p.shaperTable[0].load(), 1.0f); } },
        { "a short spectrum fills from the text and zeroes the rest", "carHarmonics=\"0.5,20,0.25\"",
          [](TarquellProcessor& p)
          {
              // Unlike the shaper table, a short spectrum is kept: 0.5 passes, 20 clamps to 16,
              // 0.25 passes, and the fourth amplitude, which the text lacks, becomes 0.
              EXPECT_FLOAT_EQ(p.carHarmonics.amplitudes[0].load(), 0.5f);
              EXPECT_FLOAT_EQ(p.carHarmonics.amplitudes[1].load(), 16.0f);
              EXPECT_FLOAT_EQ(p.carHarmonics.amplitudes[2].load(), 0.25f);
              EXPECT_FLOAT_EQ(p.carHarmonics.amplitudes[3].load(), 0.0f);
              EXPECT_FLOAT_EQ(p.mod1Harmonics.amplitudes[0].load(), 1.0f); // absent: pure sine
          } },
        { "no LFO attribute gives the default curve of the stored wave", "",
          [](TarquellProcessor& p) {
              // The wave number 3 comes from the LFO2_WAVE parameter in the same blob, so the
              // default curve has to be chosen from the stored wave and not from the wave the
              // processor had before.
              EXPECT_EQ(p.lfos[1].getCurveString(), tq::LFO::curveToString(tq::LFO::defaultCurveForWave(3)));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TarquellProcessor processor;
        loadState(processor, blobOf(juce::String("<TarquellState schemaVersion=\"7\" ") + c.attributes +
                                    "><PARAM id=\"LFO2_WAVE\" value=\"3\"/></TarquellState>"));
        c.check(processor);
    }
}

TEST(StateRestore, NonFiniteNumbersNeverReachTheEngine)
{
    TarquellProcessor processor;
    // The shaper list has 33 entries (nan, inf and 31 times 0.5), enough for 32 steps. The default
    // steps expected below therefore come from the bad numbers, not from a short list. 1e400 looks
    // finite as text but lies beyond the range of a double, about 1.8e308.
    loadState(processor,
              blobOf("<TarquellState schemaVersion=\"7\" shaperTable=\"nan," + juce::String("inf,") +
                     juce::String::repeatedString("0.5,", 29) + "0.5,0.5\" " +
                     "carHarmonics=\"inf,nan,-inf\" " + "lfo1Curve=\"0,nan,0,0;1,inf,0,0\">" +
                     "<PARAM id=\"VOLUME\" value=\"nan\"/><PARAM id=\"DRIVE\" value=\"inf\"/>" +
                     "<PARAM id=\"FILT_CUTOFF\" value=\"1e400\"/></TarquellState>"));

    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.5f);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("DRIVE")->load(), 1.0f);
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("FILT_CUTOFF")->load(), 20000.0f);
    EXPECT_FLOAT_EQ(processor.shaperTable[0].load(), 0.0f); // the default shape's step
    EXPECT_FLOAT_EQ(processor.shaperTable[1].load(), 0.1f);
    for (auto& amplitude : processor.carHarmonics.amplitudes)
        EXPECT_TRUE(std::isfinite(amplitude.load()));
    // The same first amplitude as an absent spectrum gives.
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[0].load(), 1.0f);

    const auto table = processor.lfos[0].readTable();
    // The upper bound is inclusive: the table has one entry more than tableSize, and that one must
    // be finite too.
    for (int i = 0; i <= tq::LFO::tableSize; ++i)
        EXPECT_TRUE(std::isfinite(table[i])) << i;
}

TEST(StateRestore, HostileBlobsNeverCrashOrChangeTheState)
{
    TarquellProcessor source;
    const auto good = saveState(source);

    TarquellProcessor processor;
    processor.shaperTable[7].store(0.3f);
    const ProcessorSnapshot before(processor);

    juce::Random random(7);
    for (int i = 0; i < 50; ++i)
    {
        // Keeps a prefix that is never empty and always lacks at least nine bytes. For 100 bytes,
        // nextInt(91) gives 0 to 90, so 1 to 91 bytes stay. The binary form ends in one zero byte,
        // so the cut also reaches into the closing tag and the XML can't parse.
        juce::MemoryBlock truncated(good.getData(), (size_t)random.nextInt((int)good.getSize() - 9) + 1);
        processor.setStateInformation(truncated.getData(), (int)truncated.getSize());
    }
    EXPECT_TRUE(ProcessorSnapshot(processor) == before);

    // A huge attribute and deep nesting load (or fail) without harm.
    juce::String deep;
    for (int i = 0; i < 2000; ++i)
        deep << "<X>";
    processor.setStateInformation(blobOf("<TarquellState name=\"" +
                                         juce::String::repeatedString("A", 1 << 20) +
                                         "\"><PARAM id=\"VOLUME\" value=\"0.3\"/></TarquellState>")
                                      .getData(),
                                  (int)blobOf("<TarquellState/>").getSize());
    juce::MemoryBlock nested;
    // The stream writes into the block from its start, since appending is off. The framing is done
    // by hand because the open tags make the text malformed, and blobOf would dereference a null
    // parse result.
    juce::MemoryOutputStream out(nested, false);
    // The marker that JUCE's binary XML begins with, followed by a little-endian length and the
    // text.
    out.write("VC2!", 4);
    const auto text = "<TarquellState>" + deep + "</TarquellState>";
    // The extra one counts the zero byte written after the text.
    out.writeInt((int)text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte(0);
    // The stream may have grown the block beyond what was written; flushing trims it, so that
    // getSize gives the real length.
    out.flush();
    processor.setStateInformation(nested.getData(), (int)nested.getSize());
    // Either outcome is accepted for the last two blobs, so reaching this line is the check.
    SUCCEED();
}
} // namespace

TEST(StateRestore, AStateSavedWithoutAPresetRestoresAsNoPresetAfterAPresetLoad)
{
    TarquellProcessor fresh;
    ASSERT_EQ(fresh.presetIndex, -1);
    const auto noPreset = saveState(fresh);
    // The fallback is 0, so a missing attribute would read as 0 and fail instead of passing for
    // -1.
    ASSERT_EQ(xmlOf(noPreset)->getIntAttribute("_presetIndex", 0), -1);

    TarquellProcessor processor;
    ASSERT_GT(processor.getNumPrograms(), 7);
    processor.setCurrentProgram(7);
    ASSERT_EQ(processor.presetIndex, 7);

    loadState(processor, noPreset);
    EXPECT_EQ(processor.presetIndex, -1);
    // VST3 gives the program as a parameter within 0..1: no preset is told
    // as program 0, never as -1.
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(xmlOf(saveState(processor))->getIntAttribute("_presetIndex", 0), -1);

    // Any other index outside the list keeps the current one.
    processor.setCurrentProgram(7);
    // -2 lies just below -1, the one negative index with a meaning. 500 counts on the preset list
    // being shorter than that.
    for (const int index : { -2, 500 })
    {
        SCOPED_TRACE(index);
        // Starts again from the saved state and changes the index alone, so nothing else can be
        // the reason for keeping program 7.
        auto xml = xmlOf(noPreset);
        xml->setAttribute("_presetIndex", index);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(*xml, blob);
        loadState(processor, blob);
        EXPECT_EQ(processor.presetIndex, 7);
        EXPECT_EQ(processor.getCurrentProgram(), 7);
    }
}

namespace
{
// The parameter tree records a change in the undo history only where it holds
// the parameter's value already; the first change to any other parameter
// would be one that no undo could take back. (The value held may lie a
// rounding step beside the parameter's on a skewed range.)
juce::String firstParameterWithoutItsTreeValue(TarquellProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto id = ranged->getParameterID();
        // When no child has this id, JUCE returns an invalid tree, which has no properties. A
        // missing entry and a missing value thus end in the same report.
        const auto entry = processor.apvts.state.getChildWithProperty("id", id);
        if (!entry.hasProperty("value"))
            return id + " has no value";
        // The tree holds real units and getValue gives 0 to 1, so the tree's value is converted
        // first. The comparison is negated so that NaN counts as a mismatch: NaN <= 1e-6 is false.
        if (!(std::abs(ranged->convertTo0to1((float)entry["value"]) - ranged->getValue()) <= 1e-6f))
            return id + " holds " + entry["value"].toString();
    }
    return {};
}

// Takes the value in the parameter's own units, such as 2000 for a cutoff, and converts it, since
// setValueNotifyingHost expects 0 to 1. The id must exist: getParameter gives null for an unknown
// one.
void setReal(TarquellProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}
} // namespace

TEST(StateRestore, EveryParameterHoldsItsValueInTheTreeAfterAnyLoad)
{
    TarquellProcessor processor;
    setReal(processor, "FILT_CUTOFF", 2000.0f);
    setReal(processor, "ENV2_D", 1.5f);
    processor.apvts.copyState(); // the tree has caught up, as its timer would have

    // A host state without two parameters (one changed, one still at its
    // default) and with another that has no value: all take their defaults.
    TarquellProcessor fresh;
    auto xml = xmlOf(saveState(fresh));
    xml->removeChildElement(xml->getChildByAttribute("id", "FILT_CUTOFF"), true);
    xml->removeChildElement(xml->getChildByAttribute("id", "DRIVE"), true);
    xml->getChildByAttribute("id", "ENV2_D")->removeAttribute("value");
    loadState(processor, blobOf(xml->toString()));

    EXPECT_EQ(firstParameterWithoutItsTreeValue(processor), "");
    for (const char* id : { "FILT_CUTOFF", "DRIVE", "ENV2_D" })
    {
        auto* parameter = processor.apvts.getParameter(id);
        EXPECT_NEAR(parameter->getValue(), parameter->getDefaultValue(), 1e-6) << id;
    }

    // A factory preset that stores no harmonic parameters.
    processor.loadPreset(0);
    // The preset is looked up by name, so the test doesn't depend on its place in the list.
    for (size_t i = 0; i < processor.presets.size(); ++i)
        if (processor.presets[i].name == "Bassissm")
            processor.loadPreset((int)i);
    // Confirms that the search found it; otherwise the check below would be about another preset.
    ASSERT_EQ(processor.presets[(size_t)processor.presetIndex].name, "Bassissm");
    EXPECT_EQ(firstParameterWithoutItsTreeValue(processor), "");
}
