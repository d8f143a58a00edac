// Checks the script-side wrappers of the native functions: run with `node test/native-methods.test.js`
// from ui/script (CTest runs it). The module is compiled with the bundle's own Babel setup and run
// against a stand-in global object that records the native calls.
'use strict';
const assert = require('assert');
const path = require('path');
const vm = require('vm');
const babel = require('@babel/core');

const source = babel.transformFileSync(path.join(__dirname, '../src/NativeMethods.js'), {
    configFile: false,
    babelrc: false,
    presets: [['@babel/preset-env', { targets: { ie: '11' }, modules: 'commonjs' }]],
}).code;

function load() {
    const calls = [];
    const sandbox = { exports: {}, calls: calls };
    sandbox.module = { exports: sandbox.exports };
    vm.createContext(sandbox);
    vm.runInContext(
        'this.beginParameterChangeGesture = function (id) { calls.push(["begin", id]); };' +
            'this.endParameterChangeGesture = function (id) { calls.push(["end", id]); };' +
            'this.setParameterValueNotifyingHost = function (id, v) { calls.push(["set", id, v]); };' +
            'this.getParameterValue = function (id) { calls.push(["get", id]); return { id: "Width" }; };',
        sandbox
    );
    // Inside a function, as the bundle's module wrapper has it, so its declarations stay local.
    vm.runInContext('(function (exports, module) {' + source + '\n})(module.exports, module);', sandbox);
    return { methods: sandbox.module.exports, calls: calls };
}

const { methods, calls } = load();

// Values from the sandbox have its own prototypes: compare their JSON form.
const plain = (value) => JSON.parse(JSON.stringify(value));

assert.deepStrictEqual(plain(methods.nativeMethodNames), [
    'beginParameterChangeGesture',
    'endParameterChangeGesture',
    'setParameterValueNotifyingHost',
    'getParameterValue',
]);

// Valid calls reach the native functions unchanged.
methods.beginParameterChangeGesture('Width');
methods.setParameterValueNotifyingHost('Width', 0.5);
methods.endParameterChangeGesture('Width');
assert.deepStrictEqual(plain(methods.getParameterValue('Width')), { id: 'Width' });
assert.deepStrictEqual(plain(calls), [['begin', 'Width'], ['set', 'Width', 0.5], ['end', 'Width'], ['get', 'Width']]);

// Bad arguments throw before anything reaches the native side.
const refused = [
    [() => methods.beginParameterChangeGesture(''), 'invalid paramId: '],
    [() => methods.endParameterChangeGesture(undefined), 'invalid paramId: undefined'],
    [() => methods.getParameterValue(42), 'invalid paramId: 42'],
    [() => methods.setParameterValueNotifyingHost('Width', NaN), 'invalid value: NaN'],
    [() => methods.setParameterValueNotifyingHost('Width', Infinity), 'invalid value: Infinity'],
    [() => methods.setParameterValueNotifyingHost('Width', '0.5'), 'invalid value: 0.5'],
    [() => methods.setParameterValueNotifyingHost('', 0.5), 'invalid paramId: '],
];
const before = calls.length;
for (const [call, message] of refused) {
    assert.throws(call, (error) => error.name === 'Error' && error.message === message, message);
}
assert.strictEqual(calls.length, before);
console.log('native-methods: all checks passed');
