#pragma once

// Which renderer draws the editor. The OpenGL context composites the whole
// window on every frame, which a graphics card does for next to nothing; where
// the only OpenGL is a software rasteriser (Mesa's llvmpipe, softpipe and
// swrast, and their kin on other systems) that composite costs more than the
// framework's own software renderer, which paints and copies only the areas
// that changed. The editor asks the driver's name once the context is made and
// drops the context when the name is a software one; the answer is kept for
// every later editor of the process.

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

namespace vell::brisanca::ui
{
// The driver name OpenGL reports (GL_RENDERER) belongs to a software rasteriser.
// An empty name (not known) does not.
bool isSoftwareRenderer (const juce::String& glRenderer);

// What this process has learnt of its OpenGL driver (read and written on the
// message thread).
enum class OpenGlDriver
{
    unknown,
    hardware,
    software,
};

OpenGlDriver& knownOpenGlDriver();

// Reads the driver's name on the render thread when the context is made, and
// hands it to `onName` on the message thread unless the probe is gone by then.
class RendererProbe : public juce::OpenGLRenderer
{
public:
    explicit RendererProbe (std::function<void (const juce::String&)> onName);
    ~RendererProbe() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

private:
    std::function<void (const juce::String&)> onName;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true); // expires with the probe
};
} // namespace vell::brisanca::ui
