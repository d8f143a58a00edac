import React, { Component } from 'react';
import { EventBridge, Text, View } from 'react-juce';

const styles = {
    panel: {
        width: '100%',
        height: '100%',
        'background-color': 'ff202428',
        'justify-content': 'center',
        'align-items': 'center',
        'flex-direction': 'column',
    },
    title: { color: 'ffe0e0e0', 'font-size': 24.0 },
    detail: { color: 'ffff9898', 'font-size': 14.0, 'margin-top': 8.0 },
};

export default class Placeholder extends Component {
    constructor(props) {
        super(props);
        this.state = { advanced: false, version: '' };
        this.onConfigStateChange = this.onConfigStateChange.bind(this);
        this.onVersion = this.onVersion.bind(this);
    }

    componentDidMount() {
        EventBridge.addListener('CONFIG_STATE_CHANGE', this.onConfigStateChange);
        EventBridge.addListener('SET_VERSION', this.onVersion);
    }

    componentWillUnmount() {
        EventBridge.removeListener('CONFIG_STATE_CHANGE', this.onConfigStateChange);
        EventBridge.removeListener('SET_VERSION', this.onVersion);
    }

    // Each event is logged on one line, so a host can follow what the script was told.
    onConfigStateChange(name, value) {
        console.log('CONFIG_STATE_CHANGE ' + name + ' ' + value);
        if (name === 'isAdvanced')
            this.setState({ advanced: !!value });
    }

    onVersion(version) {
        console.log('SET_VERSION ' + version);
        this.setState({ version: String(version) });
    }

    render() {
        const mode = this.state.advanced ? 'advanced' : 'normal';
        const version = this.state.version ? ' ' + this.state.version : '';
        return (
            <View {...styles.panel}>
                <Text {...styles.title}>{'Dodarir Zuza' + version}</Text>
                <Text {...styles.detail}>{'Interface loading: ' + mode + ' layout'}</Text>
            </View>
        );
    }
}
