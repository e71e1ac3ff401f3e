#include "editor/sections/OperatorControls.h"

#include "core/processor/PluginProcessor.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/HarmonicWavetable.h"

#include <cmath>

namespace
{
constexpr int numHarmonics = tq::HarmonicWavetable::numHarmonics;
const char* const envelopeCaptions[] = { "A", "D", "S", "R" };
const char* const envelopeSuffixes[] = { "_A", "_D", "_S", "_R" };
} // namespace

void fillHarmonicsForWave(tq::HarmonicWavetable& table, int wave)
{
    std::array<float, numHarmonics> a{};
    for (int i = 0; i < numHarmonics; ++i)
    {
        const int n = i + 1;
        const bool odd = (n % 2) == 1;
        switch (wave)
        {
            case 1: // Saw
                a[(size_t)i] = 1.0f / (float)n;
                break;
            case 2: // Square
                a[(size_t)i] = odd ? 1.0f / (float)n : 0.0f;
                break;
            case 3: // Triangle: alternating signs on the odd harmonics
                if (odd)
                    a[(size_t)i] = (((n - 1) / 2) % 2 == 0 ? 1.0f : -1.0f) / (float)(n * n);
                break;
            case 4: // Pulse of a quarter cycle
            {
                const float pi = 3.1415927f;
                a[(size_t)i] = std::abs(2.0f * std::sin((float)n * pi / 4.0f) / ((float)n * pi));
                break;
            }
            default: // Sine, Custom and Noise: the fundamental alone
                a[(size_t)i] = n == 1 ? 1.0f : 0.0f;
                break;
        }
    }
    for (int i = 0; i < numHarmonics; ++i)
        table.amplitudes[(size_t)i].store(a[(size_t)i]);
    table.rebuild();
}

OperatorControls::OperatorControls(juce::Component& owner, juce::AudioProcessorValueTreeState& state,
                                   TarquellProcessor& p, tq::HarmonicWavetable* harmonics, const Setup& setup,
                                   std::function<void(bool)> openViewCallback)
    : harmonicEditor(harmonics)
    , apvts(state)
    , processor(p)
    , table(harmonics)
    , waveId(setup.prefix + "_WAVE")
    , kbId(setup.prefix + "_KB")
    , coarseId(setup.prefix + "_COARSE")
    , fineId(setup.prefix + "_FINE")
    , fixedId(setup.prefix + "_FIXED_FREQ")
    , multiId(setup.prefix + "_MULTI")
    , openView(std::move(openViewCallback))
{
    namespace sc = sectionControls;

    sc::setUpCombo(wave, { "Sine", "Saw", "Square", "Tri", "Pulse", "Custom", "Noise" });
    owner.addAndMakeVisible(wave);
    owner.addAndMakeVisible(harmonicButton);
    owner.addAndMakeVisible(fixedSwitch);

    sc::setUpModKnob(coarse, apvts, coarseId, setup.coarseDestination);
    sc::setUpModKnob(fine, apvts, fineId, setup.fineDestination);
    sc::setUpKnob(fixedFrequency);
    sc::setUpKnob(multiplier);
    owner.addAndMakeVisible(coarse);
    owner.addAndMakeVisible(fine);
    owner.addChildComponent(fixedFrequency);
    owner.addChildComponent(multiplier);

    sc::setUpLabel(valueLabel1, "x1", true);
    sc::setUpLabel(valueLabel2, "Fine", setup.smallLabels);
    owner.addAndMakeVisible(valueLabel1);
    owner.addAndMakeVisible(valueLabel2);

    for (int i = 0; i < 4; ++i)
    {
        envelopeIds[(size_t)i] = setup.envelopePrefix + envelopeSuffixes[i];
        sc::setUpModKnob(envelopeKnobs[(size_t)i], apvts, envelopeIds[(size_t)i],
                         (tq::LFODest)(setup.firstEnvelopeDestination + i));
        sc::setUpLabel(envelopeLabels[(size_t)i], envelopeCaptions[i], setup.smallLabels);
        owner.addAndMakeVisible(envelopeKnobs[(size_t)i]);
        owner.addAndMakeVisible(envelopeLabels[(size_t)i]);
    }

    owner.addChildComponent(harmonicEditor);
    for (int i = 0; i < numHarmonics; ++i)
        harmonicParameters[(size_t)i] =
            apvts.getParameter(setup.prefix + "_H" + juce::String(i).paddedLeft('0', 2));

    auto attach = [this](juce::Slider& knob, const juce::String& id)
    {
        auto* parameter = apvts.getParameter(id);
        return parameter != nullptr ? std::make_unique<SliderAttachment>(*parameter, knob) : nullptr;
    };
    if (auto* parameter = apvts.getParameter(waveId))
        waveAttachment = std::make_unique<ComboAttachment>(*parameter, wave);
    coarseAttachment = attach(coarse, coarseId);
    fineAttachment = attach(fine, fineId);
    fixedAttachment = attach(fixedFrequency, fixedId);
    multiAttachment = attach(multiplier, multiId);
    for (size_t i = 0; i < 4; ++i)
        envelopeAttachments[i] = attach(envelopeKnobs[i], envelopeIds[i]);

    // Ratio mode is the keyboard-tracking switch on, so the switch shows its inverse.
    fixedSwitch.setToggleState(raw(kbId) <= 0.5f, juce::dontSendNotification);
    fixedSwitch.onClick = [this] { fixedSwitchClicked(); };
    wave.onChange = [this] { waveChosen(); };
    harmonicButton.onClick = [this] { harmonicButtonClicked(); };

    harmonicEditor.onWriteAmplitude = [this](int bar, float value)
    {
        if (bar < 0 || bar >= numHarmonics || !std::isfinite(value))
            return;
        if (auto* parameter = harmonicParameters[(size_t)bar])
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    };
    harmonicEditor.onEdited = [this]
    {
        // Drawing on the bars makes the operator play what was drawn.
        if (rawWave() != customWave)
            if (auto* parameter = apvts.getParameter(waveId))
                writeAsGesture(waveId, parameter->convertTo0to1((float)customWave));
        lastHarmonicWave = customWave;
    };

    followTuningMode();
    showTuningKnobs(true);
}

