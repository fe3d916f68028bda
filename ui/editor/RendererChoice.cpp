/*
 * Tells software OpenGL drivers from others by name, and carries that name from the render thread
 * to the message thread.
 */
#include "ui/editor/RendererChoice.h"

namespace vell::brisanca::ui
{
bool isSoftwareRenderer (const juce::String& glRenderer)
{
    const auto name = glRenderer.toLowerCase();
    // Matched anywhere in the lowercased name, so new entries must be in lower case.
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer",
                                  "gdi generic", "basic render driver" })
        if (name.contains (software))
            return true;
    return false;
}

OpenGlDriver& knownOpenGlDriver()
{
    static OpenGlDriver driver = OpenGlDriver::unknown;
    return driver;
}

RendererProbe::RendererProbe (std::function<void (const juce::String&)> onNameFn) : onName (std::move (onNameFn)) {}

RendererProbe::~RendererProbe() = default;

void RendererProbe::newOpenGLContextCreated()
{
    const auto* text = juce::gl::glGetString (juce::gl::GL_RENDERER);
    const auto name = text != nullptr ? juce::String::fromUTF8 ((const char*) text) : juce::String();
    // The weak pointer is tested before `this` is touched: the probe may be destroyed while the
    // call is still queued.
    juce::MessageManager::callAsync ([this, name, probe = std::weak_ptr<bool> (alive)] {
        if (! probe.expired() && onName != nullptr)
            onName (name);
    });
}
} // namespace vell::brisanca::ui
