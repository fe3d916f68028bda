// DIP templates: apply, capture and match on plain value arrays, and the
// user's template file in both directions (in the test's own HOME).

#include "tools/DipTemplates.h"
#include "tests/OutsideFixtures.h"
#include "tests/StateFixtures.h"
#include "tests/XmlCostShapes.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;

namespace
{
// A DIP takes two neighbouring rows in the value array: its switch, then its depth. DIP numbers
// start at 1 while the depths of a template start at 0, so DIP 18 is depths[17].
size_t onRow (int dip) { return (size_t) dipSwitchRow (dip); }
size_t depthRow (int dip) { return (size_t) dipSwitchRow (dip) + 1; }

// No templates file and no folder in the way, whatever ran before in this process.
void freshFolder()
{
    // deleteFile removes a plain file standing at the folder's path, or the folder if it is empty.
    // A folder with files in it stays, which is why the template file and the copies kept aside
    // are deleted one by one after it.
    const auto folder = userTemplateFile().getParentDirectory();
    folder.deleteFile();
    userTemplateFile().deleteFile();
    for (const auto& kept : vell::testkit::keptGenerations (userTemplateFile(), "bad"))
        kept.deleteFile();
}

void writeFile (const juce::String& text)
{
    // The folder has to exist before the text can be written. A failed ASSERT leaves this helper
    // but not the test that called it, so the test goes on after the failure is recorded.
    userTemplateFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (userTemplateFile().replaceWithText (text));
}
} // namespace

TEST (DipTemplates, FactoryTable)
{
    const auto& factory = getFactoryDipTemplates();
    ASSERT_EQ (factory.size(), 12u);
    EXPECT_EQ (factory[0].name, "RISING TIDE");
    EXPECT_EQ (factory[0].shape, RampShape::rise);
    EXPECT_EQ (factory[0].rate, 6);
    EXPECT_FLOAT_EQ (factory[0].depths[0], 0.35f);
    EXPECT_FLOAT_EQ (factory[0].depths[4], 0.3f);
    EXPECT_FLOAT_EQ (factory[0].depths[14], 0.25f);
    EXPECT_EQ (factory[3].rate, 4); // BREATH, 1 BAR
    EXPECT_FLOAT_EQ (factory[3].depths[11], 0.2f);
    EXPECT_EQ (factory[6].rate, 2); // FLOCK, 1/4
    EXPECT_EQ (factory[11].name, "DEEP WATER");
    EXPECT_FLOAT_EQ (factory[11].depths[15], -0.5f);
    // Zero depth means the DIP is off, so this counts the DIPs a template switches on; a new
    // factory entry needs two or more to pass.
    for (const auto& t : factory)
    {
        int on = 0;
        for (float d : t.depths)
            on += d != 0.0f ? 1 : 0;
        EXPECT_GE (on, 2) << t.name;
    }
}

TEST (DipTemplates, ApplyAndCapture)
{
    // DIP 2 starts on with a depth of its own, so the test can tell a switch that is turned off
    // from a depth that is overwritten.
    auto values = defaultValues();
    values[onRow (2)] = 1.0f; // SCAN on, left off by the template
    values[depthRow (2)] = -0.7f;
    values[depthRow (1)] = 0.9f;

    const auto& tide = getFactoryDipTemplates()[0];
    const auto applied = applyDipTemplate (values, tide);
    // Shape and rate are stored as plain numbers in the value array: rise is 2, and rate 6 goes in
    // as 6.
    EXPECT_EQ (applied[P::ramp_shape], 2.0f);
    EXPECT_EQ (applied[P::ramp_rate], 6.0f);
    EXPECT_EQ (applied[onRow (1)], 1.0f);
    EXPECT_FLOAT_EQ (applied[depthRow (1)], 0.35f);
    EXPECT_EQ (applied[onRow (2)], 0.0f) << "depth 0 turns the DIP off";
    EXPECT_EQ (applied[depthRow (2)], -0.7f) << "and keeps its knob";

    const auto captured = captureDipTemplate (applied, "X");
    // DIP 2 still has -0.7 on its knob, but its switch is off, so capture records 0. The switch
    // decides, not the depth row.
    EXPECT_EQ (captured.depths[1], 0.0f);
    EXPECT_FLOAT_EQ (captured.depths[0], 0.35f);

    // On at depth 0 is captured as 0.01, so applying keeps it on; shape and rate truncate.
    values[onRow (18)] = 1.0f;
    values[depthRow (18)] = 0.0f;
    values[P::ramp_shape] = 4.9f;
    values[P::ramp_rate] = 7.6f;
    const auto t = captureDipTemplate (values, "MINE");
    EXPECT_EQ (t.name, "MINE");
    EXPECT_FLOAT_EQ (t.depths[17], 0.01f);
    EXPECT_EQ (t.shape, RampShape::sine);
    EXPECT_EQ (t.rate, 7);
    EXPECT_EQ (applyDipTemplate (defaultValues(), t)[onRow (18)], 1.0f);
}

