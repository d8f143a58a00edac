/*
 * Owns each script-created View together with its ShadowView layout node, keyed by view id, and
 * keeps the component tree and the layout tree in step as views are created, changed, moved and
 * removed. Edits look up ids through viewAt and shadowAt, which throw on an unknown id; most do
 * every lookup before touching either tree. Each change to a node's children or properties marks a
 * node dirty, so the next performRootShadowTreeLayout recomputes it. The root view is not owned
 * and is matched by id before the entries are searched.
 */
#include "ViewManager.h"

#include "RawTextView.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace blueprint
{

namespace
{
    [[noreturn]] void fail (const juce::String& message)
    {
        throw std::invalid_argument (message.toStdString());
    }
} // namespace

// The root's layout node is created and owned here; the root view stays with the caller.
ViewManager::ViewManager (View* rootView)
    : root (rootView)
    , rootShadow (std::make_unique<ShadowView> (rootView))
{
}

ViewManager::~ViewManager()
{
    // Detaches the root node's children before the entries that own them are destroyed.
    clear();
}

void ViewManager::registerViewType (const juce::String& typeId, ViewFactory factory)
{
    factories[typeId] = std::move (factory);
}

bool ViewManager::hasViewType (const juce::String& typeId) const
{
    return factories.count (typeId) != 0;
}

ViewId ViewManager::adopt (ViewPair pair)
{
    auto& [view, shadow] = pair;
    // The layout node must lay out the very view it came with; a null or mismatched pair throws
    // before anything is stored.
    if (view == nullptr || shadow == nullptr || shadow->getAttachedView() != view.get())
        fail ("a view factory returned no view, no layout node, or a node of another view");

    const auto id = view->getViewId();
    // Keyed by the view's own id, which comes from a shared counter, so a new view does not land
    // on an existing entry.
    entries[id] = Entry{std::move (view), std::move (shadow)};
    return id;
}

ViewId ViewManager::createViewInstance (const juce::String& typeId)
{
    const auto found = factories.find (typeId);
    if (found == factories.end())
        fail ("unknown view type \"" + typeId + "\"");
    return adopt (found->second());
}

ViewId ViewManager::createTextViewInstance (const juce::String& text)
{
    auto view = std::make_unique<RawTextView> (text);
    // Raw-text runs get a plain ShadowView rather than one from a registered factory.
    auto shadow = std::make_unique<ShadowView> (view.get());
    return adopt ({std::move (view), std::move (shadow)});
}

View& ViewManager::viewAt (ViewId id) const
{
    if (auto* view = getViewById (id))
        return *view;
    // fail is [[noreturn]], so control does not run off the end without a return value.
    fail ("unknown view id " + juce::String (id));
}

ShadowView& ViewManager::shadowAt (ViewId id) const
{
    if (auto* shadow = getShadowViewById (id))
        return *shadow;
    fail ("unknown view id " + juce::String (id));
}

View* ViewManager::getViewById (ViewId id) const
{
    // The root is matched first because it is not in entries.
    if (id == root->getViewId())
        return root;
    const auto found = entries.find (id);
    return found != entries.end() ? found->second.view.get() : nullptr;
}

ShadowView* ViewManager::getShadowViewById (ViewId id) const
{
    if (id == root->getViewId())
        return rootShadow.get();
    const auto found = entries.find (id);
    return found != entries.end() ? found->second.shadow.get() : nullptr;
}

void ViewManager::setViewProperty (ViewId id, const juce::Identifier& name, const juce::var& value)
{
    // Both lookups happen before either set, so an unknown id throws with neither tree touched.
    auto& view = viewAt (id);
    auto& shadow = shadowAt (id);
    view.setProperty (name, value);
    shadow.setProperty (name, value);
    // Marked dirty for every property, layout or not, so the next layout pass revisits this node.
    shadow.markDirty();
}

void ViewManager::setRawTextValue (ViewId id, const juce::String& text)
{
    auto* run = dynamic_cast<RawTextView*> (&viewAt (id));
    if (run == nullptr)
        fail ("view " + juce::String (id) + " holds no raw text");
    run->setText (text);
    // The parent's text, joined from its runs, has changed, so the parent is marked dirty; a run
    // with no parent has nothing to mark.
    if (auto* parent = shadowAt (id).getParent())
        parent->markDirty();
}

void ViewManager::insertChild (ViewId parentId, ViewId childId, int index)
{
    if (childId == root->getViewId())
        fail ("the root view cannot be a child");

    auto& parentView = viewAt (parentId);
    auto& parentShadow = shadowAt (parentId);
    auto& childView = viewAt (childId);
    auto& childShadow = shadowAt (childId);

    // Walks up from the new parent; meeting the child on the way means the insert would make a
    // cycle, such as putting a view inside its own grandchild.
    for (auto* ancestor = &parentShadow; ancestor != nullptr; ancestor = ancestor->getParent())
        if (ancestor == &childShadow)
            fail ("view " + juce::String (childId) + " cannot go inside itself");

    if (auto* oldParent = childShadow.getParent())
    {
        // Within the same parent the index counts the child at its old place. With children
        // [A,B,C], moving A before C (index 2): A sits at 0 < 2, so index becomes 1, and after A's
        // removal the result is [B,A,C].
        if (oldParent == &parentShadow && index >= 0)
        {
            const auto& siblings = oldParent->getChildren();
            const auto oldIndex =
                static_cast<int> (std::find (siblings.begin(), siblings.end(), &childShadow) - siblings.begin());
            if (oldIndex < index)
                --index;
        }
        // The child leaves both trees before it is inserted again.
        oldParent->removeChild (&childShadow);
        oldParent->markDirty();
        if (auto* oldParentComponent = childView.getParentComponent())
            oldParentComponent->removeChildComponent (&childView);
    }

    const auto& siblings = parentShadow.getChildren();
    // A negative index or one past the end appends.
    if (index < 0 || index > static_cast<int> (siblings.size()))
        index = -1;

    // In the component, the child goes just behind the sibling it is inserted before, so that
    // later children paint over earlier ones whatever other components the parent holds.
    int zOrder = -1;
    // When appending, or when the next sibling has no view, zOrder stays -1 and the child goes in
    // front.
    if (index >= 0 && index < static_cast<int> (siblings.size()))
        if (auto* next = siblings[static_cast<size_t> (index)]->getAttachedView())
            zOrder = parentView.getIndexOfChildComponent (next);

    parentShadow.addChild (&childShadow, index);
    parentShadow.markDirty();
    parentView.addChild (&childView, zOrder);
}

void ViewManager::removeChild (ViewId parentId, ViewId childId)
{
    auto& parentShadow = shadowAt (parentId);
    auto& childShadow = shadowAt (childId);
    // Only the layout tree's parent link is checked; a mismatch throws before anything is removed.
    if (childShadow.getParent() != &parentShadow)
        fail ("view " + juce::String (childId) + " is not a child of view " + juce::String (parentId));

    parentShadow.removeChild (&childShadow);
    parentShadow.markDirty();
    destroySubtree (childShadow);
}

void ViewManager::destroySubtree (ShadowView& top)
{
    // Uses an explicit stack rather than recursion, and each node's id is collected before any of
    // its descendants' ids.
    std::vector<ViewId> doomed;
    std::vector<ShadowView*> pending{&top};
    while (! pending.empty())
    {
        auto* shadow = pending.back();
        pending.pop_back();
        doomed.push_back (shadow->getAttachedView()->getViewId());
        for (auto* child : shadow->getChildren())
            pending.push_back (child);
    }

    // Parents go first: each leaves its children detached, and a view's destructor takes it out
    // of its parent component.
    for (auto id : doomed)
        entries.erase (id);
}

juce::var
ViewManager::invokeViewMethod (ViewId id, const juce::String& method, const juce::var::NativeFunctionArgs& args)
{
    return viewAt (id).invokeNativeMethod (method, args);
}

void ViewManager::performRootShadowTreeLayout()
{
    // Uses the root component's current size, so it needs the root sized first; flushViewLayout
    // then hands the computed bounds to the views.
    rootShadow->computeLayout (static_cast<float> (root->getWidth()), static_cast<float> (root->getHeight()));
    rootShadow->flushViewLayout();
}

void ViewManager::clear()
{
    // Iterates over a copy because removeChild changes the list; detaching first leaves the root
    // node with no pointers to the entries destroyed below.
    for (auto* child : std::vector<ShadowView*> (rootShadow->getChildren()))
        rootShadow->removeChild (child);
    entries.clear();
}

} // namespace blueprint
