// Preset choices from the menu, the arrows and the file dialogs: what they
// load, the files they write, and the status line each ends in.

#include "processor/FactoryPresets.h"
#include "processor/OutsideFiles.h"
#include "processor/PresetChoices.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/StateFixtures.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// A processor whose own lines and the editor's lines land in one list, as
// they do on the status line.
struct Watched
{
    VellBrisancaProcessor processor;
    juce::StringArray lines;
    StatusLine status = [this] (const juce::String& text) { lines.add (text); };

    Watched() { processor.onStatus = status; }

    std::array<float, numParams> values() const
    {
        std::array<float, numParams> v {};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = processor.rawValues[i]->load();
        return v;
    }
};

const juce::String cleanStart = "INIT  |  A CLEAN START: EVERY SETTING AND EVERY SAMPLE CLEARED   (UNDO BRINGS IT ALL BACK)";
} // namespace

TEST (PresetChoices, SteppingWrapsAndPassesOverInit)
{
    struct Case
    {
        int current, step, expected;
    };
    for (const auto& c : { Case { 0, -1, 149 }, Case { 0, 1, 1 }, Case { 149, 1, 1 }, Case { 1, -1, 149 },
                           Case { 5, 1, 6 }, Case { 5, -1, 4 }, Case { -3, 1, 148 } })
        EXPECT_EQ (steppedFactoryPreset (c.current, c.step), c.expected) << c.current << " " << c.step;

    // Stepping counts from the last factory preset, also after a user preset.
    Watched w;
    const auto& presets = getFactoryPresets();
    pickFactoryPreset (w.processor, 5, w.status);
    EXPECT_EQ (w.lines.joinIntoString ("\n"), "PRESET  |  " + presets[5].name.toUpperCase());

    const auto folder = fixtureFolder ("stepping");
    ASSERT_TRUE (w.processor.saveUserPreset (folder.getChildFile ("Mine.xml")));
    pickUserPreset (w.processor, folder.getChildFile ("Mine.xml"), w.status);
    EXPECT_EQ (w.lines[1], "PRESET  |  MINE");

    stepPreset (w.processor, 1, w.status);
    EXPECT_EQ (w.processor.getCurrentProgram(), 6);
    EXPECT_EQ (w.lines[2], "PRESET  |  " + presets[6].name.toUpperCase());
    EXPECT_EQ (w.processor.presetName, presets[6].name);
    EXPECT_EQ (w.lines.size(), 3);
}

TEST (PresetChoices, InitFromTheMenuKeepsItsCleanStartLine)
{
    Watched w;
    auto& p = w.processor;
    p.loadRootFile (writeToneFile (fixtureFolder ("init").getChildFile ("Wall.wav")), false);
    ASSERT_NE (p.root, nullptr);

    pickFactoryPreset (p, 0, w.status);
    EXPECT_EQ (w.lines, juce::StringArray (cleanStart));
    EXPECT_EQ (p.root, nullptr);

    // Stepping never lands on INIT, and an INIT reached as a program is no clean start.
    stepPreset (p, -1, w.status);
    EXPECT_EQ (p.getCurrentProgram(), 149);
    pickFactoryPreset (p, 150, w.status); // past the table: nothing
    EXPECT_EQ (w.lines.size(), 2);
}