TEST (DipTemplates, FindMatchesWithinHalfAPercentAndTakesTheFirst)
{
    // The match compares depths with a tolerance of 0.005. The two nudges add up: 0.0049 is still
    // inside, 0.0069 is outside, and no match gives an empty name.
    const auto& factory = getFactoryDipTemplates();
    auto values = applyDipTemplate (defaultValues(), factory[4]);
    EXPECT_EQ (findDipTemplate (values, factory), "SNOWFALL");

    values[depthRow (4)] += 0.0049f;
    EXPECT_EQ (findDipTemplate (values, factory), "SNOWFALL");
    values[depthRow (4)] += 0.002f;
    EXPECT_EQ (findDipTemplate (values, factory), "");

    // Both copies fit the values equally well, so the order of the list alone picks FIRST.
    auto a = captureDipTemplate (values, "FIRST");
    auto b = a;
    b.name = "SECOND";
    EXPECT_EQ (findDipTemplate (values, { a, b }), "FIRST");
    // A rate off by one is enough to lose the match even though all depths agree, so the search
    // moves on to SECOND.
    a.rate += 1;
    EXPECT_EQ (findDipTemplate (values, { a, b }), "SECOND");
}

TEST (DipTemplates, SavedFileReadsBackAndStillMatches)
{
    freshFolder();
    EXPECT_TRUE (loadUserDipTemplates().empty()) << "no file reads as none";

    // These depths have more decimals than the file keeps. -0.30049 is written as -0.300 and
    // 0.12345 as 0.123, errors under 0.0005, which the 0.005 tolerance of the match absorbs after
    // reading back.
    auto values = defaultValues();
    values[P::ramp_shape] = 6.0f;
    values[P::ramp_rate] = 3.0f;
    values[onRow (3)] = 1.0f;
    values[depthRow (3)] = -0.30049f;
    values[onRow (17)] = 1.0f;
    values[depthRow (17)] = 0.12345f;
    const auto mine = captureDipTemplate (values, "MY WIND 1");
    ASSERT_TRUE (saveUserDipTemplates ({ mine, getFactoryDipTemplates()[1] }));

    const auto text = userTemplateFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<VELL_BRISANCA_DIP_TEMPLATES>"));
    // The first four depths in order, with DIP 3 the one that is on. The next check takes DIPs 17
    // and 18, and its closing quote proves the list ends there.
    EXPECT_TRUE (text.contains ("0.000 0.000 -0.300 0.000")) << text;
    EXPECT_TRUE (text.contains ("0.123 0.000\"")) << text;
    EXPECT_FALSE (text.contains ("-0.000"));

    const auto read = loadUserDipTemplates();
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0].name, "MY WIND 1");
    EXPECT_EQ (read[0].shape, RampShape::drift);
    EXPECT_EQ (read[0].rate, 3);
    // Compared with the unrounded values from before the save, so this covers the rounding and the
    // tolerance together.
    EXPECT_EQ (findDipTemplate (values, read), "MY WIND 1");
    EXPECT_EQ (read[1].name, "SLOW TIDE");
}

