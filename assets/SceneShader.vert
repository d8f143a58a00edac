// The 3-D scene's vertex shader (GLSL 1.10 style; translated for 1.50 contexts before compiling).
// One program draws everything: the sprite quad for sources, the handle, shadows and loudspeaker
// icons, and the ambisonic figure's meshes. The draw flag picks the size each one is drawn at.

attribute vec4 position;
attribute vec3 normal;
attribute vec2 textureCoordIn;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

uniform bool renderShadow;
uniform bool renderSpeakers;
uniform bool renderAmbisonic;

varying vec2 textureCoordOut;
varying vec3 vNormal;

void main()
{
    textureCoordOut = textureCoordIn;
    vNormal = vec3 (0.0);

    vec4 p = position;

    if (renderAmbisonic)
    {
        vNormal = normal;
        p.xyz *= 9.0;
    }
    else if (renderShadow)
    {
        // floor shadows keep the quad's size
    }
    else if (renderSpeakers)
    {
        p.xyz *= 1.3;
    }
    else
    {
        // source badges and the handle: wider and taller, not deeper
        p.xy *= 2.0;
    }

    gl_Position = projectionMatrix * viewMatrix * modelMatrix * p;
}
