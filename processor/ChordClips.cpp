// The player's chord clip kept in step with the chord parameters, and new
// chord ideas. Message thread only.

#include "processor/VellBrisancaProcessor.h"

#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>

using namespace vell::brisanca;

namespace
{
// The values a clip is built from, in the order they are hashed. CHORDS
// itself, GATE, HUMAN, RUN and the rings and sparks take no part.
constexpr int chordValueIds[] = {
    P::player_key,   P::player_scale,   P::player_octave, P::chord_style,   P::chord_voicing,    P::chord_size,
    P::chord_length, P::chord_count,    P::chord_seed,    P::chord_bright,  P::chord_tension,    P::chord_mystery,
    P::chord_melancholy, P::chord_borrow, P::chord_strum, P::chord_bass,   P::chord_melody,
};

// FNV-1a (64 bits) over the chord values in thousandths, each mixed in whole.
std::uint64_t hashChordValues (const std::array<float, numParams>& values)
{
    std::uint64_t h = 14695981039346656037ull;
    for (int id : chordValueIds)
    {
        const double thousandths = (double) values[(size_t) id] * 1000.0;
        const double bounded = std::isfinite (thousandths) ? std::clamp (thousandths, -1.0e18, 1.0e18) : 0.0;
        h = (h ^ (std::uint64_t) std::llround (bounded)) * 1099511628211ull;
    }
    return h;
}
} // namespace

void VellBrisancaProcessor::runChords()
{
    std::array<float, numParams> values {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        values[i] = rawValues[i]->load();

    const auto nowMs = millisecondCounter();

    // Replaced clips go first, so one replaced in this tick lives at least until the next.
    retiredClips.freeReleased (nowMs, audioEpoch);

    // With CHORDS off the published clip stays as it is.
    if (values[(size_t) P::chords_on] < 0.5f && chordClip != nullptr)
        return;

    const auto hash = hashChordValues (values);
    if (hash == chordHash && chordClip != nullptr)
        return;

    chordHash = hash;
    std::unique_ptr<const ChordClip> clip = buildChordClip (values);
    player.clip.exchange (clip.get());
    retiredClips.retire (std::move (chordClip), nowMs, audioEpoch);
    chordClip = std::move (clip);
}

void VellBrisancaProcessor::newChordIdea()
{
    std::array<float, numParams> values {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        values[i] = rawValues[i]->load();

    const int current = enginemath::truncated (values[(size_t) P::chord_seed]);
    auto& random = juce::Random::getSystemRandom();
    int next = 1 + random.nextInt (9999);
    while (next == current)
        next = 1 + random.nextInt (9999);
    values[(size_t) P::chord_seed] = (float) next;

    recordParameterChanges();
    undoManager.beginNewTransaction ("NEW CHORDS");
    setValues (values, false);

    postStatus ("CHORDS  |  IDEA " + juce::String (next) + "   (UNDO BRINGS THE LAST ONE BACK)");
}
