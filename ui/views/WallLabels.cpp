#include "ui/views/WallLabels.h"

#include "engine/BrisancaEngine.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
juce::Colour mistInk() { return legible::reach (fjord().mist, fjord().deep, 5.0f); }

juce::Rectangle<float> line (float w, float h, int index)
{
    const auto room = std::max (h - 20.0f, 0.0f);
    const auto h1 = std::min (room, 16.0f);
    if (index == 0)
        return { 14.0f, 10.0f, std::max (w - 28.0f, 0.0f), h1 };
    return { 14.0f, 10.0f + h1, std::max (w - 28.0f, 0.0f), std::min (room - h1, 16.0f) };
}
} // namespace

juce::String soundFacts (int samples, double sampleRate, float head)
{
    const auto seconds = sampleRate > 0.0 ? (double) samples / sampleRate : 0.0;
    return juce::String (seconds, 1) + " S    " + juce::String (sampleRate / 1000.0, 1) + " KHZ" + "    DEPTH "
           + juce::String (head, 2);
}

juce::String lastPathPart (const juce::String& path)
{
    return path.substring (std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
}

void drawTopLines (juce::Graphics& g, float w, float h, const juce::String& name, const juce::String& facts)
{
    g.setColour (fjord().snow.withAlpha ((juce::uint8) 0xd9));
    g.setFont (LookAndFeel::heading (11.0f));
    g.drawText (name.toUpperCase(), line (w, h, 0), juce::Justification::topLeft, true);
    g.setColour (mistInk());
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText (facts, line (w, h, 1), juce::Justification::topLeft, true);
}

void drawNoSoundLines (juce::Graphics& g, float w, float h, const juce::String& missingRoot)
{
    g.setColour (mistInk());
    g.setFont (LookAndFeel::heading (11.0f));
    g.drawText (missingRoot.isEmpty() ? "NO SOUND" : "SOUND MISSING", line (w, h, 0), juce::Justification::topLeft, true);
    if (missingRoot.isNotEmpty())
    {
        g.setFont (LookAndFeel::font (13.0f));
        g.drawText (lastPathPart (missingRoot), line (w, h, 1), juce::Justification::topLeft, true);
    }
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> card)
{
    const auto& f = fjord();
    g.setColour (f.black.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (f.rim);
    g.drawRoundedRectangle (card, 4.0f, 1.0f);
    g.setColour (f.snow.withAlpha ((juce::uint8) 0xd9));
    g.setFont (LookAndFeel::heading (13.0f));
    g.drawText ("START WITH A SOUND", juce::Rectangle<float> (card.getX(), card.getY() + 8.0f, card.getWidth(), 34.0f),
                juce::Justification::centred, false);
    g.setColour (mistInk());
    g.setFont (LookAndFeel::font (13.5f));
    g.drawText ("drop a file anywhere, or:", juce::Rectangle<float> (card.getX(), card.getY() + 36.0f, card.getWidth(), 20.0f),
                juce::Justification::centred, false);
}

void drawTakeStatus (juce::Graphics& g, juce::Rectangle<float> wallArea, int takeState, float progress, float inputLevel)
{
    juce::String text;
    if (takeState == InputTakeState::armed)
        text = "LISTENING";
    else if (takeState == InputTakeState::recording)
        text = "LAYING DOWN  " + juce::String ((int) (100.0f * juce::jlimit (0.0f, 1.0f, progress))) + "%";
    else
        return;
    const auto& f = fjord();
    g.setColour (f.amber);
    g.setFont (LookAndFeel::heading (12.0f));
    g.drawText (text, juce::Rectangle<float> (wallArea.getX(), wallArea.getY() - 26.0f, wallArea.getWidth(), 18.0f),
                juce::Justification::centred, false);
    const auto x = wallArea.getCentreX() - 60.0f;
    g.setColour (f.well);
    g.fillRect (x, wallArea.getY() - 8.0f, 120.0f, 3.0f);
    g.setColour (f.amber);
    g.fillRect (x, wallArea.getY() - 8.0f, juce::jlimit (0.0f, 120.0f, 120.0f * inputLevel), 3.0f);
}

void drawBottomRow (juce::Graphics& g, float w, float h, int voices, const juce::String& chord, float wind)
{
    const auto room = std::max (h - 16.0f, 0.0f);
    const auto rowHeight = std::min (room, 16.0f);
    const juce::Rectangle<float> row (14.0f, room + 8.0f - rowHeight, std::max (w - 28.0f, 0.0f), rowHeight);
    g.setColour (mistInk());
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText ("VOICES " + juce::String (voices), row, juce::Justification::bottomLeft, false);
    if (wind >= 0.0f)
        g.drawText ("WIND " + juce::String ((int) (100.0f * wind)), row, juce::Justification::bottomRight, false);
    if (chord.isNotEmpty())
    {
        g.setColour (fjord().snow.withAlpha ((juce::uint8) 0xcc));
        g.setFont (LookAndFeel::font (16.0f));
        g.drawText (chord, row, juce::Justification::centredBottom, false);
    }
}

juce::Colour hintColour()
{
    const auto& f = fjord();
    const auto c = f.frost.interpolatedWith (f.black, 0.35f);
    return legible::contrast (c, f.black) < 3.0 ? legible::reach (c, f.black, 3.0f) : c;
}

void drawHintChip (juce::Graphics& g, float w, float h, const juce::String& text, bool isWord)
{
    if (text.isEmpty())
        return;
    const auto& f = fjord();
    const auto font = juce::Font (LookAndFeel::font (14.0f).getTypefacePtr()).withHeight (isWord ? 12.0f : 10.0f);
    const auto tw = font.getStringWidthFloat (text);
    const auto fh = font.getHeight();
    const juce::Rectangle<float> chip (w - 18.0f - tw, h - 11.0f - fh, tw + 8.0f, fh + 3.0f);
    g.setColour (f.black.withAlpha ((juce::uint8) 0xbf));
    g.fillRect (chip);
    g.setColour (isWord ? legible::reach (f.frost, f.black, 5.0f) : hintColour());
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (chip.getX() + 4.0f, chip.getY() - 1.0f, std::max (chip.getWidth() - 8.0f, 0.0f), chip.getHeight()),
                juce::Justification::centredRight, false);
}

void drawDropOverlay (juce::Graphics& g, float w, float h)
{
    const auto mint = fjord().mint;
    g.setColour (mint.withAlpha ((juce::uint8) 0x14));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (mint);
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, std::max (w - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f)), 2.0f);
    g.setFont (LookAndFeel::heading (14.0f));
    g.drawText ("DROP: THE TAKE PLAYS HERE", juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, false);
}
} // namespace vell::brisanca::ui
