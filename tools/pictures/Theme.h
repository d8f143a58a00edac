#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi::pictures
{

// The colours of one skin. Displays (wells behind meters, fields and knob caps) stay dark in both
// skins, because the views draw their pink and cyan text and traces over them.
struct Theme
{
    bool dark;
    juce::Colour windowTop, windowBottom;   // behind the panels
    juce::Colour panelTop, panelBottom;     // the cards
    juce::Colour panelEdge, panelHighlight; // card outline, top-edge light
    juce::Colour divider;
    juce::Colour well, wellEdge, wellHighlight;
    juce::Colour caption, captionStrong;
    juce::Colour knobTrack, knobCapTop, knobCapBottom;
    juce::Colour floor, floorGrid, floorRing, floorAxis, listener;
    juce::Colour switchOff;

    static Theme light()
    {
        return {false,
                juce::Colour (0xffc3c7cd),
                juce::Colour (0xffb5b9c0),
                juce::Colour (0xffeff1f3),
                juce::Colour (0xffe0e3e7),
                juce::Colour (0xffa9aeb6),
                juce::Colour (0xffffffff),
                juce::Colour (0xffc9cdd3),
                juce::Colour (0xff24272c),
                juce::Colour (0xff8d939b),
                juce::Colour (0xfff9fafb),
                juce::Colour (0xff5a616b),
                juce::Colour (0xff30353c),
                juce::Colour (0xffb3b8bf),
                juce::Colour (0xff4a5058),
                juce::Colour (0xff2a2e34),
                juce::Colour (0xffdcdfe3),
                juce::Colour (0xffc6cad0),
                juce::Colour (0xffb8bdc4),
                juce::Colour (0xffa3a9b1),
                juce::Colour (0xff7d848d),
                juce::Colour (0xff9aa0a8)};
    }

    static Theme darkTheme()
    {
        return {true,
                juce::Colour (0xff121417),
                juce::Colour (0xff0d0f11),
                juce::Colour (0xff272a30),
                juce::Colour (0xff1f2227),
                juce::Colour (0xff0a0b0d),
                juce::Colour (0xff3a3e45),
                juce::Colour (0xff33373e),
                juce::Colour (0xff111316),
                juce::Colour (0xff050607),
                juce::Colour (0xff3a3f46),
                juce::Colour (0xff8b919a),
                juce::Colour (0xffc3c8cf),
                juce::Colour (0xff0f1114),
                juce::Colour (0xff424851),
                juce::Colour (0xff24282d),
                juce::Colour (0xff181b1f),
                juce::Colour (0xff23272c),
                juce::Colour (0xff2b3037),
                juce::Colour (0xff363c44),
                juce::Colour (0xff6f7680),
                juce::Colour (0xff4a5059)};
    }
};

// Accents of the views that sit over the pictures.
namespace accent
{
    const juce::Colour pink (0xffff9898);
    const juce::Colour cyan (0xff2eceda);
    const juce::Colour yellow (0xffffe76a);
    const juce::Colour green (0xff95ff99);
    const juce::Colour purple (0xffd8a7ff);
    const juce::Colour gray (0xff9ea4ad);
    const juce::Colour attenuationPink (0xffd29c9c); // the gain plot's (210, 156, 156)
    const juce::Colour attenuationBlue (0xff349fb7); // the EQ plot's (52, 159, 183)
    const juce::Colour soundField (0xff82c2bf);      // the 3-D view's ambisonic figure
} // namespace accent

} // namespace zozavodi::pictures
