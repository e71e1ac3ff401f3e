/*
 * A 30 Hz timer on the message thread compares the age of the editor's last paint with two limits,
 * attaches or detaches the GL context, and asks for one frame while paints are recent. Each drawn
 * frame turns the two rings into spectrum and waveform rows, uploads them as a float texture and
 * draws one quad with the light or dark program. Size and visibility cross to the render side as
 * atomics, published before an attach and with each frame request. The GL objects belong to one
 * context: its creation callback builds them and its closing callback deletes them, so a re-attach
 * compiles and allocates again.
 */
#include "editor/visualiser/FlubberVisualizer.h"

#include "core/base/PluginLog.h"
#include "editor/ThemePalette.h"
#include "editor/visualiser/FlubberShaders.h"

using namespace juce::gl;

namespace
{
constexpr GLint textureWidth = ScopeAnalysis::rowLength;

void log(const juce::String& message)
{
    tq::PluginLog::instance().log(tq::PluginLog::Error, message);
}

// Colour 0 of the theme as GL's 0..1 channels. Read whole from the palette's
// atomic, so a theme switch on the message thread never tears it.
void backgroundChannels(float& red, float& green, float& blue)
{
    const auto colour = themeColour(0);
    red = colour.getFloatRed();
    green = colour.getFloatGreen();
    blue = colour.getFloatBlue();
}

// glClear is not bounded by the viewport, so this also serves the path that returns before setting
// one.
void clearToBackground()
{
    float red, green, blue;
    backgroundChannels(red, green, blue);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
} // namespace

FlubberVisualizer::FlubberVisualizer(ScopeRing* left, ScopeRing* right)
    : leftRing(left)
    , rightRing(right)
{
    // The version and the renderer must be set before the context is attached.
    context.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
    context.setRenderer(this);
    // Frames are drawn on request, and paint() is kept out of the GL picture.
    context.setContinuousRepainting(false);
    context.setComponentPaintingEnabled(false);
    attachContext();
    setInterceptsMouseClicks(false, false);
    // It covers its area whole, so its own repaints (JUCE repaints it when the
    // context attaches or detaches) never reach the editor's paint, whose
    // stamp would otherwise attach the context again five seconds after
    // every detach.
    setOpaque(true);
    // Counts construction as a paint, so the first ticks fall within attachWithinMs and draw
    // without waiting for the editor.
    lastEditorPaintMs = juce::Time::getMillisecondCounter();
    startTimerHz(30);
}

FlubberVisualizer::~FlubberVisualizer()
{
    // The timer goes first because its callback is what attaches the context again.
    stopTimer();
    // Detaching stops the render thread's work on this context and closes it
    // (deleting the GL objects) before any member it uses goes.
    context.detach();
    contextAttached = false;
}

void FlubberVisualizer::attachContext()
{
    // Published first, since the render thread may draw as soon as the context is attached.
    publishView();
    context.attachTo(*this);
    contextAttached = true;
}

void FlubberVisualizer::detachContext()
{
    context.detach();
    contextAttached = false;
}

void FlubberVisualizer::triggerRepaint()
{
    // isShowing also depends on the parents and on the window being minimised. Refreshing it with
    // each request catches changes there that the overrides below are not told about.
    publishView();
    if (contextAttached)
        context.triggerRepaint();
}

void FlubberVisualizer::publishView()
{
    // Each side is held to 16 bits so that neither spills into the other: 800 by 600 packs as 800
    // * 65536 + 600 = 52429400.
    const auto width = (juce::uint32)juce::jlimit(0, 0xffff, getWidth());
    const auto height = (juce::uint32)juce::jlimit(0, 0xffff, getHeight());
    viewSize.store(width << 16 | height);
    viewShowing.store(isShowing());
}

void FlubberVisualizer::paint(juce::Graphics& g)
{
    // Seen only while no frame covers the component.
    g.fillAll(themeColour(0));
}

void FlubberVisualizer::resized()
{
    publishView();
}

void FlubberVisualizer::visibilityChanged()
{
    publishView();
}

void FlubberVisualizer::parentHierarchyChanged()
{
    publishView();
}

// The gap between the two limits avoids rebuilding the context after a short pause: 200 ms after a
// paint it draws, at 2000 ms it keeps the context but asks for no frame, at 5001 ms it detaches.
void FlubberVisualizer::timerCallback()
{
    // Unsigned: the counter wraps after 49 days, the difference does not care.
    const juce::uint32 sincePaint = juce::Time::getMillisecondCounter() - lastEditorPaintMs;
    if (sincePaint <= attachWithinMs)
    {
        if (!contextAttached)
            attachContext();
        triggerRepaint();
    }
    else if (sincePaint > detachAfterMs && contextAttached)
    {
        detachContext();
    }
}

void FlubberVisualizer::newOpenGLContextCreated()
{
    // Smoothing restarts from rest, so a re-attached view does not fade out of an old picture.
    analysis.reset();

    // A query the driver rejects leaves its zero in place.
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    report.glMajor.store(major);
    report.glMinor.store(minor);
    report.profileMask.store(profile);

    const auto unavailable =
        juce::String::fromUTF8(" shader compile failed \xe2\x80\x94 visualiser disabled until restart");
    // The two compile independently, so if one fails renderOpenGL can fall back on the other.
    if (!compileProgram(lightProgram, fragmentSource(false)))
        log("Flubber light" + unavailable);
    if (!compileProgram(darkProgram, fragmentSource(true)))
        log("Flubber dark" + unavailable);
    report.lightProgramReady.store(lightProgram.program != nullptr);
    report.darkProgramReady.store(darkProgram.program != nullptr);

    glGenTextures(1, &audioTexture);
    glBindTexture(GL_TEXTURE_2D, audioTexture);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With the default repeat, linear sampling at the edges would blend the spectrum row with the
    // waveform row, and the first value with the last.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Allocates storage without content; uploadAudioTexture fills both rows before the first draw
    // samples them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, textureWidth, 2, 0, GL_RED, GL_FLOAT, nullptr);

    // Corners in strip order: bottom left, bottom right, top left, top right.
    static constexpr GLfloat quad[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
    glGenVertexArrays(1, &quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);

    // Both programs share one vertex array. Their linkers may place aPosition differently, so each
    // location is enabled; it is negative if the attribute was optimised away.
    for (auto* record : { &lightProgram, &darkProgram })
    {
        if (record->program == nullptr)
            continue;
        record->program->use();
        const auto position = glGetAttribLocation(record->program->getProgramID(), "aPosition");
        if (position < 0)
            continue;
        glEnableVertexAttribArray((GLuint)position);
        // Records the buffer bound at this moment, so the bind above has to come first.
        glVertexAttribPointer((GLuint)position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    glBindVertexArray(0);
    startTimeSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    report.contextsCreated.fetch_add(1);
}

juce::String FlubberVisualizer::fragmentSource(bool dark) const
{
    return FlubberShaders::fragmentSource(dark);
}

// Needs the context current. The first step to fail logs its error and skips the rest, and a null
// program is then the one sign that a record cannot be drawn with.
bool FlubberVisualizer::compileProgram(ProgramRecord& record, const juce::String& fragmentSource)
{
    record = {};
    record.program = std::make_unique<juce::OpenGLShaderProgram>(context);
    auto& program = *record.program;

    bool ok = program.addVertexShader(FlubberShaders::vertexSource());
    if (!ok)
        log("Flubber vertex shader error: " + program.getLastError());
    if (ok && !(ok = program.addFragmentShader(fragmentSource)))
        log("Flubber fragment shader error: " + program.getLastError());
    if (ok && !(ok = program.link()))
        log("Flubber shader link error: " + program.getLastError());

    if (!ok)
    {
        // This destroys the program that the reference above names, so its errors are logged
        // before.
        record = {};
        return false;
    }

    // Locations exist only after linking. A uniform the linker dropped gives -1, which glUniform
    // ignores.
    const auto id = program.getProgramID();
    record.iTime = glGetUniformLocation(id, "iTime");
    record.iResolution = glGetUniformLocation(id, "iResolution");
    record.iChannel0 = glGetUniformLocation(id, "iChannel0");
    record.uBgColor = glGetUniformLocation(id, "uBgColor");
    return true;
}

void FlubberVisualizer::renderOpenGL()
{
    if (!viewShowing.load())
        return;

    // The other theme's program stands in for a failed one, still with the current theme's
    // background colour.
    auto* picked = darkModeEnabled.load() ? &darkProgram : &lightProgram;
    if (picked->program == nullptr)
        picked = picked == &darkProgram ? &lightProgram : &darkProgram;
    if (picked->program == nullptr)
    {
        clearToBackground();
        report.framesDrawn.fetch_add(1);
        return;
    }

    uploadAudioTexture();

    const auto size = viewSize.load();
    // Component sizes are logical: a width of 800 at scale 2 needs a viewport of 1600 pixels.
    const auto scale = context.getRenderingScale();
    const auto width = (GLsizei)((double)(size >> 16) * scale);
    const auto height = (GLsizei)((double)(size & 0xffff) * scale);
    glViewport(0, 0, width, height);
    clearToBackground();

    float red, green, blue;
    backgroundChannels(red, green, blue);
    // Must come before the glUniform calls, which act on the program in use.
    picked->program->use();
    // Subtracted as doubles, then narrowed: at ten days of uptime a float counts seconds in steps
    // of 0.0625, longer than a 30 Hz frame.
    glUniform1f(picked->iTime, (float)(juce::Time::getMillisecondCounterHiRes() * 0.001 - startTimeSeconds));
    glUniform3f(picked->iResolution, (GLfloat)width, (GLfloat)height, 1.0f);
    glUniform3f(picked->uBgColor, red, green, blue);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, audioTexture);
    // A sampler takes the texture unit's number, not the texture's name.
    glUniform1i(picked->iChannel0, 0);

    glBindVertexArray(quadVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    report.framesDrawn.fetch_add(1);
}

// Each call moves the smoothing on by one step, so a second call per frame would make the picture
// react faster.
void FlubberVisualizer::uploadAudioTexture()
{
    analysis.analyse(leftRing, rightRing);
    glBindTexture(GL_TEXTURE_2D, audioTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, 1, GL_RED, GL_FLOAT, analysis.spectrumRow());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 1, textureWidth, 1, GL_RED, GL_FLOAT, analysis.waveRow());
}

void FlubberVisualizer::openGLContextClosing()
{
    // The programs go first: each deletes its GL program through the context.
    lightProgram = {};
    darkProgram = {};
    report.lightProgramReady.store(false);
    report.darkProgramReady.store(false);
    if (audioTexture != 0)
        glDeleteTextures(1, &audioTexture);
    if (quadVertexBuffer != 0)
        glDeleteBuffers(1, &quadVertexBuffer);
    if (quadVertexArray != 0)
        glDeleteVertexArrays(1, &quadVertexArray);
    // Zero means no object to the checks above.
    audioTexture = quadVertexBuffer = quadVertexArray = 0;
    report.contextsClosed.fetch_add(1);
}
