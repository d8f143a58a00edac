// The advanced layout's strip under the main panel: rotation and scale knobs with their links,
// and the dark-mode switch.
import React from 'react';
import { View } from 'react-juce';
import { RadianKnob, rotationKnobStyle, ScaleKnob, scaleKnobStyle } from './Knobs';
import { DarkModeSwitch, ScaleLinkSwitch } from './NativeViews';
import { merge } from './styles';

function KnobBox(props) {
    return <View width={props.width || '14.5%'} aspect-ratio={1} margin-top={props.marginTop} margin-left={props.marginLeft}>{props.children}</View>;
}

export default function RotationScalePanel(props) {
    return (
        <View {...props}>
            <View width="36.75%" height="50%" margin-top="6%" margin-left="7%">
                <KnobBox marginTop="12.4%" marginLeft="10.4%">
                    <RadianKnob {...merge(rotationKnobStyle, { paramId: 'Panner3D_YAW' })} />
                </KnobBox>
                <KnobBox marginTop="12.4%" marginLeft="18.9%">
                    <RadianKnob {...merge(rotationKnobStyle, { paramId: 'Panner3D_PITCH' })} />
                </KnobBox>
                <KnobBox marginTop="12.4%" marginLeft="18.65%">
                    <RadianKnob {...merge(rotationKnobStyle, { paramId: 'Panner3D_ROLL' })} />
                </KnobBox>
            </View>
            <View width="33%" height="83%" margin-left="9%" flex-direction="column">
                <View width="100%" height="25.75%" margin-top="12.75%">
                    <KnobBox width="15%" marginLeft="13%" marginTop="0.05%">
                        <ScaleKnob {...merge(scaleKnobStyle, { paramId: 'Width' })} />
                    </KnobBox>
                    <ScaleLinkSwitch paramId="DepthWidthLink" width="6%" aspect-ratio={1} margin-top="4.5%" margin-left="21.25%" />
                    <KnobBox width="15%" marginLeft="20.8%" marginTop="0.1%">
                        <ScaleKnob {...merge(scaleKnobStyle, { paramId: 'Depth' })} />
                    </KnobBox>
                </View>
                <View width="100%" height="17%">
                    <ScaleLinkSwitch paramId="WidthHeightLink" width="6%" aspect-ratio={1} margin-top="2.5%" margin-left="34.9%" />
                    <ScaleLinkSwitch paramId="HeightDepthLink" width="6%" aspect-ratio={1} margin-top="1.75%" margin-left="21.94%" />
                </View>
                <View width="100%" height="35%">
                    <KnobBox width="15%" marginLeft="44.5%" marginTop="1.25%">
                        <ScaleKnob {...merge(scaleKnobStyle, { paramId: 'Height' })} />
                    </KnobBox>
                </View>
            </View>
            <DarkModeSwitch width="6.75%" height="15%" margin-top="8.8%" margin-left="3.5%" />
        </View>
    );
}
