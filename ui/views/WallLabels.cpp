/*
 * Draws the wall's words, with the plates, frames and meter that belong to them. The drawing
 * functions take plain values and share one per-thread set of kept texts: a number or name is
 * first turned into a string under its key, then a `KeptText` made for that spot draws it. Layout
 * is worked out from the view's width and height at each call, with sizes held at zero or above so
 * that a very small view gives empty areas and not negative ones.
 */
#include "ui/views/WallLabels.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vell::brisanca::ui
{
namespace
{
// What the words keep from frame to frame, so that painting them again
// allocates nothing: one set for the thread that paints, as painting runs on
// one thread at a time.
struct KeptWords
{
    // The key holds every value the facts line is made from; a value added to the text must join
    // the key, or the old text would stay.
    CachedText<std::tuple<int, double, float>> facts;
    CachedText<juce::String> upperName, missingFile;
    CachedText<int> percent, voices, wind;
    KeptText name, factsLine, noSoundLine, missingLine, cardTitle, cardHint, takeLine, voicesLine, windLine, chordLine, hint, drop;
    KeptStroke cardRim;
};

KeptWords& keptWords()
{
    thread_local KeptWords words;
    return words;
}

// The fixed words, made once: a string made from a literal allocates.
const juce::String noSound ("NO SOUND"), soundMissing ("SOUND MISSING"), startWithASound ("START WITH A SOUND"),
    dropAFile ("drop a file anywhere, or:"), listening ("LISTENING"), dropTake ("DROP: THE TAKE PLAYS HERE");

juce::Colour mistInk() { return legible::reach (fjord().mist, fjord().deep, 5.0f); }

juce::Rectangle<float> line (float w, float h, int index)
{
    // The first line takes up to 16 of the height and the second gets what is left. A view 40 high
    // has room for 20, so the lines are 16 and 4 high.
    const auto room = std::max (h - 20.0f, 0.0f);
    const auto h1 = std::min (room, 16.0f);
    if (index == 0)
        return { 14.0f, 10.0f, std::max (w - 28.0f, 0.0f), h1 };
    return { 14.0f, 10.0f + h1, std::max (w - 28.0f, 0.0f), std::min (room - h1, 16.0f) };
}
} // namespace

juce::String soundFacts (int samples, double sampleRate, float head)
{
    return keptWords().facts.get ({ samples, sampleRate, head }, [=]
                             {
                                 // Without a valid sample rate the length reads 0.0 instead of
                                 // dividing by zero.
                                 const auto seconds = sampleRate > 0.0 ? (double) samples / sampleRate : 0.0;
                                 return juce::String (seconds, 1) + " S    " + juce::String (sampleRate / 1000.0, 1) + " KHZ"
                                        + "    DEPTH " + juce::String (head, 2);
                             });
}

juce::String lastPathPart (const juce::String& path)
{
    // `lastIndexOfChar` gives -1 when the character is absent, so a path without separators starts
    // at 0 and comes back whole. A path ending in a separator gives an empty string.
    return path.substring (std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
}

void drawTopLines (juce::Graphics& g, float w, float h, const juce::String& name, const juce::String& facts)
{
    auto& k = keptWords();
    g.setColour (fjord().snow.withAlpha ((juce::uint8) 0xd9));
    // The name is put in capitals under the original name as key, so the conversion belongs to a
    // change of sound and not to each frame.
    k.name.draw (g, k.upperName.get (name, [&] { return inCapitals (name); }), LookAndFeel::heading (11.0f), line (w, h, 0),
                 juce::Justification::topLeft, true);
    g.setColour (mistInk());
    k.factsLine.draw (g, facts, LookAndFeel::font (13.0f), line (w, h, 1), juce::Justification::topLeft, true);
}

void drawNoSoundLines (juce::Graphics& g, float w, float h, const juce::String& missingRoot)
{
    auto& k = keptWords();
    g.setColour (mistInk());
    // An empty `missingRoot` means that no sound was expected; otherwise the second line names the
    // file that was not found.
    k.noSoundLine.draw (g, missingRoot.isEmpty() ? noSound : soundMissing, LookAndFeel::heading (11.0f), line (w, h, 0),
                        juce::Justification::topLeft, true);
    if (missingRoot.isNotEmpty())
        k.missingLine.draw (g, k.missingFile.get (missingRoot, [&] { return lastPathPart (missingRoot); }), LookAndFeel::font (13.0f),
                            line (w, h, 1), juce::Justification::topLeft, true);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> card)
{
    const auto& f = fjord();
    auto& k = keptWords();
    // The plate comes first because it is nearly opaque and would cover the rim and words.
    g.setColour (f.black.withAlpha ((juce::uint8) 0xe6));
    Pen::ofThisThread().fillRoundedRectangle (g, card, 4.0f);
    g.setColour (f.rim);
    k.cardRim.drawRoundedRectangle (g, card, 4.0f, 1.0f);
    g.setColour (f.snow.withAlpha ((juce::uint8) 0xd9));
    k.cardTitle.draw (g, startWithASound, LookAndFeel::heading (13.0f), { card.getX(), card.getY() + 8.0f, card.getWidth(), 34.0f },
                      juce::Justification::centred, false);
    g.setColour (mistInk());
    k.cardHint.draw (g, dropAFile, LookAndFeel::font (13.5f), { card.getX(), card.getY() + 36.0f, card.getWidth(), 20.0f },
                     juce::Justification::centred, false);
}

void drawTakeStatus (juce::Graphics& g, juce::Rectangle<float> wallArea, int takeState, float progress, float inputLevel)
{
    auto& k = keptWords();
    // A pointer picks the text without copying a string. Both targets outlive the drawing: one is
    // a constant of this file, the other is held in the kept words.
    const juce::String* text = &listening;
    if (takeState == InputTakeState::recording)
    {
        // The cast cuts the fraction off, so 0.999 still reads 99% and 100% appears only once
        // progress reaches 1. Whole percents also keep the number of different texts small.
        const int percent = (int) (100.0f * juce::jlimit (0.0f, 1.0f, progress));
        text = &k.percent.get (percent, [percent] { return "LAYING DOWN  " + juce::String (percent) + "%"; });
    }
    else if (takeState != InputTakeState::armed)
        return;
    const auto& f = fjord();
    g.setColour (f.amber);
    k.takeLine.draw (g, *text, LookAndFeel::heading (12.0f), { wallArea.getX(), wallArea.getY() - 26.0f, wallArea.getWidth(), 18.0f },
                     juce::Justification::centred, false);
    const auto x = wallArea.getCentreX() - 60.0f;
    g.setColour (f.well);
    g.fillRect (x, wallArea.getY() - 8.0f, 120.0f, 3.0f);
    g.setColour (f.amber);
    // The bar fills from the left of a well 120 wide: level 0.25 covers 30, and levels above 1
    // stop at the full width.
    g.fillRect (x, wallArea.getY() - 8.0f, juce::jlimit (0.0f, 120.0f, 120.0f * inputLevel), 3.0f);
}

void drawBottomRow (juce::Graphics& g, float w, float h, int voices, const juce::String& chord, float wind)
{
    const auto room = std::max (h - 16.0f, 0.0f);
    const auto rowHeight = std::min (room, 16.0f);
    // The row's bottom stays 8 above the view's bottom while there is room: at height 200 it runs
    // from 176 to 192. The voices, wind and chord share this one area and are kept apart by their
    // justification alone.
    const juce::Rectangle<float> row (14.0f, room + 8.0f - rowHeight, std::max (w - 28.0f, 0.0f), rowHeight);
    auto& k = keptWords();
    const auto font = LookAndFeel::font (13.0f);
    g.setColour (mistInk());
    k.voicesLine.draw (g, k.voices.get (voices, [voices] { return "VOICES " + juce::String (voices); }), font, row,
                       juce::Justification::bottomLeft, false);
    if (wind >= 0.0f)
    {
        // Whole percents serve as the key, cut and not rounded: 0.257 reads WIND 25.
        const int percent = (int) (100.0f * wind);
        k.windLine.draw (g, k.wind.get (percent, [percent] { return "WIND " + juce::String (percent); }), font, row,
                         juce::Justification::bottomRight, false);
    }
    if (chord.isNotEmpty())
    {
        g.setColour (fjord().snow.withAlpha ((juce::uint8) 0xcc));
        k.chordLine.draw (g, chord, LookAndFeel::font (16.0f), row, juce::Justification::centredBottom, false);
    }
}

juce::Colour hintColour()
{
    const auto& f = fjord();
    const auto c = f.frost.interpolatedWith (f.black, 0.35f);
    // The darkened frost is kept where its contrast with black is already 3 or more, so the
    // correction does not change a colour that can be read.
    return legible::contrast (c, f.black) < 3.0 ? legible::reach (c, f.black, 3.0f) : c;
}

void drawHintChip (juce::Graphics& g, float w, float h, const juce::String& text, bool isWord)
{
    if (text.isEmpty())
        return;
    const auto& f = fjord();
    // Both fonts are made on the first call and kept, since they are the same for every chip.
    static const auto wordFont = LookAndFeel::font (12.0f, 0.0f);
    static const auto hintFont = wordFont.withHeight (10.0f);
    const auto& font = isWord ? wordFont : hintFont;
    const auto tw = font.getStringWidthFloat (text);
    const auto fh = font.getHeight();
    // The chip grows leftward with its text: its right edge stays 10 from the view's right and its
    // bottom 8 from the view's bottom. Text 60 wide in a view 400 wide gives a chip from 322 to
    // 390.
    const juce::Rectangle<float> chip (w - 18.0f - tw, h - 11.0f - fh, tw + 8.0f, fh + 3.0f);
    g.setColour (f.black.withAlpha ((juce::uint8) 0xbf));
    g.fillRect (chip);
    g.setColour (isWord ? legible::reach (f.frost, f.black, 5.0f) : hintColour());
    // The inset of 4 on both sides leaves exactly the measured text width, so a change to the
    // chip's padding must be matched here.
    keptWords().hint.draw (g, text, font, { chip.getX() + 4.0f, chip.getY() - 1.0f, std::max (chip.getWidth() - 8.0f, 0.0f), chip.getHeight() },
                      juce::Justification::centredRight, false);
}

void drawDropOverlay (juce::Graphics& g, float w, float h)
{
    const auto mint = fjord().mint;
    g.setColour (mint.withAlpha ((juce::uint8) 0x14));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (mint);
    // The frame is set in by 3 on each side so that its stroke of 2 stays wholly inside the view.
    Pen::ofThisThread().drawRect (g, { 3.0f, 3.0f, std::max (w - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f) }, 2.0f);
    keptWords().drop.draw (g, dropTake, LookAndFeel::heading (14.0f), { 0.0f, 0.0f, w, h }, juce::Justification::centred, false);
}
} // namespace vell::brisanca::ui
