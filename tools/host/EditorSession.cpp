#include "host/EditorSession.h"

#include "host/MessagePump.h"
#include "host/PointerEvents.h"
#include "host/WindowCapture.h"

namespace tq::host
{
namespace
{
// The page button's centre in editor coordinates: the button spans
// (810, 4, 62, 26) in the editor's fixed 920 x 615 layout.
const juce::Point<int> pageButtonCentre{ 810 + 62 / 2, 4 + 26 / 2 };

// The preset bar spans (208, 4, 598, 26): its name display (234, 4, 342, 26)
// and, at its right end, the "Save" button (770, 4, 36, 26).
const juce::Point<int> presetDisplayCentre{ 234 + 342 / 2, 4 + 26 / 2 };
const juce::Point<int> saveButtonCentre{ 770 + 36 / 2, 4 + 26 / 2 };
// Right of the name display, past a 2-pixel gap: the ">" button (578, 4, 24, 26).
const juce::Point<int> nextPresetCentre{ 578 + 24 / 2, 4 + 26 / 2 };

// In the preset browser, which covers the page area from (4, 34): its
// favourites toggle (878, 4, 26, 26) and, with favourites only and one user
// preset, that preset's card (8, 50, 218, 48) below the "User" header.
const juce::Point<int> favouritesToggleCentre{ 4 + 878 + 26 / 2, 34 + 4 + 26 / 2 };
const juce::Point<int> firstUserCardCentre{ 4 + 8 + 218 / 2, 34 + 50 + 48 / 2 };

constexpr int windowTimeoutMs = 10000;
constexpr int paintTimeoutMs = 10000;

// After the first full paint the editor's timers run a few ticks (its 5 Hz
// timer recolours labels on the first one) and eased switches settle.
constexpr int settleMs = 600;
} // namespace

juce::Result EditorSession::open(juce::AudioPluginInstance& plugin, std::unique_ptr<EditorSession>& session)
{
    std::unique_ptr<EditorSession> opened(new EditorSession());

    if (auto result = X11Connection::open(opened->connection); result.failed())
        return result;
    if (auto result = checkPointerEvents(*opened->connection); result.failed())
        return result;

    // The pointer waits outside the editor, so no control is drawn hovered.
    const auto screen = opened->connection->screenArea();
    movePointerTo(*opened->connection, screen.getBottomRight() - juce::Point<int>(1, 1));

    if (auto result = EditorWindow::open(plugin, opened->window); result.failed())
        return result;

    const auto size = opened->window->editorSize();
    if (!screen.contains(size.withPosition(0, 0)))
        return juce::Result::fail("the X screen (" + juce::String(screen.getWidth()) + " x " +
                                  juce::String(screen.getHeight()) + ") is smaller than the editor");

    // The plug-in creates its window once the host's view is on the screen.
    auto& self = *opened;
    const bool found = pumpUntil(
        [&self]
        {
            if (const auto topLevel = self.window->nativeWindow())
                self.pluginWindow = self.connection->findEmbeddedWindow(topLevel);
            return self.pluginWindow != 0;
        },
        windowTimeoutMs);
    if (!found)
        return juce::Result::fail("the plug-in's editor window did not appear on the X display");

    // It may have painted before the watch began: have it paint everything
    // again, as when a window is uncovered, so the watch sees a whole picture.
    if (auto result =
            self.watchFullPaint([](PaintWatcher& watcher) { watcher.requestFullRepaint(); }, "the editor");
        result.failed())
        return result;

    session = std::move(opened);
    return juce::Result::ok();
}

EditorSession::~EditorSession()
{
    window.reset();
    // Lets what closing the editor posted run while the plug-in still exists.
    pumpFor(50);
}

juce::Result EditorSession::watchFullPaint(const std::function<void(PaintWatcher&)>& cause,
                                           const juce::String& what)
{
    // The watch ends before the editor is left idle: the server sends a
    // report for every drawing request while it lasts.
    {
        std::unique_ptr<PaintWatcher> watcher;
        if (auto result = PaintWatcher::watch(*connection, pluginWindow, watcher); result.failed())
            return result;

        cause(*watcher);
        if (!pumpUntil([&watcher] { return watcher->paintedAllOver(); }, paintTimeoutMs))
            return juce::Result::fail(what + " was not painted within " +
                                      juce::String(paintTimeoutMs / 1000) + " s");
    }

    pumpFor(settleMs);
    return juce::Result::ok();
}

juce::Result EditorSession::switchPage()
{
    return clickAndWait(pageButtonCentre, "the page chosen with the page button");
}

juce::Result EditorSession::openPresetOverlay()
{
    return clickAndWait(presetDisplayCentre, "the preset browser");
}

juce::Result EditorSession::openSaveDialog()
{
    return clickAndWait(saveButtonCentre, "the save dialog");
}

juce::Result EditorSession::stepPresetForward()
{
    return clickAndWait(nextPresetCentre, "the preset bar after its \">\" button");
}

juce::Result EditorSession::openShareDialog()
{
    if (auto result = openPresetOverlay(); result.failed())
        return result;
    if (auto result = clickAndWait(favouritesToggleCentre, "the preset browser with favourites only");
        result.failed())
        return result;
    return clickAndWait(firstUserCardCentre, "the share dialog", true);
}

juce::Result EditorSession::clickAndWait(juce::Point<int> at, const juce::String& what, bool rightButton)
{
    const auto windowOnScreen = connection->screenBounds(pluginWindow);
    movePointerTo(*connection, windowOnScreen.getTopLeft() + at);
    pumpFor(50);

    return watchFullPaint(
        [this, at, rightButton](PaintWatcher& watcher)
        {
            if (rightButton)
                rightClickAt(*connection, pluginWindow, at);
            else
                clickAt(*connection, pluginWindow, at);
            pumpFor(50);
            // Away again, so the button is not captured in its hover colour.
            movePointerTo(*connection, connection->screenArea().getBottomRight() - juce::Point<int>(1, 1));
            pumpFor(50);
            // A view opened over part of the window repaints that part only.
            watcher.requestFullRepaint();
        },
        what);
}

juce::Result EditorSession::capture(juce::Image& image)
{
    return captureWindow(*connection, pluginWindow, image);
}

juce::Rectangle<int> EditorSession::editorSize() const
{
    return window->editorSize();
}

} // namespace tq::host
