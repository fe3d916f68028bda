#pragma once

// How objects the audio thread reads by plain pointer (wall, audition and scrub
// sounds, tempo analyses, chord clips) are let go of safely.
//
// The message thread publishes a new object by atomic exchange and moves the
// old one into a RetiredList instead of freeing it. An entry is freed only when
// both hold:
//   - it is older than 2000 ms by the millisecond counter (a margin for the
//     views and jobs that were handed the old pointer), and
//   - the audio thread can no longer reach it. A wall clock alone cannot tell:
//     grains and the players keep their sound between blocks, and a host may
//     stop calling the audio callback for any time (bypass, offline render
//     slower than real time) while those pointers wait.
//
// AudioEpoch gives the second answer. The audio callback advances its counter
// at the start and at the end of every block (odd while a block runs) and, just
// before the end, lists the objects it keeps between blocks. An object retired
// at epoch e (the counter read after the pointer was replaced) is unreachable
// once the counter is even, at least e, and the list published with that count
// does not hold it: blocks that start after the replacement load only the new
// pointer, and the list of the last finished block is exactly what the engine
// still holds until the next block starts.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vell::brisanca
{
class AudioEpoch
{
public:
    static constexpr int maxHeld = 32;

    // Audio thread (or a preparation, while no block runs): a block starts.
    void beginBlock() noexcept { counter.fetch_add (1); }

    // Audio thread: the block ends holding `count` objects between blocks.
    // A count above maxHeld means "more than can be listed": nothing is
    // released until a later block holds fewer.
    template <typename T>
    void endBlock (const T* const* objects, int count) noexcept
    {
        const int listed = std::clamp (count, 0, maxHeld);
        for (int i = 0; i < listed; ++i)
            held[i].store (static_cast<const void*> (objects[i]));
        heldCount.store (count);
        counter.fetch_add (1);
    }

    // The count to stamp a retirement with; read it after the pointer was replaced.
    uint64_t now() const noexcept { return counter.load(); }

    // Message thread: whether the audio thread can no longer reach `object`,
    // replaced at epoch `stamp`. False while a block runs or the list is cut.
    bool released (const void* object, uint64_t stamp) const noexcept
    {
        const uint64_t before = counter.load();
        if ((before & 1) != 0 || before < stamp)
            return false;

        const int count = heldCount.load();
        bool holds = count > maxHeld;
        for (int i = 0; i < count && ! holds; ++i)
            holds = held[i].load() == object;

        // A block that started meanwhile may be rewriting the list.
        return counter.load() == before && ! holds;
    }

private:
    std::atomic<uint64_t> counter { 0 };
    std::atomic<int> heldCount { 0 };
    std::atomic<const void*> held[maxHeld] {};
};

// Replaced objects waiting to be freed, oldest first. `Owner` is an owning
// pointer (shared or unique); dropping the entry drops that ownership.
template <typename Owner>
class RetiredList
{
public:
    static constexpr juce::uint32 minimumAgeMs = 2000;

    struct Entry
    {
        Owner object;
        juce::uint32 retiredMs = 0; // millisecond counter when it was replaced
        uint64_t epoch = 0;         // AudioEpoch count when it was replaced
    };

    // Keeps `object` (replaced just now, after its pointer was swapped out). Null is ignored.
    void retire (Owner object, juce::uint32 nowMs, const AudioEpoch& audio)
    {
        if (object != nullptr)
            entries.push_back ({ std::move (object), nowMs, audio.now() });
    }

    // Frees every entry more than 2000 ms old (unsigned 32-bit difference)
    // that the audio thread can no longer reach; the others stay in order.
    void freeReleased (juce::uint32 nowMs, const AudioEpoch& audio)
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const Entry& e)
                                       {
                                           return nowMs - e.retiredMs > minimumAgeMs
                                                  && audio.released (e.object.get(), e.epoch);
                                       }),
                       entries.end());
    }

    bool holds (const void* object) const
    {
        return std::any_of (entries.begin(), entries.end(), [object] (const Entry& e) { return e.object.get() == object; });
    }

    size_t size() const noexcept { return entries.size(); }
    bool empty() const noexcept { return entries.empty(); }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    std::vector<Entry> entries;
};
} // namespace vell::brisanca
