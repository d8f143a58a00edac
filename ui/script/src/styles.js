// Style sets: plain objects of view properties, merged into an element's properties in order,
// later keys winning.

export function merge() {
    var result = {};
    for (var i = 0; i < arguments.length; ++i) {
        var source = arguments[i];
        for (var key in source)
            if (Object.prototype.hasOwnProperty.call(source, key))
                result[key] = source[key];
    }
    return result;
}

export const fullSize = { width: '100%', height: '100%' };
export const flexColumn = { display: 'flex', 'flex-direction': 'column' };
export const knobLabelBox = { width: '100%', height: '90%', 'margin-top': '7%' };
export const knobCell = merge({ position: 'relative', width: '12.5%', 'aspect-ratio': 1 }, flexColumn);
export const positionLabelCell = { width: '18%', height: '23%' };
export const pinkLabel = { color: 'ffff9898', 'background-color': '00000000' };

export const baseComboStyle = {
    'arrow-color': '00ffffff',
    'background-color': '00000000',
    'outline-color': '00000000',
    'focused-outline-color': 'ffffffff',
    'button-color': 'ffff0000',
    'popup-color': 'aa000000',
    'highlight-background-color': 'ff232323',
    'no-arrow': true,
};
export const pinkComboStyle = merge(baseComboStyle, { color: 'ffff9898', 'highlight-color': 'ffff9898' });
export const cyanComboStyle = merge(baseComboStyle, { color: 'ff2eceda', 'highlight-color': 'ff2eceda' });
