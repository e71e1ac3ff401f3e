/*
 * Compares two views of one plug-in: what a child host process prints or writes (a JSON dump, WAV
 * and state files, error lines) and what a TarquellProcessor built inside the test process
 * declares. The fixture puts a temporary data root into the environment for the whole suite and
 * hands each test an emptied work folder below it. The metadata tests share one JSON dump, fetched
 * by the first of them that asks. The render, state and failure tests launch the host themselves,
 * then parse the files or output it leaves with the small readers defined here. Several tests lean
 * on the same figures, 286 parameters, 154 programs and a 12 s tail, so a change to the plug-in's
 * layout or library has to be carried through them together.
 */
#include <gtest/gtest.h>

#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "support/HostProcess.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

// Drives the freshly built VST3 bundle through the headless host, in a child
// process, and checks that a host sees what the processor declares.

namespace
{
// Both paths are resolved during static initialisation, before a test can report anything; SetUp
// checks that they exist, so a missing build shows up as a failure naming the path.
const juce::File hostExecutable = tq::test::builtHost();
const juce::File pluginBundle = tq::test::builtBundle();

using tq::test::describe;
using tq::test::HostOutput;
using tq::test::runHost;
using tq::test::ScopedEnvironmentVariable;

// Reads the header of a WAV file as written by JUCE (plain or extensible fmt).
struct WavInfo
{
    // Test this first: the fields below may be partly filled even when it is false.
    bool valid = false;
    int formatTag = 0; // 1 integer PCM, 3 IEEE float
    int channels = 0, sampleRate = 0, bitsPerSample = 0;
    // One frame holds a sample for every channel, so a 16-bit stereo frame is 4 bytes.
    juce::int64 numFrames = 0;
};

// Walks the chunks in file order instead of assuming fixed offsets, so other chunks ahead of the
// audio are stepped over. A file that cannot be read or is no WAV gives a result with valid false
// and no test failure, which leaves the assertion to the caller.
WavInfo readWavInfo(const juce::File& file)
{
    WavInfo info;
    juce::MemoryBlock data;
    // The RIFF identifier, the overall size and the WAVE identifier take 12 bytes, so this check
    // has to precede the reads at offsets 0 and 8.
    if (!file.loadFileAsData(data) || data.getSize() < 12)
        return info;

    const auto* bytes = static_cast<const char*>(data.getData());
    const auto size = data.getSize();
    if (juce::String(bytes, 4) != "RIFF" || juce::String(bytes + 8, 4) != "WAVE")
        return info;

    // Both readers take an offset from the start of the file and check no bounds, so compare with
    // size before calling them. The 32-bit one widens to 64 bits, which keeps values from
    // 0x80000000 up positive.
    const auto u16 = [&](size_t at) { return (int)juce::ByteOrder::littleEndianShort(bytes + at); };
    const auto u32 = [&](size_t at) { return (juce::int64)juce::ByteOrder::littleEndianInt(bytes + at); };

    bool haveFormat = false, haveData = false;
    juce::int64 dataBytes = 0;
    // A chunk is a 4-byte identifier and a 4-byte length, then the body. The loop ends as soon as
    // no complete 8-byte header is left.
    for (size_t chunk = 12; chunk + 8 <= size;)
    {
        const juce::String id(bytes + chunk, 4);
        const auto length = (size_t)u32(chunk + 4);
        const auto body = chunk + 8;
        // Plain and extensible headers share these first 16 bytes: the tag at 0, channels at 2,
        // sample rate at 4 and bits per sample at 14.
        if (id == "fmt " && body + 16 <= size)
        {
            info.formatTag = u16(body);
            info.channels = u16(body + 2);
            info.sampleRate = (int)u32(body + 4);
            info.bitsPerSample = u16(body + 14);
            // 0xfffe marks the extensible layout. Its real format tag comes after the 16 common
            // bytes, 2 of extension size, 2 of valid bits and 4 of channel mask, hence offset 24.
            if (info.formatTag == 0xfffe && body + 26 <= size)
                info.formatTag = u16(body + 24); // first bytes of the sub-format GUID
            haveFormat = true;
        }
        else if (id == "data")
        {
            // Cut to what the file really holds, so a truncated file yields the frames present and
            // not the number its header promises. The loop condition ensures body <= size, so the
            // subtraction cannot wrap.
            dataBytes = (juce::int64)juce::jmin(length, size - body);
            haveData = true;
        }
        // Bodies are padded to an even length and the pad byte is not counted: a 5-byte body moves
        // on by 6. Without this the next identifier would be read one byte off.
        chunk = body + length + (length & 1);
    }

    if (haveFormat && haveData && info.channels > 0 && info.bitsPerSample > 0)
    {
        // For 24-bit stereo a frame is 2 * 3 = 6 bytes, so 396900 bytes of data are 66150 frames,
        // or 1.5 s at 44100 Hz.
        info.numFrames = dataBytes / (info.channels * (info.bitsPerSample / 8));
        info.valid = true;
    }
    return info;
}

// The parameter identifier a VST3 host stores: JUCE's client hashes the
// string identifier and clears the top bit.
juce::String hostedIdentifier(const juce::String& parameterID)
{
    // The hash is a signed int. Going to unsigned before the mask makes the text a non-negative
    // decimal: a hash of -1 becomes 2147483647. The result is compared as text with the "id"
    // fields of the dump.
    return juce::String((juce::uint32)parameterID.hashCode() & 0x7fffffffu);
}

// Writes one track as a MIDI file at 960 ticks per quarter note.
::testing::AssertionResult writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midiFile;
    // No tempo event is added here, so unless the track brings one the MIDI default of 120 bpm
    // applies and 960 ticks last 0.5 s.
    midiFile.setTicksPerQuarterNote(960);
    midiFile.addTrack(track);
    // JUCE positions this stream at the end of a file that already exists, so pass a path that is
    // new; the callers use the work folder that SetUp has emptied.
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !midiFile.writeTo(stream))
        return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
    return ::testing::AssertionSuccess();
}

