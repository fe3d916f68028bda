// The FX and OUT pages: their sections and cells, the ECHO header and the
// insert knobs captioned after their effect.

#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

TEST (FxOutPages, SectionsAndCellsAsTheTableSays)
{
    EditorRig rig;
    struct SectionRow
    {
        int page;
        const char* title;
        int height, power;
        juce::StringArray headers; // right to left; the ON key reads "note"
        std::vector<juce::StringArray> rows;
    };
    const SectionRow table[] {
        { 2, "FX 1", 152, P::fx1_on, { "note", "chip 75 TYPE" }, { { "knob 76", "knob 77", "knob 78" }, { "scope 0" } } },
        { 2, "FX 2", 152, P::fx2_on, { "note", "chip 79 TYPE" }, { { "knob 80", "knob 81", "knob 82" }, { "scope 1" } } },
        { 2, "ECHO", 152, P::echo_on, { "note", "chip 56 TIME", "chip 171 TYPE" },
          { { "knob 55", "knob 57", "knob 58", "knob 59" }, { "scope 2" } } },
        { 4, "SPACE", 232, P::space_on, { "note", "chip 172 TYPE" },
          { { "knob 60", "knob 61", "knob 62", "knob 63" }, { "scope 3" } } },
        { 4, "MASTER", 232, -1, {}, { { "knob 64", "knob 65", "knob 66", "knob 67" }, { "scope 4" } } },
    };
    int index[5] {};
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.title);
        auto& page = rig.editor->pages[(size_t) row.page];
        const int s = index[row.page]++;
        ASSERT_LT (s, (int) page.sections.size());
        const auto& [section, height] = page.sections[(size_t) s];
        EXPECT_EQ (section->title, row.title);
        EXPECT_EQ (section->number, s + 1);
        EXPECT_EQ (height, row.height);
        EXPECT_EQ (section->minColumns, 4);
        EXPECT_EQ (section->power, row.power);
        EXPECT_EQ (describeHeaders (*section), row.headers);
        EXPECT_EQ (describeRows (*section), row.rows);
    }
    EXPECT_EQ (rig.editor->pages[2].sections.size(), 3u);
    EXPECT_EQ (rig.editor->pages[4].sections.size(), 2u);
}

TEST (FxOutPages, EchoHeaderFromTheRight)
{
    EditorRig rig;
    rig.editor->showPage (VellBrisancaEditor::PageId::fx);
    auto& echo = *rig.editor->pages[2].sections[2].first;
    ASSERT_EQ (echo.headers.size(), 3u);
    const int widths[] { 64, 96, 96 };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (echo.headers[i]->getWidth(), widths[i]) << i;
    // Right to left, each one left of the one before it.
    EXPECT_LE (echo.headers[1]->getRight(), echo.headers[0]->getX());
    EXPECT_LE (echo.headers[2]->getRight(), echo.headers[1]->getX());
}

// Within one tick the A and B knobs of each insert take the names of what
// its effect's A and B do; the other insert's knobs are left as they are.
TEST (FxOutPages, InsertKnobsFollowTheirType)
{
    EditorRig rig;
    auto& knobs = rig.editor->insertKnobs;
    auto& fx1Type = *rig.processor.params[P::fx1_type];
    struct Case
    {
        int type;
        const char* a;
        const char* b;
    };
    for (const auto& c : { Case { 1, "DRIVE", "TONE" }, Case { 14, "CUTOFF", "RESO" }, Case { 0, "A", "B" } })
    {
        fx1Type.setValueNotifyingHost (fx1Type.convertTo0to1 ((float) c.type));
        rig.editor->timerCallback();
        EXPECT_EQ (knobs[0]->caption(), c.a) << c.type;
        EXPECT_EQ (knobs[1]->caption(), c.b) << c.type;
        EXPECT_EQ (knobs[2]->caption(), "A");
        EXPECT_EQ (knobs[3]->caption(), "B");
    }
    EXPECT_EQ (knobs[0]->param, P::fx1_a);
    EXPECT_EQ (knobs[3]->param, P::fx2_b);
}
