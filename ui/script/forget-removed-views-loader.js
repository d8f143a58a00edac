// A webpack loader for react-juce 0.2.16 (the latest release): its backend keeps every view
// instance that the script ever created. It stores them as properties of its registry object
// (registry[id] = instance) but takes them out with the registry's Map method (registry.delete(id)),
// which never removes a property, and only for the top of a removed subtree. Each removed view
// thus stays reachable with its properties, its children and their handlers: a layout switch
// leaves about 30 kB of script heap behind for good, and every garbage collection walks it all.
// This deletes the removed view and its whole subtree from the registry instead. The text
// replaced is that of the released package; the build stops if it is not found exactly once.
const replacements = [
    {
        what: "the registry entry of a removed view (ViewInstance.removeChild)",
        from: 'P.delete(e.getViewId()),B.default.removeChild(this._id,e._id)',
        to:
            '(function forget(v){delete P[v._id];' +
            'for(var i=0;v._children&&i<v._children.length;++i)forget(v._children[i])})(e),' +
            'B.default.removeChild(this._id,e._id)',
    },
];

module.exports = function forgetRemovedViews(source) {
    let patched = source;
    for (const { what, from, to } of replacements) {
        const count = patched.split(from).length - 1;
        if (count !== 1)
            throw new Error(`react-juce: ${what} appears ${count} times, not once; is this not version 0.2.16?`);
        patched = patched.replace(from, () => to);
    }
    return patched;
};
