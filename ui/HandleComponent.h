#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
class ApvtsManager;

/** The master-gain slider's handle. A press on it is one change gesture of "MasterGain": Ctrl at
    the press resets the gain to its default, and a vertical drag moves it by 0.15 dB per pixel
    (0.015 with Shift), up raising it. Message thread only. */
class HandleComponent : public juce::ImageComponent
{
public:
    /** The manager outlives the handle. */
    explicit HandleComponent (ApvtsManager& apvtsManager);
    ~HandleComponent() override;

    class HandleMouseListener : public juce::MouseListener
    {
    public:
        static constexpr float sensitivityDbPerPixel = 0.15f;
        static constexpr float fineSensitivityDbPerPixel = 0.015f;

        explicit HandleMouseListener (ApvtsManager& apvtsManager);
        /** Ends the gesture of a press that the handle's destruction cut short. */
        ~HandleMouseListener() override;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        ApvtsManager* apvtsManager;
        /** On the screen, since the handle moves under the mouse while it drags. */
        juce::Point<int> lastScreenPosition;
        const float sensitivity = sensitivityDbPerPixel;
        const float fineSensitivity = fineSensitivityDbPerPixel;
        /** Drags and releases write only inside the gesture their press opened. */
        bool pressActive = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandleMouseListener)
    };

private:
    HandleMouseListener mouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandleComponent)
};
} // namespace zozavodi
