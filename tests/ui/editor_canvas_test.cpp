// What the editor paints on its canvas: the status line, the preset display
// with the knob readout, the left panel's frame, the drop overlay, and the
// empty wall's card as the galleries show it.

#include "bench/ShownEditor.h"
#include "tests/EditorTestKit.h"
#include "processor/FactoryPresets.h"
#include "tests/StateFixtures.h"
#include "ui/editor/EditorCanvas.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/kit/FitText.h"
#include "ui/kit/Readout.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;
namespace geometry = vell::brisanca::ui::editorgeometry;

namespace
{
// Calls the editor's own canvas painting directly, so child components don't appear in the result.
juce::Image paintedCanvas (VellBrisancaEditor& e)
{
    return drawn (1000, 640, [&e] (juce::Graphics& g) { e.paintCanvas (g); });
}

// An exact comparison that stops at the first differing pixel. The tests use it both ways: true
// for nothing painted there, false for something painted.
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Areas are x, y, width and height in canvas units. The preset area runs from x = 274 to 444, so
// the bar sits 10 units in from either side.
const juce::Rectangle<int> statusArea { 18, 562, 760, 18 };
const juce::Rectangle<int> presetArea { 274, 14, 170, 28 };

// Where the preset display's value bar runs: x 284 .. 434 on the row 37.
juce::Colour barPixel (const juce::Image& image, int x) { return image.getPixelAt (x, 37); }

// The readout is one object shared by the whole process, so a test that writes it must put it
// back. Declare this before the rig: locals are destroyed in reverse, and the old readout then
// returns after the editor is gone.
struct ReadoutScope
{
    ReadoutScope() : saved (ui::readout()) {}
    ~ReadoutScope() { ui::readout() = saved; }
    ui::Readout saved;
};
} // namespace

TEST (EditorCanvas, StatusShowsForFiveSecondsAndTheTickEmptiesIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The picture without a status is the reference; the checks compare with it instead of looking
    // for particular letters.
    const auto empty = paintedCanvas (e);
    e.setStatus ("SOUND  |  RAIN");
    EXPECT_EQ (e.statusTime, rig.now);

    // The clock is the rig's own and moves only when the test moves it, which makes the limits
    // exact. At 4999 ms the line is painted and at 5000 it isn't, yet the tick still keeps the
    // text there and empties it at 5001.
    rig.now += 4999.0;
    EXPECT_FALSE (sameIn (paintedCanvas (e), empty, statusArea));
    rig.now += 1.0;
    EXPECT_TRUE (sameIn (paintedCanvas (e), empty, statusArea));
    e.timerCallback();
    EXPECT_EQ (e.status, "SOUND  |  RAIN") << "kept at 5000 ms";
    rig.now += 1.0;
    e.timerCallback();
    EXPECT_TRUE (e.status.isEmpty());

    e.setStatus ("A");
    rig.now += 3000.0;
    e.setStatus ("A"); // the same text starts the five seconds again
    // Now 7000 ms after the first call but 4000 after the second, so the text survives only if
    // setting the same text renewed its time.
    rig.now += 4000.0;
    e.timerCallback();
    EXPECT_EQ (e.status, "A");
}

TEST (EditorCanvas, AnEditorOpenedAfterTheHostsStateWasRefusedSaysSo)
{
    VellBrisancaProcessor processor;
    const auto refused = hostBytes ("<OTHER_SYNTH/>");
    // The refusal happens before there is an editor to tell, so the new editor has to fetch the
    // line from the processor while it is constructed.
    processor.setStateInformation (refused.getData(), (int) refused.getSize());
    ASSERT_TRUE (processor.refusedHostStateLine().isNotEmpty());

    VellBrisancaEditor editor (processor);
    EXPECT_EQ (editor.status, processor.refusedHostStateLine());
}

