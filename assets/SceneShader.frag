// The 3-D scene's fragment shader (GLSL 1.10 style; translated for 1.50 contexts before compiling).
// The picking pass paints identifying colours: red (index + 1) / 24 names a source, so a byte of
// red tells 24 sources apart, green 1 marks the handle, and full red the ambisonic figure. The
// visible pass samples the two atlases, adds the glow tile under source badges and drops nearly
// transparent texels so that they write no depth.

varying vec2 textureCoordOut;
varying vec3 vNormal;

uniform sampler2D packedSourcesTexture;
uniform sampler2D packedSpeakersTex;

uniform bool renderToOffScreen;
uniform bool renderShadow;
uniform bool renderSpeakers;
uniform bool renderSources;
uniform bool renderHandle;
uniform bool renderAmbisonic;

uniform float index;
uniform vec2 uvOffset;
uniform float uvScale;
uniform float bloomPower;

void main()
{
    if (renderToOffScreen)
    {
        if (renderAmbisonic)
            gl_FragColor = vec4 (1.0, 0.0, 0.0, 1.0);
        else if (renderHandle)
            gl_FragColor = vec4 ((index+1.0)/24.0, 1.0, 0.0, 1.0);
        else
            gl_FragColor = vec4 ((index+1.0)/24.0, 0.0, 0.0, 1.0);
        return;
    }

    if (renderAmbisonic)
    {
        gl_FragColor = vec4 (0.509, 0.759, 0.749, 0.8);
        return;
    }

    vec2 st = vec2 (textureCoordOut.x, 1.0 - textureCoordOut.y);
    vec4 textureColor = vec4 (0.0);

    if (renderShadow || renderSpeakers)
    {
        textureColor = texture2D (packedSpeakersTex, st*uvScale+uvOffset);
    }
    else if (renderSources)
    {
        vec4 glow = texture2D (packedSourcesTexture, st * uvScale + vec2 (0.125, 0.875));
        textureColor = texture2D (packedSourcesTexture, st*uvScale+uvOffset) + glow * bloomPower * 2.0;
    }
    else if (renderHandle)
    {
        textureColor = texture2D (packedSourcesTexture, st*uvScale+uvOffset);
    }

    if (textureColor.a < 0.2)
        discard;

    gl_FragColor = textureColor;
}
