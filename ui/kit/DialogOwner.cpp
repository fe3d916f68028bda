#include "ui/kit/DialogOwner.h"

#include "ui/kit/ShowDialog.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace vell::brisanca::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The three calls of the X library this needs, from the library the
    // framework has loaded already: the framework keeps its own connection to
    // the display to itself. A window is an X id, a display is opaque here.
    using XWindow = unsigned long;
    struct XCalls
    {
        XCalls()
        {
            if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD))
            {
                openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
                closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
                setTransientFor = reinterpret_cast<decltype (setTransientFor)> (dlsym (library, "XSetTransientForHint"));
            }
        }
        bool usable() const { return openDisplay != nullptr && closeDisplay != nullptr && setTransientFor != nullptr; }

        void* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        int (*setTransientFor) (void*, XWindow, XWindow) = nullptr;
    };
} // namespace
#endif

namespace
{
    // The window each window was last tied through, kept on the window.
    const juce::Identifier tiedWindow { "vellTiedWindow" };
    // The window whose text field was last given the keyboard, kept on the window.
    const juce::Identifier fieldFocused { "vellFieldFocused" };

    // The keyboard goes to the first text field of a window found loose, once
    // for each window it shows in: unless the user has already moved it to
    // another part of the window, it stays where the user then puts it.
    void focusFieldOnce (juce::Component& window, const juce::String& handle)
    {
        auto& properties = window.getProperties();
        if (properties[fieldFocused].toString() == handle)
            return;
        properties.set (fieldFocused, handle);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || focused == &window || ! window.isParentOf (focused))
            focusFirstField (window);
    }
} // namespace

void keepWithOwner (juce::Component& dialog, juce::Component& owner)
{
    // Only a window of the instrument's own holds its dialogs (the standalone's):
    // a plug-in's editor lives in a window of the host, which places it.
    auto* window = dynamic_cast<juce::TopLevelWindow*> (owner.getTopLevelComponent());
    auto* dialogPeer = dialog.getPeer();
    auto* ownerPeer = window != nullptr ? window->getPeer() : nullptr;
    if (dialogPeer == nullptr || ownerPeer == nullptr || dialogPeer == ownerPeer)
        return;
#if JUCE_LINUX || JUCE_BSD
    static const XCalls x;
    if (! x.usable())
        return;
    // A connection of its own, closed at once: the relation stays with the windows.
    if (auto* display = x.openDisplay (nullptr))
    {
        x.setTransientFor (display, (XWindow) dialogPeer->getNativeHandle(), (XWindow) ownerPeer->getNativeHandle());
        x.closeDisplay (display);
    }
#endif
    dialog.getProperties().set (tiedWindow, juce::String::toHexString ((juce::pointer_sized_int) dialogPeer->getNativeHandle()));
}

void keepLooseWindowsWithOwner (juce::Component& owner)
{
    auto* ownerWindow = owner.getTopLevelComponent();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = dynamic_cast<juce::TopLevelWindow*> (desktop.getComponent (i));
        if (window == nullptr || window == ownerWindow || ! window->isVisible() || window->getPeer() == nullptr)
            continue;
        const auto handle = juce::String::toHexString ((juce::pointer_sized_int) window->getPeer()->getNativeHandle());
        if (window->getProperties()[tiedWindow].toString() == handle)
            continue; // tied already, by the instrument when it opened it or by an earlier pass
        keepWithOwner (*window, owner);
        focusFieldOnce (*window, handle);
    }
}
} // namespace vell::brisanca::ui