TEST (PresetChoices, SavingWritesTheNamedXmlFile)
{
    const auto folder = fixtureFolder ("saving");
    Watched w;
    auto& p = w.processor;
    p.setValues (nonDefaultValues(), true);
    const auto saved = w.values();

    savePresetFile (p, folder.getChildFile ("My Pad"), w.status);
    const auto file = folder.getChildFile ("My Pad.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (p.presetName, "My Pad");
    EXPECT_EQ (w.lines, juce::StringArray ("SAVED  |  MY PAD"));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    Watched fresh;
    openPresetFile (fresh.processor, file, fresh.status);
    EXPECT_EQ (fresh.lines, juce::StringArray ("PRESET  |  MY PAD"));
    EXPECT_EQ (fresh.processor.presetName, "My Pad");
    const auto restored = fresh.values();
    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_NEAR (restored[i], saved[i], 1.0e-5f * std::max (1.0f, std::abs (saved[i]))) << specs()[i].id;

    // A name with a dot keeps what comes before it.
    savePresetFile (p, folder.getChildFile ("Pad.old"), w.status);
    EXPECT_TRUE (folder.getChildFile ("Pad.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Pad.old").exists());
    EXPECT_EQ (p.presetName, "Pad");
    EXPECT_EQ (w.lines[1], "SAVED  |  PAD");
}

TEST (PresetChoices, ASaveOverAnExistingPresetNeedsAsking)
{
    const auto folder = fixtureFolder ("replacing");
    EXPECT_EQ (presetFileFor (folder.getChildFile ("Pad.old")), folder.getChildFile ("Pad.xml"));
    EXPECT_EQ (presetFileFor (folder.getChildFile ("Pad")), folder.getChildFile ("Pad.xml"));

    for (const bool dialogAsked : { false, true })
    {
        EXPECT_FALSE (saveWritesOver (folder.getChildFile ("Pad.old"), dialogAsked));
        EXPECT_FALSE (saveWritesOver (folder.getChildFile ("Pad.xml"), dialogAsked));
    }
    folder.getChildFile ("Pad.xml").replaceWithText ("<mine/>");
    for (const char* typed : { "Pad.old", "Pad", "Pad.xml" })
        EXPECT_TRUE (saveWritesOver (folder.getChildFile (typed), false)) << typed;
    // A system dialog that asked about Pad.xml itself is not followed by a second question.
    EXPECT_TRUE (saveWritesOver (folder.getChildFile ("Pad"), true));
    EXPECT_FALSE (saveWritesOver (folder.getChildFile ("Pad.xml"), true));

    // A preset named with spaces around it is the one asked about, and no
    // other: the name without them is another preset.
    folder.getChildFile (" lead .xml").replaceWithText ("<mine/>");
    for (const char* chosen : { " lead ", " lead .xml", " lead .old" })
    {
        EXPECT_EQ (presetFileFor (folder.getChildFile (chosen)), folder.getChildFile (" lead .xml")) << chosen;
        EXPECT_TRUE (saveWritesOver (folder.getChildFile (chosen), false)) << chosen;
    }
    EXPECT_FALSE (saveWritesOver (folder.getChildFile (" lead .xml"), true));
    EXPECT_FALSE (saveWritesOver (folder.getChildFile ("lead"), false));
}

TEST (PresetChoices, ANameStartingWithATildeStaysInItsFolder)
{
    // The framework's File takes such a name for a home folder's path; the
    // framework's chooser gives one typed back unplaced.
    const auto folder = fixtureFolder ("tilde");
    const auto preset = vell::fileInFolder (folder, "~pad.xml");
    EXPECT_EQ (preset.getParentDirectory(), folder);
    EXPECT_EQ (placedChoice (juce::File ("~pad.xml"), folder), preset);
    EXPECT_EQ (placedChoice (juce::File ("/~pad.xml"), folder), preset);
    EXPECT_EQ (placedChoice (juce::File ("/~root/pad.xml"), folder), juce::File ("/~root/pad.xml"));
    EXPECT_EQ (placedChoice (folder.getChildFile ("Pad.xml"), folder), folder.getChildFile ("Pad.xml"));
    EXPECT_EQ (placedChoice (juce::File(), folder), juce::File());

    Watched w;
    auto& p = w.processor;
    savePresetFile (p, vell::fileInFolder (folder, "~pad"), w.status);
    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_EQ (p.presetName, "~pad");
    openPresetFile (p, placedChoice (juce::File ("~pad.xml"), folder), w.status);
    EXPECT_EQ (w.lines, juce::StringArray ({ "SAVED  |  ~PAD", "PRESET  |  ~PAD" }));
}

TEST (PresetChoices, ASavedPresetIsTheFileChosenWithXmlAsItsExtension)
{
    // The name chosen in the save dialog, the file written ("" for none) and
    // the line. The name is kept as it is spelt, so a preset offered as it
    // stands is saved over itself; a blank name writes nothing and leaves the
    // preset's name.
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* line;
    };
    const Case cases[] {
        { "   ", "", "COULDN'T  |  A PRESET NEEDS A NAME" },
        { "   .xml", "", "COULDN'T  |  A PRESET NEEDS A NAME" },
        { "\t \t", "", "COULDN'T  |  A PRESET NEEDS A NAME" },
        { " lead .xml", " lead .xml", "SAVED  |   LEAD " },
        { "  Pad  ", "  Pad  .xml", "SAVED  |    PAD  " },
        { " Slow Air .wav", " Slow Air .xml", "SAVED  |   SLOW AIR " },
        { "Pad.xml", "Pad.xml", "SAVED  |  PAD" },
        { "Pad.old.xml", "Pad.old.xml", "SAVED  |  PAD.OLD" },
        { "~pad", "~pad.xml", "SAVED  |  ~PAD" },
        { " ~rain .XML", " ~rain .xml", "SAVED  |   ~RAIN " },
        { "\u00e4\u00f6 wind ", "\u00e4\u00f6 wind .xml", "SAVED  |  \u00c4\u00d6 WIND " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.chosen + "\"");
        const auto folder = fixtureFolder ("chosen-names");
        Watched w;
        auto& p = w.processor;
        p.presetName = "Before";
        const auto chosen = vell::fileInFolder (folder, juce::String::fromUTF8 (c.chosen));
        const auto written = juce::String::fromUTF8 (c.written);

        EXPECT_EQ (presetFileFor (chosen), written.isEmpty() ? juce::File() : vell::fileInFolder (folder, written));
        savePresetFile (p, chosen, w.status);
        EXPECT_EQ (w.lines, juce::StringArray (juce::String::fromUTF8 (c.line)));
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
        if (written.isEmpty())
        {
            EXPECT_TRUE (files.isEmpty()) << files[0].getFileName();
            EXPECT_EQ (p.presetName, "Before");
        }
        else
        {
            ASSERT_EQ (files.size(), 1);
            EXPECT_EQ (files[0].getFileName(), written);
            const auto name = written.upToLastOccurrenceOf (".xml", false, false);
            EXPECT_EQ (p.presetName, name);
            // Opened again, it is the preset of that name.
            Watched fresh;
            openPresetFile (fresh.processor, files[0], fresh.status);
            EXPECT_EQ (fresh.processor.presetName, name);
        }
    }
}