// Picks the parameters whose text at either end of the range can be read back as a number. Other
// classes, such as choices and switches, fail both casts and have their texts compared as strings
// alone.
bool isDisplayedAsNumber(const juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<const juce::AudioParameterFloat*>(parameter) != nullptr ||
           dynamic_cast<const juce::AudioParameterInt*>(parameter) != nullptr;
}

// Keeps the data root, the environment variable and the dump as statics for the suite, and a work
// folder for the single test. Tests may read the dump in any order, as whichever comes first
// triggers the host run.
class HostIntegrationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before its path can go into the variable, and the variable has
        // to be set before a test builds a processor or starts the host.
        dataRoot = std::make_unique<tq::test::ScopedTempDataRoot>();
        environment = std::make_unique<ScopedEnvironmentVariable>("TARQUELL_DATA_ROOT",
                                                                  dataRoot->root().getFullPathName());
    }

    static void TearDownTestSuite()
    {
        // Releases in the reverse order of set-up, so the variable stops naming the folder before
        // the folder's owner goes. Resetting the dump to void also makes a repeated suite ask the
        // host again, not reuse an answer from the previous data root.
        dump = juce::var();
        environment.reset();
        dataRoot.reset();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on
        // both paths and on the work folder.
        ASSERT_TRUE(hostExecutable.existsAsFile()) << hostExecutable.getFullPathName();
        ASSERT_TRUE(pluginBundle.isDirectory()) << pluginBundle.getFullPathName();

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work = dataRoot->root().getChildFile("work").getChildFile(info->name());
        // Clears leftovers under the same test name, so that an old WAV or state file cannot pass
        // for the output of this run.
        work.deleteRecursively();
        ASSERT_TRUE(work.createDirectory());
    }

    void TearDown() override { work.deleteRecursively(); }

    // The host's JSON dump of the bundle, made once for the suite.
    static const juce::var& hostDump()
    {
        // Void means "not fetched yet". A failed launch must not leave the dump void, or every
        // later caller would start the host again.
        if (dump.isVoid())
        {
            const auto run = runHost({ pluginBundle.getFullPathName(), "--json" });
            if (run.exitCode == 0)
                dump = juce::JSON::parse(run.output);
            // Catches a non-zero exit, which leaves the dump void, as well as output that does not
            // parse to a JSON object.
            if (!dump.isObject())
            {
                ADD_FAILURE() << "host --json failed: " << describe(run);
                // An empty object stands in, so the launch failure is reported once. Lookups in it
                // give void values, on which the callers' own expectations then fail.
                dump = juce::var(new juce::DynamicObject());
            }
        }
        return dump;
    }

    // Gives an empty array if the dump has no parameter list. A loop over that checks nothing, so
    // callers need a check of their own that fails on an empty list.
    static juce::Array<juce::var> hostedParameters()
    {
        if (const auto* list = hostDump()["parameters"].getArray())
            return *list;
        return {};
    }

    juce::File work;

