/*
 * Turns the command line into a HostOptions value and holds the help text. parseHostOptions walks
 * the arguments once, left to right: it hands each option to readOption, which pulls the values it
 * needs from the shared ArgumentReader, and takes the one remaining argument as the bundle. Rules
 * that involve several options are checked only after the walk, so the order of options does not
 * matter to them. The first error ends the parse, and the options may then be half filled, so the
 * caller must not use them.
 */
#include "host/HostOptions.h"

#include <cmath>
#include <cstdlib>

namespace tq::host
{
namespace
{
// Makes relative paths absolute at once: with /work as the current folder, "out/a.wav" becomes
// /work/out/a.wav. An absolute path passes through unchanged.
juce::File pathArgument(const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

// Strict number parsing: "12abc" or an empty text is an error, not 12 or 0.
std::optional<double> parseNumber(const juce::String& text)
{
    // Spaces around the number are dropped first, since the end check below would refuse a
    // trailing one.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    // strtod stops at the first character it cannot use, so the text counts as a number only when
    // the stop is at its very end. The finite test refuses "inf" and "nan", which strtod accepts,
    // and "1e999", which overflows to infinity.
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(value))
        return std::nullopt;

    return value;
}

// A cursor over the arguments, shared by the main loop and the options that take values: a value
// read here is consumed, so the loop does not see it again. The methods build on one another, from
// value() through number() to wholeNumber(), and pass the first failure on.
class ArgumentReader
{
public:
    explicit ArgumentReader(const juce::StringArray& argsToRead)
        : args(argsToRead)
    {
    }

    bool atEnd() const { return index >= args.size(); }
    // Call only while atEnd() is false; the cursor moves on in any case.
    juce::String next() { return args[index++]; }

    // Takes the next argument even when it begins with a dash, which is how "-5" reaches the range
    // check and gets a message about the range rather than one about an unknown option.
    juce::Result value(const juce::String& option, juce::String& out)
    {
        if (atEnd())
            return juce::Result::fail("option " + option + " needs a value");
        out = next();
        return juce::Result::ok();
    }

    // Both limits are allowed values. `out` is written only on success, so a refused number leaves
    // the caller's variable as it was.
    juce::Result number(const juce::String& option, double minimum, double maximum, double& out)
    {
        juce::String text;
        if (auto result = value(option, text); result.failed())
            return result;

        const auto parsed = parseNumber(text);
        // The test for a missing number must come first, because the comparisons read the
        // optional.
        if (!parsed || *parsed < minimum || *parsed > maximum)
            return juce::Result::fail("option " + option + " expects a number from " + juce::String(minimum) +
                                      " to " + juce::String(maximum) + ", got \"" + text + "\"");
        out = *parsed;
        return juce::Result::ok();
    }

    // Checks the value, not its spelling, so "512.0" and "5.12e2" both pass as 512.
    juce::Result wholeNumber(const juce::String& option, double minimum, double maximum, double& out)
    {
        if (auto result = number(option, minimum, maximum, out); result.failed())
            return result;
        // By now number() has stored the value, so "12.5" fails but leaves 12.5 in `out`. Callers
        // therefore read into a local variable and copy it to the options only on success.
        if (out != std::floor(out))
            return juce::Result::fail("option " + option + " expects a whole number");
        return juce::Result::ok();
    }