TEST (PresetChoices, FailuresSayCouldntAndChangeNothing)
{
    const auto folder = fixtureFolder ("failing");
    Watched w;
    auto& p = w.processor;
    p.setValues (nonDefaultValues(), true);
    const auto before = w.values();

    // A parent folder that is a file: the preset keeps its new name.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("not a folder");
    savePresetFile (p, blocker.getChildFile ("Pad"), w.status);
    EXPECT_EQ (w.lines, juce::StringArray ("COULDN'T  |  PAD"));
    EXPECT_EQ (p.presetName, "Pad");

    // Text, other XML, missing and oversized files open as nothing, from the
    // OPEN dialog and from the menu alike, and the line says why.
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("just words");
    const auto other = folder.getChildFile ("Other.xml");
    other.replaceWithText ("<SOMETHING_ELSE/>");
    const auto big = folder.getChildFile ("Big.xml");
    big.replaceWithText ("<VELL_BRISANCA>" + juce::String::repeatedString ("<PARAM id=\"x\"/>", 400000) + "</VELL_BRISANCA>");
    const std::pair<juce::File, juce::String> refused[] = {
        { text, "COULDN'T  |  NOTES   (ITS XML IS DAMAGED, NESTED TOO DEEP OR TOO COSTLY TO READ)" },
        { other, "COULDN'T  |  OTHER   (NOT A PRESET OF VELL BRISANCA)" },
        { folder.getChildFile ("gone.xml"), "COULDN'T  |  GONE   (THE FILE IS GONE)" },
        { big, "COULDN'T  |  BIG   (OVER 4 MB, LARGER THAN ANY PRESET)" },
        { folder, "COULDN'T  |  " + folder.getFileName().toUpperCase() + "   (NOT A FILE)" },
    };
    for (const auto& choose : { openPresetFile, pickUserPreset })
    {
        for (const auto& [file, line] : refused)
        {
            w.lines.clear();
            choose (p, file, w.status);
            EXPECT_EQ (w.lines, juce::StringArray (line));
        }
    }
    EXPECT_EQ (w.values(), before);
    EXPECT_EQ (p.presetName, "Pad");
}

TEST (PresetChoices, APresetWhoseSoundIsGoneLeavesTheProcessorsLine)
{
    const auto folder = fixtureFolder ("lost-sound");
    Watched w;
    auto& p = w.processor;
    const auto sound = writeToneFile (folder.getChildFile ("Gone.wav"));
    ASSERT_TRUE (p.loadRootFile (sound, false));
    ASSERT_TRUE (p.saveUserPreset (folder.getChildFile ("Lost.xml")));
    sound.deleteFile();

    pickUserPreset (p, folder.getChildFile ("Lost.xml"), w.status);
    ASSERT_EQ (w.lines.size(), 1);
    EXPECT_TRUE (w.lines[0].startsWith ("ROOT NOT FOUND  |  ")) << w.lines[0];
    EXPECT_EQ (p.presetName, "Lost");

    openPresetFile (p, folder.getChildFile ("Lost.xml"), w.status);
    ASSERT_EQ (w.lines.size(), 2);
    EXPECT_TRUE (w.lines[1].startsWith ("ROOT NOT FOUND  |  "));
}
