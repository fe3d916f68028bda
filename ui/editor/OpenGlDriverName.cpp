// Kept apart from the framework's headers: the X and GLX headers' macros
// (None, Bool, Status) clash with its names.

#include "ui/editor/OpenGlDriverName.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <mutex>

namespace vell::brisanca::ui
{
namespace
{
// X errors on the asking connection (a visual or context the server refuses)
// are counted instead of ending the process, as the library's default handler
// would; errors on any other connection go to the handler that was there.
Display* askingOn = nullptr;
int errorsSeen = 0;
XErrorHandler otherHandler = nullptr;
int countError (Display* display, XErrorEvent* error)
{
    if (display == askingOn)
    {
        ++errorsSeen;
        return 0;
    }
    return otherHandler != nullptr ? otherHandler (display, error) : 0;
}

// What the thread had current: put back as it was.
struct CurrentContext
{
    CurrentContext()
        : display (glXGetCurrentDisplay()),
          draw (glXGetCurrentDrawable()),
          read (glXGetCurrentReadDrawable()),
          context (glXGetCurrentContext())
    {
    }

    void restore (Display* asking) const
    {
        if (context != nullptr && display != nullptr)
            glXMakeContextCurrent (display, draw, read, context);
        else
            glXMakeContextCurrent (asking, None, None, nullptr);
    }

    Display* display;
    GLXDrawable draw, read;
    GLXContext context;
};

std::string nameOn (Display* display)
{
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase) || ! glXQueryVersion (display, &major, &minor)
        || major < 1 || (major == 1 && minor < 3))
        return {};

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                               GLX_DOUBLEBUFFER, True, None };
    const int screen = DefaultScreen (display);
    int found = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, screen, attributes, &found);
    if (configs == nullptr || found <= 0)
    {
        if (configs != nullptr)
            XFree (configs);
        return {};
    }
    const GLXFBConfig config = configs[0];
    XFree (configs);

    XVisualInfo* visual = glXGetVisualFromFBConfig (display, config);
    if (visual == nullptr)
        return {};
    const Window root = RootWindow (display, screen);
    XSetWindowAttributes windowAttributes {};
    windowAttributes.colormap = XCreateColormap (display, root, visual->visual, AllocNone);
    windowAttributes.border_pixel = 0;
    const Window window = XCreateWindow (display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                         CWBorderPixel | CWColormap, &windowAttributes);
    XFree (visual);

    std::string name;
    const GLXContext context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    XSync (display, False);
    if (context != nullptr && errorsSeen == 0)
    {
        const CurrentContext before;
        if (glXMakeContextCurrent (display, window, window, context))
        {
            if (const auto* text = glGetString (GL_RENDERER))
                name = reinterpret_cast<const char*> (text);
            before.restore (display);
        }
        glXDestroyContext (display, context);
    }
    XDestroyWindow (display, window);
    XFreeColormap (display, windowAttributes.colormap);
    XSync (display, False);
    return errorsSeen == 0 ? name : std::string();
}
} // namespace

std::string askOpenGlDriverName()
{
    // One question at a time: the error count and the handler are the process's.
    static std::mutex asking;
    const std::scoped_lock lock (asking);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    askingOn = display;
    errorsSeen = 0;
    otherHandler = XSetErrorHandler (countError);
    const auto name = nameOn (display);
    XSetErrorHandler (otherHandler);
    askingOn = nullptr;
    XCloseDisplay (display);
    return name;
}
} // namespace vell::brisanca::ui
