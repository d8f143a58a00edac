// The whole window: the skin behind everything, the main column and, in advanced mode, the
// rotation and scale strip under it and the side panel beside it.
import React from 'react';
import { View } from 'react-juce';
import AdvancedSidePanel from './AdvancedSidePanel';
import MainPanel from './MainPanel';
import { BackgroundImageView } from './NativeViews';
import RotationScalePanel from './RotationScalePanel';
import { fullSize, merge } from './styles';

function MainLayout(props) {
    const advanced = !!props.configState.isAdvanced;
    const columnWidth = advanced ? 73.22 : 100;
    const mainHeight = advanced ? 70.95 : 92;
    return (
        <View width="100%" height="100%" background-color="#ffbbbbbf">
            <BackgroundImageView {...merge(fullSize, { position: 'absolute' })} />
            <View {...fullSize}>
                <View flex-direction="column" width={columnWidth + '%'} height="100%">
                    <MainPanel width="100%" height={mainHeight + '%'} />
                    {advanced ? <RotationScalePanel height="29.05%" /> : null}
                </View>
                {advanced ? <AdvancedSidePanel width="26.78%" /> : null}
            </View>
        </View>
    );
}

// Only "isAdvanced" shapes the layout: another property's change renders nothing here.
function sameLayout(previous, next) {
    for (var key in next)
        if (key !== 'configState' && next[key] !== previous[key])
            return false;
    return !!previous.configState.isAdvanced === !!next.configState.isAdvanced;
}

export default React.memo(MainLayout, sameLayout);
