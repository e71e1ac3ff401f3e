#pragma once

#include "editor/EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq::test
{

// Window tests share one X display: each takes it whole while its windows are
// up, so that no other test's window lies over its pixels or takes its focus.
std::unique_ptr<juce::InterProcessLock> takeTheDisplay();

// The mouse as the windowing system drives it: every event enters through a
// window's peer at that window's coordinates, so JUCE's own hit-testing picks
// the component that gets it, and the modifier state is kept as the native
// peer keeps it. Presses lie a second apart, so two never make a double click.
class PeerMouse
{
public:
    void press(juce::ComponentPeer& peer, juce::Point<float> at,
               juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void moveTo(juce::ComponentPeer& peer, juce::Point<float> at);
    void release(juce::ComponentPeer& peer, juce::Point<float> at);

private:
    void send(juce::ComponentPeer& peer, juce::Point<float> at);

    juce::ModifierKeys buttons;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A host's window on the desktop with the plug-in's editor in it, as a DAW
// shows one: a strip of the host's own across the top, holding a control
// that has the keyboard focus, and the editor below it.
//
// The keyboard focus and open menus belong to the whole display, so while
// one exists no other test process on the same display opens one.
class HostWindow : public juce::Component
{
public:
    static constexpr int stripHeight = 30;

    // The host's control in the strip: it takes the keyboard focus and
    // every key that reaches it.
    struct HostControl : juce::Component
    {
        HostControl() { setWantsKeyboardFocus(true); }
        bool keyPressed(const juce::KeyPress& key) override
        {
            keys.add(key);
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    };

    HostWindow();
    ~HostWindow() override;

    // Shows the window and gives the host's control the keyboard focus.
    // False only when there is no display to show it on.
    bool open();

    // Puts the editor below the strip and lets the window settle.
    void hold(juce::Component& editor);

    // Keys that nothing inside the window handled.
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }

    juce::ComponentPeer& peer() const;

    // A point of a component inside the window, in window coordinates.
    juce::Point<float> inWindow(const juce::Component& c, juce::Point<float> local) const;
    juce::Point<float> centreOf(const juce::Component& c) const;

    // Pointer events at window coordinates.
    void press(juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void moveTo(juce::Point<float> at);
    void release(juce::Point<float> at);
    void click(juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);

    HostControl control;
    juce::Array<juce::KeyPress> unhandledKeys;
    PeerMouse mouse;

private:
    std::unique_ptr<juce::InterProcessLock> displayLock;
};

// An editor test with the editor open in a host's window; skipped where
// there is no display.
class WindowedEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        if (!host.open())
            GTEST_SKIP() << "needs a display";
        openInHost();
    }

    TarquellEditor& openInHost()
    {
        auto& editor = openEditor();
        host.hold(editor);
        return editor;
    }

    HostWindow host;
};

} // namespace tq::test
