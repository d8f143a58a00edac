#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <string>
#include <utility>

/** A second edit controller of the bundle, connected to a hosted instance's component as a host
    connects its own: the raw IEditController calls a host makes (text to value, NaN, views), whose
    results the framework's hosting hides. The instance outlives it. */
class ConnectedController
{
public:
    explicit ConnectedController (juce::AudioPluginInstance& instance);
    ~ConnectedController();
    ConnectedController (const ConnectedController&) = delete;
    ConnectedController& operator= (const ConnectedController&) = delete;

    bool isReady() const;
    Steinberg::Vst::IEditController& operator*() const { return *controller; }
    Steinberg::Vst::IEditController* operator->() const { return controller; }

    std::string text (Steinberg::Vst::ParamID id, double normalised) const;

    /** The host's text to value: the result code, and the value it wrote. */
    std::pair<Steinberg::tresult, double> value (Steinberg::Vst::ParamID id, const std::u16string& typed) const;

private:
    void* module = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* ownConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    bool connected = false;
};