TEST (DipTemplates, ReaderCases)
{
    // Six elements go in and three come out. The root's name doesn't matter, and a template tag is
    // taken in either case. Those with a missing or empty name are skipped, as is the OTHER tag,
    // though it has a name.
    freshFolder();
    writeFile ("<?xml version=\"1.0\"?>\n<ANYTHING>"
               "<template name=\"LOW\" depths=\"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 -0.1 -0.2 -0.3 -0.4 -0.5 -0.6 -0.7 -0.8\"/>"
               "<TEMPLATE name=\"WILD\" shape=\"9\" rate=\"-3\" depths=\"2.5  x -4 0.25 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\"/>"
               "<TEMPLATE shape=\"2\" depths=\"0.5\"/>"
               "<TEMPLATE name=\"\" depths=\"0.5\"/>"
               "<OTHER name=\"NOT ME\"/>"
               "<TEMPLATE name=\"SHAPED\" shape=\"3abc\" rate=\" 7\"/>"
               "</ANYTHING>");
    const auto read = loadUserDipTemplates();
    ASSERT_EQ (read.size(), 3u);

    EXPECT_EQ (read[0].name, "LOW");
    EXPECT_EQ (read[0].shape, RampShape::bounce) << "absent shape reads 1";
    EXPECT_EQ (read[0].rate, 4) << "absent rate reads 4";
    EXPECT_FLOAT_EQ (read[0].depths[16], -0.8f);
    EXPECT_EQ (read[0].depths[17], 0.0f) << "17 depths leave DIP 18 at 0";

    // Numbers out of range are pulled to the nearest end: shape 9 becomes drift, the number 6, and
    // rate -3 becomes 0.
    EXPECT_EQ (read[1].shape, RampShape::drift);
    EXPECT_EQ (read[1].rate, 0);
    // Depths are held to -1 to 1. Splitting at each space gives 20 tokens here for 18 DIPs: 2.5,
    // an empty one, x, -4, 0.25 and then 1 to 15. The empty token uses up a place, so x lands on
    // DIP 3 and -4 on DIP 4; the surplus at the end does no harm.
    EXPECT_EQ (read[1].depths[0], 1.0f) << "2.5 reads 1";
    EXPECT_EQ (read[1].depths[1], 0.0f) << "two spaces give an empty token";
    EXPECT_EQ (read[1].depths[2], 0.0f) << "not a number";
    EXPECT_EQ (read[1].depths[3], -1.0f);
    EXPECT_FLOAT_EQ (read[1].depths[4], 0.25f);

    // Leading digits count and the letters after them are dropped, so 3abc reads 3, and a space
    // before the 7 is passed over. A template without depths is still accepted.
    EXPECT_EQ (read[2].name, "SHAPED");
    EXPECT_EQ (read[2].shape, RampShape::fall);
    EXPECT_EQ (read[2].rate, 7);
}

TEST (DipTemplates, FilesThatGiveNoTemplatesAreKeptAsideBeforeASave)
{
    freshFolder();
    const auto file = userTemplateFile();
    // Writing an empty file first creates the folder, which the older bad file needs in order to
    // be saved beside it.
    writeFile ("");
    ASSERT_TRUE (file.getSiblingFile ("DIP Templates.xml.bad").replaceWithText ("an older bad file"));

    const char* const cases[] = {
        "not xml at all",
        "<?xml version=\"1.0\"?><!DOCTYPE x><X><TEMPLATE name=\"A\"/></X>",
        "<X><TEMPLATE name=\"HALF WRITTEN\"",
        "<html><body>another kind of file</body></html>",
        "<VELL_BRISANCA_DIP_TEMPLATES><TEMPLATE shape=\"2\"/></VELL_BRISANCA_DIP_TEMPLATES>", // none has a name
    };
    // The plain .bad name is already taken, so the first case must land in "bad 2" and the fifth
    // in "bad 6". The counter rises before the comparison for that reason.
    int generation = 1;
    for (const char* text : cases)
    {
        SCOPED_TRACE (text);
        writeFile (text);
        // Loading reports no templates but leaves the file where it is; the save that follows
        // moves it aside and then writes a fresh one. Were the move skipped, the user's damaged
        // text would be lost at this point.
        EXPECT_TRUE (loadUserDipTemplates().empty());
        ASSERT_TRUE (saveUserDipTemplates ({ getFactoryDipTemplates()[2] }));
        ASSERT_EQ (loadUserDipTemplates().size(), 1u);

        ++generation;
        EXPECT_EQ (file.getSiblingFile ("DIP Templates.xml.bad " + juce::String (generation)).loadFileAsString(), text);
        EXPECT_EQ (file.getSiblingFile ("DIP Templates.xml.bad").loadFileAsString(), "an older bad file");
    }

    // A NUL inside the root's tag hides the templates from the parser.
    const char withNul[] = "<X\0><TEMPLATE name=\"HIDDEN\"/></X>";
    // Written as raw bytes, since a string would end at the NUL. Taking 1 off sizeof drops the
    // literal's own terminator and keeps the NUL in the middle.
    ASSERT_TRUE (file.replaceWithData (withNul, sizeof (withNul) - 1));
    EXPECT_TRUE (loadUserDipTemplates().empty());
    // Saving an empty list also keeps the unreadable file first.
    ASSERT_TRUE (saveUserDipTemplates ({}));
    EXPECT_TRUE (vell::testkit::keptBeside (file, "bad", { withNul, sizeof (withNul) - 1 }));

    // A readable file, even an empty list of ours, is simply written over.
    const auto kept = vell::testkit::keptGenerations (file, "bad").size();
    // The file now holds an empty list written by the save above. It gives no templates either,
    // but it is readable, so the count of kept files must not grow.
    ASSERT_TRUE (saveUserDipTemplates ({ getFactoryDipTemplates()[0] }));
    ASSERT_TRUE (saveUserDipTemplates ({}));
    ASSERT_TRUE (saveUserDipTemplates ({ getFactoryDipTemplates()[1] }));
    EXPECT_EQ (vell::testkit::keptGenerations (file, "bad").size(), kept);
    EXPECT_EQ (loadUserDipTemplates()[0].name, getFactoryDipTemplates()[1].name);
}

