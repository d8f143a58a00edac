// Keeps the user-interface state that the editor sends and lays the window out from it.
import React, { Component } from 'react';
import { EventBridge } from 'react-juce';
import MainLayout from './MainLayout';
import { merge } from './styles';

export default class App extends Component {
    constructor(props) {
        super(props);
        this.state = { configState: {} };
        this.onConfigStateChange = this.onConfigStateChange.bind(this);
    }

    componentDidMount() {
        EventBridge.addListener('CONFIG_STATE_CHANGE', this.onConfigStateChange);
    }

    componentWillUnmount() {
        EventBridge.removeListener('CONFIG_STATE_CHANGE', this.onConfigStateChange);
    }

    onConfigStateChange(name, value) {
        this.setState(function (state) {
            // A restored state sends every property again; one that keeps its value renders nothing.
            if (state.configState.hasOwnProperty(name) && state.configState[name] === value)
                return null;
            const change = {};
            change[name] = value;
            return { configState: merge(state.configState, change) };
        });
    }

    render() {
        return <MainLayout {...merge(this.props, { configState: this.state.configState })} />;
    }
}