private:
    static inline std::unique_ptr<tq::test::ScopedTempDataRoot> dataRoot;
    static inline std::unique_ptr<ScopedEnvironmentVariable> environment;
    static inline juce::var dump;
};

TEST_F(HostIntegrationTest, HostSeesTheIdentityBusesAndTail)
{
    // The dump is static and outlives the test, so holding a reference to it is fine.
    const auto& d = hostDump();

    EXPECT_EQ(d["name"].toString(), "Tarquell");
    EXPECT_EQ(d["vendor"].toString(), "Brisnook Audio");
    EXPECT_EQ(d["version"].toString(), "1.0.1");
    EXPECT_EQ(d["category"].toString(), "Instrument|Synth");
    EXPECT_TRUE((bool)d["acceptsMidi"]);
    EXPECT_FALSE((bool)d["producesMidi"]);
    // The default render test depends on this figure: its 15 s are 3 s of phrase plus this tail.
    EXPECT_DOUBLE_EQ((double)d["tailSeconds"], 12.0);

    // A missing key would also report a size of 0, so the list must first be shown to exist.
    ASSERT_TRUE(d["inputBuses"].isArray());
    EXPECT_EQ(d["inputBuses"].size(), 0);
    ASSERT_EQ(d["outputBuses"].size(), 1);
    EXPECT_EQ(d["outputBuses"][0]["name"].toString(), "Output");
    EXPECT_EQ((int)d["outputBuses"][0]["channels"], 2);
    EXPECT_TRUE((bool)d["outputBuses"][0]["enabled"]);
}

// Finds each declared parameter in the host's list by its hashed identifier and demands rising
// positions. Gaps between them are allowed, because the host also lists parameters that the layout
// lacks.
TEST_F(HostIntegrationTest, HostSeesEveryLayoutParameterInOrderWithItsNameDefaultAndRange)
{
    const auto hosted = hostedParameters();
    ASSERT_FALSE(hosted.isEmpty());

    std::map<juce::String, int> positionOfId;
    for (int i = 0; i < hosted.size(); ++i)
        positionOfId[hosted[i]["id"].toString()] = i;

    TarquellProcessor processor;
    const auto& parameters = processor.getParameters();
    // Pins the size of the layout. Adding or removing a parameter means changing this and the
    // count in the state round trip test.
    ASSERT_EQ(parameters.size(), 286);

    // Starts below the first index, so a parameter at position 0 passes the strictly-greater
    // check.
    int previousPosition = -1;
    for (const auto* parameter : parameters)
    {
        // The base class that getParameters returns has no identifier; the hosted subclass adds
        // it.
        const auto* withID = dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameter);
        ASSERT_NE(withID, nullptr);
        const auto id = withID->getParameterID();
        SCOPED_TRACE(id.toStdString());

        const auto found = positionOfId.find(hostedIdentifier(id));
        ASSERT_NE(found, positionOfId.end()) << "missing in the host";
        // Strictly greater also exposes two parameters whose hashes collide: both would resolve to
        // the same position and the second would fail here.
        EXPECT_GT(found->second, previousPosition) << "out of order";
        previousPosition = found->second;

        const auto& p = hosted[found->second];
        EXPECT_EQ(p["name"].toString(), parameter->getName(1024));
        EXPECT_NEAR((double)p["default"], parameter->getDefaultValue(), 1e-6);
        EXPECT_EQ((bool)p["automatable"], parameter->isAutomatable());
        // A continuous parameter is expected with JUCE's default step count, whatever its own
        // getNumSteps returns.
        EXPECT_EQ((int)p["numSteps"], parameter->isDiscrete()
                                          ? parameter->getNumSteps()
                                          : juce::AudioProcessor::getDefaultNumParameterSteps());

        const auto textAt0 = p["textAt0"].toString(), textAt1 = p["textAt1"].toString();
        EXPECT_EQ(textAt0, parameter->getText(0.0f, 1024));
        EXPECT_EQ(textAt1, parameter->getText(1.0f, 1024));

        if (isDisplayedAsNumber(parameter))
        {
            // Both classes accepted by isDisplayedAsNumber derive from RangedAudioParameter, so
            // this cast cannot give null.
            const auto& range =
                dynamic_cast<const juce::RangedAudioParameter*>(parameter)->getNormalisableRange();
            // The fixed part allows for rounding in the displayed text, the relative part for
            // large values: a range end of 20000 may differ by 0.01 + 0.2 = 0.21.
            const auto tolerance = [](float v) { return 0.01 + 1e-5 * std::abs(v); };
            // getDoubleValue reads the leading number and ignores what follows, so a unit after
            // the value does no harm.
            EXPECT_NEAR(textAt0.getDoubleValue(), range.start, tolerance(range.start));
            EXPECT_NEAR(textAt1.getDoubleValue(), range.end, tolerance(range.end));
        }
    }
}

