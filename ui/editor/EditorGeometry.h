#pragma once

// Where everything sits on the editor's canvas: one fixed 1000 x 640 design,
// scaled as a whole to the window.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vell::brisanca::ui::editorgeometry
{
inline constexpr int canvasWidth = 1000;
inline constexpr int canvasHeight = 640;
inline constexpr float aspect = 1.5625f;
inline constexpr int minWidth = 700, minHeight = 448, maxWidth = 1800, maxHeight = 1152;

// The header.
inline const juce::Rectangle<int> nameSpot { 16, 10, 220, 42 };
inline const juce::Rectangle<int> prevPreset { 246, 14, 26, 28 };
inline const juce::Rectangle<int> presetDisplay { 274, 14, 170, 28 };
inline const juce::Rectangle<int> nextPreset { 446, 14, 26, 28 };
inline const juce::Rectangle<int> loadButton { 482, 14, 60, 28 };
inline const juce::Rectangle<int> midiButton { 548, 14, 58, 28 };
inline const juce::Rectangle<int> resetButton { 612, 14, 64, 28 };
inline const juce::Rectangle<int> randomKey { 682, 14, 28, 28 };
inline const juce::Rectangle<int> undoButton { 716, 14, 54, 28 };
inline const juce::Rectangle<int> redoButton { 774, 14, 54, 28 };
inline const juce::Rectangle<int> historyButton { 834, 14, 70, 28 };
inline const juce::Rectangle<int> skinButton { 958, 15, 26, 26 };

// Panels, while open.
inline const juce::Rectangle<int> randomDock { 17, 343, 578, 214 };
inline const juce::Rectangle<int> historyPanel { 664, 86, 320, 400 };

// The left side: tabs WALL, SHORE, AMALGAMA, the views and the TAKE strip.
inline const std::array<juce::Rectangle<int>, 3> leftTabs { { { 16, 62, 110, 20 }, { 130, 62, 130, 20 }, { 264, 62, 120, 20 } } };
inline const juce::Rectangle<int> leftView { 17, 87, 578, 414 };
inline const juce::Rectangle<int> takeBar { 17, 503, 578, 54 };
inline const juce::Rectangle<int> morphView { 17, 87, 966, 470 };

// The right side: the page tabs by page number (PLAY, DIPS, FX, VOC, OUT,
// PLAYER, GRAIN; on screen GRAIN sits second) and the page.
inline const std::array<juce::Rectangle<int>, 7> pageTabs { { { 612, 62, 50, 20 },
                                                              { 724, 62, 50, 20 },
                                                              { 775, 62, 34, 20 },
                                                              { 810, 62, 44, 20 },
                                                              { 855, 62, 44, 20 },
                                                              { 900, 62, 72, 20 },
                                                              { 663, 62, 60, 20 } } };
inline const juce::Rectangle<int> page { 612, 86, 372, 472 };

// The foot.
inline const juce::Rectangle<int> keyboard { 16, 584, 968, 44 };
inline constexpr int keyboardLowest = 36, keyboardHighest = 96, keyboardWhiteKeys = 36;
inline const juce::Rectangle<int> statusStrip { 0, 556, 1000, 26 };
inline const juce::Rectangle<float> statusText { 18.0f, 562.0f, 760.0f, 18.0f };

// The canvas scale for an editor `width` wide.
inline float canvasScale (int width) { return (float) width / (float) canvasWidth; }

// The framed left view, and the bezel's bounds around it.
inline juce::Rectangle<float> bezelArea (bool amalgama)
{
    return (amalgama ? morphView : leftView).toFloat();
}

inline juce::Rectangle<int> bezelBounds (bool amalgama)
{
    return bezelArea (amalgama).expanded (8.0f).getSmallestIntegerContainer();
}

// The panel the canvas draws under the left view.
inline juce::Rectangle<float> leftFrame (bool amalgama)
{
    return { 15.0f, 85.0f, amalgama ? 970.0f : 582.0f, 474.0f };
}
} // namespace vell::brisanca::ui::editorgeometry
