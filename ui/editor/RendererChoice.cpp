#include "ui/editor/RendererChoice.h"

#include "ui/editor/OpenGlDriverName.h"

namespace vell::brisanca::ui
{
bool isSoftwareRenderer (const juce::String& glRenderer)
{
    const auto name = glRenderer.toLowerCase();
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

OpenGlDriver openGlDriver()
{
    auto& known = knownOpenGlDriver();
    if (known == OpenGlDriver::unknown)
        known = isSoftwareRenderer (juce::String::fromUTF8 (askOpenGlDriverName().c_str())) ? OpenGlDriver::software
                                                                                               : OpenGlDriver::hardware;
    return known;
}
} // namespace vell::brisanca::ui
