#pragma once

// Which renderer draws the editor. The OpenGL context composites the whole
// window on every frame, which a graphics card does for next to nothing; where
// the only OpenGL is a software rasteriser (Mesa's llvmpipe, softpipe and
// swrast, and their kin on other systems) that composite costs more than the
// framework's own software renderer, which paints and copies only the areas
// that changed. The first editor of the process asks the driver's name before
// it attaches any context, once, and the answer is kept for every later
// editor: an editor never attaches a context to drop it again, which, with
// another editor's context drawing on the shared render thread, takes the
// software drivers down.

#include <juce_core/juce_core.h>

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

// The process's OpenGL driver: asked of the system the first time (see
// OpenGlDriverName.h), on the message thread, then known. A driver that gives
// no name counts as hardware, as one whose name is not a software
// rasteriser's does.
OpenGlDriver openGlDriver();
} // namespace vell::brisanca::ui
