/*
 * Drives the plug-in bundle through its raw VST3 interfaces with calls a host should not make, and
 * checks that each one is refused and leaves nothing changed. Each group builder (factory,
 * process, bus, connection, null answer) turns a table of cases into Rows. A Row's run lambda
 * builds its own fresh BundleFactory, RawPair or HostedInstance, takes a snapshot of what a host
 * can observe, makes the bad call and records every mismatch in a Findings. The single test
 * gathers all rows and runs each either in-process or, when endedTheHost is set, inside a gtest
 * death-test child that exits nonzero on any finding. HostBuffers give each direction two spare
 * channels filled with a marker, so any write outside the declared channels shows up.
 */
#include "support/InterfaceOf.h"
#include "support/PluginHost.h"
#include "tools/HostedVst3Component.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <sstream>
#include <string>
#include <vector>

// Every raw VST3 entry a host can call, given what the plug-in does not have: class indices and
// null ids at the factory, broken counts and arrays in process(), bus directions and media types
// that do not exist, messages and connection points that are not the peer's, and null pointers
// for answers. Each call must return an error (or, for a block whose counts merely do not match,
// silence) and leave state, parameter values, buses and output as they were.

namespace vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;

namespace
{
// Used both to prepare instances and to build the sine and the transport context that the test
// itself generates.
constexpr double rate = 48000.0;
// Samples per prepared block. HostBuffers defaults to it, so constructing HostBuffers with twice
// this gives the block longer than prepared.
constexpr int blockSize = 512;
// Marker written into every host buffer sample before a block. An output sample still equal to it
// after process() was never written by the plug-in.
constexpr float untouched = 9.0f;
// The largest int32, used as an index or direction far past anything the plug-in has.
constexpr int32 intMax = std::numeric_limits<int32>::max();
// The most negative int32. Unlike -1, its negation overflows, so it tests sign handling separately
// from a plain negative value.
constexpr int32 intMin = std::numeric_limits<int32>::min();

// The only two codes counted as saying no. Any other answer fails the check, kResultOk included.
bool isRefusal (tresult result)
{
    return result == Steinberg::kResultFalse || result == Steinberg::kInvalidArgument;
}

/** Collects what a row found wrong; empty when the row holds. */
struct Findings
{
    // Appends one line per failed expectation, so a row reports all of its failures at once
    // instead of stopping at the first.
    void expect (bool holds, const std::string& what)
    {
        if (! holds)
            text += what + "\n";
    }
    // The numeric tresult goes into the line, so a non-error answer shows what the plug-in
    // actually returned.
    void expectRefused (tresult result, const std::string& call)
    {
        expect (isRefusal (result), call + " answered " + std::to_string (result) + ", not an error");
    }
    // Newline-separated failures. The test treats an empty text as a pass, and in the child case
    // writes it to stderr before exiting.
    std::string text;
};

/** The reference count of a test-side VST3 object, which deletes it when the last reference goes. */
template <typename Derived> struct RefCounted
{
    // The count is atomic, so addRef and release may come from different threads without losing
    // updates.
    Steinberg::uint32 add() { return ++count; }
    // Deletes through the Derived pointer so the most-derived destructor runs. The object goes
    // when the count reaches zero, and the remaining count is returned as IUnknown-style release
    // expects.
    Steinberg::uint32 remove()
    {
        const auto left = --count;
        if (left == 0)
            delete static_cast<Derived*> (this);
        return left;
    }
    // Starts at one: the code that calls new holds the first reference and drops it with release()
    // once the call under test is done.
    std::atomic<Steinberg::uint32> count{1};
};

// addRef, release and a queryInterface that answers FUnknown and the one interface named.
#define HOSTILE_TEST_REFCOUNT(Interface)                                                                               \
    Steinberg::uint32 PLUGIN_API addRef() override                                                                     \
    {                                                                                                                  \
        return add();                                                                                                  \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API release() override                                                                    \
    {                                                                                                                  \
        return remove();                                                                                               \
    }                                                                                                                  \
    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override                                 \
    {                                                                                                                  \
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid) ||                                              \
            Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))                                      \
        {                                                                                                              \
            add();                                                                                                     \
            *obj = static_cast<Interface*> (this);                                                                     \
            return Steinberg::kResultOk;                                                                               \
        }                                                                                                              \
        *obj = nullptr;                                                                                                \
        return Steinberg::kNoInterface;                                                                                \
    }

/** A message whose attribute list is missing. */
struct MessageWithoutAttributes : vst::IMessage, RefCounted<MessageWithoutAttributes>
{
    // Answers only IMessage and FUnknown. Any other query gets kNoInterface and a null out
    // pointer.
    HOSTILE_TEST_REFCOUNT (vst::IMessage)
    Steinberg::FIDString PLUGIN_API getMessageID() override { return "TextMessage"; }
    void PLUGIN_API setMessageID (Steinberg::FIDString) override {}
    // Null where a host's message gives an attribute list. The rows require the receiver to refuse
    // the message instead of reading attributes from it.
    vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }
};

/** A connection point of the host's that passes what it is told on to `target` (a host's proxy). */
struct ForwardingPoint : vst::IConnectionPoint, RefCounted<ForwardingPoint>
{
    // forwardTo may be null, in which case notify answers kResultFalse instead of forwarding.
    explicit ForwardingPoint (vst::IConnectionPoint* forwardTo)
        : target (forwardTo)
    {
    }
    HOSTILE_TEST_REFCOUNT (vst::IConnectionPoint)
    tresult PLUGIN_API connect (vst::IConnectionPoint*) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API disconnect (vst::IConnectionPoint*) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API notify (vst::IMessage* message) override
    {
        // Passes the message on unchanged and returns the target's own answer, so the rows see the
        // real component's or controller's verdict.
        return target != nullptr ? target->notify (message) : Steinberg::kResultFalse;
    }
    // Not reference-counted by this proxy. In the rows the RawPair that owns the target outlives
    // the proxy, which is released first.
    vst::IConnectionPoint* target;
};