TEST (EditorCanvas, StatusAndReadoutTimesAsATable)
{
    struct Case
    {
        double age;
        bool status, readout;
    };
    // Each limit is tried on itself and 1 ms before, since the end of the time is exclusive: the
    // readout is gone at 1400 and the status at 5000.
    for (const auto& c : { Case { 0.0, true, true }, Case { 1399.0, true, true }, Case { 1400.0, true, false },
                           Case { 4999.0, true, false }, Case { 5000.0, false, false } })
    {
        SCOPED_TRACE (c.age);
        EXPECT_EQ (ui::statusShown ("X", 1000.0, 1000.0 + c.age), c.status);
        const ui::Readout r { "SIZE   140 ms", 0.5f, 1000.0, nullptr };
        const auto shown = ui::presetShown (r, "Brisanca", 1000.0 + c.age);
        EXPECT_EQ (shown.text, c.readout ? "SIZE   140 ms" : "BRISANCA");
        // A value of -1 stands for no bar, which is what comes with the preset's name; 0 would
        // draw an empty track.
        EXPECT_EQ (shown.value, c.readout ? 0.5f : -1.0f);
    }
    EXPECT_FALSE (ui::statusShown ("", 1000.0, 1000.0));
    EXPECT_EQ (ui::presetShown ({ "", 0.5f, 1000.0, nullptr }, "init", 1000.0).text, "INIT") << "an empty readout never shows";
}

TEST (EditorCanvas, ReadoutOfThisProcessorReplacesThePresetNameWithItsBar)
{
    const ReadoutScope keep;
    EditorRig rig;
    auto& e = *rig.editor;
    const auto name = paintedCanvas (e);

    // Ages the readout by dating it back from the rig's clock, so the clock stays put and pictures
    // taken at different ages differ by the readout alone.
    auto readoutAt = [&] (float value, double age, const VellBrisancaProcessor* owner) {
        ui::readout() = { "SIZE   140 ms", value, rig.now - age, owner };
        return paintedCanvas (e);
    };

    EXPECT_FALSE (sameIn (readoutAt (0.5f, 1399.0, &rig.processor), name, presetArea));
    EXPECT_TRUE (sameIn (readoutAt (0.5f, 1400.0, &rig.processor), name, presetArea));

    // The readout is shared by all editors in the process, so its owner decides which one shows
    // it. Without that check, turning a knob in one instance would change the display of another.
    VellBrisancaProcessor other;
    EXPECT_TRUE (sameIn (readoutAt (0.5f, 0.0, &other), name, presetArea)) << "another instance's knob";

    const auto none = readoutAt (-1.0f, 0.0, &rig.processor);
    const auto zero = readoutAt (0.0f, 0.0, &rig.processor);
    const auto half = readoutAt (0.5f, 0.0, &rig.processor);
    // The bar covers 150 units from x = 284, so a half ends at 359: x = 300 is filled and x = 420
    // is track. For 1.5 the probe at 432 lies just inside the end at 434.
    const auto over = readoutAt (1.5f, 0.0, &rig.processor);
    EXPECT_EQ (barPixel (none, 300), barPixel (none, 420)) << "no bar";
    EXPECT_NE (barPixel (zero, 300), barPixel (none, 300)) << "an empty track";
    EXPECT_EQ (barPixel (zero, 300), barPixel (zero, 420));
    EXPECT_NE (barPixel (half, 300), barPixel (zero, 300)) << "filled up to the half";
    EXPECT_EQ (barPixel (half, 420), barPixel (zero, 420)) << "and the track beyond";
    EXPECT_EQ (barPixel (over, 432), barPixel (half, 300)) << "a value above 1 fills the whole track";
}

TEST (EditorCanvas, LeftFrameWidensOnAmalgama)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto wall = paintedCanvas (e);
    e.showLeft (VellBrisancaEditor::LeftView::amalgama);
    const auto amalgama = paintedCanvas (e);
    const auto outline = palette().outline;
    // The frame's right edge moves from about x = 596 to 984. Each position is checked in both
    // views, so a frame drawn at both places would fail too. The match allows 40 levels, the
    // mismatch demands more than 20.
    EXPECT_TRUE (near (wall.getPixelAt (596, 300), outline, 40));
    EXPECT_FALSE (near (amalgama.getPixelAt (596, 300), outline, 20));
    EXPECT_TRUE (near (amalgama.getPixelAt (984, 300), outline, 40));
    EXPECT_FALSE (near (wall.getPixelAt (984, 300), outline, 20));
}

