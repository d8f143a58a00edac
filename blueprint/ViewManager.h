#pragma once

#include "ShadowView.h"
#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace blueprint
{

// Owns the script's native views and their layout nodes, by id, and carries out the tree edits
// the script asks for. Bad requests (an unknown id or type, a child that is not there, a cycle)
// throw std::invalid_argument, which the script sees as an error.
//
// Message thread only.
class ViewManager
{
public:
    using ViewPair = std::pair<std::unique_ptr<View>, std::unique_ptr<ShadowView>>;
    // Builds a new view and its layout node (which must lay out that view).
    using ViewFactory = std::function<ViewPair()>;

    // rootView is the view that the script's root instance stands for; it is not owned.
    explicit ViewManager (View* rootView);
    ~ViewManager();

    void registerViewType (const juce::String& typeId, ViewFactory factory);
    bool hasViewType (const juce::String& typeId) const;

    ViewId getRootViewId() const noexcept { return root->getViewId(); }

    ViewId createViewInstance (const juce::String& typeId);
    ViewId createTextViewInstance (const juce::String& text);
    void setViewProperty (ViewId id, const juce::Identifier& name, const juce::var& value);
    void setRawTextValue (ViewId id, const juce::String& text);
    // index -1 appends. A child that already has a parent is moved; within the same parent the
    // index counts positions before the move, as an insert-before does.
    void insertChild (ViewId parentId, ViewId childId, int index);
    // Detaches the child and destroys it with its whole subtree.
    void removeChild (ViewId parentId, ViewId childId);
    juce::var invokeViewMethod (ViewId id, const juce::String& method, const juce::var::NativeFunctionArgs& args);

    // Lays the tree out for the root view's size and gives every view its bounds.
    void performRootShadowTreeLayout();

    // nullptr when there is no such view.
    View* getViewById (ViewId id) const;
    ShadowView* getShadowViewById (ViewId id) const;
    // Views the manager owns now (the root view is not one).
    int getNumViews() const noexcept { return static_cast<int> (entries.size()); }

    // Destroys every view the script created.
    void clear();

private:
    struct Entry
    {
        std::unique_ptr<View> view;
        std::unique_ptr<ShadowView> shadow;
    };

    ViewId adopt (ViewPair pair);
    View& viewAt (ViewId id) const;
    ShadowView& shadowAt (ViewId id) const;
    void destroySubtree (ShadowView& top);

    View* root;
    std::unique_ptr<ShadowView> rootShadow;
    std::map<juce::String, ViewFactory> factories;
    std::map<ViewId, Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewManager)
};

} // namespace blueprint
