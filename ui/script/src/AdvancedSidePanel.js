// The advanced layout's side panel: transcoding order, density, and the two distance
// attenuations with their link.
import React from 'react';
import { View } from 'react-juce';
import { densityKnobStyle, GenericKnob } from './Knobs';
import {
    DistanceAttLinkSwitch,
    DistanceEqGainAttPlotView,
    DistanceEqGainAttSelectView,
    DistanceGainAttPlotView,
    DistanceGainAttSelectView,
    TranscodingQualitySlider,
} from './NativeViews';
import { cyanComboStyle, merge, pinkComboStyle } from './styles';

const selectBox = { width: '54.5%', height: '2.65%', 'margin-left': '-6%' };
const plotBox = { width: '48.5%', 'aspect-ratio': 1.95, 'margin-top': '2.65%', 'margin-left': '-6.5%' };

export default function AdvancedSidePanel(props) {
    return (
        <View {...merge(props, { 'flex-direction': 'column', 'align-items': 'center' })}>
            <TranscodingQualitySlider width="63%" height="5%" margin-top="39.5%" margin-left="-6%" />
            <View width="15%" aspect-ratio={1} margin-top="20.3%" margin-left="41.5%">
                <GenericKnob {...merge(densityKnobStyle, { paramId: 'WChannelGain' })} />
            </View>
            <DistanceGainAttSelectView {...merge(selectBox, { 'margin-top': '27.25%' }, pinkComboStyle)} />
            <DistanceGainAttPlotView {...plotBox} />
            <DistanceAttLinkSwitch width="7%" aspect-ratio={1} margin-top="8.25%" margin-left="-6.5%" />
            <DistanceEqGainAttSelectView {...merge(selectBox, { 'margin-top': '10.5%' }, cyanComboStyle)} />
            <DistanceEqGainAttPlotView {...plotBox} />
        </View>
    );
}
