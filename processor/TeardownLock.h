#pragma once

// The message manager's lock, held from the start of the processor's
// destructor until its last member is gone when a host deletes it on a thread
// of its own. The upkeep timer ticks on the message thread; stopping the timer
// does not wait for a tick already running, and a tick that went on after the
// members were freed would write into freed memory. Holding the lock waits for
// that tick to end, and no other starts before the processor is gone. On the
// message thread (or with no message manager) nothing is held: no tick can run
// meanwhile.

#include <juce_events/juce_events.h>

#include <optional>

namespace vell
{
class TeardownLock
{
public:
    // Takes the lock unless this thread is the message thread, or already holds it.
    void take()
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (messages != nullptr && ! messages->isThisTheMessageThread()
            && ! messages->currentThreadHasLockedMessageManager())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace vell