/** One parameter change at the start of the block. */
struct OneParameterChange : vst::IParameterChanges, vst::IParamValueQueue, RefCounted<OneParameterChange>
{
    // Serves as both the change list and its single queue, so getParameterData (0) hands back this
    // same object.
    OneParameterChange (vst::ParamID parameter, double normalised)
        : id (parameter)
        , value (normalised)
    {
    }
    // Only IParameterChanges is answered by query. The queue side is reached solely through
    // getParameterData.
    HOSTILE_TEST_REFCOUNT (vst::IParameterChanges)
    int32 PLUGIN_API getParameterCount() override { return 1; }
    // Index 0 is the only queue. Any other index gives null, matching the count of one.
    vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? this : nullptr; }
    // Read-only: adding queues or points is refused, so the plug-in can only read the single
    // point.
    vst::IParamValueQueue* PLUGIN_API addParameterData (const vst::ParamID&, int32&) override { return nullptr; }
    vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // The one point sits at sample offset 0 with the value given at construction. Every other
    // index is refused and leaves offset and point untouched.
    tresult PLUGIN_API getPoint (int32 index, int32& offset, vst::ParamValue& point) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = 0;
        point = value;
        return Steinberg::kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, vst::ParamValue, int32&) override { return Steinberg::kResultFalse; }

    vst::ParamID id;
    double value;
};

/** The bundle's factory, through the module that the framework's hosting has loaded. */
class BundleFactory
{
public:
    // keeper is declared before module and factory, so it is initialised first and the framework's
    // hosting has already loaded the library when dlopen looks for it.
    BundleFactory()
        : keeper (PluginHost::createInstance())
    {
        // The Linux bundle layout: <bundle>/Contents/x86_64-linux/<bundle name without
        // extension>.so.
        const auto library =
            juce::File (PluginHost::bundlePath())
                .getChildFile ("Contents/x86_64-linux")
                .getChildFile (juce::File (PluginHost::bundlePath()).getFileNameWithoutExtension() + ".so");
        // With RTLD_NOLOAD, dlopen returns a handle only if the library is already in the process,
        // taking another reference to it instead of loading it again. It returns null if keeper
        // could not load it.
        module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        // GetPluginFactory is the entry every VST3 module exports. The factory it returns is
        // released by this object's destructor.
        auto getFactory =
            module != nullptr ? reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory")) : nullptr;
        factory = getFactory != nullptr ? getFactory() : nullptr;
    }
    // The factory reference goes before the dlopen handle. keeper, destroyed after this body,
    // still holds the module while both are dropped.
    ~BundleFactory()
    {
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
            dlclose (module);
    }
    // Both accessors return null when loading failed.
    Steinberg::IPluginFactory* operator->() const { return factory; }
    Steinberg::IPluginFactory* get() const { return factory; }

    /** The class id of the audio component. */
    bool componentClass (Steinberg::TUID cid) const
    {
        // Returns the first class whose category is the audio effect class, skipping the
        // controller class by its category. The loop also stops at once on a null factory, so it
        // returns false there or when no class matches.
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info{};
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                // TUID is a fixed 16-byte array, copied whole into the caller's.
                std::memcpy (cid, info.cid, sizeof (Steinberg::TUID));
                return true;
            }
        }
        return false;
    }

private:
    // The framework's hosting loads the module; this only takes another reference to it.
    std::unique_ptr<juce::AudioPluginInstance> keeper;
    // Handle from the RTLD_NOLOAD dlopen, closed in the destructor.
    void* module = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

/** A component and an edit controller made from the bundle's factory as a host makes them, with a
    host context that allocates messages, so that the connection between them is the test's own. */
class RawPair
{
public:
    // Builds the pair in host order: component from the factory, initialised with the host
    // context, then the controller class named by the component, the controller, and its
    // initialisation. Each failure returns early and leaves the later pointers null, so isReady()
    // reports false.
    RawPair()
    {
        Steinberg::TUID componentClass{}, controllerClass{};
        if (factory.get() == nullptr || ! factory.componentClass (componentClass) ||
            factory->createInstance (componentClass, vst::IComponent::iid, reinterpret_cast<void**> (&component)) !=
                Steinberg::kResultOk)
            return;
        component->initialize (hostContext);
        if (component->getControllerClassId (controllerClass) != Steinberg::kResultOk ||
            factory->createInstance (controllerClass,
                                     vst::IEditController::iid,
                                     reinterpret_cast<void**> (&controller)) != Steinberg::kResultOk)
            return;
        controller->initialize (hostContext);
        // Each connection point is queried from its own object. If either is missing, isReady() is
        // false and the rows stop after recording it.
        componentPoint = interfaceOf<vst::IConnectionPoint> (component);
        controllerPoint = interfaceOf<vst::IConnectionPoint> (controller);
        processor = interfaceOf<vst::IAudioProcessor> (component);
    }

