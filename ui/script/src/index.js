// Entry of the editor's script: checks that the editor installed its native functions, then
// renders the interface into the root container.
import React from 'react';
import ReactJUCE, { EventBridge } from 'react-juce';
import App from './App';
import { globalObject, nativeMethodNames } from './NativeMethods';

nativeMethodNames.forEach(function (name) {
    if (!Object.prototype.hasOwnProperty.call(globalObject, name))
        throw new Error('Native method is not registered: ' + name);
});

// One console line per event from the editor: what a host's log shows of the editor's state.
EventBridge.addListener('CONFIG_STATE_CHANGE', function (name, value) {
    console.log('CONFIG_STATE_CHANGE ' + name + ' ' + value);
});
EventBridge.addListener('SET_VERSION', function (version) {
    console.log('SET_VERSION ' + version);
});

ReactJUCE.render(<App />, ReactJUCE.getRootContainer());
