// A knob with its value label laid over it. The label takes the mouse; the knob only shows the
// value. Both get every property of the composite. The composite keeps itself square: a height of
// 100% alone resolves to nothing inside a box whose height comes from its own aspect ratio.
import React from 'react';
import { View } from 'react-juce';
import { GenericLabelView, KnobView, RadianLabelView, ScaleLabelView } from './NativeViews';
import { flexColumn, knobLabelBox, merge } from './styles';

function makeKnob(LabelType) {
    return function Knob(props) {
        return (
            <View {...merge({ position: 'relative' }, flexColumn, { width: '100%', height: '100%', 'aspect-ratio': 1 })}>
                <KnobView {...merge(props, { position: 'absolute', width: '100%', height: '100%' })} />
                <LabelType {...merge(props, { position: 'absolute' }, knobLabelBox)} />
            </View>
        );
    };
}

export const GenericKnob = makeKnob(GenericLabelView);
export const RadianKnob = makeKnob(RadianLabelView);
export const ScaleKnob = makeKnob(ScaleLabelView);

// Angles in degrees (equal start and end make a full turn), the indicator's colour word and the
// label's colour.
export const rotationKnobStyle = { start: '-180', end: '180', knobColor: 'yellow', color: 'FFFFE76A', 'background-color': '00000000' };
export const scaleKnobStyle = { start: '-135', end: '135', knobColor: 'green', color: 'FF95FF99', 'background-color': '00000000' };
export const densityKnobStyle = { start: '-135', end: '135', knobColor: 'purple', color: 'FFD8A7FF', 'background-color': '00000000' };
