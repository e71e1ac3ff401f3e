#pragma once

#include "editor/visualiser/ScopeAnalysis.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

struct ScopeRing;

// The view of the output in the middle of the home page: a ray-marched blob
// that moves with the spectrum and waveform of the last output samples,
// drawn by OpenGL on JUCE's render thread. The context is held only while
// the editor keeps painting, since a window that does not paint is not being
// looked at.
//
// Threads: the constructor, paint, the timer and the destructor run on the
// message thread; the renderer overrides on the thread that has the context
// current (JUCE's render thread, or the message thread while it detaches the
// context, with rendering stopped). The render side reads nothing of the
// component itself: the message thread publishes what it needs as atomics.
class FlubberVisualizer : public juce::Component, public juce::OpenGLRenderer, public SharedTimer
{
public:
    FlubberVisualizer(ScopeRing* left, ScopeRing* right);
    ~FlubberVisualizer() override;

    // The millisecond counter (juce::Time::getMillisecondCounter) at the
    // editor's last paint, compared in unsigned arithmetic since it wraps.
    // Message thread only.
    juce::uint32 lastEditorPaintMs;

    static constexpr juce::uint32 attachWithinMs = 500;
    static constexpr juce::uint32 detachAfterMs = 5000;

    // Asks the render thread for one frame.
    void triggerRepaint();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // 30 Hz: attaches and draws while the editor paints, lets go of the
    // context five seconds after it stopped.
    void timerCallback() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    bool isContextAttached() const noexcept { return contextAttached; }

    // What the render side has done, for tests and measurements; any thread.
    struct RenderReport
    {
        std::atomic<int> contextsCreated{ 0 };
        std::atomic<int> contextsClosed{ 0 };
        std::atomic<int> framesDrawn{ 0 }; // plain clears included
        std::atomic<int> glMajor{ 0 }, glMinor{ 0 };
        std::atomic<int> profileMask{ 0 }; // GL_CONTEXT_PROFILE_MASK: 1 is core
        std::atomic<bool> lightProgramReady{ false }, darkProgramReady{ false };
    };
    const RenderReport& getRenderReport() const noexcept { return report; }

protected:
    // The fragment source of the light or dark program.
    virtual juce::String fragmentSource(bool dark) const;

private:
    struct ProgramRecord
    {
        std::unique_ptr<juce::OpenGLShaderProgram> program;
        int iTime = -1, iResolution = -1, iChannel0 = -1, uBgColor = -1;
    };

    bool compileProgram(ProgramRecord& record, const juce::String& fragmentSource);
    void uploadAudioTexture();
    void publishView();
    void attachContext();
    void detachContext();

    bool contextAttached = false;
    ScopeRing* leftRing;
    ScopeRing* rightRing;
    juce::OpenGLContext context;
    ProgramRecord lightProgram, darkProgram;
    juce::uint32 audioTexture = 0, quadVertexArray = 0, quadVertexBuffer = 0;
    ScopeAnalysis analysis;
    double startTimeSeconds = 0.0;

    // Published by the message thread, read by the render side: whether the
    // component is on screen, and its size packed as width << 16 | height so
    // the two are read together.
    std::atomic<bool> viewShowing{ false };
    std::atomic<juce::uint32> viewSize{ 0 };

    RenderReport report;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FlubberVisualizer)
};
