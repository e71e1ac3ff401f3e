// tarquell-host: loads a VST3 bundle headlessly to inspect it, render MIDI
// through it and move its state in and out, and opens its editor on an X
// display to capture it or time it idle. See hostUsage() for the options.

#include "host/DataRoot.h"
#include "host/EditorSession.h"
#include "host/HostOptions.h"
#include "host/IdleAudio.h"
#include "host/IdleCost.h"
#include "host/MessagePump.h"
#include "host/MidiSource.h"
#include "host/OfflineRenderer.h"
#include "host/PluginInfo.h"
#include "host/PluginLoader.h"
#include "host/PngFile.h"
#include "host/ProgramSweep.h"
#include "host/StateBatch.h"
#include "host/StateBlob.h"
#include "host/StressSweep.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace
{
using namespace tq::host;

constexpr int exitFailure = 1;
// Kept apart from exitFailure so a script can tell a mistyped command line from a run that failed.
constexpr int exitUsage = 2;

void printError(const juce::String& message)
{
    // Scripts and tests read exactly one line.
    const auto oneLine = message.replaceCharacters("\r\n", "  ").trim();
    // Each line-break character becomes one space, so "a\r\nb" is printed with two spaces between
    // a and b.
    std::cerr << "tarquell-host: error: " << oneLine.toStdString() << std::endl;
}

juce::Result render(juce::AudioPluginInstance& plugin, const HostOptions& options, std::ostream& report)
{
    // The built-in phrase is only the starting value; a MIDI file, when one is given, replaces it.
    MidiPhrase phrase = builtInPhrase();
    if (options.midiFile != juce::File())
        if (auto result = readMidiFile(options.midiFile, phrase); result.failed())
            return result;

    // Clipping comes after the phrase is chosen, so --length applies to the built-in phrase as
    // well as to a file.
    if (options.lengthSeconds)
        phrase = clipToLength(phrase, *options.lengthSeconds);

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    // An explicit --tail 0 is a value and is kept as 0; the plug-in's own tail length counts only
    // when the option is absent.
    settings.tailSeconds = options.tailSeconds.value_or(plugin.getTailLengthSeconds());
    settings.integerBits = options.integerBits;

    RenderSummary summary;
    if (auto result = renderToWav(plugin, phrase, settings, options.renderTo, summary); result.failed())
        return result;

    // Zero integer bits stands for float output, the same convention --float uses when it sets the
    // option to 0.
    const auto format =
        settings.integerBits > 0 ? juce::String(settings.integerBits) + "-bit" : juce::String("32-bit float");
    // A linear peak of 1.0 reads as 0 dB and one of 0.5 as about -6.02 dB.
    const auto peak = juce::Decibels::toString(juce::Decibels::gainToDecibels(summary.peak));
    // The duration comes from the samples written, tail included: 168000 samples at 48000 Hz print
    // as 3.500 s.
    report << "Rendered " << juce::String((double)summary.numSamples / settings.sampleRate, 3) << " s at "
           << settings.sampleRate << " Hz (" << format << ", peak " << peak << ") to "
           << options.renderTo.getFullPathName() << std::endl;

    // The warning goes to standard error whatever `report` is, and it does not fail the run: the
    // file has been written by then.
    if (settings.integerBits > 0 && summary.clippedSamples > 0)
        std::cerr << "warning: " << summary.clippedSamples << " samples clipped in the " << format
                  << " WAV (peak " << peak << "); write 32-bit float (the default) to keep them" << std::endl;
    return juce::Result::ok();
}

// Returns nothing because the sweep's findings are data: they appear in the JSON summary and leave
// the exit code alone.
void stress(juce::AudioPluginInstance& plugin, juce::uint32 seed)
{
    const auto summary = runStressSweep(plugin, StressPlan{}, seed);
    std::cout << juce::JSON::toString(stressSummaryAsJson(summary)).toStdString() << std::endl;
}

juce::Result noSuchProgram(juce::AudioPluginInstance& plugin, int program)
{
    // Programs count from 0, so with 128 listed the highest valid number is 127, and asking for
    // 128 ends here.
    return juce::Result::fail("there is no program " + juce::String(program) + ": the plug-in lists " +
                              juce::String(plugin.getNumPrograms()));
}

// Only the upper bound is checked here; the option parser has already refused numbers below 0.
// This goes through the host's program list, while showEditor uses chooseProgramAsHost for its own
// program option.
juce::Result selectProgram(juce::AudioPluginInstance& plugin, int program)
{
    if (program >= plugin.getNumPrograms())
        return noSuchProgram(plugin, program);

    plugin.setCurrentProgram(program);
    return juce::Result::ok();
}

juce::String describeCost(const IdleCost& cost)
{
    return juce::String(cost.messageThreadPercent, 2) +
           "% of one core on the message thread (whole process " + juce::String(cost.processPercent, 2) +
           "%)";
}

// Measures the idle editor, then the same host window with an empty
// component of the editor's size for as long: the host's own floor (its
// window's frame timer, its message loop). The difference is what the open
// editor adds. Closes the editor.
void measureEditorIdleCost(juce::AudioPluginInstance& plugin, const HostOptions& options,
                           std::unique_ptr<EditorSession>& session, std::ostream& report)
{
    // The audio thread runs through both spans, so the whole-process
    // figures differ by the editor alone as well.
    std::unique_ptr<IdleAudio> audio;
    // Created before the first measurement and released after the second, so that both spans carry
    // the same audio load.
    if (options.idleAudio)
        audio = std::make_unique<IdleAudio>(plugin, options.sampleRate, options.blockSize);

    // The caller must have checked that the option was given, since the optional is read without a
    // test.
    const auto seconds = *options.idleCostSeconds;
    const auto withEditor = measureIdleCost(seconds);

    // Read while the session still exists; the empty window below needs the same size for a fair
    // comparison.
    const auto size = session->editorSize();
    // The session is the caller's own pointer, passed by reference, so it is null from here on and
    // showEditor must not use it after this call.
    session.reset();
    auto empty = EditorWindow::openEmpty(size, plugin.getName());
    // On screen and painted, as the editor was when its span began.
    constexpr int settleMs = 600;
    // Opening and first painting the empty window costs CPU time of its own; the pause keeps that
    // out of the floor.
    pumpFor(settleMs);
    const auto floor = measureIdleCost(seconds);
    empty.reset();
    audio.reset();

    // If the message thread took 3.20% with the editor and 0.45% without, the editor's share is
    // 2.75%. Nothing clamps the result, so noise between the spans can push a tiny cost slightly
    // below zero.
    IdleCost editorOnly;
    editorOnly.seconds = withEditor.seconds;
    editorOnly.messageThreadPercent = withEditor.messageThreadPercent - floor.messageThreadPercent;
    editorOnly.processPercent = withEditor.processPercent - floor.processPercent;

    const auto sizeText = juce::String(size.getWidth()) + " x " + juce::String(size.getHeight());
    report << "Idle cost: " << describeCost(withEditor) << " over " << juce::String(withEditor.seconds, 1)
           << " s with the editor open" << std::endl
           << "Host floor: " << describeCost(floor) << " over " << juce::String(floor.seconds, 1)
           << " s, the same window showing an empty " << sizeText << " component instead" << std::endl
           << "Editor's cost: " << describeCost(editorOnly) << ", the first less the second" << std::endl;
}

// Opens the editor, brings it into the requested state, then captures it and then times it. The
// session is local, so each early return closes the editor while the plug-in still exists.
juce::Result showEditor(juce::AudioPluginInstance& plugin, const HostOptions& options, std::ostream& report)
{
    std::unique_ptr<EditorSession> session;
    if (auto result = EditorSession::open(plugin, session); result.failed())
        return result;

    // No click is needed for the home page, which is the default.
    if (options.advancedPage)
        if (auto result = session->switchPage(); result.failed())
            return result;

    if (options.overlay.isNotEmpty())
    {
        // The last branch stands for "presets": the parser lets no other word through. The share
        // dialog relies on the files run() wrote before the plug-in was loaded.
        const auto result = options.overlay == "save"    ? session->openSaveDialog()
                            : options.overlay == "share" ? session->openShareDialog()
                                                         : session->openPresetOverlay();
        if (result.failed())
            return result;
    }

    if (options.wantsEditorPrograms())
    {
        // The plug-in is prepared with the rate and block size of the command line before the
        // steps below, which are given that same block size.
        plugin.prepareToPlay(options.sampleRate, options.blockSize);
        if (options.editorProgram)
        {
            // The number of programs is known only now that the plug-in is loaded, so the parser
            // could not make this check.
            if (*options.editorProgram >= plugin.getNumPrograms())
                return noSuchProgram(plugin, *options.editorProgram);
            chooseProgramAsHost(plugin, *options.editorProgram, options.blockSize);
        }
        if (options.editorNextPreset)
        {
            // The click comes after the program choice, so with both options the ">" button steps
            // on from the chosen program.
            if (auto result = session->stepPresetForward(); result.failed())
                return result;
            settle(plugin, options.blockSize);
        }
    }

    // Captured after all the clicks and program changes, so the picture shows their combined
    // result, and before the idle measurement, which closes the editor.
    if (options.wantsScreenshot())
    {
        juce::Image image;
        if (auto result = session->capture(image); result.failed())
            return result;
        if (auto result = writePngFile(image, options.screenshotTo); result.failed())
            return result;
        report << "Saved a " << image.getWidth() << " x " << image.getHeight() << " screenshot to "
               << options.screenshotTo.getFullPathName() << std::endl;
    }

    // Has to stay the last step, as it destroys the session.
    if (options.wantsIdleCost())
        measureEditorIdleCost(plugin, options, session, report);

    return juce::Result::ok();
}

// Carries out the requested actions in a fixed order, whatever their order on the command line,
// and stops at the first failure, so later actions do not run. `dataRoot` is null when no editor
// is wanted.
juce::Result run(const HostOptions& options, const ScopedDataRoot* dataRoot)
{
    // The theme must be in place before the plug-in starts, as it reads the
    // file when its editor opens.
    if (dataRoot != nullptr && options.theme.isNotEmpty())
        if (auto result = writeThemePreference(dataRoot->root(), options.theme); result.failed())
            return result;
    if (dataRoot != nullptr && options.overlay == "share")
        if (auto result = writeSharingScene(dataRoot->root()); result.failed())
            return result;

    // The plug-in takes an offered manifest from its environment when its
    // first editor opens.
    if (options.updateOfferFrom != juce::File())
    {
        // Checked here because the variable receives the manifest's text, not its path; a missing
        // file would otherwise turn into an empty offer.
        if (!options.updateOfferFrom.existsAsFile())
            return juce::Result::fail("cannot read " + options.updateOfferFrom.getFullPathName());
        ::setenv("TARQUELL_UPDATE_OFFER", options.updateOfferFrom.loadFileAsString().toRawUTF8(), 1);
    }

    // Local to this function, so the plug-in is gone before main() tears down JUCE and the data
    // root.
    LoadedPlugin plugin;
    if (auto result = loadVST3Plugin(options.bundle, options.sampleRate, options.blockSize, plugin);
        result.failed())
        return result;

    auto& instance = *plugin.instance;
    // With --json or --stress, standard output carries nothing but the JSON.
    auto& report = options.printJson || options.wantsStress() ? std::cerr : std::cout;

    // The state goes in before the program is selected, so with both options the program is chosen
    // on top of the loaded state.
    if (options.wantsStateLoad())
        if (auto result = loadStateBlob(instance, options.loadStateFrom); result.failed())
            return result;

    if (options.program)
        if (auto result = selectProgram(instance, *options.program); result.failed())
            return result;

    // Works on the loaded instance itself, so the steps after it see the plug-in as the last
    // resave leaves it.
    if (options.wantsStateResave())
    {
        int count = 0;
        if (auto result =
                resaveStateFolder(instance, options.resaveStatesFrom, options.resaveStatesTo, count);
            result.failed())
            return result;
        report << "Resaved " << count << " states to " << options.resaveStatesTo.getFullPathName()
               << std::endl;
    }

    if (options.wantsProgramSweep())
    {
        // Loads the bundle anew on each call, so a program cannot inherit settings from the one
        // before and `instance` stays out of the sweep. The pointer is handed over even when
        // loading fails; the returned result tells whether it can be used.
        const auto makeInstance = [&options](std::unique_ptr<juce::AudioPluginInstance>& made)
        {
            LoadedPlugin fresh;
            auto result = loadVST3Plugin(options.bundle, options.sampleRate, options.blockSize, fresh);
            made = std::move(fresh.instance);
            return result;
        };
        int count = 0;
        if (auto result = sweepPrograms(makeInstance, options.sampleRate, options.blockSize,
                                        options.programSweepTo, count);
            result.failed())
            return result;
        report << "Swept " << count << " programs into " << options.programSweepTo.getFullPathName()
               << std::endl;
    }

    // Saved before rendering, the stress run and the editor, so the blob holds none of their
    // effects.
    if (options.wantsStateSave())
    {
        if (auto result = saveStateBlob(instance, options.saveStateTo); result.failed())
            return result;
        report << "Saved state to " << options.saveStateTo.getFullPathName() << std::endl;
    }

    // JSON wins when both --json and --info are given, which keeps standard output parseable.
    if (options.printJson)
        std::cout << juce::JSON::toString(describeAsJson(plugin)).toStdString() << std::endl;
    else if (options.printInfo)
        std::cout << describeAsText(plugin).toStdString() << std::flush;

    if (options.wantsRender())
        if (auto result = render(instance, options, report); result.failed())
            return result;

    if (options.wantsStress())
        stress(instance, *options.stressSeed);

    if (options.wantsEditor())
        if (auto result = showEditor(instance, options, report); result.failed())
            return result;

    // Written last on purpose: it records the parameters and state after the editor's actions too.
    if (options.wantsHostView())
    {
        if (auto result = writeHostView(instance, options.hostViewTo); result.failed())
            return result;
        report << "Wrote the host's view to " << options.hostViewTo.getFullPathName() << ".json" << std::endl;
    }

    return juce::Result::ok();
}
} // namespace

int main(int argc, char* argv[])
{
    // Starts at 1 to skip the program's own name, and reads the arguments as UTF-8 so paths with
    // accents survive.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::CharPointer_UTF8(argv[i]));

    HostOptions options;
    // A bad command line ends here, before a data folder is made or JUCE is started.
    if (auto parsed = parseHostOptions(args, options); parsed.failed())
    {
        printError(parsed.getErrorMessage() + " (see --help)");
        return exitUsage;
    }

    if (options.showHelp)
    {
        std::cout << hostUsage().toStdString();
        return 0;
    }

    // Set up before the plug-in loads, and removed after it is gone.
    std::optional<ScopedDataRoot> dataRoot;
    // Declared before the JUCE initialiser and therefore destroyed after it; a run without an
    // editor gets no data root and leaves the environment as it found it.
    if (options.wantsEditor())
        dataRoot.emplace();

    // Hosting needs JUCE's message manager; a display is opened only for the
    // editor.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The optional becomes a plain pointer here, with null meaning that no data root was set up.
    if (auto result = run(options, dataRoot ? &*dataRoot : nullptr); result.failed())
    {
        printError(result.getErrorMessage());
        return exitFailure;
    }

    return 0;
}
