// The GRAIN page: its sections and cells, and the READ notes and dimming that
// follow READ.

#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/kit/Legible.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

// Each section is checked field by field against one row of the table, and describeRows turns its
// widgets into strings, so a cell that is moved, renamed or bound to another parameter shows up as
// a readable difference. Brackets in those strings group the widgets that share one cell, as in
// [chip 13, chip 9].
TEST (GrainPage, SectionsAndCellsAsTheTableSays)
{
    EditorRig rig;
    auto& page = rig.editor->pages[5];
    struct SectionRow
    {
        const char* title;
        int height, minColumns;
        std::vector<juce::StringArray> rows;
    };
    const SectionRow table[] {
        { "DEPTH", 104, 4, { { "knob 1", "knob 2", "knob 3", "[pill 4 FREEZE]" } } },
        { "GRAIN", 176, 4,
          { { "knob 5", "knob 6", "knob 7", "knob 8" }, { "knob 10", "knob 11", "knob 12", "[chip 13, chip 9]" } } },
        { "CHOP", 104, 3, { { "[chip 149 CHOP]", "[chip 150 SLICES]", "[chip 151 MOVE]" } } },
    };
    // An assertion, not an expectation, because the loop and the stack lookup below index three
    // sections.
    ASSERT_EQ (page.sections.size(), 3u);
    for (size_t s = 0; s < 3; ++s)
    {
        const auto& [section, height] = page.sections[s];
        SCOPED_TRACE (table[s].title);
        EXPECT_EQ (section->title, table[s].title);
        // Numbers count from 1, so the section at index 0 is number 1.
        EXPECT_EQ (section->number, (int) s + 1);
        EXPECT_EQ (height, table[s].height);
        EXPECT_EQ (section->minColumns, table[s].minColumns);
        EXPECT_EQ (section->power, -1);
        // DEPTH and GRAIN each carry one header item, the READ note; CHOP has none.
        EXPECT_EQ (section->headers.size(), s < 2 ? 1u : 0u);
        EXPECT_EQ (describeRows (*section), table[s].rows);
    }
    // The pointer cast gives null if the first cell is no longer a stack, and the assertion then
    // stops the test before the pointer is used.
    auto* chopStack = dynamic_cast<ui::Stack*> (page.sections[2].first->rows[0][0]);
    ASSERT_NE (chopStack, nullptr);
    EXPECT_TRUE (dynamic_cast<ui::Chip&> (*chopStack->owned[0]).getTooltip().startsWith ("CHOP: every note lands"));
}

// For each READ mode: which bodies dim, and whether each note is in the
// accent (not playing) or in the dim ink made legible on the panel.
TEST (GrainPage, ReadNotesAndDimmingFollowRead)
{
    for (const auto skin : { Skin::vell, Skin::space })
    {
        EditorRig rig;
        rig.editor->applySkin (skin, false);
        auto& page = rig.editor->pages[5];
        auto& depth = *page.sections[0].first;
        auto& grain = *page.sections[1].first;
        auto& chop = *page.sections[2].first;
        // Taken after applySkin, so that the expected inks belong to the skin being tested.
        const auto& pal = palette();
        const auto playingInk = vell::legible::reach (pal.dim, pal.panel, 5.0f);

        struct Case
        {
            int read;
            bool depthPlays, grainPlays;
        };
        for (const auto& c : { Case { 0, true, true }, Case { 1, false, true }, Case { 2, false, false } })
        {
            SCOPED_TRACE ("skin " + juce::String ((int) skin) + " read " + juce::String (c.read));
            setPlain (rig.processor, P::read, (float) c.read);
            EXPECT_EQ (depth.active(), c.depthPlays);
            EXPECT_EQ (grain.active(), c.grainPlays);
            // CHOP has no active function at all, so no READ mode can dim it.
            EXPECT_EQ (chop.active, nullptr);
            for (auto [section, plays] : { std::pair { &depth, c.depthPlays }, std::pair { &grain, c.grainPlays } })
            {
                auto* note = section->headers[0];
                // The note is sized by hand, so the strip checked below is a known 300 x 20
                // whatever the page gave it.
                note->setSize (300, 20);
                const auto image = drawn (*note);
                // The two counts are opposites: accent appears only in a note whose section does
                // not play, the legible dim ink only in one that does.
                EXPECT_EQ (count (image, pal.accent, {}, 4) > 0, ! plays);
                EXPECT_EQ (count (image, playingInk, {}, 4) > 0, plays);
                // Right-aligned: a short note leaves the left of its strip empty.
                if (plays)
                {
                    EXPECT_TRUE (blank (image, { 0, 0, 100, 20 }));
                }
            }
        }
    }
}
