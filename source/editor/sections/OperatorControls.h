#pragma once

#include "editor/curves/HarmonicEditor.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "engine/LFODest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class TarquellProcessor;
namespace tq
{
class HarmonicWavetable;
}

// Writes the standard spectrum of a wave choice (0 Sine, 1 Saw, 2 Square,
// 3 Triangle, 4 Pulse, 5 Custom, 6 Noise) into the table's 32 amplitudes and
// rebuilds its wavetable. Sine, Custom and Noise give a lone fundamental.
void fillHarmonicsForWave(tq::HarmonicWavetable& table, int wave);

// The controls that the modulator and carrier panels share: the wave choice
// with its harmonic view, ratio or fixed-frequency tuning and the amplitude
// envelope. The owning panel places them and decides what its harmonic view
// hides; this object keeps them connected to the operator's parameters.
// Message thread only.
class OperatorControls
{
public:
    struct Setup
    {
        juce::String prefix;         // "MOD1", "MOD2" or "CAR"
        juce::String envelopePrefix; // "ENV1", "ENV2" or "ENV3"
        tq::LFODest coarseDestination, fineDestination, firstEnvelopeDestination;
        bool smallLabels; // every label in the 9-point font (the carrier)
    };

    static constexpr int customWave = 5;

    // Adds the controls to owner; openView(bool) is the owner's setHarmonicView.
    OperatorControls(juce::Component& owner, juce::AudioProcessorValueTreeState& apvts,
                     TarquellProcessor& processor, tq::HarmonicWavetable* table, const Setup& setup,
                     std::function<void(bool)> openView);
    ~OperatorControls();

    // Records the view's state and names the harmonic button after it.
    void viewChanged(bool open);
    bool isViewOpen() const noexcept { return viewOpen; }
    int getLastHarmonicWave() const noexcept { return lastHarmonicWave; }

    // Copies the table's amplitudes, clamped to 0..1, into the operator's
    // harmonic parameters.
    void writeHarmonicsToParameters();

    // The harmonic button: fills the table with the current wave's spectrum
    // (a Custom wave keeps what was drawn) and toggles the view.
    void harmonicButtonClicked();

    // Whether a wave chosen while the pointer was at pointerOnScreen came from
    // the combo's own popup: the pointer lies across the combo's columns, up
    // to 200 pixels above or below it, where the popup's items are.
    static bool pointerChoseFromCombo(juce::Point<float> pointerOnScreen, juce::Rectangle<int> comboOnScreen);

    // The timer's work: follows the tuning mode, shows the tuning values,
    // shows a newly chosen wave's spectrum in the open view and the
    // envelope knobs' captions. Writes no parameter unless the wave changed
    // while the view is open.
    void refresh();

    bool isFixed() const { return fixedSwitch.getToggleState(); }

    // Shows the coarse and fine knobs, or in fixed mode the fixed-frequency
    // and multiplier knobs; hides all four when tuning is false.
    void showTuningKnobs(bool tuning);

    juce::ComboBox wave;
    juce::TextButton harmonicButton{ "Harmo" };
    juce::ToggleButton fixedSwitch{ "Fixed" };
    ModSlider coarse, fine;
    juce::Slider fixedFrequency, multiplier;
    juce::Label valueLabel1, valueLabel2;
    std::array<ModSlider, 4> envelopeKnobs;
    std::array<juce::Label, 4> envelopeLabels;
    HarmonicEditor harmonicEditor;

private:
    float raw(const juce::String& id) const;
    int rawWave() const;
    void writeAsGesture(const juce::String& id, float normalised);
    void waveChosen();
    void fixedSwitchClicked();
    void followTuningMode();

    juce::AudioProcessorValueTreeState& apvts;
    TarquellProcessor& processor;
    tq::HarmonicWavetable* table;
    juce::String waveId, kbId, coarseId, fineId, fixedId, multiId;
    std::array<juce::String, 4> envelopeIds;
    std::array<juce::RangedAudioParameter*, 32> harmonicParameters{};
    std::function<void(bool)> openView;
    bool viewOpen = false;
    int lastHarmonicWave = 0;

    std::unique_ptr<ComboAttachment> waveAttachment;
    std::unique_ptr<SliderAttachment> coarseAttachment, fineAttachment, fixedAttachment, multiAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 4> envelopeAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OperatorControls)
};
