// The VOC page: its sections and cells, and the input meter's scale, text and
// bar.

#include "engine/BrisancaEngine.h"
#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

// Cells are compared as text: describeRows turns each row into a list of strings, with a stack
// shown in square brackets and "x2" after a cell that spans two columns.
TEST (VocPage, SectionsAndCells)
{
    EditorRig rig;
    auto& page = rig.editor->pages[3];
    // Fatal on purpose: sections[0] and sections[1] are indexed below, and a shorter list would be
    // read past its end.
    ASSERT_EQ (page.sections.size(), 2u);

    const auto& [vocoder, vocHeight] = page.sections[0];
    EXPECT_EQ (vocoder->title, "VOCODER");
    EXPECT_EQ (vocHeight, 326);
    EXPECT_EQ (vocoder->minColumns, 5);
    EXPECT_EQ (vocoder->power, P::voc_on);
    EXPECT_EQ (describeRows (*vocoder),
               (std::vector<juce::StringArray> { { "[chip 84, chip 85] x2", "knob 83", "knob 86", "knob 87" },
                                                 { "knob 92", "knob 88", "knob 89", "knob 90", "knob 91" },
                                                 { "scope 5" } }));

    const auto& [input, inputHeight] = page.sections[1];
    EXPECT_EQ (input->title, "INPUT  /  TAKE");
    EXPECT_EQ (inputHeight, 136);
    EXPECT_EQ (input->minColumns, 4);
    EXPECT_EQ (describeRows (*input),
               (std::vector<juce::StringArray> { { "knob 20", "[note, chip 154 IN, input meter]",
                                                   "[chip 152 SYNC, chip 153 BARS, chip 19 FREE LENGTH] x2" } }));

    // Laid out, the vocoder's rows are 97 tall and the stacks' items 24.
    rig.editor->showPage (VellBrisancaEditor::PageId::voc);
    EXPECT_EQ (vocoder->rows[2][0]->getHeight(), 97);
    // Cells 1 and 2 are the bracketed stacks; cell 0 is the knob. The cast is to a reference, so a
    // cell that is no Stack throws and fails the test.
    for (auto* cell : { input->rows[0][1], input->rows[0][2] })
        for (const auto& item : dynamic_cast<ui::Stack&> (*cell).owned)
            EXPECT_EQ (item->getHeight(), 24);
}

TEST (InputMeter, LevelInDbAndItsText)
{
    struct Case
    {
        float level, fill;
        const char* text;
    };
    // The level becomes 20 x log10 (level) and the bar spans -60 to 0 dB: 0.01 is -40 dB, so (-40
    // + 60) / 60 = 1/3. 1.5 is +3.5 dB, which keeps its text while the fill stops at 1.
    const Case table[] {
        { 0.0f, 0.0f, "SILENCE" },   { 0.001f, 0.0f, "SILENCE" }, { 0.01f, 1.0f / 3.0f, "-40.0 dB" },
        { 0.8f, 0.968f, "-1.9 dB" }, { 1.5f, 1.0f, "3.5 dB" },
    };
    for (const auto& c : table)
    {
        const float db = ui::inputDb (c.level);
        EXPECT_NEAR (ui::inputFill (db), c.fill, 0.001f) << c.level;
        EXPECT_EQ (ui::inputLevelText (db), c.text) << c.level;
    }
    EXPECT_EQ (ui::inputLevelText (-58.94f), "-58.9 dB");
    EXPECT_EQ (ui::inputLevelText (-59.0f), "SILENCE");
}

// A taller meter than the page's: a third of the bar in mint at -40 dB, the
// whole bar in amber above 0 dB.
TEST (InputMeter, BarColourAndLength)
{
    VellBrisancaProcessor processor;
    ui::InputMeter meter (processor);
    meter.setSize (68, 40);
    const auto& f = fjord();
    const juce::Rectangle<int> barRow { 0, 19, 68, 2 }; // the bar is y 18 .. 24

    processor.engine.inputLevel = 0.01f;
    auto image = drawn (meter);
    const int mint = count (image, f.mint, barRow, 3);
    // Two rows of a 60 pixel bar, a third filled, give 2 x 20 pixels. The margin of 6 leaves 3 a
    // row for soft ends.
    EXPECT_NEAR (mint, 2 * 20, 6);
    EXPECT_EQ (count (image, f.amber, barRow, 3), 0);

    processor.engine.inputLevel = 2.0f;
    image = drawn (meter);
    EXPECT_NEAR (count (image, f.amber, barRow, 3), 2 * 60, 6);
    EXPECT_EQ (count (image, f.mint, barRow, 3), 0);
}
