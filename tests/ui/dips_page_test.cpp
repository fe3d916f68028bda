// The DIPS page: the wind section, the DIP bank in rows of six, and CLEAR as
// one undo step.

#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

// Checks the editor's second page through a full editor and processor: first the layout of its
// sections, then what the CLEAR button does to the parameters. Cells and headers are compared
// through the text that the describe helpers return. The second test calls the button's handler
// directly and reads the results from the raw values, the status text and the undo manager.
TEST (DipsPage, SectionsAndCells)
{
    EditorRig rig;
    auto& page = rig.editor->pages[1];
    ASSERT_EQ (page.sections.size(), 2u);

    const auto& [wind, windHeight] = page.sections[0];
    EXPECT_EQ (wind->title, "WIND  (RAMP)");
    EXPECT_EQ (windHeight, 76);
    EXPECT_EQ (wind->minColumns, 3);
    EXPECT_TRUE (wind->headers.empty());
    EXPECT_EQ (describeRows (*wind), (std::vector<juce::StringArray> { { "chip 21", "chip 22", "ramp meter" } }));

    const auto& [bank, bankHeight] = page.sections[1];
    EXPECT_EQ (bank->title, "DIP BANK");
    EXPECT_EQ (bank->number, 2);
    EXPECT_EQ (bankHeight, 380);
    EXPECT_EQ (bank->minColumns, 6);
    EXPECT_EQ (describeHeaders (*bank), juce::StringArray ("buttons TEMPLATES/CLEAR"));
    ASSERT_EQ (bank->rows.size(), 3u);
    // Cells fill row by row: DIP 13 belongs in row 13 / 6 = 2, column 13 % 6 = 1.
    for (int d = 0; d < 18; ++d)
    {
        EXPECT_EQ (describe (bank->rows[(size_t) d / 6][(size_t) d % 6]), "dip " + juce::String (d));
    }

    auto& buttons = dynamic_cast<ui::ButtonRow&> (*bank->headers[0]);
    EXPECT_EQ (buttons.buttons[0]->getTooltip(), "Factory and saved DIP settings");
    EXPECT_EQ (buttons.buttons[1]->getTooltip(), "Every DIP off, the wind still");
}

TEST (DipsPage, ClearTurnsEveryDipOffAsOneUndoStep)
{
    EditorRig rig;
    auto& p = rig.processor;
    p.setPlainValue (P::ramp_shape, 2.0f);
    // Turns on DIPs 1, 6, 11 and 16, which puts at least one in each row of the bank.
    for (int n = 1; n <= 18; n += 5)
    {
        p.setPlainValue (dipSwitchRow (n), 1.0f);
        p.setPlainValue (dipSwitchRow (n) + 1, 0.5f);
    }
    // The setup is recorded and a new transaction begun, so the undo below takes back CLEAR
    // without the setup.
    p.recordParameterChanges();
    p.undoManager.beginNewTransaction();

    auto& bank = *rig.editor->pages[1].sections[1].first;
    dynamic_cast<ui::ButtonRow&> (*bank.headers[0]).buttons[1]->onClick();

    EXPECT_EQ (rig.editor->status, "DIPS CLEARED");
    EXPECT_EQ (p.rawValues[P::ramp_shape]->load(), 0.0f);
    for (int n = 1; n <= 18; ++n)
    {
        EXPECT_EQ (p.rawValues[(size_t) dipSwitchRow (n)]->load(), 0.0f) << n;
        // CLEAR leaves depths alone; only the four DIPs given a depth above are checked.
        if ((n - 1) % 5 == 0)
        {
            EXPECT_FLOAT_EQ (p.rawValues[(size_t) dipSwitchRow (n) + 1]->load(), 0.5f) << n;
        }
    }

    // A single undo must bring back both the wind shape and the switches.
    p.undoManager.undo();
    EXPECT_EQ (p.rawValues[P::ramp_shape]->load(), 2.0f);
    for (int n = 1; n <= 18; n += 5)
    {
        EXPECT_EQ (p.rawValues[(size_t) dipSwitchRow (n)]->load(), 1.0f) << n;
    }
}