TEST_F(HostIntegrationTest, HostAddsBypassAndNoOtherAutomatableParameter)
{
    TarquellProcessor processor;
    // Everything the host lists beyond these identifiers was added on the way to the host, and
    // that remainder is what the test examines.
    juce::StringArray layoutIds;
    for (const auto* parameter : processor.getParameters())
        layoutIds.add(hostedIdentifier(
            dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameter)->getParameterID()));

    // With more than one program JUCE's client also adds a program parameter.
    const int expectedProgramParameters = processor.getNumPrograms() > 1 ? 1 : 0;

    int bypassCount = 0, programCount = 0;
    for (const auto& p : hostedParameters())
    {
        if (layoutIds.contains(p["id"].toString()))
            continue;

        // The additions are told apart by name. Layout parameters have been skipped by identifier
        // already, so one that happened to be called "Bypass" would not be counted.
        const auto name = p["name"].toString();
        if (name == "Bypass")
        {
            ++bypassCount;
            EXPECT_TRUE((bool)p["automatable"]);
        }
        else if (name == "Program")
        {
            ++programCount;
            // VST3 values are normalised; a fresh instance has no preset.
            EXPECT_GE((double)p["default"], 0.0);
            EXPECT_LE((double)p["default"], 1.0);
        }
        else
            EXPECT_FALSE((bool)p["automatable"]) << name << " is automatable but not in the layout";
    }

    // The exact count also fails on an empty parameter list, for which the loop above would have
    // checked nothing.
    EXPECT_EQ(bypassCount, 1);
    EXPECT_EQ(programCount, expectedProgramParameters);
}

TEST_F(HostIntegrationTest, HostListsTheProcessorsPrograms)
{
    TarquellProcessor processor;
    const int numPrograms = processor.getNumPrograms();

    // JUCE's host reads the program list through the program-change parameter,
    // which JUCE's client exposes only when there is more than one program.
    juce::StringArray expected;
    // With a single program the expected list stays empty, and the host must then report 0
    // programs, not 1.
    if (numPrograms > 1)
        for (int i = 0; i < numPrograms; ++i)
            expected.add(processor.getProgramName(i));

    // A dump without a program list leaves this empty, which matches only if the processor has at
    // most one program.
    juce::StringArray seen;
    if (const auto* programs = hostDump()["programs"].getArray())
        for (const auto& name : *programs)
            seen.add(name.toString());

    EXPECT_EQ((int)hostDump()["numPrograms"], expected.size());
    EXPECT_EQ(seen, expected);
}

