#include "host/EditorWindow.h"

namespace tq::host
{
namespace
{
// JUCE ticks each window's frame timer at the display's refresh rate, and at
// 100 Hz where the display reports none, as Xvfb's does. The host's own
// window has nothing that moves (the plug-in draws into a window of its
// own), so, like a DAW's window with nothing to redraw, it wakes rarely: its
// frames only carry its own deferred repaints, which may wait that long.
constexpr double hostFrameHz = 10.0;

void slowTheHostsFrames()
{
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = hostFrameHz;
}
} // namespace

class EditorWindow::TopLevel : public juce::DocumentWindow
{
public:
    TopLevel(const juce::String& title, juce::Component& content)
        : juce::DocumentWindow(title, juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar(true);
        setResizable(false, false);
        setContentNonOwned(&content, true);
        setTopLeftPosition(0, 0);
        setVisible(true);
    }

    ~TopLevel() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

juce::Result EditorWindow::open(juce::AudioPluginInstance& plugin, std::unique_ptr<EditorWindow>& window)
{
    if (!plugin.hasEditor())
        return juce::Result::fail("the plug-in has no editor");

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail("the plug-in did not create its editor");

    const auto title = plugin.getName();
    window.reset(new EditorWindow(std::move(editor), title));
    return juce::Result::ok();
}

std::unique_ptr<EditorWindow> EditorWindow::openEmpty(juce::Rectangle<int> size, const juce::String& title)
{
    auto empty = std::make_unique<juce::Component>();
    empty->setSize(size.getWidth(), size.getHeight());
    return std::unique_ptr<EditorWindow>(new EditorWindow(std::move(empty), title));
}

EditorWindow::EditorWindow(std::unique_ptr<juce::Component> content, const juce::String& title)
    : editor(std::move(content))
{
    slowTheHostsFrames();
    window = std::make_unique<TopLevel>(title, *editor);
}

EditorWindow::~EditorWindow()
{
    // The window goes first, so the plug-in's view is detached from a window
    // that still exists; then the editor, whose deletion closes the view.
    window.reset();
    editor.reset();
}

unsigned long EditorWindow::nativeWindow() const
{
    if (auto* peer = window->getPeer())
        return (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle();
    return 0;
}

juce::Rectangle<int> EditorWindow::editorSize() const
{
    return editor->getLocalBounds();
}

} // namespace tq::host
