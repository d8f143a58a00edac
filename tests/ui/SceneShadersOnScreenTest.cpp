/*
 * Compiles the scene's vertex and fragment shaders on a real OpenGL context, once per requested
 * context version, and checks the pixels they produce. The test builds a list of draws, each
 * holding only the uniforms it changes. The probe, attached as the context's renderer, does all of
 * its GL work when the context is created, on the render thread. Each draw runs on a cleared 20 by
 * 20 frame buffer with default uniforms, and its centre and side pixels are written back into the
 * shared list. The test thread pumps messages until the probe raises its finished flag, then
 * checks compilation, which names are active, the picking colours and the visible colours.
 */
#include "support/MessageLoop.h"
#include "support/ScreenGrabber.h"
#include "ui/scene/MeshTextReader.h"
#include "ui/scene/SceneAssets.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>
#include <map>
#include <memory>
#include <vector>

using namespace zozavodi;

namespace
{
using namespace juce::gl;

struct Rgba
{
    // Defaults of -1 cannot come from a byte read-back, so a pixel that was never read stands out
    // in a failure message.
    int r = -1, g = -1, b = -1, a = -1;
};

std::ostream& operator<< (std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Allows each channel to differ by one, so a colour that rounds either way on its way from float
// to byte still matches.
bool near (const Rgba& x, const Rgba& y)
{
    return std::abs (x.r - y.r) <= 1 && std::abs (x.g - y.g) <= 1 && std::abs (x.b - y.b) <= 1 &&
           std::abs (x.a - y.a) <= 1;
}

// The side pixel read at x = 16 has its centre at 16.5, which maps to clip x = 16.5 / 20 * 2 - 1 =
// 0.65.
constexpr int bufferSize = 20;
constexpr int atlasSize = 8; // one texel per 0.125 tile
// The clear colour before each draw, and therefore what a draw reads back when its shader writes
// nothing there.
const Rgba background{0, 128, 128, 128};

/** Texels of the two test atlases by tile (column, row from the bottom of the texture). */
const std::map<std::pair<int, int>, Rgba> sourceTexels{
    {{4, 4}, {100, 0, 0, 128}},    // a half-transparent badge
    {{3, 3}, {0, 0, 0, 0}},        // a transparent badge
    {{2, 2}, {200, 200, 200, 20}}, // nearly transparent
    {{5, 5}, {10, 20, 30, 60}},    // just above the alpha cut-off
    {{1, 7}, {0, 0, 50, 50}},      // the glow tile at (0.125, 0.875)
    {{0, 7}, {1, 2, 3, 255}},      // the handle tile at (0, 0.875)
};
// Loaded on texture unit 1, the unit the speaker sampler is pointed at; the source atlas goes on
// unit 0.
const std::map<std::pair<int, int>, Rgba> speakerTexels{
    {{2, 1}, {200, 100, 50, 255}}, {{7, 7}, {10, 20, 30, 128}}, // the shadow tile at (0.875, 0.875)
};

/** One draw of the quad: the uniforms beyond the defaults, and the two pixels read back (the
    centre, and one at clip x = 0.65 that only some of the vertex scalings reach). */
struct Draw
{
    // Runs after the defaults are set for each draw, so it only needs to set what differs.
    std::function<void (juce::OpenGLShaderProgram&)> setUniforms;
    // Written on the render thread by run() and read by the test only after the finished flag is
    // seen.
    Rgba centre, side;
};

/** Compiles the scene's shaders on a real context and draws the sprite quad into a small
    off-screen buffer, once per draw; everything runs on the render thread when the context
    comes up. */
class ShaderProbe : public juce::OpenGLRenderer
{
public:
    // Keeps references only: the context and the draw list must outlive the render-thread work.
    ShaderProbe (juce::OpenGLContext& c, std::vector<Draw>& d)
        : context (c)
        , draws (d)
    {
    }

    // Release pairs with the test's acquire load, so every result written by run() is visible once
    // finished reads true.
    void newOpenGLContextCreated() override
    {
        run();
        finished.store (true, std::memory_order_release);
    }

    // Everything happens once, at creation, so there is no per-frame work.
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    std::atomic<bool> finished{false};
    // The results below are meaningful only once finished is true; error is filled only when
    // compilation or linking fails.
    bool compiled = false;
    juce::String error;
    double languageVersion = 0.0;
    // Maps each uniform or attribute name to whether the linked program still has an active
    // location for it.
    std::map<juce::String, bool> hasLocation;

private:
    // Texels missing from the map stay transparent black. Byte offset is (row * 8 + column) * 4,
    // e.g. tile (4, 4) starts at byte 144; the first row uploaded is texture t = 0, so rows count
    // from the bottom. Nearest filtering and edge clamping make each tile sample exactly its own
    // texel. The texture is bound on whichever unit is active, so the caller picks the unit first.
    static GLuint makeAtlas (const std::map<std::pair<int, int>, Rgba>& texels)
    {
        std::vector<GLubyte> data (atlasSize * atlasSize * 4, 0);
        for (const auto& [tile, c] : texels)
        {
            auto* p = &data[size_t ((tile.second * atlasSize + tile.first) * 4)];
            p[0] = GLubyte (c.r), p[1] = GLubyte (c.g), p[2] = GLubyte (c.b), p[3] = GLubyte (c.a);
        }
        GLuint texture = 0;
        glGenTextures (1, &texture);
        glBindTexture (GL_TEXTURE_2D, texture);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, atlasSize, atlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        return texture;
    }

    // Reads from the current rendering target in window coordinates, origin bottom-left.
    static Rgba readPixel (int x, int y)
    {
        GLubyte p[4] = {};
        glReadPixels (x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    void run()
    {
        // Queried on the render thread with the context current; the test checks it for the 3.2
        // core case.
        languageVersion = juce::OpenGLShaderProgram::getLanguageVersion();
        juce::OpenGLShaderProgram program (context);
        // The shader sources are translated to the version-3 form for core profiles; && stops at
        // the first failing step, so link() runs only if both shaders compiled.
        compiled = program.addVertexShader (
                       juce::OpenGLHelpers::translateVertexShaderToV3 (SceneAssets::getVertexShaderSource())) &&
                   program.addFragmentShader (
                       juce::OpenGLHelpers::translateFragmentShaderToV3 (SceneAssets::getFragmentShaderSource())) &&
                   program.link();
        if (! compiled)
        {
            error = program.getLastError();
            return;
        }

        const auto id = program.getProgramID();
        // A location of -1 means the linker dropped the uniform, so a false entry marks it as
        // unused by the compiled shaders.
        for (const auto* name : {"projectionMatrix",
                                 "viewMatrix",
                                 "modelMatrix",
                                 "packedSourcesTexture",
                                 "index",
                                 "renderToOffScreen",
                                 "renderShadow",
                                 "renderSpeakers",
                                 "packedSpeakersTex",
                                 "uvOffset",
                                 "uvScale",
                                 "renderHandle",
                                 "renderSources",
                                 "bloomPower",
                                 "renderAmbisonic"})
            hasLocation[name] = glGetUniformLocation (id, name) >= 0;
        // ("normal" feeds only "vNormal", which no colour reads, so a compiler may drop it.)
        for (const auto* name : {"position", "textureCoordIn"})
            hasLocation[name] = glGetAttribLocation (id, name) >= 0;

        // The quad as the renderer builds it: position and texture coordinate per vertex.
        MeshTextReader reader;
        // The quad text is parsed the same way the scene loads it; only its first mesh group is
        // used.
        reader.loadFromText (SceneAssets::getQuadText());
        const auto& mesh = reader.meshGroups[0]->mesh;
        // Interleaves five floats per vertex, x y z u v, matching the stride of 5 floats set for
        // the attributes below.
        std::vector<GLfloat> records;
        for (size_t i = 0; i < mesh.positions.size(); ++i)
            records.insert (records.end(),
                            {mesh.positions[i].x,
                             mesh.positions[i].y,
                             mesh.positions[i].z,
                             mesh.textureCoords[i].u,
                             mesh.textureCoords[i].v});

        // One array buffer for the vertex records and one element buffer for the 32-bit indices
        // drawn with GL_UNSIGNED_INT.
        GLuint buffers[2] = {};
        glGenBuffers (2, buffers);
        glBindBuffer (GL_ARRAY_BUFFER, buffers[0]);
        glBufferData (GL_ARRAY_BUFFER, GLsizeiptr (records.size() * sizeof (GLfloat)), records.data(), GL_STATIC_DRAW);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData (GL_ELEMENT_ARRAY_BUFFER,
                      GLsizeiptr (mesh.indices.size() * sizeof (juce::uint32)),
                      mesh.indices.data(),
                      GL_STATIC_DRAW);

        juce::OpenGLFrameBuffer target;
        target.initialise (context, bufferSize, bufferSize);
        target.makeCurrentRenderingTarget();

        // (After the frame buffer, whose set-up binds a texture of its own.)
        glActiveTexture (GL_TEXTURE0);
        // The sources atlas goes on unit 0 and the speakers atlas on unit 1, matching the sampler
        // values 0 and 1 set for each draw.
        const auto sources = makeAtlas (sourceTexels);
        glActiveTexture (GL_TEXTURE1);
        const auto speakers = makeAtlas (speakerTexels);
        glViewport (0, 0, bufferSize, bufferSize);
        // With blending off, the shader's output, alpha included, reaches the buffer unchanged, so
        // read-backs compare raw fragment colours.
        glDisable (GL_BLEND);
        glDisable (GL_DEPTH_TEST);
        glDisable (GL_CULL_FACE);

        program.use();
        const auto position = GLuint (glGetAttribLocation (id, "position"));
        const auto textureCoord = GLuint (glGetAttribLocation (id, "textureCoordIn"));
        // Position is read at offset 0 and the texture coordinate three floats in, both with a
        // 20-byte stride.
        glVertexAttribPointer (position, 3, GL_FLOAT, GL_FALSE, 5 * sizeof (GLfloat), nullptr);
        glEnableVertexAttribArray (position);
        glVertexAttribPointer (
            textureCoord, 2, GL_FLOAT, GL_FALSE, 5 * sizeof (GLfloat), reinterpret_cast<void*> (3 * sizeof (GLfloat)));
        glEnableVertexAttribArray (textureCoord);

        const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Scales x, y and z by 0.4 and leaves w at 1.
        const GLfloat shrink[16] = {0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 1};

        // Each draw clears the buffer and resets every uniform, so no colour or state carries over
        // from the draw before.
        for (auto& draw : draws)
        {
            glClearColor (background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f);
            glClear (GL_COLOR_BUFFER_BIT);

            program.setUniformMat4 ("projectionMatrix", identity, 1, GL_FALSE);
            program.setUniformMat4 ("viewMatrix", identity, 1, GL_FALSE);
            program.setUniformMat4 ("modelMatrix", shrink, 1, GL_FALSE);
            // All mode flags start off; a draw turns on only the ones it names.
            for (const auto* flag : {"renderToOffScreen",
                                     "renderShadow",
                                     "renderSpeakers",
                                     "renderSources",
                                     "renderHandle",
                                     "renderAmbisonic"})
                program.setUniform (flag, GLint (0));
            program.setUniform ("packedSourcesTexture", GLint (0));
            program.setUniform ("packedSpeakersTex", GLint (1));
            program.setUniform ("index", 0.0f);
            program.setUniform ("uvOffset", 0.0f, 0.0f);
            // One tile is 0.125 of the atlas, i.e. one texel of the 8 by 8 texture.
            program.setUniform ("uvScale", 0.125f);
            program.setUniform ("bloomPower", 0.0f);
            draw.setUniforms (program);

            glDrawElements (GL_TRIANGLES, GLsizei (mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
            // The centre pixel is (10, 10); the side pixel (16, 10) sits at clip x = 0.65.
            draw.centre = readPixel (bufferSize / 2, bufferSize / 2);
            draw.side = readPixel (16, bufferSize / 2);
        }

        // Teardown releases the frame buffer, both textures and both buffers; the program object
        // itself goes when it leaves scope.
        glDisableVertexAttribArray (position);
        glDisableVertexAttribArray (textureCoord);
        target.releaseAsRenderingTarget();
        target.release();
        glDeleteTextures (1, &sources);
        glDeleteTextures (1, &speakers);
        glDeleteBuffers (2, buffers);
        glUseProgram (0);
    }

    juce::OpenGLContext& context;
    std::vector<Draw>& draws;
};

// The names are copied into a vector because an initializer list's array ends with the call, while
// the returned setter runs later on the render thread. Each named flag is set to 1, then more runs
// if given.
std::function<void (juce::OpenGLShaderProgram&)> flags (std::initializer_list<const char*> names,
                                                        std::function<void (juce::OpenGLShaderProgram&)> more = {})
{
    std::vector<const char*> list (names);
    return [list, more] (juce::OpenGLShaderProgram& p)
    {
        for (const auto* name : list)
            p.setUniform (name, GLint (1));
        if (more)
            more (p);
    };
}

// With uvScale 0.125, tile (0.5, 0.5) samples texel (4, 4) and tile (0.25, 0.125) samples texel
// (2, 1).
std::function<void (juce::OpenGLShaderProgram&)> tile (float u, float v, float bloomPower = 0.0f)
{
    return [=] (juce::OpenGLShaderProgram& p)
    {
        p.setUniform ("uvOffset", u, v);
        p.setUniform ("bloomPower", bloomPower);
    };
}

// The index uniform is a float, so the integer is converted.
std::function<void (juce::OpenGLShaderProgram&)> sourceIndex (int index)
{
    return [=] (juce::OpenGLShaderProgram& p) { p.setUniform ("index", float (index)); };
}

class SceneShadersOnScreen : public ::testing::TestWithParam<juce::OpenGLContext::OpenGLVersion>
{
};
} // namespace

TEST_P (SceneShadersOnScreen, CompileAndComputeWhatTheSceneNeeds)
{
    // Without a display no window or context can be made, so the test is skipped rather than
    // failed.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    // Each case is the position of its draw in the list, so the push_back order below must stay in
    // step: 24 picking draws at 0 to 23, then pickHandle at 24 and the rest in turn.
    enum Case
    {
        pickSource = 0, // + index 0 to 23
        pickHandle = 24,
        pickFigure,
        figure,
        speaker,
        shadow,
        badgeWithGlow,
        transparentBadgeWithGlow,
        transparentBadgeWithoutGlow,
        faintBadge,
        badgeJustAboveTheCutOff,
        handle,
        noFlag
    };

    std::vector<Draw> draws;
    for (int i = 0; i < 24; ++i)
        draws.push_back ({flags ({"renderToOffScreen", "renderSources"}, sourceIndex (i))});
    // The handle pick uses source index 5, so its red should decode to 6.
    draws.push_back ({flags ({"renderToOffScreen", "renderHandle"}, sourceIndex (5))});
    draws.push_back ({flags ({"renderToOffScreen", "renderAmbisonic"})});
    draws.push_back ({flags ({"renderAmbisonic"})});
    draws.push_back ({flags ({"renderSpeakers"}, tile (0.25f, 0.125f))});
    draws.push_back ({flags ({"renderShadow"}, tile (0.875f, 0.875f))});
    draws.push_back ({flags ({"renderSources"}, tile (0.5f, 0.5f, 1.0f))});
    draws.push_back ({flags ({"renderSources"}, tile (0.375f, 0.375f, 1.0f))});
    draws.push_back ({flags ({"renderSources"}, tile (0.375f, 0.375f, 0.0f))});
    draws.push_back ({flags ({"renderSources"}, tile (0.25f, 0.25f, 0.0f))});
    draws.push_back ({flags ({"renderSources"}, tile (0.625f, 0.625f, 0.0f))});
    draws.push_back ({flags ({"renderHandle"}, tile (0.0f, 0.875f))});
    draws.push_back ({flags ({})});

    // A virtual display without a window manager lacks atoms that the framework only looks up and
    // then sets on each new window anyway; the server's complaint would end the process.
    installHostXErrorHandler();
    // The context needs an on-screen component to attach to.
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (100, 100, 64, 64);
    window.addToDesktop (0);
    window.setVisible (true);

    juce::OpenGLContext context;
    ShaderProbe probe (context, draws);
    context.setRenderer (&probe);
    // Only the probe draws; the component itself is not painted through the context.
    context.setComponentPaintingEnabled (false);
    context.setOpenGLVersionRequired (GetParam());
    context.attachTo (window);

    // Messages are pumped so that the context can come up; the wait gives up after 15000.
    const bool finished = pumpUntil ([&probe] { return probe.finished.load (std::memory_order_acquire); }, 15000);
    context.detach();
    // A context that never appears means this machine cannot run GL, which is a skip, not a
    // failure.
    if (! finished)
        GTEST_SKIP() << "no OpenGL context could be made here";

    ASSERT_TRUE (probe.compiled) << probe.error;
    if (GetParam() == juce::OpenGLContext::openGL3_2)
        EXPECT_GE (probe.languageVersion, 1.5);
    // Every listed uniform and attribute must survive linking, in both context versions.
    for (const auto& [name, present] : probe.hasLocation)
        EXPECT_TRUE (present) << name;

    // Picking: red (index + 1) / 24 tells all 24 sources apart; the last is pure red, like the
    // figure; the handle adds full green. Sprites are drawn twice as wide (they reach x = 0.65).
    for (int i = 0; i < 24; ++i)
    {
        const auto& c = draws[size_t (pickSource + i)].centre;
        // Red is (i + 1) / 24 * 255 and 255 / 24 = 10.625, so dividing recovers i + 1. For i = 0,
        // red 10.625 is stored as 11, and 11 / 10.625 rounds to 1.
        EXPECT_EQ (int (std::lround (c.r / 10.625)), i + 1) << i << " " << c;
        EXPECT_EQ (c.g, 0) << i;
        EXPECT_EQ (c.a, 255) << i;
        EXPECT_TRUE (near (draws[size_t (pickSource + i)].side, c)) << i;
    }
    EXPECT_TRUE (near (draws[size_t (pickSource + 23)].centre, {255, 0, 0, 255}))
        << draws[size_t (pickSource + 23)].centre;
    EXPECT_TRUE (near (draws[size_t (pickFigure)].centre, {255, 0, 0, 255})) << draws[size_t (pickFigure)].centre;
    // Index 5 gives red 6 * 10.625 = 63.75, stored as 64; 64 / 10.625 rounds to 6.
    EXPECT_EQ (int (std::lround (draws[size_t (pickHandle)].centre.r / 10.625)), 6)
        << draws[size_t (pickHandle)].centre;
    EXPECT_EQ (draws[size_t (pickHandle)].centre.g, 255);

    // Visible pass.
    const auto expect = [&] (Case c, Rgba centre, Rgba side)
    {
        EXPECT_TRUE (near (draws[size_t (c)].centre, centre)) << c << ": " << draws[size_t (c)].centre;
        EXPECT_TRUE (near (draws[size_t (c)].side, side)) << c << ": " << draws[size_t (c)].side;
    };
    expect (figure, {130, 194, 191, 204}, {130, 194, 191, 204});
    // Tile (0.25, 0.125) is texel (2, 1) of the speaker atlas, read back unchanged at the centre.
    expect (speaker, {200, 100, 50, 255}, background); // 1.3 times the quad: short of x = 0.65
    // Tile (0.875, 0.875) is texel (7, 7) of the speaker atlas, alpha 128 kept as is.
    expect (shadow, {10, 20, 30, 128}, background);
    // Tile (0.5, 0.5) is the half-transparent badge at (4, 4); with bloomPower 1 the glow tile's
    // blue and extra alpha show up in the output.
    expect (badgeWithGlow, {100, 0, 100, 228}, {100, 0, 100, 228});
    expect (transparentBadgeWithGlow, {0, 0, 100, 100}, {0, 0, 100, 100});
    // The transparent badge at (3, 3) leaves the background when bloomPower is 0.
    expect (transparentBadgeWithoutGlow, background, background);
    // Alpha 20 at (2, 2) is dropped, leaving the background, while alpha 60 at (5, 5) is kept.
    expect (faintBadge, background, background);
    expect (badgeJustAboveTheCutOff, {10, 20, 30, 60}, {10, 20, 30, 60});
    // Tile (0, 0.875) is texel (0, 7), written unchanged.
    expect (handle, {1, 2, 3, 255}, {1, 2, 3, 255});
    // With every flag off the shader writes nothing over the cleared buffer.
    expect (noFlag, background, background);
}

// Runs the whole test once with the default context and once with a 3.2 core context, named
// "default" and "core3_2".
INSTANTIATE_TEST_SUITE_P (Contexts,
                          SceneShadersOnScreen,
                          ::testing::Values (juce::OpenGLContext::defaultGLVersion, juce::OpenGLContext::openGL3_2),
                          [] (const auto& info)
                          { return info.param == juce::OpenGLContext::openGL3_2 ? "core3_2" : "default"; });
