#pragma once

#include "ui/scene/FramePacer.h"
#include "ui/scene/SceneMaths.h"
#include "ui/scene/SceneMesh.h"
#include "ui/scene/SceneState.h"
#include "ui/scene/ShaderAttributes.h"
#include "ui/scene/ShaderUniforms.h"

#include <atomic>
#include <functional>
#include <juce_opengl/juce_opengl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zozavodi
{
/** The 3-D scene: the room picture, the sources with their glow and floor shadows and the group
    handle (or, for ambisonic input, the turning figure), and the output's loudspeakers. Renders
    on the thread of the editor's OpenGL context, which the owning view attaches; finds what lies
    under a press by drawing the pickable items once more in identifying colours.

    Frames are drawn when something drawn changes (the shared state, the skin, a press waiting for
    its pick), paced to the display by a FramePacer; the scene never repaints for nothing.

    Threads: the renderer callbacks run with the context active (on its render thread, or on the
    message thread while the context is being detached); everything else is message thread. The
    render thread takes the scene mutex only to copy the shared state at the start of a frame and
    to write back a pick, never while it draws; every OpenGL object lives from
    newOpenGLContextCreated to openGLContextClosing. It draws only what it owns: its textures,
    loaded from pictures that no one else holds. */
class GLComponent : public juce::OpenGLRenderer, public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr float roomDepth = SceneMaths::roomDepth;

    /** No OpenGL work: the view makes the scene its context's renderer. */
    explicit GLComponent (juce::OpenGLContext& context);
    /** Detaches the context while this scene is its renderer, so that it never renders with a
        deleted scene. */
    ~GLComponent() override;

    /** Message thread: takes the context from wherever it is attached, makes this scene its
        renderer, sets it to draw on request and attaches it to the target. */
    void attachContextTo (juce::Component& target);
    /** Message thread: detaches the context, wherever it is attached, if this scene is still its
        renderer; a scene that another has since taken the context from leaves it alone. */
    void detachContext();
    /** Message thread. */
    bool isContextRenderer() const;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;

    /** Message thread: the room picture of the dark or the light skin. */
    void setDarkMode (bool dark);
    juce::Image getBackgroundImage() const;

    /** Message thread: fn (SceneState&) runs under the scene mutex. It must not wait for the
        render thread. A frame follows when it changed anything drawn. */
    template <typename Fn> void updateSharedState (Fn&& fn)
    {
        bool changed = false;
        {
            const std::lock_guard<std::mutex> lock (sceneMutex);
            const auto before = shared;
            fn (shared);
            changed = ! shared.drawsTheSameAs (before);
            if (changed)
                ++changesMade;
        }
        if (changed)
            pacer.requestFrame();
    }
    /** Any thread but the render thread: a copy taken under the scene mutex. */
    SceneState getSharedState() const;

    /** Message thread, while no context is attached: the program's sources in place of the
        scene's own (GLSL 1.10 style). A program that fails to build leaves the view blank. */
    void setShaderSources (const juce::String& vertexSource, const juce::String& fragmentSource);

    /** Any thread but the render thread: true once a frame has begun since the last change to
        what is drawn. */
    bool hasDrawnEveryChange() const;

    /** The image itself when both sides are powers of two, else rescaled up to the next ones
        (each at most 1024). */
    static juce::Image toTextureImage (const juce::Image& image);

    // Set by the view; called on the message thread after the scene has updated its pick state.
    std::function<void (juce::MouseEvent)> onMouseDown;
    std::function<void (juce::MouseEvent, juce::Vector3D<double>, bool)>
        onMouseDrag; // event, normalised X and Z target, hit
    std::function<void()> onMouseUp;

    // What the render thread has done so far; any thread.
    int getNumContextsCreated() const noexcept { return contextsCreated.load(); }
    int getNumFramesRendered() const noexcept { return framesRendered.load(); }
    const FramePacer& getFramePacer() const noexcept { return pacer; }
    /** True from a context's creation (with a working program) to its closing. */
    bool hasGraphicsResources() const noexcept { return resourcesAlive.load(); }

private:
    void buildShaderProgram();
    void createMeshes();
    void releaseGraphicsResources();
    void updatePickBuffer();
    void loadBackgroundTexture();
    void drawBackground (float scale);
    /** Draws the picking pass (offScreen) or the visible one, and reads under a waiting press. */
    void renderScene (bool offScreen, bool ambisonic);
    void renderSources (bool offScreen);
    void renderShadow (const Position3D& position);
    void renderAmbisonicShape (bool offScreen);
    void drawAmbisonicMeshes();
    void renderSpeakers();
    void setModel (const SceneMaths::Matrix4& model);
    void drawQuad();
    void readPick (bool offScreen);
    void writeBackPick();

    juce::OpenGLContext& context;
    FramePacer pacer{context};
    juce::String vertexShaderSource, fragmentShaderSource;

    // Render-thread objects, alive from context creation to closing.
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<SceneMesh> quad;
    std::vector<std::unique_ptr<SceneMesh>> sceneMeshes;
    std::unique_ptr<SceneMesh> sceneSphere;
    std::unique_ptr<ShaderAttributes> attributes;
    std::unique_ptr<ShaderUniforms> uniforms;
    juce::OpenGLTexture sourcesAtlas, speakersAtlas, backgroundTexture;
    juce::uint32 backgroundTextureVersion = 0; // 0: none loaded
    juce::OpenGLFrameBuffer pickBuffer;
    float renderScale = 1.0f;
    bool coreProfile = false;

    std::atomic<bool> pickBufferDirty{true};

    // Decoded once on the message thread; only read afterwards.
    const juce::Image sourcesAtlasImage, speakersAtlasImage;

    // Guarded by sceneMutex. The background is a copy of its own, never drawn through the
    // framework's image caches, which the message thread edits and frees in under the render thread.
    mutable std::mutex sceneMutex;
    SceneState shared;
    juce::Image backgroundImage;
    juce::uint32 backgroundVersion = 0;
    // Message thread only: the mode that backgroundImage shows, none before the first.
    std::optional<bool> darkMode;
    juce::uint32 changesMade = 0, changesDrawn = 0;

    // Render thread only: this frame's copy, a new background to load, and what it found under
    // a press.
    SceneState renderCopy;
    juce::Image backgroundToLoad;
    juce::uint32 backgroundToLoadVersion = 0;
    int framePickedItem = SceneMaths::nothingPicked;
    float framePickDepth = 1.0f;

    std::atomic<int> contextsCreated{0}, framesRendered{0};
    std::atomic<bool> resourcesAlive{false};
    std::atomic<bool> failureLogged{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLComponent)
};
} // namespace zozavodi
