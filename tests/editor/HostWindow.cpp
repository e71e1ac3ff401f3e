/*
 * Puts a plug-in editor into a real desktop window and drives it with mouse events fed straight
 * into the window's native peer. The calls have an order: open() takes the display lock, shows the
 * window and waits for the focus, hold() then places the editor, and the pointer methods work only
 * after that because they go through peer(). The destructor drains pending messages while the lock
 * is still held, as members are destroyed after its body.
 */
#include "editor/HostWindow.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace tq::test
{

namespace
{
// Lets the window system's answers arrive (mapping, focus) until the
// condition holds or a few seconds have passed.
bool settleUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300 && !condition(); ++i)
        pumpMessages(10);
    // Asked again rather than assumed false, so a condition met during the very last pump still
    // counts.
    return condition();
}
} // namespace

void PeerMouse::press(juce::ComponentPeer& peer, juce::Point<float> at, juce::ModifierKeys button)
{
    // Event time is a counter that runs without waiting: from time t a press is stamped t + 1010
    // and the release after it t + 1020.
    time += 1000;
    buttons = buttons.withFlags(button.getRawFlags());
    send(peer, at);
}

void PeerMouse::moveTo(juce::ComponentPeer& peer, juce::Point<float> at)
{
    send(peer, at);
}

void PeerMouse::release(juce::ComponentPeer& peer, juce::Point<float> at)
{
    // JUCE tells a release from a drag by the missing button flags, so they are cleared before the
    // event goes out.
    buttons = buttons.withoutMouseButtons();
    send(peer, at);
}

void PeerMouse::send(juce::ComponentPeer& peer, juce::Point<float> at)
{
    time += 10;
    // The native peer updates the shared modifier state before each event;
    // menus read buttons from it rather than from the event.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags(buttons.getRawFlags());
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                          juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation, time);
}

HostWindow::HostWindow()
{
    setOpaque(true);
    setSize(TarquellEditor::editorWidth, stripHeight + TarquellEditor::editorHeight);
    control.setBounds(8, 4, 200, stripHeight - 8);
    addAndMakeVisible(control);
}

std::unique_ptr<juce::InterProcessLock> takeTheDisplay()
{
    const auto display = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    auto lock = std::make_unique<juce::InterProcessLock>("tarquell-window-tests" +
                                                         display.retainCharacters("0123456789."));
    // The wait is five minutes. A timeout records a failure but still returns the lock object,
    // unheld, and open() carries on.
    if (!lock->enter(5 * 60 * 1000))
        ADD_FAILURE() << "another test process kept the display for minutes";
    return lock;
}

HostWindow::~HostWindow()
{
    removeFromDesktop();
    // Whatever the window left behind (menus closing, repaints) goes now,
    // before the next test process may take the display.
    pumpMessages(50);
}

bool HostWindow::open()
{
    if (!displayAvailable())
        return false;

    displayLock = takeTheDisplay();

    setTopLeftPosition(60, 40); // away from the screen's corner: window and screen coordinates differ
    addToDesktop(0);
    setVisible(true);
    settleUntil([this] { return isShowing() && getPeer() != nullptr; });
    control.grabKeyboardFocus();
    if (!settleUntil(
            [this] {
                // Missing focus fails the test yet open() still returns true, because false would
                // make the fixture skip.
                return getPeer() != nullptr && getPeer()->isFocused() && juce::Process::isForegroundProcess();
            }))
        ADD_FAILURE() << "the host window did not get the keyboard focus";
    return true;
}

void HostWindow::hold(juce::Component& editor)
{
    editor.setTopLeftPosition(0, stripHeight);
    addAndMakeVisible(editor);
    pumpMessages(100);
}

bool HostWindow::keyPressed(const juce::KeyPress& key)
{
    // JUCE offers a key to the focused component first and then to its parents, so keys the
    // control accepts never get here.
    unhandledKeys.add(key);
    return true;
}

juce::ComponentPeer& HostWindow::peer() const
{
    auto* p = getPeer();
    jassert(p != nullptr);
    return *p;
}

juce::Point<float> HostWindow::inWindow(const juce::Component& c, juce::Point<float> local) const
{
    // With the editor placed by hold() at (0, 30), its point (20, 560) becomes (20, 590).
    return getLocalPoint(&c, local);
}

juce::Point<float> HostWindow::centreOf(const juce::Component& c) const
{
    return inWindow(c, c.getLocalBounds().toFloat().getCentre());
}

void HostWindow::press(juce::Point<float> at, juce::ModifierKeys button)
{
    mouse.press(peer(), at, button);
}

void HostWindow::moveTo(juce::Point<float> at)
{
    mouse.moveTo(peer(), at);
}

void HostWindow::release(juce::Point<float> at)
{
    mouse.release(peer(), at);
}

void HostWindow::click(juce::Point<float> at, juce::ModifierKeys button)
{
    press(at, button);
    release(at);
}

} // namespace tq::test
