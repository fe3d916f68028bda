// The shore's nearest-stone query, ranking, folder choice and the processor's
// choice of the shore folder at start.
#include "processor/VellBrisancaProcessor.h"
#include "shore/Shore.h"
#include "tests/OutsideFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>


using vell::brisanca::Shore;

namespace
{
Shore::Stone stone (float x, float y, int type)
{
    Shore::Stone s;
    s.x = x;
    s.y = y;
    s.type = type;
    return s;
}

// Waits for the shore's listening job to publish (false only on a hang).
bool waitDone (const Shore& shore)
{
    return vell::testkit::waitUntil ([&] { return shore.done.load(); });
}
} // namespace

TEST (ShoreModel, NearestStonesByDistanceThenIndex)
{
    Shore shore;
    {
        const juce::ScopedLock sl (shore.lock);
        shore.stones.add (stone (0.9f, 0.9f, 1));
        shore.stones.add (stone (0.4f, 0.5f, 2));
        shore.stones.add (stone (0.6f, 0.5f, 1)); // same distance as stone 1
        shore.stones.add (stone (0.5f, 0.1f, 3));
    }

    EXPECT_EQ (shore.nearestN (0.5f, 0.5f, 2, 0), (juce::Array<int> { 1, 2 }));
    EXPECT_EQ (shore.nearestN (0.5f, 0.5f, 10, 0), (juce::Array<int> { 1, 2, 3, 0 }));
    EXPECT_EQ (shore.nearestN (0.5f, 0.5f, 10, 1u << 1), (juce::Array<int> { 2, 0 }));
    EXPECT_TRUE (shore.nearestN (0.5f, 0.5f, 10, 1u << 7).isEmpty());
    EXPECT_TRUE (shore.nearestN (0.5f, 0.5f, 0, 0).isEmpty());
}

TEST (ShoreModel, SpreadRanksBrightnessAndPunch)
{
    juce::Array<Shore::Stone> one { Shore::Stone {} };
    Shore::spread (one);
    EXPECT_EQ (one[0].x, 0.5f);
    EXPECT_EQ (one[0].y, 0.5f);

    juce::Array<Shore::Stone> three;
    for (auto [b, p] : { std::pair { 3.0f, 0.1f }, std::pair { 1.0f, 0.3f }, std::pair { 2.0f, 0.2f } })
    {
        Shore::Stone s;
        s.brightness = b;
        s.punch = p;
        three.add (s);
    }
    Shore::spread (three);
    EXPECT_EQ (three[0].x, 1.0f);
    EXPECT_EQ (three[1].x, 0.0f);
    EXPECT_EQ (three[2].x, 0.5f);
    EXPECT_EQ (three[0].y, 0.0f);
    EXPECT_EQ (three[1].y, 1.0f);
    EXPECT_EQ (three[2].y, 0.5f);
}

TEST (ShoreModel, SetFolderClearsAndListensOnlyToFolders)
{
    Shore shore;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Sounds");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    shore.setFolder (folder, false);
    EXPECT_TRUE (waitDone (shore));
    EXPECT_EQ (shore.folder, folder);
    const int generation = shore.generation.load();

    // The same folder in other letter case, with stones: nothing happens.
    {
        const juce::ScopedLock sl (shore.lock);
        shore.stones.add (stone (0.5f, 0.5f, 0));
        shore.loaded[0] = nullptr;
    }
    shore.setFolder (juce::File (folder.getFullPathName().toUpperCase()), false);
    EXPECT_EQ (shore.generation.load(), generation);
    EXPECT_EQ (shore.getStones().size(), 1);

    // Forced, it listens again and forgets the old stones and cache.
    shore.setFolder (folder, true);
    EXPECT_EQ (shore.generation.load(), generation + 1);
    EXPECT_TRUE (waitDone (shore));
    EXPECT_TRUE (shore.getStones().isEmpty());
    EXPECT_TRUE (shore.loaded.empty());

    // A path that is no folder leaves the shore empty and done.
    shore.setFolder (folder.getChildFile ("missing"), false);
    EXPECT_TRUE (shore.done.load());
    EXPECT_TRUE (shore.getStones().isEmpty());
}

TEST (ShoreModel, ProcessorTakesTheStoredFolderOnlyWhenItExists)
{
    const auto settings = vell::brisanca::settingsFile();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory().wasOk());
    const auto folder = settings.getParentDirectory().getChildFile ("My Shore");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    settings.replaceWithText ("  " + folder.getFullPathName() + "\n");
    {
        VellBrisancaProcessor p;
        EXPECT_EQ (p.shoreFolder, folder.getFullPathName());
        EXPECT_EQ (p.shore.folder, folder);
    }

    // A deleted folder falls back to the factory folder, missing here as well.
    ASSERT_TRUE (folder.deleteRecursively());
    {
        VellBrisancaProcessor p;
        EXPECT_FALSE (Shore::factoryFolder().exists());
        EXPECT_TRUE (p.shoreFolder.isEmpty());
        EXPECT_TRUE (p.shore.done.load());
    }

    // A FIFO in the file's place (or a file far too long) never holds the
    // processor: it starts as without a stored folder.
    ASSERT_TRUE (vell::testkit::makeFifo (settings));
    EXPECT_TRUE (vell::testkit::returnsByItself (settings.getParentDirectory(), [] { VellBrisancaProcessor p; }));
    EXPECT_TRUE (vell::testkit::isFifo (settings));
    settings.deleteFile();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (settings.replaceWithText (folder.getFullPathName() + juce::String::repeatedString (" ", 1 << 20)));
    {
        VellBrisancaProcessor p;
        EXPECT_TRUE (p.shoreFolder.isEmpty());
    }
    settings.deleteFile();
}