TEST (EditorCanvas, DropOverlayTintsWhileFilesHoverAndGoes)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleHistory(); // the overlay lies over open panels too
    e.fileDragEnter ({ "/a/b.wav" }, 10, 10);
    EXPECT_TRUE (e.fileDragOver);
    // This draws the whole content with its children, so the frame's colour at the left edge
    // proves that the overlay lies above them.
    const auto tinted = drawn (e.content);
    const auto accent = palette().accent;
    EXPECT_TRUE (near (tinted.getPixelAt (5, 300), accent, 3)) << "the frame " << tinted.getPixelAt (5, 300).toString() << " " << accent.toString();
    // The overlay by itself on a transparent picture, where the tint's own alpha can be read. At
    // 0x14, which is 20, one step of a premultiplied channel is worth 255 / 20 = 12.75 levels,
    // hence the tolerance of 13.
    const auto plain = drawn (1000, 640, [&e] (juce::Graphics& g) { e.paintDropOverlay (g); });
    EXPECT_EQ (plain.getPixelAt (200, 300).getAlpha(), 0x14);
    EXPECT_TRUE (near (plain.getPixelAt (200, 300), accent.withAlpha ((juce::uint8) 0x14), 13)) << "premultiplied at a low alpha";
    EXPECT_FALSE (blank (plain, { 300, 310, 400, 20 })) << "the words";

    e.fileDragExit ({ "/a/b.wav" });
    EXPECT_FALSE (e.fileDragOver);
    EXPECT_TRUE (blank (drawn (1000, 640, [&e] (juce::Graphics& g) { e.paintDropOverlay (g); })));
}

TEST (EditorCanvas, ShownAsTheGalleriesShowItTheEmptyWallsCardHasItsThreeButtons)
{
    for (const auto skin : bothSkins)
    {
        // The scope comes before the rig so that the skin is put back after the editor is gone.
        SkinScope scope (skin);
        EditorRig rig;
        auto& e = *rig.editor;
        e.applySkin (skin, false);
        showAsTheAppDoes (e);
        const auto withButtons = rig.canvas();

        for (auto* button : { &e.wall.openButton, &e.wall.browseButton, &e.wall.takeButton })
        {
            SCOPED_TRACE (button->getButtonText());
            ASSERT_TRUE (button->isVisible());
            // Compared by address: the button must use this editor's look and feel, not the
            // default one that a component without a parent falls back on.
            EXPECT_EQ (&button->getLookAndFeel(), &e.lookAndFeel);
            // The pill is painted over the card: hiding it changes that area.
            const auto area = onCanvas (e, *button);
            // The button is shown again after the comparison, because the next one is compared
            // with the same reference picture and must differ by its own absence alone.
            button->setVisible (false);
            EXPECT_FALSE (sameIn (withButtons, rig.canvas(), area));
            button->setVisible (true);
        }
    }
}

TEST (EditorCanvas, EveryFactoryNameFitsThePresetDisplayWhole)
{
    // The text room is the display less 10 units on either side.
    const float room = (float) geometry::presetDisplay.getWidth() - 20.0f;
    int smaller = 0;
    for (const auto& preset : getFactoryPresets())
    {
        const auto name = preset.name.toUpperCase();
        const auto font = ui::fittedFont (name, room, LookAndFeel::heading, 16.0f, ui::presetDisplayNarrowest);
        EXPECT_LE (font.getStringWidthFloat (name), room) << name;
        // Counts the names that overflow at size 16. Without enough of them the loop above could
        // pass with no fitting done at all.
        smaller += LookAndFeel::heading (16.0f).getStringWidthFloat (name) > room ? 1 : 0;
    }
    EXPECT_GT (smaller, 20) << "many names are too long for the display's own size";
}

TEST (EditorCanvas, ThePresetDisplayDrawsNamesInEveryAlphabet)
{
    const ReadoutScope keep;
    // An empty readout never shows, so the display falls back on the preset's name, which is what
    // this test varies.
    ui::readout() = {};
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor.presetName = {};
    const auto empty = paintedCanvas (e);
    const float room = (float) geometry::presetDisplay.getWidth() - 20.0f;
    for (const auto* name : { "Brisanca 7", "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac",
                              "\xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd0\xbd\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80 11" })
    {
        // The names are UTF-8 bytes, and the plain juce::String constructor expects ASCII, so they
        // have to go through fromUTF8.
        rig.processor.presetName = juce::String::fromUTF8 (name);
        const auto shown = ui::presetShown ({}, rig.processor.presetName, rig.now).text;
        const auto font = ui::fittedFont (shown, room, LookAndFeel::heading, 16.0f, ui::presetDisplayNarrowest);
        // Text that is still too wide at the narrowest font gets cut to the room, so the expected
        // width stops there. Half of it is enough below, since the gaps between letters leave
        // columns without ink.
        const auto width = std::min (font.getStringWidthFloat (shown), room);
        EXPECT_GT (columnsChanged (paintedCanvas (e), empty, presetArea), 0.5f * width) << "ink along the whole name: " << shown;
    }
}

