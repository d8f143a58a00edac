#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi::test
{
/** Sends mouse events through a desktop window's peer, as the system's mouse would, so that they
    reach the component under the mouse and its listeners by the framework's own path. Keyboard
    modifiers are the framework's current ones, held for the duration of one call. Test thread
    (the message thread) only. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& desktopWindow)
        : window (desktopWindow)
    {
    }

    /** The centre of a component's visible part, in the window's coordinates. */
    juce::Point<float> centreOf (juce::Component& component) const
    {
        return window.getLocalArea (&component, component.getLocalBounds())
            .getIntersection (window.getLocalBounds())
            .getCentre()
            .toFloat();
    }

    /** Presses at a point, moves by (dx, dy) in two steps and lets go there. */
    void drag (juce::Point<float> start, float dx, float dy, juce::ModifierKeys keys = {})
    {
        const HeldKeys held (keys);
        const juce::Point<float> delta (dx, dy);
        send (start, {});
        send (start, leftButton);
        send (start + delta / 2.0f, leftButton);
        send (start + delta, leftButton);
        send (start + delta, {});
    }

    /** Presses and lets go without moving. */
    void click (juce::Point<float> position, juce::ModifierKeys keys = {}) { drag (position, 0.0f, 0.0f, keys); }

    /** Presses and holds; release() lets go at the same point. */
    void press (juce::Point<float> position)
    {
        send (position, {});
        send (position, leftButton);
        pressedAt = position;
    }

    void release() { send (pressedAt, {}); }

    void wheel (juce::Point<float> position, float deltaY, juce::ModifierKeys keys = {})
    {
        const HeldKeys held (keys);
        send (position, {});
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        window.getPeer()->handleMouseWheel (
            juce::MouseInputSource::InputSourceType::mouse, position, juce::Time::currentTimeMillis(), details);
    }

private:
    struct HeldKeys
    {
        explicit HeldKeys (juce::ModifierKeys keys)
            : previous (juce::ModifierKeys::currentModifiers)
        {
            juce::ModifierKeys::currentModifiers = keys;
        }
        ~HeldKeys() { juce::ModifierKeys::currentModifiers = previous; }
        const juce::ModifierKeys previous;
    };

    void send (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        window.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse,
            position,
            juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }

    const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
    juce::Component& window;
    juce::Point<float> pressedAt;
};
} // namespace zozavodi::test
