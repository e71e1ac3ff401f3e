#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tq::host
{

// What one run of the host is asked to do, as read from its command line.
struct HostOptions
{
    juce::File bundle;

    bool showHelp = false;
    bool printInfo = false;
    bool printJson = false;

    juce::File loadStateFrom;
    juce::File saveStateTo;

    juce::File renderTo;
    juce::File midiFile;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> lengthSeconds;
    std::optional<double> tailSeconds;
    // 0 for 32-bit float samples, else 16 or 24 for integer samples.
    int integerBits = 0;

    std::optional<juce::uint32> stressSeed;

    juce::File resaveStatesFrom, resaveStatesTo;

    std::optional<int> program;

    juce::File programSweepTo;
    juce::File hostViewTo;

    // The editor, shown in a real window on the X display.
    juce::File screenshotTo;
    std::optional<double> idleCostSeconds;
    bool idleAudio = false; // keep the audio callback running while idle
    juce::String theme;     // "light", "dark" or empty for the plug-in's own choice
    bool advancedPage = false;
    juce::String overlay;             // "presets", "save", "share" or empty for none
    juce::File updateOfferFrom;       // a manifest offered as the day's update, for the banner
    std::optional<int> editorProgram; // chosen through the host while the editor is open
    bool editorNextPreset = false;    // the preset bar's ">" clicked

    bool wantsRender() const { return renderTo != juce::File(); }
    bool wantsStateLoad() const { return loadStateFrom != juce::File(); }
    bool wantsStateSave() const { return saveStateTo != juce::File(); }
    bool wantsStress() const { return stressSeed.has_value(); }
    bool wantsStateResave() const { return resaveStatesFrom != juce::File(); }
    bool wantsProgramSweep() const { return programSweepTo != juce::File(); }
    bool wantsScreenshot() const { return screenshotTo != juce::File(); }
    bool wantsIdleCost() const { return idleCostSeconds.has_value(); }
    bool wantsEditorPrograms() const { return editorProgram.has_value() || editorNextPreset; }
    bool wantsEditor() const { return wantsScreenshot() || wantsIdleCost() || wantsEditorPrograms(); }
    bool wantsHostView() const { return hostViewTo != juce::File(); }
};

// Fills the options from the arguments after the program name; relative paths
// are taken from the working directory. Fails with a one-line reason.
juce::Result parseHostOptions(const juce::StringArray& args, HostOptions& options);

// The text that --help prints.
juce::String hostUsage();

} // namespace tq::host
