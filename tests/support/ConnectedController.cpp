/*
 * Builds a second edit controller for a hosted instance, the way a host pairs one with a
 * component. The constructor reopens the plug-in library that is already loaded, asks its factory
 * for the controller class that the component names, initialises it and connects the two
 * connection points. Each step stops at the first failure and leaves the later members null. The
 * destructor releases only what was acquired, in reverse order. text and value call the controller
 * without checking it, so they need isReady to hold first.
 */
#include "support/ConnectedController.h"

#include "support/PluginHost.h"
#include "tools/HostedVst3Component.h"

#include <dlfcn.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace vst = Steinberg::Vst;

ConnectedController::ConnectedController (juce::AudioPluginInstance& instance)
{
    auto* component = zozavodi::hostedVst3Component (instance);
    // Without the component nothing is acquired, so isReady stays false.
    if (component == nullptr)
        return;

    // Loaded already by the hosting; this only takes another reference.
    const juce::File bundle (PluginHost::bundlePath());
    const auto library =
        bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this never
    // loads a second copy; the handle's reference is dropped by dlclose in the destructor.
    module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return;
    using GetFactory = Steinberg::IPluginFactory* (*)();
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    factory = getFactory != nullptr ? getFactory() : nullptr;

    Steinberg::TUID controllerClass{};
    // The class id comes from the hosted component itself, so the new controller is the class that
    // component names.
    if (factory == nullptr || component->getControllerClassId (controllerClass) != Steinberg::kResultOk ||
        factory->createInstance (controllerClass, vst::IEditController::iid, reinterpret_cast<void**> (&controller)) !=
            Steinberg::kResultOk)
        return;
    controller->initialize (nullptr);
    controller->queryInterface (vst::IConnectionPoint::iid, reinterpret_cast<void**> (&ownConnection));
    component->queryInterface (vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentConnection));
    // connected is true only when both interfaces were found and connect succeeded; the destructor
    // disconnects only in that case.
    if (ownConnection != nullptr && componentConnection != nullptr)
        connected = ownConnection->connect (componentConnection) == Steinberg::kResultOk;
}

ConnectedController::~ConnectedController()
{
    if (connected)
        ownConnection->disconnect (componentConnection);
    if (componentConnection != nullptr)
        componentConnection->release();
    if (ownConnection != nullptr)
        ownConnection->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (factory != nullptr)
        factory->release();
    if (module != nullptr)
        dlclose (module);
}

bool ConnectedController::isReady() const
{
    // connected is only ever set after controller exists, so the short-circuit keeps
    // getParameterCount from running on null.
    return connected && controller->getParameterCount() > 0;
}

std::string ConnectedController::text (vst::ParamID id, double normalised) const
{
    // Zero-filled, so the result is an empty string if the controller writes nothing.
    vst::String128 result{};
    controller->getParamStringByValue (id, normalised, result);
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (result)))
        .toStdString();
}

std::pair<Steinberg::tresult, double> ConnectedController::value (vst::ParamID id, const std::u16string& typed) const
{
    double result = -12345.0;
    // The interface takes a mutable pointer, so the const of typed's null-terminated UTF-16 buffer
    // is cast away.
    const auto code = controller->getParamValueByString (id, const_cast<vst::TChar*> (typed.c_str()), result);
    return {code, result};
}
