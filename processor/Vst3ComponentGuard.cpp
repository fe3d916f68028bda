#include "processor/Vst3ComponentGuard.h"

#include "processor/HostStateDecoding.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The SDK's names are used unqualified only in here.
namespace vell::brisanca::vst3guard
{
using namespace Steinberg;

bool sameId (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

// Bytes as a host's stream, for the framework's restore to read. It lives on
// the stack of the call that reads it: references come and go, nothing frees it.
class BytesStream final : public IBStream, public ISizeableStream
{
public:
    explicit BytesStream (juce::MemoryBlock bytesToRead) : bytes (std::move (bytesToRead)) {}

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (sameId (wanted, FUnknown_iid) || sameId (wanted, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (sameId (wanted, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = (int32) juce::jlimit ((int64) 0, (int64) bytes.getSize() - position, (int64) juce::jmax (0, numBytes));
        if (count > 0)
            std::memcpy (buffer, juce::addBytesToPointer (bytes.getData(), position), (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }
    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;
        return kNotImplemented;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto from = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.getSize();
        if ((mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) || from + pos < 0 || from + pos > (int64) bytes.getSize())
            return kInvalidArgument;
        position = from + pos;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultTrue;
    }
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.getSize();
        return kResultTrue;
    }
    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

private:
    juce::MemoryBlock bytes;
    int64 position = 0;
    std::atomic<uint32> references { 1 };
};

// The size a host's stream says it has, when the framework would ask for it
// all in one read: a size above 0 and below 100 MB (some hosts give junk for
// it), from any host but one whose size the framework does not trust; 0 when
// the stream is read in blocks instead.
size_t sizeToAskFor (IBStream& stream, const juce::PluginHostType& host)
{
    constexpr int64 largestSize = 100 * 1024 * 1024;
    if (host.isFruityLoops())
        return 0;
    void* sizeable = nullptr;
    if (stream.queryInterface (ISizeableStream_iid, &sizeable) != kResultOk || sizeable == nullptr)
        return 0;
    int64 size = 0;
    const bool known = static_cast<ISizeableStream*> (sizeable)->getStreamSize (size) == kResultOk;
    static_cast<ISizeableStream*> (sizeable)->release();
    return known && size > 0 && size < largestSize ? (size_t) size : 0;
}

// The most bytes a chunk of ours takes: the largest host state the instrument
// reads, eight zero bytes, the framework's private data (the bypass, well
// under a kilobyte), its size and its name.
constexpr size_t largestChunk = (size_t) maxHostStateBytes + 8 + 1024 + 8 + vst3PrivateDataName.size();

// True when a read that gave `given` bytes with `answer` lets the reading go
// on: it gave bytes and said it went well (the one host whose answers the
// framework does not trust, only the bytes count).
bool readGoesOn (int32 given, tresult answer, const juce::PluginHostType& host)
{
    return given > 0 && (answer == kResultTrue || host.isWavelab());
}

// What a host's stream holds from its start; nothing when it cannot go back
// to its start. A stream whose size is known is read as the framework reads
// it, up to that size and never past it: one read asks for all of it (a
// stream that gives nothing then is read in blocks, as there), and further
// reads ask for the rest while they give bytes, for a host may give less a
// read. Every byte a read says it gave is kept, whatever it answers, for a
// host may answer "false" to a read that gives fewer bytes than asked; that
// answer, or a read that gives nothing, ends the reading. A stream without a
// size is read in blocks, no further than the largest chunk of ours: one
// that holds more is too large, and `tooLarge` says so.
std::optional<juce::MemoryBlock> wholeStream (IBStream& stream, bool& tooLarge)
{
    tooLarge = false;
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return std::nullopt;

    const juce::PluginHostType host;
    juce::MemoryBlock bytes;
    size_t held = 0;

    if (const auto size = sizeToAskFor (stream, host); size > 0)
    {
        bytes.setSize (size);
        while (held < size)
        {
            int32 given = 0;
            const auto answer = stream.read (juce::addBytesToPointer (bytes.getData(), held), (int32) (size - held), &given);
            held += (size_t) juce::jlimit (0, (int32) (size - held), given);
            if (! readGoesOn (given, answer, host))
                break;
        }
        if (held > 0)
        {
            bytes.setSize (held);
            return bytes;
        }
    }

    constexpr size_t blockSize = 4096;
    for (;;)
    {
        if (held > largestChunk)
        {
            tooLarge = true;
            return juce::MemoryBlock();
        }
        const auto asked = std::min (blockSize, largestChunk + 1 - held);
        if (bytes.getSize() < held + asked)
            bytes.setSize (std::min (std::max (held + asked, bytes.getSize() * 2), largestChunk + 1));

        int32 given = 0;
        const auto answer = stream.read (juce::addBytesToPointer (bytes.getData(), held), (int32) asked, &given);
        held += (size_t) juce::jlimit (0, (int32) asked, given);
        if (! readGoesOn (given, answer, host))
            break;
    }
    bytes.setSize (held);
    return bytes;
}

// Forwards every call to the framework's component. Its references are the
// component's: it belongs to the processor, which the framework deletes only
// after the component.
class GuardedComponent final : public Vst::IComponent
{
public:
    std::atomic<Vst::IComponent*> inner { nullptr };
    Vst3ComponentGuard::Restore restoreAround;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override { return inner.load()->queryInterface (wanted, obj); }
    uint32 PLUGIN_API addRef() override { return inner.load()->addRef(); }
    uint32 PLUGIN_API release() override
    {
        // The last release deletes the component, the processor and this.
        auto* component = inner.load();
        return component->release();
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return inner.load()->initialize (context); }
    tresult PLUGIN_API terminate() override { return inner.load()->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return inner.load()->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return inner.load()->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return inner.load()->getBusCount (type, dir); }
    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return inner.load()->getBusInfo (type, dir, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return inner.load()->getRoutingInfo (inInfo, outInfo);
    }
    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return inner.load()->activateBus (type, dir, index, state);
    }
    tresult PLUGIN_API setActive (TBool state) override { return inner.load()->setActive (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return inner.load()->getState (state); }

    // The framework reads the chunk it is handed here; it gets the bytes the
    // host's stream held, checked, and mended where its private data's size
    // does not fit.
    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return inner.load()->setState (state);
        try
        {
            bool tooLarge = false;
            auto chunk = wholeStream (*state, tooLarge);
            if (! chunk)
                return kResultFalse; // as the framework answers a stream it cannot read from its start
            if (tooLarge)
                *chunk = bytesOfFaultyStateText (StateTextFault::tooLarge); // which the instrument refuses as too large
            mendVst3PrivateDataClaim (*chunk);
            BytesStream checked (std::move (*chunk));
            tresult result = kResultFalse;
            restoreAround ([&] { result = inner.load()->setState (&checked); });
            return result;
        }
        catch (const std::bad_alloc&)
        {
            return kOutOfMemory; // the host's stream said a size there is no memory for
        }
    }
};
} // namespace vell::brisanca::vst3guard

namespace vell::brisanca
{
Vst3ComponentGuard::Vst3ComponentGuard (Restore restoreAround) : component (std::make_unique<vst3guard::GuardedComponent>())
{
    component->restoreAround = std::move (restoreAround);
}
Vst3ComponentGuard::~Vst3ComponentGuard() = default;

int32_t Vst3ComponentGuard::query (const juce::AudioProcessor& processor, const Steinberg::TUID iid, void** obj)
{
    namespace Vst = Steinberg::Vst;
    if (obj == nullptr || ! vst3guard::sameId (iid, Vst::IComponent_iid))
        return -1;

    // The framework answers IComponent too, and says so in a debug build's log;
    // ours is the one it hands out.
    auto* framework = dynamic_cast<Vst::IComponent*> (processor.getPlayHead());
    if (framework == nullptr)
        return -1;
    component->inner.store (framework);
    component->addRef();
    *obj = static_cast<Vst::IComponent*> (component.get());
    return Steinberg::kResultOk;
}
} // namespace vell::brisanca
