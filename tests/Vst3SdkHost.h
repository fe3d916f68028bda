#pragma once

// The built VST3 as a host sees it through the SDK's interfaces alone: its
// module loaded and entered, its factory asked for the instrument's component,
// and streams that behave as a host's own may (the framework's hosting hands a
// plug-in a stream of its own making, which never answers "false" to a read).

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace vell::testkit
{
// How a host's stream reads.
struct StreamHabit
{
    const char* what = "";
    bool sizeable = true;            // it answers for ISizeableStream
    Steinberg::int64 claimsOver = 0; // the size it claims beyond the bytes it holds (fewer when below 0)
    int mostPerRead = 0;             // the most bytes a read gives; 0 for as many as asked
    bool falseWhenShort = false;     // a read that gives fewer bytes than asked answers kResultFalse
    bool standsStill = false;        // a read gives the bytes from where the last one began: it never moves on
    bool saysAllGiven = false;       // a read says it gave all it was asked for, zeros past the end included
};

// Bytes as a host's stream, read with a habit, or written to by getState. It
// lives on the stack of the call that uses it.
class HostStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit HostStream (juce::MemoryBlock held = {}, StreamHabit habitToUse = {}) : bytes (std::move (held)), habit (habitToUse) {}

    const juce::MemoryBlock& written() const { return bytes; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** obj) override
    {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual (wanted, FUnknown_iid) || FUnknownPrivate::iidEqual (wanted, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (habit.sizeable && FUnknownPrivate::iidEqual (wanted, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        auto count = juce::jlimit ((Steinberg::int64) 0, (Steinberg::int64) bytes.getSize() - position, (Steinberg::int64) juce::jmax (0, numBytes));
        if (habit.mostPerRead > 0)
            count = juce::jmin (count, (Steinberg::int64) habit.mostPerRead);
        if (count > 0)
            std::memcpy (buffer, juce::addBytesToPointer (bytes.getData(), position), (size_t) count);
        if (! habit.standsStill)
            position += count;
        if (habit.saysAllGiven && count < numBytes)
        {
            std::memset (juce::addBytesToPointer (buffer, count), 0, (size_t) (numBytes - count));
            count = numBytes;
        }
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;
        return habit.falseWhenShort && count < numBytes ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        if ((size_t) position + (size_t) numBytes > bytes.getSize())
            bytes.setSize ((size_t) position + (size_t) numBytes);
        std::memcpy (juce::addBytesToPointer (bytes.getData(), position), buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto from = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (Steinberg::int64) bytes.getSize();
        if (from + pos < 0 || from + pos > (Steinberg::int64) bytes.getSize())
            return Steinberg::kInvalidArgument;
        position = from + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) bytes.getSize() + habit.claimsOver;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

private:
    juce::MemoryBlock bytes;
    StreamHabit habit;
    Steinberg::int64 position = 0;
    std::atomic<Steinberg::uint32> references { 1 };
};

// The VST3 module in a bundle, loaded and entered as a host does, until it
// goes; its components go first.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& bundle)
    {
        const auto library = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        const auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        entered = entry != nullptr && entry (handle);
        const auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        if (entered && getFactory != nullptr)
            factory = Steinberg::owned (getFactory());
    }

    ~Vst3Module()
    {
        if (handle == nullptr)
            return;
        factory = nullptr;
        if (const auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")); entered && exit != nullptr)
            exit();
        dlclose (handle);
    }

    // A new component of the module's instrument, initialised without a host
    // context; none when the factory makes none.
    Steinberg::IPtr<Steinberg::Vst::IComponent> createComponent()
    {
        using namespace Steinberg;
        if (factory == nullptr)
            return {};
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;
            void* made = nullptr;
            if (factory->createInstance (info.cid, Vst::IComponent_iid, &made) != kResultOk || made == nullptr)
                return {};
            auto component = owned (static_cast<Vst::IComponent*> (made));
            if (component->initialize (nullptr) != kResultOk)
                return {};
            return component;
        }
        return {};
    }

    // The component's edit controller, made by the factory and initialised
    // without a host context; none when the factory makes none.
    Steinberg::IPtr<Steinberg::Vst::IEditController> createController (Steinberg::Vst::IComponent& component)
    {
        using namespace Steinberg;
        TUID classId {};
        void* made = nullptr;
        if (factory == nullptr || component.getControllerClassId (classId) != kResultOk
            || factory->createInstance (classId, Vst::IEditController_iid, &made) != kResultOk || made == nullptr)
            return {};
        auto controller = owned (static_cast<Vst::IEditController*> (made));
        if (controller->initialize (nullptr) != kResultOk)
            return {};
        return controller;
    }

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
};

// A component and its controller connected both ways, as a host pairs them,
// until this goes.
class ConnectedPair
{
public:
    ConnectedPair (Steinberg::Vst::IComponent& c, Steinberg::Vst::IEditController& e)
        : component (c), controller (e)
    {
        using namespace Steinberg;
        void* one = nullptr;
        void* other = nullptr;
        component.queryInterface (Vst::IConnectionPoint_iid, &one);
        controller.queryInterface (Vst::IConnectionPoint_iid, &other);
        componentPoint = owned (static_cast<Vst::IConnectionPoint*> (one));
        controllerPoint = owned (static_cast<Vst::IConnectionPoint*> (other));
        connected = componentPoint != nullptr && controllerPoint != nullptr
                    && componentPoint->connect (controllerPoint) == kResultOk
                    && controllerPoint->connect (componentPoint) == kResultOk;
    }

    ~ConnectedPair()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            controllerPoint->disconnect (componentPoint);
            componentPoint->disconnect (controllerPoint);
        }
        controllerPoint = nullptr;
        componentPoint = nullptr;
        controller.terminate();
    }

    bool connected = false;

private:
    Steinberg::Vst::IComponent& component;
    Steinberg::Vst::IEditController& controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
};

// The controller's parameter that moves the program, and its number of steps;
// none (kNoParamId) when it has none.
inline std::pair<Steinberg::Vst::ParamID, int> programParameter (Steinberg::Vst::IEditController& controller)
{
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == Steinberg::kResultOk && (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0)
            return { info.id, info.stepCount };
    }
    return { Steinberg::Vst::kNoParamId, 0 };
}

