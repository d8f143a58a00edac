// Checked wrappers of the four native functions that the editor installs on the global object.
// The interface itself never calls them: the native views read and write their parameters. They
// are the script-side contract for any script code that does.

// The global object, whatever the module system makes of `this`.
export const globalObject = new Function('return this')();

export const nativeMethodNames = [
    'beginParameterChangeGesture',
    'endParameterChangeGesture',
    'setParameterValueNotifyingHost',
    'getParameterValue',
];

function checkParamId(paramId) {
    if (typeof paramId !== 'string' || paramId.length < 1)
        throw new Error('invalid paramId: ' + paramId);
}

export function beginParameterChangeGesture(paramId) {
    checkParamId(paramId);
    globalObject.beginParameterChangeGesture(paramId);
}

export function endParameterChangeGesture(paramId) {
    checkParamId(paramId);
    globalObject.endParameterChangeGesture(paramId);
}

export function setParameterValueNotifyingHost(paramId, value) {
    checkParamId(paramId);
    if (typeof value !== 'number' || !isFinite(value))
        throw new Error('invalid value: ' + value);
    globalObject.setParameterValueNotifyingHost(paramId, value);
}

export function getParameterValue(paramId) {
    checkParamId(paramId);
    return globalObject.getParameterValue(paramId);
}
