#pragma once

// Helpers for the widget kit's tests: a skin that is put back afterwards,
// painting into an image, pixel checks and synthetic mouse events.

#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "tests/Waiting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vell::testkit
{
// Sets the current skin for one test and restores the one before.
class SkinScope
{
public:
    explicit SkinScope (vell::brisanca::Skin skin) : saved (vell::brisanca::currentSkin())
    {
        vell::brisanca::currentSkin() = skin;
    }
    ~SkinScope() { vell::brisanca::currentSkin() = saved; }

private:
    vell::brisanca::Skin saved;
};

inline constexpr vell::brisanca::Skin bothSkins[] { vell::brisanca::Skin::vell, vell::brisanca::Skin::space };

// A transparent image w x h painted by `paint`, at `scale` image pixels per
// unit (a large scale leaves whole pixels inside thin strokes and glyphs).
inline juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& paint, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// A component and its children painted into an image.
inline juce::Image drawn (juce::Component& c, float scale = 1.0f)
{
    return drawn (c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); }, scale);
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// How many pixels inside `area` are (nearly) `colour`.
inline int count (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {}, int tolerance = 2)
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// True when nothing was drawn inside `area`.
inline bool blank (const juce::Image& image, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// How many columns of `area` hold a pixel that differs between `image` and
// `before`: how far along a line new ink runs.
inline int columnsChanged (const juce::Image& image, const juce::Image& before, juce::Rectangle<int> area)
{
    int columns = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (! near (image.getPixelAt (x, y), before.getPixelAt (x, y), 8))
            {
                ++columns;
                break;
            }
    return columns;
}

// A mouse event at `position` on `component`.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks,
                             false);
}

inline const juce::ModifierKeys leftClick { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightClick { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// Puts the parameter store's pending changes into the open undo transaction.
inline void flushUndo (VellBrisancaProcessor& processor) { processor.valueTreeState.copyState(); }

// Lets queued messages (asynchronous clicks and updates) and timers run for
// `ms`, then every message queued by then: on a busy machine the time can run
// out before the queue does.
inline void pumpMessages (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    auto drained = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([drained] { *drained = true; });
    pumpUntil ([&] { return drained->load(); });
}
// A string of the code points given, as the editor holds text.
inline juce::String utf32 (const std::u32string& s)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (s.c_str())));
}

// A renderer that notes each glyph it draws: the character it stands for (a
// glyph of the look's faces holds it in its low bits) and where it goes.
struct NotedGlyphs : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        noted.push_back ({ (juce::juce_wchar) (glyph & 0x1fffff), t.getTranslationX(), t.getTranslationY() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    struct Glyph
    {
        juce::juce_wchar c;
        float x, y;
    };
    std::vector<Glyph> noted;
};
} // namespace vell::testkit

