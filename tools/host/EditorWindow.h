#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tq::host
{

// A top-level desktop window showing a plug-in's editor, opened as a DAW
// opens one: the editor comes from JUCE's VST3 hosting, which asks the
// plug-in for its view and, on Linux, embeds the plug-in's own X window in
// it. Message thread only.
class EditorWindow
{
public:
    static juce::Result open(juce::AudioPluginInstance& plugin, std::unique_ptr<EditorWindow>& window);

    // The same window showing an empty component of the given size where the
    // editor would be: what the host costs with nothing of the plug-in's open.
    static std::unique_ptr<EditorWindow> openEmpty(juce::Rectangle<int> size, const juce::String& title);

    // Closes the window and deletes the editor; the plug-in must outlive it.
    ~EditorWindow();

    // The X window of the top-level window.
    unsigned long nativeWindow() const;

    // The editor's size as the plug-in's view reported it.
    juce::Rectangle<int> editorSize() const;

private:
    class TopLevel;

    EditorWindow(std::unique_ptr<juce::Component> content, const juce::String& title);

    // The plug-in's editor, or the empty stand-in.
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<TopLevel> window;
};

} // namespace tq::host
