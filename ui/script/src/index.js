// Entry of the editor's script. Until the full interface lands it renders a small placeholder
// from the built-in native views, and it follows "CONFIG_STATE_CHANGE" so that the event road
// from the editor is already in use.
import React from 'react';
import ReactJUCE from 'react-juce';
import Placeholder from './Placeholder';

ReactJUCE.render(<Placeholder />, ReactJUCE.getRootContainer());