    // Tears down in reverse order of building: both directions are disconnected, then the
    // controller is terminated and released before the component.
    ~RawPair()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            controllerPoint->disconnect (componentPoint);
            componentPoint->disconnect (controllerPoint);
        }
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    // Rows use the component, the controller and both points once this holds.
    bool isReady() const { return componentPoint != nullptr && controllerPoint != nullptr && processor != nullptr; }

    /** Connected to each other directly, as a host that hands each the other's own point. */
    bool connectDirectly()
    {
        // Each point is told of the other, as a host does. The && stops at the first refusal and
        // leaves the second direction unconnected.
        return componentPoint->connect (controllerPoint) == Steinberg::kResultOk &&
               controllerPoint->connect (componentPoint) == Steinberg::kResultOk;
    }

    /** Whether the component still tells its controller that the host is playing: while it does,
        a controller edit waits for the host's parameter queue and does not reach the processor. */
    bool linkHolds()
    {
        // Marks the host as playing, moves the controller's first parameter far from its current
        // value and compares component state before and after. For example, at 0.3 it moves to
        // 0.9, and at 0.7 it moves to 0.1. Unchanged state shows the edit waited for the host's
        // queue.
        setPlaying (true);
        const auto before = state();
        const auto id = firstParameter();
        const auto current = controller->getParamNormalized (id);
        controller->setParamNormalized (id, current < 0.5 ? 0.9 : 0.1);
        const auto after = state();
        // Puts the parameter and the transport back, so a second linkHolds call starts from the
        // same state as the first.
        controller->setParamNormalized (id, current);
        setPlaying (false);
        // An empty before-state means getState failed, and that counts as not holding, since two
        // failed reads would otherwise compare equal.
        return ! before.empty() && before == after;
    }

    std::string state()
    {
        // Serialises the component's state into a memory stream. Returns an empty string if
        // getState fails.
        Steinberg::MemoryStream stream;
        if (component->getState (&stream) != Steinberg::kResultOk)
            return {};
        return std::string (stream.getData(), static_cast<size_t> (stream.getSize()));
    }

    /** A message from the host with an integer attribute. */
    vst::IMessage* messageWithInteger (const char* id, const char* attribute, Steinberg::int64 value)
    {
        // Every caller releases the message after notify.
        auto* message = new vst::HostMessage();
        message->setMessageID (id);
        message->getAttributes()->setInt (attribute, value);
        return message;
    }

    // Declared first, so it is destroyed after the host context, and after the destructor body has
    // released the component and controller whose code lives in the module.
    BundleFactory factory;
    // The SDK's host application counts no references: it lives as long as the pair.
    std::unique_ptr<vst::HostApplication> hostContextOwner = std::make_unique<vst::HostApplication>();
    // Raw pointer handed to initialize(). The unique_ptr above owns the object for the pair's
    // lifetime.
    vst::HostApplication* hostContext = hostContextOwner.get();
    vst::IComponent* component = nullptr;
    vst::IEditController* controller = nullptr;
    vst::IConnectionPoint* componentPoint = nullptr;
    vst::IConnectionPoint* controllerPoint = nullptr;
    vst::IAudioProcessor* processor = nullptr;

private:
    // Id of parameter index 0. If getParameterInfo fails, info stays zeroed and id 0 is used.
    vst::ParamID firstParameter() const
    {
        vst::ParameterInfo info{};
        controller->getParameterInfo (0, info);
        return info.id;
    }

    /** A flush block that carries only the transport state. */
    void setPlaying (bool playing)
    {
        // Only the transport state and sample rate are set. The default-constructed ProcessData
        // carries zero samples and no buses, which is the flush the doc comment names.
        vst::ProcessContext context{};
        context.state = playing ? vst::ProcessContext::kPlaying : 0;
        context.sampleRate = rate;
        vst::ProcessData data;
        data.symbolicSampleSize = vst::kSample32;
        data.processContext = &context;
        processor->process (data);
    }
};

/** Host buffers for one stereo bus each way, each channel array two channels longer than declared
    and every sample a marker the plug-in must not touch unless it was given the channel. */
struct HostBuffers
{
    // Four channels per direction: two declared, two spare. Both bus entries of a direction share
    // one pointer array, so a second bus declared by the host points at the same two channels.
    explicit HostBuffers (int numSamples = blockSize)
        : samples (numSamples)
        , in (4, std::vector<float> (static_cast<size_t> (numSamples), untouched))
        , out (4, std::vector<float> (static_cast<size_t> (numSamples), untouched))
    {
        for (size_t c = 0; c < 4; ++c)
        {
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        // Two bus entries are filled so that cases raising numInputs or numOutputs to 2 still hand
        // the plug-in a well-formed second bus instead of uninitialised memory.
        for (auto* bus : {&inBuses[0], &inBuses[1]})
        {
            bus->numChannels = 2;
            bus->channelBuffers32 = inPointers;
        }
        for (auto* bus : {&outBuses[0], &outBuses[1]})
        {
            bus->numChannels = 2;
            bus->channelBuffers32 = outPointers;
        }
    }

    /** A sine on both inputs; the outputs set to the marker. */
    void fill (int blockIndex)
    {
        // The phase continues across blocks through the sample index blockIndex*samples + i. For
        // example, block 1 starts at index 512, so consecutive blocks form one unbroken 440 Hz
        // sine of amplitude 0.5.
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                in[c][static_cast<size_t> (i)] = static_cast<float> (
                    0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (blockIndex * samples + i) / rate));
        // All four outputs, spares included, go back to the marker, so each block's check sees
        // only that block's writes.
        for (auto& channel : out)
            std::fill (channel.begin(), channel.end(), untouched);
    }

    /** A well-formed block: one bus each way, as set up. */
    vst::ProcessData block()
    {
        // A 32-bit real-time block with one bus each way. Parameter changes and process context
        // are left empty for the caller to set.
        vst::ProcessData data;
        data.processMode = vst::kRealtime;
        data.symbolicSampleSize = vst::kSample32;
        data.numSamples = samples;
        data.numInputs = 1;
        data.inputs = inBuses;
        data.numOutputs = 1;
        data.outputs = outBuses;
        return data;
    }

    // Exact comparison: the marker, or 0.0f for silence, must survive bit for bit.
    bool outputIs (size_t channel, float value) const
    {
        return std::all_of (out[channel].begin(), out[channel].end(), [value] (float s) { return s == value; });
    }

    // Root mean square over every sample of one output channel. For example, a full sine of
    // amplitude 0.5 gives about 0.354.
    float rms (size_t channel) const
    {
        double sum = 0.0;
        for (const auto s : out[channel])
            sum += static_cast<double> (s) * s;
        return static_cast<float> (std::sqrt (sum / samples));
    }

