#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

namespace blueprint
{

class ReactApplicationRoot;

// The id by which the script names a native view.
using ViewId = juce::int64;

// The base of every native view of the script: a component that keeps the properties the script
// sets on it, paints the generic style properties and reports mouse, key and size events to the
// script as events of this view.
//
// Generic properties: "background-color", "border-color", "border-width", "border-radius"
// (colours as hex text, alpha first, such as "ff202428"), "opacity" (0 to 1) and
// "interceptClickEvents" (false lets clicks through to what lies beneath). Layout properties are
// handled by the view's ShadowView; the view keeps them too, so subclasses see every property.
//
// Message thread only.
class View : public juce::Component
{
public:
    View();
    ~View() override;

    ViewId getViewId() const noexcept { return viewId; }

    // The script set a property. Subclasses that override it call the base first.
    virtual void setProperty (const juce::Identifier& name, const juce::var& value);
    const juce::NamedValueSet& getProperties() const noexcept { return props; }

    // Puts a child view into this view's component at a z-order index (-1: in front).
    virtual void addChild (View* childView, int index = -1);

    // A method that the script may call on this view through a view reference.
    void exportNativeMethod (const juce::String& name, juce::var::NativeFunction method);
    // Calls an exported method. Throws std::invalid_argument for an unknown name.
    juce::var invokeNativeMethod (const juce::String& name, const juce::var::NativeFunctionArgs& args);

    // Sends an event of this view to the script, such as "onMouseDown". Nothing happens while the
    // view is not inside a root.
    void dispatchViewEvent (const juce::String& eventType, const juce::var& event);

    void paint (juce::Graphics& g) override;
    // Reports the new size to the script as "onMeasure" ({ width, height }).
    void resized() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The event object the script expects for a mouse event relative to this view.
    juce::var makeMouseEventObject (const juce::MouseEvent& event);

protected:
    // What the script has set, in the order it first set each name.
    juce::NamedValueSet props;

private:
    ReactApplicationRoot* findRoot();

    ViewId viewId;
    std::map<juce::String, juce::var::NativeFunction> nativeMethods;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (View)
};

} // namespace blueprint
