// The 2-D top view, or the about page in its place; the product logo below switches between them.
import React, { Component } from 'react';
import { View } from 'react-juce';
import { AboutBGView, AboutTextView, LeftPanAreaView, ProductLogo } from './NativeViews';
import { merge } from './styles';

const areaBox = { 'aspect-ratio': 1, 'margin-top': '6.3%', 'margin-left': '1.5%', width: '95.5%' };

const aboutText =
    'Version 1.10.0\n' +
    '\u00a9 2026 Zozavodi. All rights reserved.\n' +
    'Licensed to you under the GNU General Public License, version 3.\n' +
    'Third-party components and data are listed with their licences in the NOTICE file.';

export default class LeftPanAreaOrAbout extends Component {
    constructor(props) {
        super(props);
        this.state = { showAbout: false };
        this.toggleAbout = this.toggleAbout.bind(this);
    }

    toggleAbout() {
        this.setState(function (state) {
            return { showAbout: !state.showAbout };
        });
    }

    renderAbout() {
        return [
            <AboutBGView key="background" {...merge(areaBox, { position: 'absolute' })} />,
            <View key="text" {...merge(areaBox, { display: 'flex', 'flex-direction': 'column' })}>
                <AboutTextView width="100%" height="10%" margin-top="6.3%" text="Zozavodi Dodarir" font-size="16" />
                <AboutTextView width="100%" height="60%" margin-top="3%" text={aboutText} font-size="12" />
            </View>,
        ];
    }

    render() {
        return [
            this.state.showAbout ? this.renderAbout() : <LeftPanAreaView key="topView" {...areaBox} />,
            <ProductLogo key="logo" width="40%" height="8%" margin-top="3%" margin-left="7.5%">
                <View width="100%" height="100%" onMouseDown={this.toggleAbout} />
            </ProductLogo>,
        ];
    }
}