    // Per-channel sample count, which both fill() and rms() use.
    int samples;
    std::vector<std::vector<float>> in, out;
    float* inPointers[4];
    float* outPointers[4];
    vst::AudioBusBuffers inBuses[2], outBuses[2];
};

/** A hosted instance, stereo in and out, prepared, with the raw interfaces a host holds. */
struct HostedInstance
{
    // The instance is created, given a 2-in, 2-out layout, prepared, and then has to play before
    // any row uses it. ready stays false if creation, layout, the raw processor or playback fails.
    HostedInstance()
        : instance (PluginHost::createInstance (rate, blockSize))
    {
        if (instance == nullptr || ! PluginHost::setLayout (*instance, 2, 2))
            return;
        instance->prepareToPlay (rate, blockSize);
        component = zozavodi::hostedVst3Component (*instance);
        // Every raw call in the rows goes through this interface of the component.
        processor = interfaceOf<vst::IAudioProcessor> (component);
        // The framework's hosting keeps its controller to itself; units come from one of our own.
        ready = processor != nullptr && plays();
    }
    ~HostedInstance()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    /** Whether a quarter of a second of sine comes out on both channels, written by the plug-in. */
    bool plays()
    {
        // 24 blocks of 512 samples at 48 kHz is 12288 samples, about a quarter second, which gives
        // the output time to rise before the last block is measured.
        HostBuffers buffers;
        for (int b = 0; b < 24; ++b)
        {
            buffers.fill (b);
            auto data = buffers.block();
            // Only kResultTrue counts. Any other answer on a well-formed block means the instance
            // does not play.
            if (processor->process (data) != Steinberg::kResultTrue)
                return false;
        }
        // The outputs start every block as the marker: a bus the plug-in stopped writing keeps it.
        return ! buffers.outputIs (0, untouched) && ! buffers.outputIs (1, untouched) && buffers.rms (0) > 0.01f &&
               buffers.rms (0) < 2.0f && buffers.rms (1) > 0.01f && buffers.rms (1) < 2.0f;
    }

