// The preset menu's outline: INIT on top, the factory presets by category in
// table order, the current one ticked, and the user's own files.

#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/MenuOutline.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "ui/editor/PresetMenu.h"

#include <gtest/gtest.h>

#include <set>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

// A factory preset's menu id is its table index plus one, and the code that handles a choice can
// rely on that. The outline is walked once: each title at depth 0 sets the category that the rows
// below it must belong to.
TEST (PresetMenu, FactoryPresetsByCategoryWithTheCurrentOneTicked)
{
    const auto& presets = getFactoryPresets();
    const auto lines = menuLines (presetMenu ("INIT", {}).menu);

    ASSERT_GE (lines.size(), 2u);
    EXPECT_EQ (lines[0].text, "INIT");
    EXPECT_EQ (lines[0].id, 1);
    EXPECT_EQ (lines[0].depth, 0);
    EXPECT_TRUE (lines[0].ticked);
    EXPECT_TRUE (lines[1].separator);

    juce::StringArray titles;
    std::set<int> ids;
    juce::String category;
    int previous = 0;
    for (const auto& line : lines)
    {
        if (line.submenu && line.depth == 0)
        {
            titles.add (line.text);
            category = line.text;
            // Order is checked within a category only, so the count starts again at each title; a
            // later category may begin with a lower id.
            previous = 0;
        }
        else if (line.depth == 1 && line.id >= 1 && line.id <= 150)
        {
            // Ids up to 150 are factory rows, so id 38 is presets[37]. The user's files, numbered
            // from 1000, are kept out of this lookup by the range test.
            const auto& row = presets[(size_t) line.id - 1];
            EXPECT_EQ (line.text, row.name);
            EXPECT_EQ (row.category, category) << line.text;
            EXPECT_FALSE (line.ticked);
            EXPECT_TRUE (ids.insert (line.id).second) << "twice: " << line.id;
            EXPECT_GT (line.id, previous) << "table order in " << category;
            previous = line.id;
        }
    }
    EXPECT_EQ (titles, juce::StringArray ({ "CLOUD", "DRONE", "PLUCK", "KEYS", "TEXTURE", "MOTION", "SHORE WIND", "FX",
                                            "BRISANCA", "VOCODER", "PLAYER", "MY PRESETS" }));
    // INIT takes id 1 at the top level, which leaves 2 to 150 for the submenus: 149 different ids.
    EXPECT_EQ (ids.size(), 149u);

    // Ticks follow the name exactly.
    const auto& name = presets[37].name;
    for (const auto& [current, expected] : { std::pair { name, 38 }, { name.toLowerCase(), 0 }, { juce::String ("x"), 0 } })
    {
        // 0 means that no line is ticked. INIT has id 1, so an unknown name must not fall back to
        // it either.
        int ticked = 0;
        for (const auto& line : menuLines (presetMenu (current, {}).menu))
            if (line.ticked)
                ticked = line.id;
        EXPECT_EQ (ticked, expected) << current;
    }
}

TEST (PresetMenu, MyPresetsListsTheFolderSXmlFilesAlone)
{
    const auto folder = fixtureFolder ("presets");
    // The names probe the filter and the order: Beta.XML.txt ends in .txt and is out, and alpha
    // comes before Zeta although capitals sort first by character code.
    for (const char* name : { "Zeta.xml", "alpha.xml", "notes.txt", "Beta.XML.txt" })
        folder.getChildFile (name).replaceWithText ("<x/>");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub/Inner.xml").replaceWithText ("<x/>");

    const auto built = presetMenu ("INIT", folder);
    ASSERT_EQ (built.files.size(), 2);
    EXPECT_EQ (built.files[0].getFileName(), "alpha.xml");
    EXPECT_EQ (built.files[1].getFileName(), "Zeta.xml");

    const auto text = outline (built.menu);
    // A file's id is 1000 plus its index in built.files, so the list and the menu must be in the
    // same order: 1001 is files[1], Zeta.xml.
    EXPECT_TRUE (text.endsWith ("----\n"
                                "[>] MY PRESETS\n"
                                "    [1000] alpha\n"
                                "    [1001] Zeta\n"
                                "[900] SAVE PRESET...\n"
                                "[901] OPEN PRESET...\n"))
        << text;

    // An empty or missing folder leaves MY PRESETS disabled.
    for (const auto& empty : { fixtureFolder ("no-presets"), folder.getChildFile ("missing") })
    {
        const auto lines = menuLines (presetMenu ("INIT", empty).menu);
        EXPECT_FALSE (findLine (lines, "MY PRESETS")->enabled);
        EXPECT_TRUE (findLine (lines, "SAVE PRESET...")->enabled);
    }
}

TEST (PresetMenu, NamesThatAreNotUtf8AreLeftOut)
{
    const auto folder = fixtureFolder ("presets-old-names");
    const juce::MemoryBlock preset ("<x/>", 4);
    for (const auto& name : namesNotUtf8 (".xml"))
        ASSERT_TRUE (makeRawNamedFile (folder, name, preset));
    // One readable name beside the others shows that the folder is still listed and that only the
    // bad names are dropped.
    ASSERT_TRUE (makeRawNamedFile (folder, "alpha.xml", preset));

    const auto built = presetMenu ("INIT", folder);
    ASSERT_EQ (built.files.size(), 1);
    EXPECT_EQ (built.files[0], folder.getChildFile ("alpha.xml"));
}

TEST (PresetMenu, AUserPresetNamedLikeAFactoryOneTicksIt)
{
    const auto folder = fixtureFolder ("same-name");
    const auto& name = getFactoryPresets()[12].name;
    VellBrisancaProcessor p;
    ASSERT_TRUE (p.saveUserPreset (folder.getChildFile (name + ".xml")));
    // Overwrites the name so that the load has to set it from the file; without this line the
    // check could pass on a name left from before.
    p.presetName = "something else";
    ASSERT_TRUE (p.loadUserPreset (folder.getChildFile (name + ".xml")));

    const auto built = presetMenu (p.presetName, folder);
    // presets[12] has id 13. The user's file shows the same text under MY PRESETS but must stay
    // unticked, so exactly one line carries the tick.
    for (const auto& line : menuLines (built.menu))
        EXPECT_EQ (line.ticked, line.id == 13) << line.text;
    ASSERT_EQ (built.files.size(), 1);
}