TEST_F(HostIntegrationTest, HostProgramListIsTheFactoryPresetsByNameInLibraryOrder)
{
    // The suite's data root has no user presets, so the host sees exactly the
    // factory presets, with the Init preset first.
    TarquellProcessor processor;
    // Has to be fatal, since the loop and front() below index into the presets. Other tests use
    // 153 as the last valid program and 154 as the first invalid one, so they change along with
    // this count.
    ASSERT_EQ(processor.presets.size(), 154u);

    const auto* programs = hostDump()["programs"].getArray();
    ASSERT_NE(programs, nullptr);
    ASSERT_EQ(programs->size(), 154);
    EXPECT_EQ((int)hostDump()["numPrograms"], 154);

    for (int i = 0; i < programs->size(); ++i)
    {
        const auto& entry = processor.presets[(size_t)i];
        EXPECT_TRUE(entry.isFactory) << i;
        EXPECT_EQ((*programs)[i].toString(), entry.name) << "program " << i;
        if (i > 0)
        {
            // The comparison acts as a less-than: no entry may sort before its predecessor, while
            // neighbours that compare equal pass.
            EXPECT_FALSE(comparePresetEntries(entry, processor.presets[(size_t)i - 1])) << entry.name;
        }
    }
    EXPECT_EQ(processor.presets.front().resourceName, "Init_prst");
}

TEST_F(HostIntegrationTest, RenderWritesStereoWavOfTheRequestedLengthRateAndFormat)
{
    struct Case
    {
        int sampleRate, blockSize;
        const char* bits; // nullptr: the default, 32-bit float
        const char *length, *tail;
        // The expected duration, length plus tail, kept as a number because the two options are
        // passed to the host as text.
        double seconds;
    };
    // Block sizes that do not divide the length check that the last block is cut.
    const Case cases[]{
        { 44100, 256, "24", "1", "0.5", 1.5 },
        { 48000, 480, nullptr, "0.75", "0.25", 1.0 },
        { 96000, 1000, "16", "0.3333", "0", 0.3333 },
        { 48000, 4096, nullptr, "0.5", "0", 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.sampleRate) + " Hz, block " + juce::String(c.blockSize));
        // The two 48000 Hz cases share this path, so the later one must replace the earlier file:
        // a leftover would show 48000 frames where 24000 are expected.
        const auto wav = work.getChildFile("render-" + juce::String(c.sampleRate) + ".wav");

        juce::StringArray args{ pluginBundle.getFullPathName(),
                                "--render",
                                wav.getFullPathName(),
                                "--sample-rate",
                                juce::String(c.sampleRate),
                                "--block-size",
                                juce::String(c.blockSize),
                                "--length",
                                c.length,
                                "--tail",
                                c.tail };
        if (c.bits != nullptr)
            args.addArray({ "--bits", c.bits });

        const auto run = runHost(args);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_TRUE(run.output.contains(wav.getFullPathName())) << run.output;

        const auto info = readWavInfo(wav);
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.bitsPerSample, c.bits != nullptr ? juce::String(c.bits).getIntValue() : 32);
        // readWavInfo has already resolved an extensible header to its sub-format, so 1 or 3 is
        // right for either kind of header.
        EXPECT_EQ(info.formatTag, c.bits != nullptr ? 1 : 3);
        // 1.5 s at 44100 Hz is 66150 frames, that is 258 blocks of 256 and a last one of 102.
        // 0.3333 s at 96000 Hz is 31996.8, which rounds to 31997 frames.
        EXPECT_EQ(info.numFrames, std::llround(c.seconds * c.sampleRate));
    }
}

TEST_F(HostIntegrationTest, DefaultRenderPlaysTheBuiltInPhraseAndThePluginsTail)
{
    const auto wav = work.getChildFile("demo.wav");
    // Passes no MIDI file, length, tail or format, so everything checked below comes from the
    // host's defaults and the plug-in's own tail.
    const auto run = runHost({ pluginBundle.getFullPathName(), "--render", wav.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.output.contains(wav.getFullPathName())) << run.output;

    // 3 s of phrase plus the 12 s tail, at the default 48 kHz in 32-bit float.
    const auto info = readWavInfo(wav);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.bitsPerSample, 32);
    EXPECT_EQ(info.formatTag, 3);
    EXPECT_EQ(info.numFrames, 15 * 48000);
    EXPECT_TRUE(run.output.contains("32-bit float")) << run.output;
}