    /** What a host can see: the saved state, every parameter value, and each bus as the plug-in
        describes and arranges it. */
    std::string observable()
    {
        // Concatenates the state as base64, every parameter value, and, for each media type and
        // direction, the bus count plus each bus's channel count, flags, bus type and arrangement.
        // Comparing two snapshots as strings detects any change to these.
        std::ostringstream text;
        text << PluginHost::getComponentState (*instance).toBase64Encoding();
        for (auto* parameter : instance->getParameters())
            text << " " << parameter->getValue();
        for (const auto type : {vst::kAudio, vst::kEvent})
            for (const auto direction : {vst::kInput, vst::kOutput})
            {
                text << " | " << component->getBusCount (type, direction);
                for (int32 index = 0; index < component->getBusCount (type, direction); ++index)
                {
                    vst::BusInfo info{};
                    component->getBusInfo (type, direction, index, info);
                    vst::SpeakerArrangement arrangement = 0;
                    // Event buses have no speaker arrangement, so theirs stays 0 in the text.
                    if (type == vst::kAudio)
                        processor->getBusArrangement (direction, index, arrangement);
                    text << " " << info.channelCount << "/" << info.flags << "/" << info.busType << "/" << arrangement;
                }
            }
        return text.str();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    vst::IComponent* component = nullptr;
    vst::IAudioProcessor* processor = nullptr;
    bool ready = false;
};

// The VST3 ParamID of MasterGain as the hosting maps it, converted from the string the helper
// returns.
vst::ParamID masterGainId()
{
    return static_cast<vst::ParamID> (PluginHost::vst3ParameterId ("MasterGain").getLargeIntValue());
}

// One named check. Rows from every group share this shape so the test can run them in a single
// loop.
struct Row
{
    std::string name;
    // Rows whose call ended the host before it was mended run in a child process of their own, so
    // that a regression fails that row instead of ending the whole test program.
    bool endedTheHost;
    // Fills the Findings. An empty text afterwards means the row passed.
    std::function<void (Findings&)> run;
};

//==============================================================================
std::vector<Row> factoryRows()
{
    // Indices to probe: -1, 2 (one past the last of two classes), and both int32 extremes.
    std::vector<Row> rows;
    for (const auto index : {-1, 2, intMax, intMin})
    {
        const auto ended = index != 2; // == countClasses() read 8 bytes past the list, silently
        const auto name = std::to_string (index);
        // Fills the answer struct with 0x5a bytes and returns a check that every byte is still
        // 0x5a. The check captures info by reference, so it must run while info is still in scope.
        const auto untouchedInfo = [] (auto& info)
        {
            std::memset (&info, 0x5a, sizeof (info));
            return [&info]
            {
                const auto* bytes = reinterpret_cast<const unsigned char*> (&info);
                return std::all_of (bytes, bytes + sizeof (info), [] (unsigned char b) { return b == 0x5a; });
            };
        };
        // The same bad index goes to all three versions of the factory's class-info call.
        rows.push_back ({"getClassInfo (" + name + ")",
                         ended,
                         [index, untouchedInfo] (Findings& findings)
                         {
                             BundleFactory factory;
                             // A count of two is what makes index 2 the first one out of range.
                             findings.expect (factory->countClasses() == 2, "the factory has two classes");
                             Steinberg::PClassInfo info;
                             const auto isUntouched = untouchedInfo (info);
                             findings.expectRefused (factory->getClassInfo (index, &info), "getClassInfo");
                             findings.expect (isUntouched(), "the answer was written to");
                         }});
        rows.push_back ({"getClassInfo2 (" + name + ")",
                         ended,
                         [index, untouchedInfo] (Findings& findings)
                         {
                             BundleFactory factory;
                             auto* factory2 = interfaceOf<Steinberg::IPluginFactory2> (factory.get());
                             Steinberg::PClassInfo2 info;
                             const auto isUntouched = untouchedInfo (info);
                             findings.expectRefused (factory2->getClassInfo2 (index, &info), "getClassInfo2");
                             findings.expect (isUntouched(), "the answer was written to");
                         }});
        rows.push_back ({"getClassInfoUnicode (" + name + ")",
                         ended,
                         [index, untouchedInfo] (Findings& findings)
                         {
                             BundleFactory factory;
                             auto* factory3 = interfaceOf<Steinberg::IPluginFactory3> (factory.get());
                             Steinberg::PClassInfoW info;
                             const auto isUntouched = untouchedInfo (info);
                             findings.expectRefused (factory3->getClassInfoUnicode (index, &info),
                                                     "getClassInfoUnicode");
                             findings.expect (isUntouched(), "the answer was written to");
                         }});
    }

    // Which of createInstance's three arguments is passed as null.
    enum class Missing
    {
        classId,
        interfaceId,
        result
    };
    // Only the null class id runs in-process. The null interface id and null result rows run in a
    // child process.
    for (const auto missing : {Missing::classId, Missing::interfaceId, Missing::result})
        rows.push_back ({missing == Missing::classId       ? "createInstance (null class id)"
                         : missing == Missing::interfaceId ? "createInstance (null interface id)"
                                                           : "createInstance (null result)",
                         missing != Missing::classId,
                         [missing] (Findings& findings)
                         {
                             BundleFactory factory;
                             Steinberg::TUID cid{};
                             findings.expect (factory.componentClass (cid), "the factory names its component");
                             void* object = nullptr;
                             const Steinberg::FIDString componentInterface = vst::IComponent::iid;
                             // createInstance takes the class id as a character pointer, hence the
                             // reinterpret_cast of the TUID.
                             const auto result = factory->createInstance (
                                 missing == Missing::classId ? nullptr : reinterpret_cast<const char*> (cid),
                                 missing == Missing::interfaceId ? nullptr : componentInterface,
                                 missing == Missing::result ? nullptr : &object);
                             findings.expectRefused (result, "createInstance");
                             // object starts null, so any non-null value means an instance was
                             // handed out despite the refusal.
                             findings.expect (object == nullptr, "an instance was handed out");
                         }});
    return rows;
}

//==============================================================================
std::vector<Row> processRows()
{
    enum class Outcome
    {
        refused, // an error, and not one sample written
        silent,  // played as silence: the declared outputs cleared, nothing else touched
        played   // a legal block: answered as usual
    };
    struct Case
    {
        const char* name;
        bool endedTheHost;
        Outcome outcome;
        std::function<void (vst::ProcessData&, HostBuffers&)> breakIt;
        // Only the block longer than prepared overrides this, giving its HostBuffers twice the
        // prepared length.
        int samples = blockSize;
    };
    // Each case changes one field of an otherwise well-formed block and names the outcome it must
    // produce.
    const Case cases[] = {
        {"numSamples -1", true, Outcome::refused, [] (auto& d, auto&) { d.numSamples = -1; }},
        {"numSamples INT_MIN", true, Outcome::refused, [] (auto& d, auto&) { d.numSamples = intMin; }},
        {"numOutputs -1", true, Outcome::refused, [] (auto& d, auto&) { d.numOutputs = -1; }},
        {"numOutputs INT_MIN", true, Outcome::refused, [] (auto& d, auto&) { d.numOutputs = intMin; }},
        {"numInputs -1", false, Outcome::refused, [] (auto& d, auto&) { d.numInputs = -1; }},
        {"numInputs INT_MIN", false, Outcome::refused, [] (auto& d, auto&) { d.numInputs = intMin; }},
        {"inputs null with numInputs 1", true, Outcome::refused, [] (auto& d, auto&) { d.inputs = nullptr; }},
        {"outputs null with numOutputs 1", true, Outcome::refused, [] (auto& d, auto&) { d.outputs = nullptr; }},
        {"an input bus of -1 channels",
         false,
         Outcome::refused,
         [] (auto&, auto& buffers) { buffers.inBuses[0].numChannels = -1; }},
        {"an output bus of -1 channels",
         false,
         Outcome::refused,
         [] (auto&, auto& buffers) { buffers.outBuses[0].numChannels = -1; }},
        {"an output bus of INT_MIN channels",
         false,
         Outcome::refused,
         [] (auto&, auto& buffers) { buffers.outBuses[0].numChannels = intMin; }},
        {"doubles in a block set up for floats",
         false,
         Outcome::refused,
         [] (auto& d, auto&) { d.symbolicSampleSize = vst::kSample64; }},
        // Counts that merely do not match the setup: the declared outputs are silenced.
        {"two output buses for one", false, Outcome::silent, [] (auto& d, auto&) { d.numOutputs = 2; }},
        {"a block longer than prepared", false, Outcome::silent, [] (auto&, auto&) {}, blockSize * 2},
        // What hosts legitimately send.
        {"a flush: no samples, no buses",
         false,
         Outcome::played,
         [] (auto& d, auto&)
         {
             // Zero samples, zero bus counts and null bus arrays: a block that carries only its
             // parameter change.
             d.numSamples = 0;
             d.numInputs = d.numOutputs = 0;
             d.inputs = d.outputs = nullptr;
         }},
        {"no samples with the buses", false, Outcome::played, [] (auto& d, auto&) { d.numSamples = 0; }},
        {"an input bus without channel buffers",
         false,
         Outcome::played,
         [] (auto&, auto& buffers) { buffers.inBuses[0].channelBuffers32 = nullptr; }},
        {"no input buses", false, Outcome::played, [] (auto& d, auto&) { d.numInputs = 0; }},
        // An extra input bus is read as no input at all.
        {"two input buses for one", false, Outcome::played, [] (auto& d, auto&) { d.numInputs = 2; }},
    };

    // Every case becomes a row whose name is prefixed with the call.
    std::vector<Row> rows;
    for (const auto& c : cases)
        rows.push_back (
            {std::string ("process (") + c.name + ")",
             c.endedTheHost,
             [c] (Findings& findings)
             {
                 // A fresh instance per row, so no earlier row's damage can carry over.
                 HostedInstance host;
                 findings.expect (host.ready, "the instance plays");
                 if (! host.ready)
                     return;

                 // The block also carries a new master gain, which only a block that
                 // is answered may apply.
                 auto* gain = PluginHost::findParameter (*host.instance, "MasterGain");
                 // Moves MasterGain across the middle: below 0.5 it goes to 0.75, otherwise to
                 // 0.25, so the value always differs from the current one. The change object
                 // starts at one reference, held here.
                 auto* change = new OneParameterChange (masterGainId(), gain->getValue() < 0.5f ? 0.75 : 0.25);
                 // Snapshot taken before the block, to compare with after it.
                 const auto before = host.observable();

                 // Sized by the case, so the long-block case hands over twice the prepared length.
                 HostBuffers buffers (c.samples);
                 buffers.fill (0);
                 auto data = buffers.block();
                 // breakIt may change the ProcessData or the bus descriptions that it points at.
                 c.breakIt (data, buffers);
                 data.inputParameterChanges = change;
                 const auto result = host.processor->process (data);
                 // Drops this reference right after process, whatever the answer.
                 change->release();

                 // Channels the host did not declare are never touched.
                 for (size_t channel = 2; channel < buffers.out.size(); ++channel)
                     findings.expect (buffers.outputIs (channel, untouched),
                                      "undeclared output " + std::to_string (channel) + " written to");
                 // True when both declared channels hold exactly the given value in every sample.
                 const auto declared = [&] (float value)
                 { return buffers.outputIs (0, value) && buffers.outputIs (1, value); };
                 // A refused block must return an error, leave the marker in both declared
                 // outputs, and leave the state, parameters and buses exactly as before, including
                 // MasterGain.
                 if (c.outcome == Outcome::refused)
                 {
                     findings.expectRefused (result, "process");
                     findings.expect (declared (untouched), "a refused block wrote to the outputs");
                     findings.expect (host.observable() == before, "a refused block changed the state");
                 }
                 else
                 {
                     // Silent and played blocks must both answer kResultTrue and apply the change,
                     // which shows up in observable() as a new MasterGain value.
                     findings.expect (result == Steinberg::kResultTrue, "process answered " + std::to_string (result));
                     if (c.outcome == Outcome::silent)
                         findings.expect (declared (0.0f), "the declared outputs are not silent");
                     findings.expect (host.observable() != before, "the block's parameter change was not applied");
                 }
                 // Whatever the outcome, the same instance must still play normal blocks
                 // afterwards.
                 findings.expect (host.plays(), "the next blocks do not play");
             }});
    return rows;
}

//==============================================================================
std::vector<Row> busRows()
{
    std::vector<Row> rows;
    // Makes a row for a call that must be refused and leave everything a host sees unchanged, and
    // after which the instance still plays.
    const auto call = [&rows] (std::string name, std::function<tresult (HostedInstance&)> entry)
    {
        rows.push_back ({std::move (name),
                         false,
                         [entry] (Findings& findings)
                         {
                             HostedInstance host;
                             findings.expect (host.ready, "the instance plays");
                             if (! host.ready)
                                 return;
                             const auto before = host.observable();
                             findings.expectRefused (entry (host), "the call");
                             findings.expect (host.observable() == before, "the call changed what a host sees");
                             findings.expect (host.plays(), "the output no longer plays");
                         }});
    };
    // The framework's hosting keeps its own controller's units to itself: these go to a pair of ours.
    const auto unitCall = [&rows] (std::string name, Steinberg::int32 type, Steinberg::int32 direction)
    {
        // IUnitInfo on the framework's own controller is out of reach, so getUnitByBus runs on a
        // RawPair's controller and is judged by the component's state alone.
        rows.push_back ({std::move (name),
                         false,
                         [type, direction] (Findings& findings)
                         {
                             RawPair pair;
                             auto* units = interfaceOf<vst::IUnitInfo> (pair.controller);
                             findings.expect (pair.isReady() && pair.connectDirectly() && units != nullptr,
                                              "the pair is linked");
                             // A missing IUnitInfo ends the row, after the failed expectation has
                             // been recorded.
                             if (units == nullptr)
                                 return;
                             const auto before = pair.state();
                             vst::UnitID unit = 0;
                             // Bus 0, channel 0, so only the type or direction is out of range.
                             findings.expectRefused (units->getUnitByBus (type, direction, 0, 0, unit), "getUnitByBus");
                             findings.expect (pair.state() == before, "the call changed the state");
                         }});
    };

    // Directions other than kInput (0) and kOutput (1): 2 is one past the last, -1 and the int32
    // extremes test sign and range.
    for (const auto direction : {2, -1, intMax, intMin})
    {
        const auto dir = " (direction " + std::to_string (direction) + ")";
        rows.push_back ({"getBusCount (audio" + dir + ")",
                         false,
                         [direction] (Findings& findings)
                         {
                             HostedInstance host;
                             // getBusCount returns a count, not a result code, so the only correct
                             // answer for a direction that does not exist is 0.
                             findings.expect (host.component->getBusCount (vst::kAudio, direction) == 0,
                                              "a direction the plug-in does not have has buses");
                         }});
        call ("getBusInfo (audio" + dir + ")",
              [direction] (HostedInstance& host)
              {
                  vst::BusInfo info{};
                  return host.component->getBusInfo (vst::kAudio, direction, 0, info);
              });
        call ("getBusArrangement" + dir,
              [direction] (HostedInstance& host)
              {
                  vst::SpeakerArrangement arrangement = 0;
                  return host.processor->getBusArrangement (direction, 0, arrangement);
              });
        call ("activateBus (audio" + dir + ", off)",
              [direction] (HostedInstance& host)
              { return host.component->activateBus (vst::kAudio, direction, 0, false); });
        unitCall ("getUnitByBus (audio" + dir + ")", vst::kAudio, direction);
    }
    // Media types other than kAudio (0) and kEvent (1), probed with both directions.
    for (const auto type : {2, -1, intMax, intMin})
    {
        const auto media = " (media type " + std::to_string (type) + ")";
        rows.push_back ({"getBusCount" + media,
                         false,
                         [type] (Findings& findings)
                         {
                             HostedInstance host;
                             for (const auto direction : {vst::kInput, vst::kOutput})
                                 findings.expect (host.component->getBusCount (type, direction) == 0,
                                                  "a media type the plug-in does not have has buses");
                         }});
        for (const auto direction : {vst::kInput, vst::kOutput})
        {
            const auto where = media + (direction == vst::kInput ? ", input" : ", output");
            call ("getBusInfo" + where,
                  [type, direction] (HostedInstance& host)
                  {
                      vst::BusInfo info{};
                      return host.component->getBusInfo (type, direction, 0, info);
                  });
            call ("activateBus" + where + ", off",
                  [type, direction] (HostedInstance& host)
                  { return host.component->activateBus (type, direction, 0, false); });
            unitCall ("getUnitByBus" + where, type, direction);
        }
        call ("getRoutingInfo" + media,
              [type] (HostedInstance& host)
              {
                  // Asks about bus 0, channel 0 of the unknown media type. out starts zeroed.
                  vst::RoutingInfo in{type, 0, 0}, out{};
                  return host.component->getRoutingInfo (in, out);
              });
    }
    return rows;
}

//==============================================================================
std::vector<Row> connectionRows()
{
    struct Case
    {
        const char* name;
        bool endedTheHost;
        bool linkHolds; // whether the component still reaches its controller afterwards
        std::function<tresult (RawPair&)> call;
    };
    // Each case makes one call on an already linked pair. linkHolds says whether the pair's link
    // is checked again afterwards.
    const Case cases[] = {
        {"component: disconnect (null)",
         false,
         true,
         [] (RawPair& pair) { return pair.componentPoint->disconnect (nullptr); }},
        {"component: disconnect (a stranger)",
         false,
         true,
         [] (RawPair& pair)
         {
             // A separate pair whose controller point is not this component's peer. It is
             // destroyed when the lambda returns.
             RawPair stranger;
             return pair.componentPoint->disconnect (stranger.controllerPoint);
         }},
        {"controller: disconnect (null)",
         false,
         true,
         [] (RawPair& pair) { return pair.controllerPoint->disconnect (nullptr); }},
        {"component: connect (null)",
         false,
         true,
         [] (RawPair& pair) { return pair.componentPoint->connect (nullptr); }},
        {"controller: connect (null)",
         false,
         true,
         [] (RawPair& pair) { return pair.controllerPoint->connect (nullptr); }},
        {"component: connect (a stranger) while connected",
         false,
         true,
         [] (RawPair& pair)
         {
             RawPair stranger;
             return pair.componentPoint->connect (stranger.controllerPoint);
         }},
        {"component: notify (null)", false, true, [] (RawPair& pair) { return pair.componentPoint->notify (nullptr); }},
        {"controller: notify (null)",
         false,
         true,
         [] (RawPair& pair) { return pair.controllerPoint->notify (nullptr); }},
        {"controller: a text message without attributes",
         true,
         true,
         [] (RawPair& pair)
         {
             // Created with one reference and released after notify, so the object lives through
             // the call.
             auto* message = new MessageWithoutAttributes();
             const auto result = pair.controllerPoint->notify (message);
             message->release();
             return result;
         }},
        {"component: a text message without attributes",
         false,
         true,
         [] (RawPair& pair)
         {
             auto* message = new MessageWithoutAttributes();
             const auto result = pair.componentPoint->notify (message);
             message->release();
             return result;
         }},
        {"component: a controller address after the disconnect",
         true,
         false,
         [] (RawPair& pair)
         {
             // The disconnect comes first, so this case does not check linkHolds afterwards. A
             // host-made message then carries an integer, under the JuceVST3EditController
             // attribute, that is no controller's address.
             pair.componentPoint->disconnect (pair.controllerPoint);
             auto* message = pair.messageWithInteger ("Anything", "JuceVST3EditController", 0x1234);
             const auto result = pair.componentPoint->notify (message);
             message->release();
             return result;
         }},
    };

    std::vector<Row> rows;
    for (const auto& c : cases)
        rows.push_back ({c.name,
                         c.endedTheHost,
                         [c] (Findings& findings)
                         {
                             // Each row first proves the pair is made, connected both ways and
                             // linked. A later failing linkHolds then points at the call.
                             RawPair pair;
                             findings.expect (pair.isReady() && pair.connectDirectly() && pair.linkHolds(),
                                              "the pair is linked");
                             // Every call in the table has to be refused.
                             findings.expectRefused (c.call (pair), "the call");
                             if (c.linkHolds)
                                 findings.expect (pair.linkHolds(), "the link between the pair was dropped");
                         }});

    // A host that puts proxies between the two: the controller's own address reaches the
    // component as a message, and only that address is taken.
    rows.push_back ({"component: through a proxy, an address that is no controller's",
                     true,
                     [] (Findings& findings)
                     {
                         RawPair pair;
                         findings.expect (pair.isReady(), "the pair is made");
                         // One proxy towards each side. At first the component is connected only
                         // to the proxy towards the controller.
                         auto* towardsComponent = new ForwardingPoint (pair.componentPoint);
                         auto* towardsController = new ForwardingPoint (pair.controllerPoint);
                         findings.expect (pair.componentPoint->connect (towardsController) == Steinberg::kResultOk,
                                          "the component takes the proxy");
                         // Sent straight to the component with an integer that no controller owns.
                         // It must be refused.
                         auto* message = pair.messageWithInteger ("Anything", "JuceVST3EditController", 0x1234);
                         findings.expectRefused (pair.componentPoint->notify (message), "notify");
                         message->release();

                         // The real controller, connected through the other proxy, still links.
                         findings.expect (pair.controllerPoint->connect (towardsComponent) == Steinberg::kResultOk,
                                          "the controller takes the proxy");
                         // Connecting the controller to its proxy sends its own address through to
                         // the component. linkHolds then shows the component took that address,
                         // and not the one refused above.
                         findings.expect (pair.linkHolds(), "the controller's own address was not taken");
                         // Both proxies are disconnected and released before the pair's destructor
                         // runs, since their targets belong to the pair.
                         pair.controllerPoint->disconnect (towardsComponent);
                         pair.componentPoint->disconnect (towardsController);
                         towardsComponent->release();
                         towardsController->release();
                     }});
    // A host may connect the controller first: its address then reaches the component before the
    // component is connected, and is still taken.
    rows.push_back ({"component: through proxies, the controller connected first",
                     false,
                     [] (Findings& findings)
                     {
                         RawPair pair;
                         findings.expect (pair.isReady(), "the pair is made");
                         auto* towardsComponent = new ForwardingPoint (pair.componentPoint);
                         auto* towardsController = new ForwardingPoint (pair.controllerPoint);
                         // The controller is connected first, so its address crosses the proxy
                         // while the component has no connection yet. The && skips the second
                         // connect if the first is refused.
                         findings.expect (pair.controllerPoint->connect (towardsComponent) == Steinberg::kResultOk &&
                                              pair.componentPoint->connect (towardsController) == Steinberg::kResultOk,
                                          "the pair takes the proxies");
                         findings.expect (pair.linkHolds(), "the controller's own address was not taken");
                         pair.controllerPoint->disconnect (towardsComponent);
                         pair.componentPoint->disconnect (towardsController);
                         towardsComponent->release();
                         towardsController->release();
                     }});
    return rows;
}

//==============================================================================
std::vector<Row> nullAnswerRows()
{
    // A call that passes null where the plug-in would write its answer.
    struct Case
    {
        const char* name;
        std::function<tresult (RawPair&)> call;
    };
    const Case cases[] = {
        {"factory: queryInterface (null result)",
         [] (RawPair& pair) { return pair.factory->queryInterface (Steinberg::IPluginFactory::iid, nullptr); }},
        {"component: queryInterface (null result)",
         [] (RawPair& pair) { return pair.component->queryInterface (vst::IAudioProcessor::iid, nullptr); }},
        {"controller: queryInterface (null result)",
         [] (RawPair& pair) { return pair.controller->queryInterface (vst::IUnitInfo::iid, nullptr); }},
        {"component: getControllerClassId (null)",
         [] (RawPair& pair) { return pair.component->getControllerClassId (nullptr); }},
        {"controller: getParamStringByValue (null text)",
         [] (RawPair& pair)
         {
             vst::ParameterInfo info{};
             pair.controller->getParameterInfo (0, info);
             // Parameter index 0's id with a real value, so the null text buffer is the only thing
             // wrong with the call.
             return pair.controller->getParamStringByValue (info.id, 0.5, nullptr);
         }},
        {"controller: getProgramName (null text)",
         [] (RawPair& pair)
         {
             // Reads program list 0's id. The null text pointer is the case, whatever list id is
             // read.
             auto* units = interfaceOf<vst::IUnitInfo> (pair.controller);
             vst::ProgramListInfo list{};
             units->getProgramListInfo (0, list);
             return units->getProgramName (list.id, 0, nullptr);
         }},
        {"component: getProgramName (null text)",
         [] (RawPair& pair)
         {
             auto* units = interfaceOf<vst::IUnitInfo> (pair.component);
             vst::ProgramListInfo list{};
             units->getProgramListInfo (0, list);
             return units->getProgramName (list.id, 0, nullptr);
         }},
    };

    std::vector<Row> rows;
    // Every null-answer row runs in a child process.
    for (const auto& c : cases)
        rows.push_back ({c.name,
                         true,
                         [c] (Findings& findings)
                         {
                             // The pair must be made and connected, and its state read, before the
                             // call.
                             RawPair pair;
                             findings.expect (pair.isReady() && pair.connectDirectly(), "the pair is linked");
                             const auto before = pair.state();
                             findings.expectRefused (c.call (pair), "the call");
                             findings.expect (pair.state() == before, "the call changed the state");
                         }});
    return rows;
}
} // namespace

