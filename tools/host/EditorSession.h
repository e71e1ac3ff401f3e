#pragma once

#include "host/EditorWindow.h"
#include "host/PaintWatcher.h"
#include "host/X11Connection.h"

#include <functional>

namespace tq::host
{

// The plug-in's editor open on the X display, with what the host needs to
// see and click it as a user would. Message thread only.
class EditorSession
{
public:
    // Opens the editor and returns once the plug-in has painted all of it and
    // its first timer ticks have run.
    static juce::Result open(juce::AudioPluginInstance& plugin, std::unique_ptr<EditorSession>& session);
    ~EditorSession();

    // Clicks the editor's page button and waits until the page has been
    // drawn anew.
    juce::Result switchPage();

    // Clicks the preset bar's name display (the preset browser) or its
    // "Save" button (the save dialog) and waits until the page has been drawn.
    juce::Result openPresetOverlay();
    juce::Result openSaveDialog();

    // Opens the preset browser, shows favourites only and right-clicks the
    // first card, as writeSharingScene leaves it: the share dialog.
    juce::Result openShareDialog();

    // Clicks the preset bar's ">" and waits until the editor has been drawn
    // anew.
    juce::Result stepPresetForward();

    // The editor's pixels as the X server shows them.
    juce::Result capture(juce::Image& image);

    // The editor's size as the plug-in's view reported it.
    juce::Rectangle<int> editorSize() const;

private:
    EditorSession() = default;

    // Watches the plug-in's window while `cause` makes it paint, until all of
    // it has been painted, then lets the editor's timers settle.
    juce::Result watchFullPaint(const std::function<void(PaintWatcher&)>& cause, const juce::String& what);

    // Clicks at a point of the editor with a real pointer event and waits
    // until the editor has been drawn anew.
    juce::Result clickAndWait(juce::Point<int> at, const juce::String& what, bool rightButton = false);

    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<EditorWindow> window;
    XWindowId pluginWindow = 0;
};

} // namespace tq::host