TEST (DipTemplates, HostileFilesNeitherCrashNorHoldTheReadAndSurviveTheNextSave)
{
    freshFolder();
    // The reader is driven through two callbacks: one loads and returns the number of templates,
    // the other loads, adds one and saves, the way a user's next save would.
    vell::testkit::FileReader reader { userTemplateFile(), "VELL_BRISANCA_DIP_TEMPLATES", {},
                                       [] { return (int) loadUserDipTemplates().size(); },
                                       []
                                       {
                                           auto templates = loadUserDipTemplates();
                                           templates.push_back (getFactoryDipTemplates()[3]);
                                           saveUserDipTemplates (templates);
                                       } };
    vell::testkit::expectAttacksHandled (reader, 100000);
    vell::testkit::expectFifoHandled (reader);

    // The fuzz run starts from the bytes of a valid file, written by the real save with all
    // factory templates, so the seed has the form the reader expects.
    ASSERT_TRUE (saveUserDipTemplates (getFactoryDipTemplates()));
    ASSERT_TRUE (reader.file.loadFileAsData (reader.seed));
    vell::testkit::fuzzReader (reader, "DIP templates", 911, 400);
}

TEST (DipTemplates, OnlyTemplatesTheReaderTakesBackAreSaved)
{
    freshFolder();
    const auto cyrillic = vell::testkit::lettersFrom (0x0430, 250);
    ASSERT_TRUE (saveUserDipTemplates ({ captureDipTemplate (defaultValues(), cyrillic) }));
    EXPECT_TRUE (userTemplateFile().loadFileAsString().contains (cyrillic)) << "letters as letters";
    ASSERT_EQ (loadUserDipTemplates().size(), 1u);
    EXPECT_EQ (loadUserDipTemplates()[0].name, cyrillic);

    // A name too costly to read, or past the file's bound: the save says it
    // couldn't, and the file saved before stays.
    juce::MemoryBlock before;
    // The bytes on disk are the reference; the file still holds the Cyrillic template saved above.
    ASSERT_TRUE (userTemplateFile().loadFileAsData (before));
    // An ampersand is escaped as &amp; in XML, so a run of them grows fivefold in the file. The
    // other name has 1,048,576 letters.
    for (const auto& name : { juce::String::repeatedString ("&", vell::testkit::costlyAmpersands), juce::String::repeatedString ("A", 1 << 20) })
    {
        // One bad name refuses the whole list: the factory template beside it isn't written
        // either.
        EXPECT_FALSE (saveUserDipTemplates ({ getFactoryDipTemplates()[0], captureDipTemplate (defaultValues(), name) }));
        juce::MemoryBlock after;
        ASSERT_TRUE (userTemplateFile().loadFileAsData (after));
        EXPECT_EQ (after, before);
    }
}

TEST (DipTemplates, SaveFailsWhenTheFolderCannotBeMade)
{
    freshFolder();
    const auto folder = userTemplateFile().getParentDirectory();
    // The parent is made first so that a plain file can then take the folder's place. The folder
    // may hold files from the lines before, hence deleteRecursively. With a file at that path no
    // directory can be created.
    folder.getParentDirectory().createDirectory();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));
    EXPECT_FALSE (saveUserDipTemplates ({ getFactoryDipTemplates()[0] }));
    EXPECT_EQ (folder.loadFileAsString(), "a file where the folder should be");
    // Cleared again so that later tests in this process can make the folder.
    folder.deleteFile();
}
