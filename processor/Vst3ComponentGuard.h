#pragma once

// The VST3 component a host holds, with its restore guarded. The framework's
// VST3 restore reads its private data (the bypass) from the end of the chunk
// by a size the chunk claims, and subtracts that size unchecked: a damaged
// claim has it read far before the chunk, and hand the instrument a size made
// from the claim. Only where the host hands over the chunk is it whole, so the
// check sits there: the framework lets a processor answer for any interface of
// its component (VST3ClientExtensions), and for IComponent the instrument
// answers with this guard. Every call goes on to the framework's component;
// setState reads the host's stream first (to the size it states, or no
// further than the largest chunk of ours when it states none), mends a claim
// that does not fit (mendVst3PrivateDataClaim) and hands the framework the
// bytes it checked, inside the processor's own watch on the restore.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace vell::brisanca
{
namespace vst3guard
{
class GuardedComponent;
}

class Vst3ComponentGuard
{
public:
    // What runs the framework's restore it is handed (the processor's
    // restoreForHost), on the host's thread.
    using Restore = std::function<void (const std::function<void()>&)>;

    explicit Vst3ComponentGuard (Restore restoreAround);
    ~Vst3ComponentGuard();

    // What the processor answers when the framework's VST3 component asks it
    // for an interface (VST3ClientExtensions::queryIAudioProcessor): the guard
    // for IComponent, once the component is known; nothing (-1) otherwise, so
    // the framework answers itself. The framework's component makes itself the
    // processor's play head when it creates it, which is how it is found.
    int32_t query (const juce::AudioProcessor& processor, const Steinberg::TUID iid, void** obj);

private:
    std::unique_ptr<vst3guard::GuardedComponent> component;
};
} // namespace vell::brisanca