OperatorControls::~OperatorControls()
{
    wave.onChange = nullptr;
    harmonicEditor.onEdited = nullptr;
    harmonicEditor.onWriteAmplitude = nullptr;
}

float OperatorControls::raw(const juce::String& id) const
{
    auto* value = apvts.getRawParameterValue(id);
    return value != nullptr ? value->load() : 0.0f;
}

int OperatorControls::rawWave() const
{
    return (int)raw(waveId);
}

void OperatorControls::writeAsGesture(const juce::String& id, float normalised)
{
    // A one-shot change of an automatable parameter, announced to the host
    // as a whole gesture the way the attachments announce theirs.
    if (auto* parameter = apvts.getParameter(id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
        parameter->endChangeGesture();
    }
}

void OperatorControls::viewChanged(bool open)
{
    viewOpen = open;
    harmonicButton.setButtonText(open ? "Back" : "Harmo");
}

void OperatorControls::writeHarmonicsToParameters()
{
    if (table == nullptr)
        return;
    for (int i = 0; i < numHarmonics; ++i)
        if (auto* parameter = harmonicParameters[(size_t)i])
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, table->amplitudes[(size_t)i].load()));
}

void OperatorControls::harmonicButtonClicked()
{
    if (!viewOpen)
    {
        const int w = rawWave();
        if (w != customWave && table != nullptr)
        {
            fillHarmonicsForWave(*table, w);
            writeHarmonicsToParameters();
        }
        lastHarmonicWave = w;
    }
    openView(!viewOpen);
}

bool OperatorControls::pointerChoseFromCombo(juce::Point<float> pointer, juce::Rectangle<int> combo)
{
    return pointer.x >= (float)combo.getX() && pointer.x < (float)combo.getRight() &&
           pointer.y >= (float)(combo.getY() - 200) && pointer.y < (float)(combo.getBottom() + 200);
}

void OperatorControls::waveChosen()
{
    if (wave.getSelectedId() != customWave + 1 || viewOpen)
        return;
    // Automation, undo and presets move the combo too; only a choice made
    // with the pointer on the combo's popup opens the view.
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (!pointerChoseFromCombo(pointer, wave.getScreenBounds()))
        return;
    lastHarmonicWave = customWave;
    openView(true);
}

void OperatorControls::fixedSwitchClicked()
{
    writeAsGesture(kbId, fixedSwitch.getToggleState() ? 0.0f : 1.0f);
}

void OperatorControls::followTuningMode()
{
    const bool ratioMode = raw(kbId) > 0.5f;
    if (fixedSwitch.getToggleState() == ratioMode)
        fixedSwitch.setToggleState(!ratioMode, juce::dontSendNotification);
}

void OperatorControls::showTuningKnobs(bool tuning)
{
    const bool fixed = isFixed();
    coarse.setVisible(tuning && !fixed);
    fine.setVisible(tuning && !fixed);
    fixedFrequency.setVisible(tuning && fixed);
    multiplier.setVisible(tuning && fixed);
}

void OperatorControls::refresh()
{
    followTuningMode();
    const bool fixed = isFixed();
    if (!viewOpen)
        showTuningKnobs(true);

    if (fixed)
    {
        valueLabel1.setText(sectionText::frequency((float)fixedFrequency.getValue()),
                            juce::dontSendNotification);
        valueLabel2.setText(sectionText::multiplier((float)multiplier.getValue()),
                            juce::dontSendNotification);
    }
    else
    {
        valueLabel1.setText(sectionText::ratio((float)coarse.getValue()), juce::dontSendNotification);
        valueLabel2.setText(sectionText::cents((float)fine.getValue()), juce::dontSendNotification);
    }

    // A standard wave chosen while the bars are shown shows its spectrum;
    // not while a loaded state is still settling its parameters.
    if (viewOpen && !processor.isDirtySuppressed() && table != nullptr)
    {
        const int w = rawWave();
        if (w != customWave && w != lastHarmonicWave)
        {
            fillHarmonicsForWave(*table, w);
            writeHarmonicsToParameters();
            lastHarmonicWave = w;
        }
    }

    for (size_t i = 0; i < 4; ++i)
        sectionControls::showCaptionOrValue(envelopeLabels[i], envelopeKnobs[i], envelopeCaptions[i],
                                            i == 2 ? sectionText::level : sectionText::time);
}
