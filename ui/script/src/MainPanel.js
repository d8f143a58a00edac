// The panel of the normal layout: meters, configuration selectors, the 2-D and 3-D views, the
// master gain, and the position knobs and labels.
import React from 'react';
import { View } from 'react-juce';
import LeftPanAreaOrAbout from './LeftPanAreaOrAbout';
import {
    AdvancedModeSwitch,
    AzimuthKnobView,
    AzimuthLabelView,
    ElevationKnobView,
    ElevationLabelView,
    GenericLabelView,
    HelpButton,
    InputChannelConfigSelect,
    InputLevelMeterView,
    MasterGainSliderView,
    OutputChannelConfigSelect,
    OutputLevelMeterView,
    RadiusKnobView,
    RadiusLabelView,
    RightPanAreaView,
} from './NativeViews';
import { fullSize, knobCell, knobLabelBox, merge, pinkComboStyle, pinkLabel, positionLabelCell } from './styles';

const pinkKnob = { color: 'ffff9898', 'background-color': '00000000', knobColor: 'pink' };

function PositionKnob(props) {
    const KnobType = props.knob;
    const LabelType = props.label;
    return (
        <View {...merge(knobCell, { 'margin-left': props.marginLeft })}>
            <KnobType {...merge({ position: 'absolute' }, fullSize, pinkLabel, pinkKnob, { start: props.start, end: props.end })} />
            <LabelType {...merge({ position: 'absolute' }, knobLabelBox, pinkLabel)} />
        </View>
    );
}

function PositionLabel(props) {
    return (
        <View {...merge({ 'margin-left': props.marginLeft }, positionLabelCell)}>
            <GenericLabelView {...merge({ paramId: props.paramId }, pinkLabel, fullSize, { 'margin-top': '2%', 'font-scale': 0.575 })} />
        </View>
    );
}

// What the panel holds does not depend on the panel's size: a layout switch that resizes the
// panel renders none of it again.
const MainPanelContent = React.memo(function MainPanelContent() {
    return [
        <View key="topRow" height="73%">
            <View width="15%" flex-direction="column">
                <InputLevelMeterView drawMode="2" width="20%" height="48.6%" margin-top="65%" margin-bottom="19%" margin-horizontal="44%" />
                <InputChannelConfigSelect
                    {...merge(pinkComboStyle, { width: '60%', height: '5.5%', 'margin-vertical': '19.2%', 'margin-horizontal': '22%' })}
                />
            </View>
            <View width="35%" flex-direction="column">
                <LeftPanAreaOrAbout />
            </View>
            <View width="35%" display="flex" flex-direction="column">
                <RightPanAreaView aspect-ratio={1} margin-top="6.3%" margin-left="3%" margin-right="2%" width="95%" />
                <HelpButton width="5%" height="5%" right="0" margin-top="5%" margin-left="87.5%" />
            </View>
            <View width="15%" flex-direction="column">
                <View height="73%" align-items="flex-end">
                    <MasterGainSliderView width="20%" height="70%" margin-left="20%" />
                    <OutputLevelMeterView drawMode="2" width="20%" height="66%" margin-left="9%" margin-bottom="5%" />
                </View>
                <GenericLabelView
                    {...merge({ paramId: 'MasterGain' }, pinkLabel, {
                        width: '61%',
                        height: '5.5%',
                        'margin-top': '8.5%',
                        'margin-horizontal': '17%',
                        'font-scale': 0.575,
                    })}
                />
                <OutputChannelConfigSelect
                    {...merge(pinkComboStyle, { width: '61%', height: '5.5%', 'margin-top': '9%', 'margin-horizontal': '17%' })}
                />
            </View>
        </View>,
        <View key="bottomRow" flex-grow={1}>
            <View width="45%" margin-top="6.7%" margin-left="5.65%" align-items="center">
                <PositionKnob knob={AzimuthKnobView} label={AzimuthLabelView} marginLeft="12.3%" start="-180" end="180" />
                <PositionKnob knob={ElevationKnobView} label={ElevationLabelView} marginLeft="17%" start="90" end="90" />
                <PositionKnob knob={RadiusKnobView} label={RadiusLabelView} marginLeft="16.5%" start="-150" end="150" />
            </View>
            <View width="40%" margin-top="5%" align-items="center">
                <PositionLabel paramId="Panner3D_X" marginLeft="17%" />
                <PositionLabel paramId="Panner3D_Y" marginLeft="10.5%" />
                <PositionLabel paramId="Panner3D_Z" marginLeft="11%" />
            </View>
            <View width="16.5%" align-items="flex-end">
                <AdvancedModeSwitch width="50%" height="18.5%" margin-bottom="27%" margin-left="21.5%" />
            </View>
        </View>,
    ];
});

export default function MainPanel(props) {
    return (
        <View {...merge(props, { 'flex-direction': 'column' })}>
            <MainPanelContent />
        </View>
    );
}
