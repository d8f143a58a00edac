/*
 * Gives every native view a unique id and a store of the properties the script sets, and paints
 * the background and border from that store. JUCE mouse, key and resize callbacks become event
 * objects, which are sent by id through the enclosing ReactApplicationRoot. That root is looked up
 * along the parent chain on each dispatch, so events go nowhere until the view sits inside one.
 * Exported native methods live in a per-view map that invokeNativeMethod searches by name.
 */
#include "View.h"

#include "ReactApplicationRoot.h"

#include <atomic>
#include <stdexcept>

namespace blueprint
{

namespace
{
    ViewId makeViewId()
    {
        // One counter serves all views and starts at 1, so the first view gets id 1 and the next
        // gets 2.
        static std::atomic<ViewId> next{1};
        return next++;
    }

    const juce::Identifier backgroundColourProperty ("background-color");
    const juce::Identifier borderColourProperty ("border-color");
    const juce::Identifier borderWidthProperty ("border-width");
    const juce::Identifier borderRadiusProperty ("border-radius");
    const juce::Identifier opacityProperty ("opacity");
    const juce::Identifier interceptClicksProperty ("interceptClickEvents");

    juce::var keyEventObject (const juce::KeyPress& key)
    {
        // The returned var holds the DynamicObject by reference count, so the raw new has no
        // matching delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("keyCode", key.getKeyCode());
        object->setProperty ("key", juce::String::charToString (key.getTextCharacter()));
        return object;
    }
} // namespace

View::View()
    : viewId (makeViewId())
{
}

View::~View() = default;

void View::setProperty (const juce::Identifier& name, const juce::var& value)
{
    // The value is stored before any side effect, so paint and subclasses see it; every name is
    // kept, layout ones included.
    props.set (name, value);

    if (name == opacityProperty)
        setAlpha (juce::jlimit (0.0f, 1.0f, static_cast<float> (value)));
    else if (name == interceptClicksProperty)
        setInterceptsMouseClicks (static_cast<bool> (value), true);

    repaint();
}

void View::addChild (View* childView, int index)
{
    addAndMakeVisible (childView, index);
}

void View::exportNativeMethod (const juce::String& name, juce::var::NativeFunction method)
{
    // Exporting the same name again replaces the earlier method.
    nativeMethods[name] = std::move (method);
}

juce::var View::invokeNativeMethod (const juce::String& name, const juce::var::NativeFunctionArgs& args)
{
    const auto found = nativeMethods.find (name);
    if (found == nativeMethods.end())
        throw std::invalid_argument (("view has no native method " + name).toStdString());
    return found->second (args);
}

ReactApplicationRoot* View::findRoot()
{
    // The root is itself a View, so events of the root view reach it without a parent search.
    if (auto* root = dynamic_cast<ReactApplicationRoot*> (this))
        return root;
    return findParentComponentOfClass<ReactApplicationRoot>();
}

void View::dispatchViewEvent (const juce::String& eventType, const juce::var& event)
{
    if (auto* root = findRoot())
        root->dispatchViewEvent (viewId, eventType, event);
}

void View::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The radius defaults to 0, which fills a plain rectangle; the same radius rounds the border.
    const auto radius = props.contains (borderRadiusProperty) ? static_cast<float> (props[borderRadiusProperty]) : 0.0f;

    if (props.contains (backgroundColourProperty))
    {
        g.setColour (juce::Colour::fromString (props[backgroundColourProperty].toString()));
        if (radius > 0.0f)
            g.fillRoundedRectangle (bounds, radius);
        else
            g.fillRect (bounds);
    }

    if (props.contains (borderColourProperty) && props.contains (borderWidthProperty))
    {
        const auto width = static_cast<float> (props[borderWidthProperty]);
        if (width > 0.0f)
        {
            g.setColour (juce::Colour::fromString (props[borderColourProperty].toString()));
            // The stroke is centred on its path, so shrinking by half the width keeps the border
            // inside the bounds: width 4 on a 100x50 view strokes from 2,2 to 98,48.
            g.drawRoundedRectangle (bounds.reduced (width * 0.5f), radius, width);
        }
    }
}

void View::resized()
{
    auto* size = new juce::DynamicObject();
    size->setProperty ("width", getWidth());
    size->setProperty ("height", getHeight());
    // Sent on every resize, including those made by layout, with whole-pixel sizes.
    dispatchViewEvent ("onMeasure", juce::var (size));
}

juce::var View::makeMouseEventObject (const juce::MouseEvent& event)
{
    // x and y are in this view's coordinates, while target may name a deeper view.
    const auto relative = event.getEventRelativeTo (this);

    // The target is the innermost view under the mouse, so the script can tell where a bubbling
    // event began.
    auto* target = dynamic_cast<const View*> (event.eventComponent);
    // A non-View component under the mouse, such as a JUCE widget inside a view, is reported as
    // its nearest enclosing View.
    if (target == nullptr && event.eventComponent != nullptr)
        target = event.eventComponent->findParentComponentOfClass<View>();
    // With no component or no enclosing View, the event is reported as this view's own.
    if (target == nullptr)
        target = this;

    auto* object = new juce::DynamicObject();
    object->setProperty ("target", target->getViewId());
    object->setProperty ("x", relative.position.x);
    object->setProperty ("y", relative.position.y);
    // Screen coordinates let the script compare positions across views whose local origins differ.
    object->setProperty ("screenX", event.getScreenPosition().x);
    object->setProperty ("screenY", event.getScreenPosition().y);
    return object;
}

void View::mouseDown (const juce::MouseEvent& event)
{
    dispatchViewEvent ("onMouseDown", makeMouseEventObject (event));
}

void View::mouseUp (const juce::MouseEvent& event)
{
    dispatchViewEvent ("onMouseUp", makeMouseEventObject (event));
}

void View::mouseDrag (const juce::MouseEvent& event)
{
    dispatchViewEvent ("onMouseDrag", makeMouseEventObject (event));
}

void View::mouseDoubleClick (const juce::MouseEvent& event)
{
    dispatchViewEvent ("onMouseDoubleClick", makeMouseEventObject (event));
}

void View::mouseEnter (const juce::MouseEvent& event)
{
    dispatchViewEvent ("onMouseEnter", makeMouseEventObject (event));
}

void View::mouseExit (const juce::MouseEvent& event)
{
    // JUCE's exit callback reaches the script under the name onMouseLeave.
    dispatchViewEvent ("onMouseLeave", makeMouseEventObject (event));
}

bool View::keyPressed (const juce::KeyPress& key)
{
    // Only the focused view reports, and the key goes on to the host: the script bubbles the
    // event itself and cannot say whether it used it.
    if (hasKeyboardFocus (false))
        dispatchViewEvent ("onKeyPress", keyEventObject (key));
    return false;
}

} // namespace blueprint
