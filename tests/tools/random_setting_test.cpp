// The "random" setting: its stored form, its reading and the MIDI defaults.

#include "tools/RandomSetting.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;

// The names follow the bar and are parted by spaces, so a space inside a name has to become an
// underscore: START / END is stored as START_/_END and comes back as one name. An empty list still
// leaves the bar, and an amount of 130 is held to 100.
TEST (RandomSetting, WritesAmountBarAndNames)
{
    EXPECT_EQ (formatRandomSetting ({ 30, { "DEPTH", "START / END", "FX" } }), "30|DEPTH START_/_END FX");
    EXPECT_EQ (formatRandomSetting ({ 60, {} }), "60|");
    EXPECT_EQ (formatRandomSetting ({ 130, { "FX" } }), "100|FX");
}

TEST (RandomSetting, ReadingTable)
{
    struct Case
    {
        const char* text;
        bool read;
        int amount;
        juce::StringArray names;
    };
    // The bar decides whether there is a value at all. What stands before it is read as a leading
    // number and held to 0 to 100, so 45x gives 45, abc gives 0 and -20 gives 0. Only the first
    // bar splits, which keeps A|B as one name.
    const Case cases[] {
        { "30|DEPTH START_/_END FX", true, 30, { "DEPTH", "START / END", "FX" } },
        { "60", false, 0, {} },
        { "", false, 0, {} },
        { "|GRAIN", true, 0, { "GRAIN" } },
        { "abc|GRAIN", true, 0, { "GRAIN" } },
        { "45x|GRAIN  FX ", true, 45, { "GRAIN", "FX" } },
        { "250|GRAIN", true, 100, { "GRAIN" } },
        { "99999999999999|GRAIN", true, 100, { "GRAIN" } },
        { "-20|GRAIN", true, 0, { "GRAIN" } },
        { "20|A|B", true, 20, { "A|B" } },
    };
    for (const auto& c : cases)
    {
        const auto choice = parseRandomSetting (c.text);
        ASSERT_EQ (choice.has_value(), c.read) << c.text;
        if (! choice)
            continue;
        EXPECT_EQ (choice->amount, c.amount) << c.text;
        EXPECT_EQ (choice->names, c.names) << c.text;
    }
}

TEST (RandomSetting, MidiRandomFallsBackToFourPartsAtHalf)
{
    const auto fallback = midiRandomChoice (nullptr);
    EXPECT_EQ (fallback.amount, 50);
    EXPECT_EQ (fallback.names, juce::StringArray ({ "DEPTH", "GRAIN", "DIPS", "FX" }));

    juce::PropertiesFile::Options options;
    options.applicationName = "random-setting-test";
    options.filenameSuffix = "settings";
    juce::PropertiesFile settings (options);
    EXPECT_EQ (midiRandomChoice (&settings).amount, 50);
    // Text that cannot be read counts the same as a missing key.
    settings.setValue ("random", "no bar");
    EXPECT_EQ (midiRandomChoice (&settings).amount, 50);
    settings.setValue ("random", "70|SHORE START_/_END");
    EXPECT_EQ (midiRandomChoice (&settings).amount, 70);
    EXPECT_EQ (midiRandomChoice (&settings).names, juce::StringArray ({ "SHORE", "START / END" }));
}