    juce::Result path(const juce::String& option, juce::File& out)
    {
        juce::String text;
        if (auto result = value(option, text); result.failed())
            return result;
        // An empty text would resolve to the current folder itself, so it has to be refused before
        // the path is built.
        if (text.isEmpty())
            return juce::Result::fail("option " + option + " needs a non-empty path");
        out = pathArgument(text);
        return juce::Result::ok();
    }

private:
    // A reference, so the argument list must outlive the reader.
    const juce::StringArray& args;
    // Position of the next unread argument; equal to the list's size once everything has been
    // read.
    int index = 0;
};

// Handles one option whose name has already been taken from the reader. Plain flags fall through
// to the final ok, while options with values return early on failure. Nothing guards against
// repeats: the later one wins, so "--bits 16 --float" gives float output and "--float --bits 16"
// gives 16-bit.
juce::Result readOption(const juce::String& option, ArgumentReader& reader, HostOptions& options)
{
    if (option == "--help" || option == "-h")
        options.showHelp = true;
    else if (option == "--info")
        options.printInfo = true;
    else if (option == "--json")
        options.printJson = true;
    else if (option == "--float")
        options.integerBits = 0;
    else if (option == "--bits")
    {
        double bits = 0;
        if (auto result = reader.wholeNumber(option, 16.0, 24.0, bits); result.failed())
            return result;
        // The range above still lets whole numbers such as 20 through; only the two ends are
        // sample sizes this option offers.
        if (bits != 16.0 && bits != 24.0)
            return juce::Result::fail("option --bits expects 16 or 24, got " + juce::String((int)bits));
        options.integerBits = (int)bits;
    }
    else if (option == "--render")
        return reader.path(option, options.renderTo);
    else if (option == "--midi")
        return reader.path(option, options.midiFile);
    else if (option == "--load-state")
        return reader.path(option, options.loadStateFrom);
    else if (option == "--save-state")
        return reader.path(option, options.saveStateTo);
    else if (option == "--resave-states")
    {
        // Takes two arguments, the input folder first. With only one given, the second read
        // reports that the option needs a value.
        if (auto result = reader.path(option, options.resaveStatesFrom); result.failed())
            return result;
        return reader.path(option, options.resaveStatesTo);
    }
    else if (option == "--stress")
    {
        double seed = 0;
        // The upper limit is the largest 32-bit unsigned number. A double holds each whole number
        // up to it exactly, so the cast below loses nothing.
        if (auto result = reader.wholeNumber(option, 0.0, 4294967295.0, seed); result.failed())
            return result;
        options.stressSeed = (juce::uint32)seed;
    }
    else if (option == "--program" || option == "--editor-program")
    {
        double index = 0;
        // Only a general upper limit, as no plug-in is loaded yet; whether the program exists is
        // checked later against the plug-in's own count.
        if (auto result = reader.wholeNumber(option, 0.0, 65535.0, index); result.failed())
            return result;
        (option == "--program" ? options.program : options.editorProgram) = (int)index;
    }
    else if (option == "--program-sweep")
        return reader.path(option, options.programSweepTo);
    else if (option == "--host-view")
        return reader.path(option, options.hostViewTo);
    else if (option == "--editor-next-preset")
        options.editorNextPreset = true;
    else if (option == "--screenshot")
        return reader.path(option, options.screenshotTo);
    else if (option == "--idle-cost")
    {
        double seconds = 0;
        // Fractions are welcome here, unlike for block sizes; the minimum of 0.1 rules out an
        // empty measuring span.
        if (auto result = reader.number(option, 0.1, 3600.0, seconds); result.failed())
            return result;
        options.idleCostSeconds = seconds;
    }
    else if (option == "--idle-audio")
        options.idleAudio = true;
    else if (option == "--theme")
    {
        if (auto result = reader.value(option, options.theme); result.failed())
            return result;
        // The word is already stored when it is checked, which does no harm because a failure ends
        // the parse and the program. An accepted word is later written to the preference file as
        // it stands, so spelling and case must match exactly.
        if (options.theme != "light" && options.theme != "dark")
            return juce::Result::fail("option --theme expects light or dark, got \"" + options.theme + "\"");
    }
    else if (option == "--page")
    {
        // Read into a local, since the options keep only a yes or no for the page.
        juce::String page;
        if (auto result = reader.value(option, page); result.failed())
            return result;
        if (page != "home" && page != "advanced")
            return juce::Result::fail("option --page expects home or advanced, got \"" + page + "\"");
        // Assigned rather than only switched on, so a later "--page home" undoes an earlier
        // "--page advanced".
        options.advancedPage = page == "advanced";
    }
    else if (option == "--overlay")
    {
        if (auto result = reader.value(option, options.overlay); result.failed())
            return result;
        // showEditor treats any word other than "save" and "share" as the preset browser, so a new
        // overlay needs a branch there as well as a word here.
        if (options.overlay != "presets" && options.overlay != "save" && options.overlay != "share")
            return juce::Result::fail("option --overlay expects presets, save or share, got \"" +
                                      options.overlay + "\"");
    }
    else if (option == "--update-offer")
        return reader.path(option, options.updateOfferFrom);
    else if (option == "--sample-rate")
        return reader.number(option, 8000.0, 384000.0, options.sampleRate);
    else if (option == "--block-size")
    {
        double size = 0;
        // Kept at 1 or more, so each process call has at least one sample.
        if (auto result = reader.wholeNumber(option, 1.0, 8192.0, size); result.failed())
            return result;
        options.blockSize = (int)size;
    }
    else if (option == "--length" || option == "--tail")
    {
        double seconds = 0;
        // Zero is allowed and still fills the optional, so "--tail 0" asks for no tail, while
        // leaving the option out asks for the plug-in's own.
        if (auto result = reader.number(option, 0.0, 3600.0, seconds); result.failed())
            return result;
        (option == "--length" ? options.lengthSeconds : options.tailSeconds) = seconds;
    }
    else
        return juce::Result::fail("unknown option " + option);

    return juce::Result::ok();
}
} // namespace

// Expects freshly constructed options: a bundle already set would make the first plain argument
// count as a second one.
juce::Result parseHostOptions(const juce::StringArray& args, HostOptions& options)
{
    ArgumentReader reader(args);

    while (!reader.atEnd())
    {
        const auto arg = reader.next();

        // The dash alone decides, so a bundle whose name starts with one has to be written with a
        // folder in front, as in "./-name.vst3".
        if (arg.startsWith("-"))
        {
            if (auto result = readOption(arg, reader, options); result.failed())
                return result;
        }
        else if (options.bundle == juce::File())
        {
            // Without this test an empty argument, as an unset shell variable in quotes gives,
            // would become the current folder.
            if (arg.isEmpty())
                return juce::Result::fail("the bundle path is empty");
            options.bundle = pathArgument(arg);
        }
        else
        {
            return juce::Result::fail("unexpected argument \"" + arg + "\" (only one bundle can be given)");
        }
    }

    // Help skips the checks below, so "--help" works without a bundle. An error met during the
    // walk still wins: "--help --bogus" reports the unknown option.
    if (options.showHelp)
        return juce::Result::ok();

    if (options.bundle == juce::File())
        return juce::Result::fail("no .vst3 bundle given");

    // The optionals are tested for presence, not value, so even "--tail 0" without --render is
    // refused instead of being silently ignored.
    if (!options.wantsRender() &&
        (options.midiFile != juce::File() || options.lengthSeconds || options.tailSeconds))
        return juce::Result::fail("--midi, --length and --tail need --render");

    // Only settings that differ from their defaults can be noticed here: "--page home" leaves
    // advancedPage false and so passes without an editor.
    if (!options.wantsEditor() && (options.theme.isNotEmpty() || options.advancedPage ||
                                   options.overlay.isNotEmpty() || options.updateOfferFrom != juce::File()))
        return juce::Result::fail(
            "--theme, --page, --overlay and --update-offer need --screenshot or --idle-cost");

    if (options.idleAudio && !options.wantsIdleCost())
        return juce::Result::fail("--idle-audio needs --idle-cost");

    // Each of these prints to standard output, where a second text would spoil the JSON.
    if (options.wantsStress() && (options.printJson || options.printInfo))
        return juce::Result::fail(
            "--stress prints its own JSON and cannot be combined with --info or --json");

    // Falls back to --info when nothing else would produce a result. --load-state and --program do
    // not count as actions, so "x.vst3 --program 3" selects the program and then prints the info.
    // An action added later has to be listed here, or the info text would be printed along with
    // it.
    if (!options.printJson && !options.wantsRender() && !options.wantsStateSave() && !options.wantsStress() &&
        !options.wantsStateResave() && !options.wantsProgramSweep() && !options.wantsHostView() &&
        !options.wantsEditor())
        options.printInfo = true;

    return juce::Result::ok();
}

// The ranges and defaults in this text are written out by hand, so a limit changed in readOption
// has to be changed here too. The text ends with its own line break, and main() prints it without
// adding one.
juce::String hostUsage()
{
    return R"(Usage: tarquell-host <bundle.vst3> [options]

Loads a VST3 bundle the way a DAW does and inspects or renders it; only
--screenshot and --idle-cost need an X display. With no action option it
prints --info.

Actions, always run in this order:
  --load-state FILE    apply a state blob (as saved by --save-state) first
  --program N          select program N (0 is the first) through the host's
                       program list
  --resave-states IN OUT
                       load every file in folder IN as a state blob, in name
                       order, and write the state saved right after each load
                       to a file of the same name in folder OUT
  --program-sweep OUT  for every program in turn, a fresh instance: the host
                       moves "Vortex" to 0.34, selects the program through
                       its program-change parameter, runs its message loop
                       with two audio blocks, then writes to folder OUT
                       program-NNN.json (the program the host shows and each
                       parameter's value as the host reads it, by id) and
                       program-NNN.state (the plug-in's state blob)
  --host-view BASE     write BASE.json and BASE.state as --program-sweep does,
                       after everything else (the editor's actions included)
  --save-state FILE    write the plug-in's state blob, the bytes a DAW keeps in
                       its project, to FILE
  --info               print name, vendor, version, category, parameter and
                       program counts, buses and tail length
  --json               print a JSON dump instead: the above plus every
                       parameter (index, id, name, default, steps, automatable,
                       text at 0 and 1) and every program name
  --render OUT.wav     render MIDI to a stereo WAV file and print its path
  --stress SEED        play a seeded storm of notes, controllers and random
                       automation of every parameter (every 32 samples) at
                       22050 to 192000 Hz with blocks of 1 to 4096 samples,
                       fixed and varying, and print a JSON summary of each
                       run: blocks, samples, NaN/infinite and denormal sample
                       counts and the peak (--sample-rate and --block-size do
                       not apply)
  --screenshot OUT.png open the plug-in's editor through its VST3 view in a
                       window on the X display ($DISPLAY), wait until it has
                       painted and write exactly the editor's pixels as a PNG
  --idle-cost SECONDS  open the editor likewise (after --screenshot, in the
                       same window), leave it idle for that long and print the
                       CPU time the message thread spent, in percent of one
                       core, and that of the whole process; then close the
                       editor, show an empty component of its size in the
                       same window for as long and print the same figures
                       (the host's own floor) and the difference, the
                       editor's own cost
  --idle-audio         with --idle-cost: run the plug-in's audio callback in
                       real time (no MIDI, --sample-rate and --block-size)
                       while the editor idles, so displays that the audio
                       thread feeds keep moving

  --editor-program N   open the editor likewise, then move "Vortex" and select
                       program N through the host's program-change parameter
                       as --program-sweep does, with the editor open
  --editor-next-preset open the editor likewise and click the preset bar's ">"
                       with a real pointer event, then run the message loop
                       with two audio blocks (after --editor-program)

Editor settings (--screenshot and --idle-cost, and the two above):
  --theme light|dark   write this theme into the plug-in's preference file
                       before the editor opens (default: leave it as it is)
  --page home|advanced the page to show; advanced is reached by clicking the
                       page button with a real pointer event (default home)
  --overlay presets|save|share
                       open the preset browser (a click on the preset name),
                       the save dialog (a click on "Save") or the share
                       dialog over the page; share first writes a user
                       preset, marked as the only favourite, and a signed-in
                       account, then shows favourites only and right-clicks
                       that preset's card
  --update-offer MANIFEST.json
                       offer the update this manifest describes, as if the
                       day's check had found it: the update banner covers
                       the editor from its first timer tick (nothing is
                       fetched)
  The editor's per-user files go below $TARQUELL_DATA_ROOT; when it is not
  set to an absolute path, a temporary folder that is removed afterwards
  takes its place, so the real home folder is never touched.

Render settings:
  --midi FILE.mid      MIDI file to play (all tracks merged); without it a
                       built-in 3-second phrase of notes and a chord is played
  --length SECONDS     time to play the MIDI (default: up to its last event);
                       notes still held at the end are released there
  --tail SECONDS       extra time rendered after that (default: the tail
                       length the plug-in reports)
  --sample-rate HZ     8000 to 384000 (default 48000)
  --block-size N       samples per process call, 1 to 8192 (default 512)
  --float              write 32-bit float samples (the default): nothing
                       above 0 dBFS is lost
  --bits 16|24         write integer samples of that size instead; samples
                       beyond full scale clip, and a warning on standard
                       error gives how many did

Other:
  --help, -h           print this text

Exit code: 0 on success, 1 when the bundle, a file, the rendering or the
editor fails (no display, no editor, nothing painted in time),
2 for a bad command line; errors are one line on standard error.
With --json, progress lines go to standard error so standard output stays
valid JSON.
)";
}

} // namespace tq::host
