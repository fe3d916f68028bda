// Retirement of objects the audio thread reads by pointer: nothing is freed
// while a block that may read it runs, nor while the engine still holds it
// between blocks, nor before 2000 ms; a host that stops calling the audio
// callback neither frees a held object nor keeps unheld ones forever.

#include "processor/Retired.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vell::brisanca;

namespace
{
struct Thing
{
    int value = 0;
};

using Owner = std::shared_ptr<const Thing>;

// A retired list of one object, and a weak view to see when it is freed.
struct Fixture
{
    AudioEpoch audio;
    RetiredList<Owner> list;
    std::weak_ptr<const Thing> watch;

    const Thing* retireNew (juce::uint32 nowMs)
    {
        auto thing = std::make_shared<const Thing>();
        watch = thing;
        const auto* raw = thing.get();
        list.retire (std::move (thing), nowMs, audio);
        return raw;
    }

    void block (std::initializer_list<const Thing*> held = {})
    {
        audio.beginBlock();
        audio.endBlock (held.begin(), (int) held.size());
    }

    bool freed() const { return watch.expired(); }
};
} // namespace

TEST (Retired, ABlockThatMayReadTheObjectKeepsItUntilTheBlockEnds)
{
    Fixture f;
    f.block();
    f.audio.beginBlock(); // a block is running: it may have loaded the old pointer
    f.retireNew (1000);

    f.list.freeReleased (9000, f.audio);
    EXPECT_FALSE (f.freed()) << "freed while a block that may read it runs";

    f.audio.endBlock<Thing> (nullptr, 0);
    f.list.freeReleased (9000, f.audio);
    EXPECT_TRUE (f.freed());
}

TEST (Retired, AnObjectTheEngineKeepsBetweenBlocksStaysUntilItLetsGo)
{
    Fixture f;
    const Thing* kept = nullptr;
    {
        auto thing = std::make_shared<const Thing>();
        kept = thing.get();
        f.block ({ kept }); // grains started on it
        f.watch = thing;
        f.list.retire (std::move (thing), 1000, f.audio);
    }

    // Blocks go on while grains still read it, and the host then stops calling
    // the audio callback for a long time: it must stay.
    for (int i = 0; i < 5; ++i)
        f.block ({ kept });
    for (juce::uint32 t = 1000; t < 100000; t += 33)
        f.list.freeReleased (t, f.audio);
    EXPECT_FALSE (f.freed());

    // The grains end: the next tick frees it.
    f.block();
    f.list.freeReleased (100000, f.audio);
    EXPECT_TRUE (f.freed());
}

TEST (Retired, RetiredWhileNoBlockRunsIsFreedWithoutWaitingForAnotherBlock)
{
    // A host in bypass: the last block held nothing of it, and none has run since.
    Fixture f;
    f.block();
    f.retireNew (1000);
    f.list.freeReleased (3000, f.audio);
    EXPECT_FALSE (f.freed()) << "2000 ms is not yet more than 2000 ms";
    f.list.freeReleased (3001, f.audio);
    EXPECT_TRUE (f.freed());
}

TEST (Retired, AgeIsAnUnsignedDifferenceSoTheCounterMayWrap)
{
    Fixture f;
    f.retireNew (0xFFFFFF00u);
    f.list.freeReleased (0xFFFFFF00u + 2000u, f.audio); // wrapped past zero, 2000 ms old
    EXPECT_FALSE (f.freed());
    f.list.freeReleased (0xFFFFFF00u + 2001u, f.audio);
    EXPECT_TRUE (f.freed());
}

TEST (Retired, AListTooLongToPublishReleasesNothingUntilItShrinks)
{
    Fixture f;
    f.block();
    f.retireNew (0);

    std::vector<const Thing*> many;
    std::vector<Thing> others (AudioEpoch::maxHeld + 1);
    for (auto& o : others)
        many.push_back (&o);
    f.audio.beginBlock();
    f.audio.endBlock (many.data(), (int) many.size());
    f.list.freeReleased (5000, f.audio);
    EXPECT_FALSE (f.freed());

    f.block ({ many[0], many[1] });
    f.list.freeReleased (5000, f.audio);
    EXPECT_TRUE (f.freed());
}

TEST (Retired, EntriesLeaveInAnyOrderTheOthersKeepTheirs)
{
    Fixture f;
    auto a = std::make_shared<const Thing> (Thing { 1 });
    auto b = std::make_shared<const Thing> (Thing { 2 });
    auto c = std::make_shared<const Thing> (Thing { 3 });
    const Thing* bRaw = b.get();
    f.block ({ bRaw });
    f.list.retire (a, 0, f.audio);
    f.list.retire (b, 0, f.audio);
    f.list.retire (c, 4000, f.audio);
    f.list.retire (nullptr, 0, f.audio); // nothing to keep
    a.reset();
    c.reset();

    f.list.freeReleased (5000, f.audio);
    ASSERT_EQ (f.list.size(), 2u);
    EXPECT_EQ (f.list.getEntries()[0].object->value, 2); // still held by the engine
    EXPECT_EQ (f.list.getEntries()[1].object->value, 3); // too young
}