TEST (EditorCanvas, ALongRightToLeftNameKeepsItsStartAndEndsInAnEllipsisOnItsLeft)
{
    const ReadoutScope keep;
    ui::readout() = {};
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor.presetName = {};
    const auto empty = paintedCanvas (e);
    // The first letters are the name's first word in reading order, which on screen runs from the
    // right.
    const struct
    {
        const char* what;
        std::u32string name, firstLetters;
    } names[] {
        { "Hebrew words", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d0\u05e8\u05d5\u05da \u05de\u05d0\u05d5\u05d3 \u05de\u05d0\u05d5\u05d3 \u05de\u05d0\u05d5\u05d3",
          U"\u05e9\u05dc\u05d5\u05dd" },
        { "Hebrew words and a number", U"\u05e8\u05d5\u05d7 \u05e6\u05e4\u05d5\u05e0\u05d9\u05ea \u05e7\u05e8\u05d4 \u05de\u05d0\u05d5\u05d3 \u05d1\u05dc\u05d9\u05dc\u05d4 \u05e9\u05dc \u05d7\u05d5\u05e8\u05e3 12",
          U"\u05e8\u05d5\u05d7" },
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE (n.what);
        rig.processor.presetName = utf32 (n.name);
        juce::Image image (juce::Image::ARGB, 1000, 640, true);
        // This renderer notes each glyph with its character and position as it draws, so the test
        // can read the order of the letters, which pixels alone wouldn't tell.
        NotedGlyphs renderer (image);
        {
            juce::Graphics g (renderer);
            e.paintCanvas (g);
        }
        // The display's text (its glow is drawn one unit lower, the same).
        std::vector<NotedGlyphs::Glyph> line;
        // The smallest y among the display's glyphs is the text's own line. The second pass keeps
        // what lies within half a unit of it, which drops the glow one unit below, and leaves out
        // spaces.
        float baseline = 1.0e9f;
        for (const auto& glyph : renderer.noted)
            if (presetArea.toFloat().contains (glyph.x, glyph.y))
                baseline = std::min (baseline, glyph.y);
        for (const auto& glyph : renderer.noted)
            if (presetArea.toFloat().contains (glyph.x, glyph.y) && std::abs (glyph.y - baseline) < 0.5f && glyph.c != ' ')
                line.push_back (glyph);
        // Glyphs needn't be drawn from left to right, so they are put in screen order before being
        // indexed from either end.
        std::sort (line.begin(), line.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
        // Room for the three dots and the first letters without overlap, e.g. more than 7 glyphs
        // for a first word of four letters. It also keeps the index from the right end from going
        // below zero.
        ASSERT_GT (line.size(), n.firstLetters.size() + 3);

        // The ellipsis on the left, the name's first letters on the right,
        // read from the right, and nothing beyond the display's text room.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (line[i].c, (juce::juce_wchar) '.') << i;
        for (size_t i = 0; i < n.firstLetters.size(); ++i)
            EXPECT_EQ (line[line.size() - 1 - i].c, (juce::juce_wchar) n.firstLetters[i]) << i;
        // The room is x = 284 to 434. One column of antialiasing is let through on either side, so
        // the comparison with the nameless picture covers x below 283 and above 434.
        const auto room = presetArea.withTrimmedLeft (10).withTrimmedRight (10);
        for (int y = presetArea.getY(); y < presetArea.getBottom(); ++y)
            for (int x = presetArea.getX(); x < presetArea.getRight(); ++x)
                if (x < room.getX() - 1 || x > room.getRight())
                {
                    ASSERT_EQ (image.getPixelAt (x, y), empty.getPixelAt (x, y)) << "ink beyond the text's room at " << x << ", " << y;
                }
    }
}