TEST_F(HostIntegrationTest, IntegerRenderThatClipsWarnsWithTheNumberOfClippedSamples)
{
    // Eight loud notes at once on the default sound go well past full scale.
    juce::MidiMessageSequence track;
    for (const int note : { 36, 43, 48, 55, 60, 64, 67, 72 })
    {
        track.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)127), 0);
        track.addEvent(juce::MidiMessage::noteOff(1, note), 960);
    }
    const auto mid = work.getChildFile("loud.mid");
    ASSERT_TRUE(writeMidiFile(mid, track));

    // Both renders write the same WAV path; what they are compared by is the host's text output,
    // not the audio.
    const auto render = [&](const juce::StringArray& extra)
    {
        juce::StringArray args{ pluginBundle.getFullPathName(),
                                "--render",
                                work.getChildFile("loud.wav").getFullPathName(),
                                "--midi",
                                mid.getFullPathName(),
                                "--tail",
                                "0.5" };
        args.addArray(extra);
        return runHost(args, HostOutput::withErrors);
    };

    const auto integer = render({ "--bits", "16" });
    ASSERT_EQ(integer.exitCode, 0) << describe(integer);
    const auto warning = integer.output.fromFirstOccurrenceOf("warning: ", false, false);
    ASSERT_TRUE(warning.isNotEmpty()) << integer.output;
    // Reads the digits directly after "warning: ". If the message began with anything but the
    // count, this would parse as 0 and fail.
    EXPECT_GT(warning.getLargeIntValue(), 0) << warning;
    EXPECT_TRUE(warning.contains("samples clipped in the 16-bit WAV")) << warning;

    // The same render in float keeps every sample and has nothing to warn of.
    const auto floating = render({});
    ASSERT_EQ(floating.exitCode, 0) << describe(floating);
    EXPECT_FALSE(floating.output.contains("warning")) << floating.output;
}

TEST_F(HostIntegrationTest, RenderOfAMidiFileLastsUntilItsLastEventPlusTheTail)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 960 * 2); // two beats at 120 bpm: 1 s
    const auto mid = work.getChildFile("phrase.mid");
    ASSERT_TRUE(writeMidiFile(mid, track));

    const auto wav = work.getChildFile("phrase.wav");
    const auto run = runHost({ pluginBundle.getFullPathName(), "--render", wav.getFullPathName(), "--midi",
                               mid.getFullPathName(), "--tail", "0.25", "--sample-rate", "44100" });
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    const auto info = readWavInfo(wav);
    ASSERT_TRUE(info.valid);
    // 1 s up to the last note-off plus the 0.25 s tail gives 55125 frames. The render has to count
    // from the note-off, not from the last note-on at tick 0.
    EXPECT_EQ(info.numFrames, std::llround(1.25 * 44100));
}

TEST_F(HostIntegrationTest, ProgramIsSelectedBeforeTheStateIsSaved)
{
    // A fresh instance has no preset, which VST3 hosts are told as program 0
    // (the Init sound it plays): selecting program 0 there changes nothing,
    // and the state still says no preset.
    const std::pair<int, int> cases[]{ { 0, -1 }, { 7, 7 }, { 153, 153 } };
    // Pairs of the program asked for and the preset index expected in the saved state; 153 is the
    // last of the 154 programs.
    for (const auto& [program, savedIndex] : cases)
    {
        SCOPED_TRACE(program);
        const auto state = work.getChildFile("program.state");
        const auto run = runHost({ pluginBundle.getFullPathName(), "--program", juce::String(program),
                                   "--save-state", state.getFullPathName() });
        ASSERT_EQ(run.exitCode, 0) << describe(run);

        juce::MemoryBlock blob;
        ASSERT_TRUE(state.loadFileAsData(blob));
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
        ASSERT_NE(xml, nullptr);
        // The fallback is -2 because -1 is a real value here, "no preset"; a missing attribute
        // must not pass for it.
        EXPECT_EQ(xml->getIntAttribute("_presetIndex", -2), savedIndex);
    }
}

