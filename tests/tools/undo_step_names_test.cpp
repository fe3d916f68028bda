// Undo step names: label, separator and time, and how HISTORY reads them back.

#include "tools/HistoryPanel.h"
#include "tools/UndoStepNames.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::ui::HistoryPanel;

TEST (UndoStepNames, NameCarriesLabelSeparatorAndTime)
{
    // The clock is read on both sides of the call, so the time in the name can be checked without
    // knowing it exactly.
    const auto before = juce::Time::currentTimeMillis();
    const auto name = HistoryPanel::name ("DIPS  BREATH");
    const auto after = juce::Time::currentTimeMillis();

    ASSERT_TRUE (name.startsWith ("DIPS  BREATH"));
    // The label is 12 characters long, so the separator sits at index 12 and the milliseconds
    // start at 13.
    EXPECT_EQ (name[12], (juce::juce_wchar) 0x1f);
    const auto ms = name.substring (13).getLargeIntValue();
    EXPECT_GE (ms, before);
    EXPECT_LE (ms, after);
    EXPECT_TRUE (name.substring (13).containsOnly ("0123456789"));
    EXPECT_EQ (HistoryPanel::labelOf (name), "DIPS  BREATH");
    EXPECT_EQ (undoStepTime (name), juce::Time (ms).formatted ("%H:%M:%S"));
}

TEST (UndoStepNames, ReadingTable)
{
    const juce::String us = juce::String::charToString (0x1f);
    struct Case
    {
        juce::String name;
        const char* label;
        bool hasTime;
    };
    // The first separator ends the label, and an empty label reads as CHANGE. The time is the
    // leading number after it and must be above zero, so trailing letters do no harm, while 0, a
    // negative number or a rest that starts with B gives no time.
    const Case cases[] {
        { "Preset BREATH", "Preset BREATH", false }, // no separator: whole name, no time
        { "", "CHANGE", false },
        { us + "1700000000000", "CHANGE", true },
        { "A" + us, "A", false },
        { "A" + us + "0", "A", false },
        { "A" + us + "-1700000000000", "A", false },
        { "A" + us + "garbage", "A", false },
        { "A" + us + "1700000000000xyz", "A", true },
        { "A" + us + "B" + us + "1700000000000", "A", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (HistoryPanel::labelOf (c.name), c.label) << c.name;
        EXPECT_EQ (undoStepTime (c.name).isNotEmpty(), c.hasTime) << c.name;
    }
}
