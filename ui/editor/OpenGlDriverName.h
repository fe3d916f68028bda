#pragma once

// The name the system's OpenGL driver gives itself (GL_RENDERER), asked
// without a window of the editor: on a connection of its own to the display,
// with a context of its own on a window that is never shown, made current on
// the calling thread for the question only. Whatever context the thread had
// current before is current again after. Empty when the display has no OpenGL
// or the driver makes no context.

#include <string>

namespace vell::brisanca::ui
{
std::string askOpenGlDriverName();
} // namespace vell::brisanca::ui