// Parameter changes as a host hands them to process() and takes them back:
// one queue a parameter, its points in order. Lives on the stack of the block.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        explicit Queue (Steinberg::Vst::ParamID idToUse) : id (idToUse) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return Steinberg::kResultFalse;
            std::tie (offset, value) = points[(size_t) index];
            return Steinberg::kResultTrue;
        }
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
        {
            index = getPointCount();
            points.emplace_back (offset, value);
            return Steinberg::kResultTrue;
        }

        Steinberg::Vst::ParamID id;
        std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    };

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
                return &queues[(index = (Steinberg::int32) i)];
        index = getParameterCount();
        return &queues.emplace_back (id);
    }

    // The last value each parameter's queue holds.
    std::map<Steinberg::Vst::ParamID, double> lastValues() const
    {
        std::map<Steinberg::Vst::ParamID, double> values;
        for (const auto& queue : queues)
            if (! queue.points.empty())
                values[queue.id] = queue.points.back().second;
        return values;
    }

    std::vector<Queue> queues;
};

// A component set up, active and processing stereo blocks as a host runs it.
class ProcessingComponent
{
public:
    static constexpr int blockSize = 256;

    explicit ProcessingComponent (Steinberg::Vst::IComponent& c) : component (c)
    {
        using namespace Steinberg;
        void* made = nullptr;
        component.queryInterface (Vst::IAudioProcessor_iid, &made);
        processor = owned (static_cast<Vst::IAudioProcessor*> (made));
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 44100.0 };
        ready = processor != nullptr && processor->setupProcessing (setup) == kResultOk && component.setActive (true) == kResultOk;
        if (ready)
            processor->setProcessing (true);
    }

    ~ProcessingComponent()
    {
        if (ready)
        {
            processor->setProcessing (false);
            component.setActive (false);
        }
    }

    // One block with `in` as the host's parameter changes; what the
    // component reports back.
    ParameterChanges process (ParameterChanges in)
    {
        using namespace Steinberg;
        std::vector<float> samples ((size_t) blockSize * 4, 0.0f);
        float* inputs[] = { samples.data(), samples.data() + blockSize };
        float* outputs[] = { samples.data() + 2 * blockSize, samples.data() + 3 * blockSize };
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;

        ParameterChanges out;
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &out;
        processor->process (data);
        return out;
    }

    bool ready = false;

private:
    Steinberg::Vst::IComponent& component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
};

// What a component's getState writes.
inline juce::MemoryBlock stateOf (Steinberg::Vst::IComponent& component)
{
    HostStream out;
    if (component.getState (&out) != Steinberg::kResultOk)
        return {};
    return out.written();
}
} // namespace vell::testkit
