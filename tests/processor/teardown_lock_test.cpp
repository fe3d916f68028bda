// A host that deletes the processor on a thread of its own while the upkeep
// tick runs on the message thread: the deletion waits for the tick to end.

#include "processor/VellBrisancaProcessor.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// What the parked tick and the host's thread tell each other. It lives outside
// the processor, which is gone while the tick still reads it.
struct Meeting
{
    std::atomic<bool> armed { true };
    std::atomic<bool> parked { false };
    std::atomic<bool> deleting { false };
    std::atomic<bool> deleted { false };
    std::atomic<bool> deletedDuringTick { false };
};

Meeting meeting;

// A processor whose next tick stops at its start (where it reads the clock)
// until the host's thread has begun deleting it, then gives the deletion ample
// room to finish before it goes on.
class ParkingProcessor : public VellBrisancaProcessor
{
public:
    ~ParkingProcessor() override { meeting.deleting = true; }

protected:
    juce::uint32 millisecondCounter() const override
    {
        if (meeting.armed.exchange (false))
        {
            meeting.parked = true;
            vell::testkit::waitUntil ([] { return meeting.deleting.load(); });
            // Were nothing holding the deletion, it would end well within this.
            vell::testkit::waitUntil ([] { return meeting.deleted.load(); }, 0.5);
            meeting.deletedDuringTick = meeting.deleted.load();
        }
        return juce::Time::getMillisecondCounter();
    }
};
} // namespace

TEST (TeardownLock, AProcessorDeletedOnAHostThreadWaitsForTheRunningTick)
{
    for (auto* flag : { &meeting.parked, &meeting.deleting, &meeting.deleted, &meeting.deletedDuringTick })
        *flag = false;
    meeting.armed = true;
    auto processor = std::make_unique<ParkingProcessor>();
    std::thread host ([&]
    {
        vell::testkit::waitUntil ([] { return meeting.parked.load(); });
        processor.reset();
        meeting.deleted = true;
    });

    // The ticks run here, on the message thread.
    EXPECT_TRUE (vell::testkit::pumpUntil ([] { return meeting.deleted.load(); }));
    host.join();
    EXPECT_FALSE (meeting.deletedDuringTick.load()) << "the processor was deleted under a running tick";
}
