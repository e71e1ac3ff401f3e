#pragma once

#include "engine/EngineParams.h"
#include "engine/Envelope.h"
#include "engine/LFO.h"
#include "engine/LastResult.h"
#include "engine/Oscillator.h"
#include "engine/SeedSequence.h"
#include "engine/ShapingStages.h"
#include "engine/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tq
{

// The synthesiser voice: two modulator operators and a carrier played as a
// detuned left/right pair, connected by one of six phase-modulation
// algorithms, followed by the XOR, filter, DC, fold and drive stages.
// It reads the parameters and modulation sums only through EngineParams and
// never locks, allocates or logs once prepared.
class FMVoice : public juce::SynthesiserVoice
{
public:
    enum Algorithm
    {
        Series = 0,
        Parallel,
        Stack,
        Ring,
        Feedback,
        Mix
    };

    // The voice's oscillators draw their seeds from `seeds`, which the
    // synthesiser's voices share so that all its oscillators differ.
    FMVoice(EngineParams& engineParams, SeedSequence& seeds);
    ~FMVoice() override;

    bool canPlaySound(juce::SynthesiserSound* sound) override;
    void startNote(int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                   int currentPitchWheelPosition) override;
    void stopNote(float velocity, bool allowTailOff) override;
    void pitchWheelMoved(int newPitchWheelValue) override;
    void controllerMoved(int controllerNumber, int newControllerValue) override;
    void renderNextBlock(juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Called for every voice after the synthesiser got the rate; allocates.
    void prepare(double newSampleRate);

    // Renders the notes of several voices side by side: each stage runs for
    // every note before the next stage starts, so that the per-sample
    // recursions of the notes step together in the lanes of the pack layer.
    // What each voice adds to the buffer, and in which order, is what its
    // own renderNextBlock would add.
    static constexpr int maxVoicesTogether = 8;
    static void renderTogether(FMVoice* const* voices, int count, juce::AudioBuffer<float>& buffer,
                               int startSample, int numSamples) noexcept;

    // Frequency rule of one operator: an absolute frequency in Hz when not
    // key-tracked, otherwise a factor of the note frequency.
    static double operatorRatio(float vortex, float helix, int coarse, float cents, bool keyTracked,
                                float fixedFrequency, int multiplierIndex) noexcept;

private:
    enum EnvelopeIndex
    {
        Env1 = 0,
        Env2,
        Env3,
        PitchEnv
    };

    struct OperatorSetup
    {
        bool keyTracked = true;
        double ratio = 1.0;
    };

    // Everything that is read from the parameters once per render call.
    struct BlockSetup
    {
        OperatorSetup mod1, mod2, carrier;
        float tremor = 0.0f, vein = 0.0f, flux = 0.0f;
        float foldAmount = 0.0f;
        bool xorOn = false, sync = false, filterOn = false;
        int algorithm = Series;
        int filterType = 0;
        float pitchEnvAmount = 0.0f;
        float drift = 0.0f;
        float amp = 0.0f;
        double pitchLfoStep = 0.0, filterLfoStep = 0.0; // cycles per sample
    };

    // Linear smoothers: what they smooth and how long their ramps are.
    enum Smoother
    {
        VolumeValue = 0,
        CutoffValue,
        ResonanceValue,
        Level1Target,
        Level2Target,
        NoiseValue,
        SpreadValue,
        DriveValue,
        PitchMod,
        CutoffMod,
        ResonanceMod,
        Level1Mod,
        Level2Mod,
        VolumeMod,
        DriveMod,
        NoiseMod,
        SpreadMod,
        FoldMod,
        NumSmoothers
    };

    // Everything one sounding note advances from sample to sample. A voice
    // has two: the note it plays, and the note it was playing until it was
    // stolen, which fades out beside the new one over the following samples.
    struct Lane
    {
        explicit Lane(SeedSequence& seeds)
            : osc{ Oscillator(seeds), Oscillator(seeds), Oscillator(seeds), Oscillator(seeds) }
        {
        }

        std::array<Oscillator, 4> osc; // modulator 1, modulator 2, carrier left, carrier right
        float feedback = 0.0f;
        std::array<Envelope, 4> env;
        std::array<Envelope::Cache, 4> envelopeCache;
        std::array<StateVariableFilter, 2> filter;
        std::array<StateVariableFilter::State, 2> filterState;
        // The cutoff and resonance the filter's coefficients were last set for.
        float cachedCutoff = -1.0f, cachedResonance = -1.0f;
        std::int16_t xorMask = 0;
        std::array<DCBlocker, 2> dc;
        std::array<FoldStage, 2> fold;
        std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, NumSmoothers> smoothers;

        double noteFrequency = 440.0;
        float velocity = 0.0f;
        double glideTarget = 440.0, glideCurrent = 0.0, glideCoef = 0.0;
        double bendSemitones = 0.0;
        double pitchLfoPhase = 0.0, filterLfoPhase = 0.0; // the private LFOs' cycles
        // The pitch factor and the semitones it was last computed for.
        double factorSemitones = std::numeric_limits<double>::quiet_NaN(), factor = 1.0;

        int fadeOutCount = 0, fadeInCount = 0;
        std::uint32_t noiseLeft = 0x12345678u, noiseRight = 0x9ABCDEF0u;

        bool isFadingOut() const noexcept { return fadeOutCount > 0 && env[Env3].isActive(); }
    };

    // The samples of a render call go through the voice in runs of up to
    // maxRun, stage after stage; a stage hands the next its per-sample values
    // in the run. Every state still advances once per sample in its own order.
    static constexpr int maxRun = Oscillator::maxRun;
    struct Run;
    // One note of a render call: a voice's lane with its block set-up.
    struct Note;
    struct PinnedTables;
    // Sets a note of this voice up for a render call of numSamples samples:
    // its block set-up, its tables pinned in `tables` (which must stay in
    // place while it renders) and how many samples it renders.
    void beginNote(Note& note, Lane& voiceLane, Run& run, std::optional<PinnedTables>& tables,
                   int numSamples) noexcept;
    static void renderRunTogether(Note* const* notes, int count) noexcept;

    float modulation(LFODest destination) const noexcept;
    BlockSetup setUpBlock(Lane& note, int numSamples) noexcept;
    void setSmootherTargets(Lane& note) noexcept;
    void applyEnvelopeSettings(Lane& note) noexcept;
    void resetSmoothers(Lane& note) noexcept;

    // Renders up to numSamples samples of a lane alone with one block set-up,
    // adding them to left and right (right may be null); returns how many it
    // wrote, fewer when the fade-out ended the note.
    int renderVoice(Lane& note, Run& run, float* left, float* right, int numSamples) noexcept;

    // The controls in two halves around the glide, private LFOs and pitch,
    // which run for the notes side by side: the pitch modulation and pitch
    // envelope they take, then the smoothed values.
    void controlInputs(Lane& note, const BlockSetup& setup, Run& run) noexcept;
    static void renderSmoothedValues(Lane& note, Run& run) noexcept;
    // The operators in two halves around the phase stepping, which runs for
    // the notes side by side: the frequencies each oscillator steps at, then
    // its wave and what the algorithm makes of it. Modulator 1 first.
    static void modulator1Frequencies(const BlockSetup& setup, Run& run) noexcept;
    void finishModulator1(Lane& note, const BlockSetup& setup, Run& run) noexcept;
    // Modulator 2; false when it must tick alone (the Feedback algorithm).
    static bool modulator2Frequencies(const BlockSetup& setup, Run& run) noexcept;
    static bool modulatedByModulator1(const BlockSetup& setup) noexcept;
    void finishModulator2(Lane& note, const BlockSetup& setup, Run& run) noexcept;
    // The carrier pair with its spread and hard sync.
    static void carrierFrequencies(const BlockSetup& setup, Run& run) noexcept;
    void finishCarriers(Lane& note, Run& run) noexcept;
    // Noise, the Mix algorithm's modulators, XOR and the filter's
    // coefficients; then the filter, DC blocker and fold, which run for the
    // notes side by side; then the drive.
    void renderShaping(Lane& note, const BlockSetup& setup, Run& run) noexcept;
    static void renderDrive(Run& run) noexcept;
    // The filter's coefficients for each sample of the run, with its cutoff
    // mapping; the filter itself runs for the notes side by side.
    void filterCoefficients(Lane& note, const BlockSetup& setup, Run& run) noexcept;
    // Fades the run and adds it to left and right; returns how many samples it
    // wrote, fewer when the fade-out ended the note.
    int writeRun(Lane& note, const Run& run, float* left, float* right) noexcept;

    // The next numSamples values of one of a lane's smoothers.
    static void smoothedRun(Lane& note, Smoother which, float* out, int numSamples) noexcept;
    // Fade-in and fade-out; false once the fade-out has ended the note.
    bool applyFades(Lane& note, float& left, float& right) noexcept;
    static void endFadeOut(Lane& note) noexcept;

    // A voice stolen again while the note stolen before still fades plays
    // that older fade out at once into a small buffer, mixed in from there.
    void renderStolenTail() noexcept;
    void mixTail(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    EngineParams& engine;

    Lane lane;       // the note the voice plays
    Lane stolenLane; // the note it was stolen from, while that fades out

    // The private LFOs' curves; their phases are each lane's.
    LFO lfoPitch, lfoFilter;

    // The block set-up's powers for the inputs they last had. Like the other
    // remembered results below, they depend on their inputs only, so the
    // lanes share them.
    std::array<LastResult<double, float, float, int, float, bool, float, int>, 3> ratios;
    LastResult<float, float> timeScale, plasmaScale;
    CutoffMapping cutoffMapping;

    int fadeOutLength = 256, fadeInLength = 64;
    double sampleRate = 44100.0;

    // The published tables a lane reads, pinned for one render call.
    void bindTables(Lane& note, const PinnedTables& tables) noexcept;
    const float* lfoPitchTable = nullptr;
    const float* lfoFilterTable = nullptr;

    // The per-sample values of a run, for the lane and the stolen lane.
    std::array<std::unique_ptr<Run>, 2> runs;

    std::array<std::vector<float>, 2> tail;
    int tailPosition = 0, tailLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FMVoice)
};

} // namespace tq
