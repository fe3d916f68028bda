/*
 * Carries the standalone editor's size from one run to the next. keepSize stores only the width,
 * because the canvas has a fixed aspect and heightFor rebuilds the height from it. openAtKeptSize
 * reads that width, wraps the frame around it and has fitWindow fit the result to a display, then
 * sizes the editor and stores the corrected corner.
 */
#include "ui/editor/KeptWindow.h"

#include "ui/editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    // The editor's width; the framework's own keys hold the window's top left.
    const char* const widthKey = "editorWidth";
    const char* const xKey = "windowX";
    const char* const yKey = "windowY";

    int heightFor (int width) { return juce::roundToInt ((float) width / editorgeometry::aspect); }
} // namespace

juce::Rectangle<int> fitWindow (juce::Rectangle<int> window, juce::BorderSize<int> frame, juce::Rectangle<int> screen)
{
    const auto room = frame.subtractedFrom (screen);
    // The height limit is turned into a width, and the smaller of the two wins. Rounding down
    // keeps the height derived from it later within the room.
    const int roomWidth = std::min (room.getWidth(), (int) std::floor ((float) room.getHeight() * editorgeometry::aspect));
    const int kept = juce::jlimit (editorgeometry::minWidth, editorgeometry::maxWidth, frame.subtractedFrom (window).getWidth());
    // The minimum is applied last, so it beats the screen limit when the two conflict.
    const int width = std::max (editorgeometry::minWidth, std::min (kept, roomWidth));
    const auto size = frame.addedTo (juce::Rectangle<int> (width, heightFor (width)));

    // A window longer than the screen gets start as both limits, so it sits there and runs over
    // the far end. On 0..1920, a 1000 wide window at 1200 moves to 920.
    const auto inside = [] (int at, int length, int start, int end) {
        return juce::jlimit (start, std::max (start, end - length), at);
    };
    return { inside (window.getX(), size.getWidth(), screen.getX(), screen.getRight()),
             inside (window.getY(), size.getHeight(), screen.getY(), screen.getBottom()), size.getWidth(),
             size.getHeight() };
}

void openAtKeptSize (juce::Component& editor, juce::PropertySet& settings)
{
    const int width = settings.getIntValue (widthKey, 0);
    if (width <= 0)
        return;

    // Without a kept top left the framework centres the window on the main display.
    const bool placed = settings.containsKey (xKey) && settings.containsKey (yKey);
    const auto window = standaloneFrame.addedTo (juce::Rectangle<int> (width, heightFor (width)))
                            .withPosition (settings.getIntValue (xKey), settings.getIntValue (yKey));
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = placed ? displays.getDisplayForRect (window) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return;

    const auto fitted = fitWindow (window, standaloneFrame, display->userArea);
    const auto inside = standaloneFrame.subtractedFrom (fitted);
    editor.setSize (inside.getWidth(), inside.getHeight());
    // Storing a corner where none was kept would stop the framework from centring the window.
    if (placed)
    {
        settings.setValue (xKey, fitted.getX());
        settings.setValue (yKey, fitted.getY());
    }
}

void keepSize (const juce::Component& editor, juce::PropertySet& settings) { settings.setValue (widthKey, editor.getWidth()); }
} // namespace vell::brisanca::ui