TEST (HostileHostCalls, EveryCallOutsideWhatThePluginHasIsRefusedAndChangesNothing)
{
    // The threadsafe style re-runs the test binary for each death test instead of forking a
    // process that already has plug-in threads running.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    std::vector<Row> rows;
    // All groups go into one list and run in this order.
    for (auto&& group : {factoryRows(), processRows(), busRows(), connectionRows(), nullAnswerRows()})
        rows.insert (rows.end(), group.begin(), group.end());

    for (const auto& row : rows)
    {
        if (row.endedTheHost)
        {
            // The child runs the row, prints its findings to stderr and leaves with _Exit, which
            // skips static destructors and atexit handlers. It exits with 0 only when there are no
            // findings. The empty pattern matches any stderr, so only the exit code decides.
            EXPECT_EXIT (
                {
                    Findings findings;
                    row.run (findings);
                    std::fputs (findings.text.c_str(), stderr);
                    std::fflush (stderr);
                    std::_Exit (findings.text.empty() ? 0 : 1);
                },
                ::testing::ExitedWithCode (0),
                "")
                << row.name;
        }
        else
        {
            // Runs in this process. Any findings are printed with the row's name.
            Findings findings;
            row.run (findings);
            EXPECT_TRUE (findings.text.empty()) << row.name << ":\n" << findings.text;
        }
    }
}