// The attributes and PARAM values of a state blob, order aside.
struct StateContents
{
    // Kept as text, so comparing two maps demands an exact round trip.
    std::map<juce::String, juce::String> attributes;
    // Values in each parameter's own units, not normalised; the round trip test converts them
    // before it compares.
    std::map<juce::String, double> params;
};

// A blob that cannot be decoded gives empty maps and no failure, so callers have to check that the
// parameters they expect are there.
StateContents contentsOf(const juce::MemoryBlock& blob)
{
    StateContents contents;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    if (xml == nullptr)
        return contents;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        contents.attributes[xml->getAttributeName(i)] = xml->getAttributeValue(i);
    for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
        contents.params[param->getStringAttribute("id")] = param->getDoubleAttribute("value");
    return contents;
}

// A file that is missing or unreadable gives an empty block, and two of those compare equal. Make
// sure that one side has content before trusting a comparison.
juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

TEST_F(HostIntegrationTest, ARandomStateSurvivesTheBundleAndPlaysTheSameAfterReload)
{
    // A state made in-process, as a host would have stored it.
    TarquellProcessor reference;
    // The fixed seed makes the state the same on each run, so a failure can be reproduced.
    juce::Random random(4242);
    tq::test::randomiseState(reference, random);
    juce::MemoryBlock stored;
    reference.getStateInformation(stored);
    const auto original = work.getChildFile("original.state");
    ASSERT_TRUE(original.replaceWithData(stored.getData(), stored.getSize()));

    const auto first = work.getChildFile("first.state"), second = work.getChildFile("second.state");
    const auto firstWav = work.getChildFile("first.wav"), secondWav = work.getChildFile("second.wav");
    // Loads, saves and renders in one host run. Without a MIDI option both runs play the built-in
    // phrase, which leaves the loaded state as their only intended difference.
    const auto renderFrom = [&](const juce::File& state, const juce::File& saveTo, const juce::File& wav)
    {
        return runHost({ pluginBundle.getFullPathName(), "--load-state", state.getFullPathName(),
                         "--save-state", saveTo.getFullPathName(), "--render", wav.getFullPathName(),
                         "--float" });
    };
    const auto firstRun = renderFrom(original, first, firstWav);
    ASSERT_EQ(firstRun.exitCode, 0) << describe(firstRun);
    // Loads what the first run saved, not the original, so this tests that the bundle can restore
    // its own output.
    const auto secondRun = renderFrom(first, second, secondWav);
    ASSERT_EQ(secondRun.exitCode, 0) << describe(secondRun);

    const auto before = contentsOf(stored), afterBundle = contentsOf(fileBytes(first)),
               afterReload = contentsOf(fileBytes(second));
    // Guards against an undecodable blob, whose empty maps would make the comparisons below
    // meaningless.
    ASSERT_EQ(before.params.size(), 286u);

    // Tables, curves and the preset context come back as the same text.
    EXPECT_EQ(before.attributes, afterBundle.attributes);
    EXPECT_EQ(afterBundle.attributes, afterReload.attributes);

    // Parameter values come back up to JUCE's re-rounding of skewed ranges.
    for (auto* parameter : reference.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto id = ranged->getParameterID();
        ASSERT_EQ(afterBundle.params.count(id), 1u) << id;
        // Compared on the 0 to 1 scale, so that 1e-6 means the same share of the range for a
        // parameter in hertz as for one in per cent.
        const auto normalised = [&](double value) { return ranged->convertTo0to1((float)value); };
        EXPECT_NEAR(normalised(before.params.at(id)), normalised(afterBundle.params.at(id)), 1e-6) << id;
        EXPECT_NEAR(normalised(afterBundle.params.at(id)), normalised(afterReload.params.at(id)), 1e-6) << id;
    }

    // The same state and MIDI give the same audio, sample for sample.
    ASSERT_TRUE(readWavInfo(firstWav).valid);
    // The check that the first WAV is valid has to come before this, as two missing files would
    // count as equal.
    EXPECT_TRUE(fileBytes(firstWav) == fileBytes(secondWav));
}

TEST_F(HostIntegrationTest, FailuresExitNonZeroWithOneErrorLine)
{
    const auto bundle = pluginBundle.getFullPathName();
    // No case may create this file. It is shared by several of them and looked for after every
    // run.
    const auto wav = work.getChildFile("out.wav").getFullPathName();

    // Has the extension and the folder form of a bundle but no contents, so the failure must come
    // from loading it and not from the path check.
    const auto emptyBundle = work.getChildFile("Empty.vst3");
    emptyBundle.createDirectory();
    const auto textFile = work.getChildFile("notes.txt");
    textFile.replaceWithText("not a plug-in");
    const auto emptyState = work.getChildFile("empty.state");
    emptyState.create();
    const auto badMidi = work.getChildFile("bad.mid");
    badMidi.replaceWithText("MThd but not really");

    struct Case
    {
        const char* what;
        juce::StringArray args;
        // In the table below, 2 goes with a command line that is itself wrong, and 1 with a
        // well-formed request that fails on a file, the bundle or its programs.
        int exitCode;
        const char* message;
    };
    // The two program cases show the difference: 100000 is refused as an option value with 2,
    // while 154, one past the last program, is an acceptable number that fails with 1 because this
    // plug-in lacks it.
    const Case cases[]{
        { "missing bundle", { work.getChildFile("Nope.vst3").getFullPathName() }, 1, "bundle not found" },
        { "folder that is no bundle", { emptyBundle.getFullPathName() }, 1, "not a loadable VST3 bundle" },
        { "plain file as bundle", { textFile.getFullPathName() }, 1, "not a loadable VST3 bundle" },
        { "missing state file",
          { bundle, "--load-state", work.getChildFile("none.state").getFullPathName() },
          1,
          "state file not found" },
        { "empty state file",
          { bundle, "--load-state", emptyState.getFullPathName() },
          1,
          "state file is empty" },
        { "corrupt MIDI file",
          { bundle, "--render", wav, "--midi", badMidi.getFullPathName() },
          1,
          "not a readable MIDI file" },
        { "missing MIDI file",
          { bundle, "--render", wav, "--midi", work.getChildFile("none.mid").getFullPathName() },
          1,
          "MIDI file not found" },
        { "render into a missing folder",
          { bundle, "--render", work.getChildFile("no/out.wav").getFullPathName() },
          1,
          "folder does not exist" },
        { "no bundle", { "--info" }, 2, "no .vst3 bundle given" },
        { "unknown option", { bundle, "--frobnicate" }, 2, "unknown option --frobnicate" },
        { "missing option value", { bundle, "--render" }, 2, "needs a value" },
        { "bad number",
          { bundle, "--render", wav, "--sample-rate", "fast" },
          2,
          "--sample-rate expects a number" },
        { "MIDI without render", { bundle, "--midi", badMidi.getFullPathName() }, 2, "need --render" },
        { "program beyond the list", { bundle, "--program", "100000" }, 2, "--program expects a number" },
        { "program the plug-in lacks",
          { bundle, "--program", "154", "--save-state", work.getChildFile("s.state").getFullPathName() },
          1,
          "there is no program 154" },
        { "unknown theme",
          { bundle, "--screenshot", "x.png", "--theme", "sepia" },
          2,
          "expects light or dark" },
        { "unknown page",
          { bundle, "--screenshot", "x.png", "--page", "third" },
          2,
          "expects home or advanced" },
        { "page without the editor",
          { bundle, "--page", "advanced" },
          2,
          "need --screenshot or --idle-cost" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto run = runHost(c.args, HostOutput::withErrors);
        EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);

        // Trimming removes the final line break, so the count below covers the message alone. It
        // is a fatal check, as lines[0] must exist; a failure there also ends the remaining cases.
        const auto lines = juce::StringArray::fromLines(run.output.trim());
        ASSERT_EQ(lines.size(), 1) << run.output;
        EXPECT_TRUE(lines[0].startsWith("tarquell-host: error: ")) << lines[0];
        EXPECT_TRUE(lines[0].contains(c.message)) << lines[0];
        // As the path is shared, a WAV left by one case makes the later ones fail here too; look
        // at the first case reported.
        EXPECT_FALSE(juce::File(wav).exists()) << "a failed run left a WAV behind";
    }
}
} // namespace
