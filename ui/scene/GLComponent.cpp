#include "ui/scene/GLComponent.h"

#include "core/ChannelConfigs.h"
#include "ui/scene/SceneAssets.h"
#include "ui/scene/SceneAtlas.h"

#include <BinaryData.h>
#include <limits>
#include <map>

namespace zozavodi
{
using namespace juce::gl;

namespace
{
    juce::Image loadPicture (const char* data, int size)
    {
        return GLComponent::toTextureImage (juce::ImageCache::getFromMemory (data, size));
    }

    bool isLowFrequencyKey (int key)
    {
        return key == 56 || key == 57;
    }

    // Which scene renders with each context. Several views may be built on the editor's one
    // context (the newest takes it); only the one that renders with it may detach it.
    // Message thread only.
    std::map<const juce::OpenGLContext*, const GLComponent*>& renderersByContext()
    {
        static std::map<const juce::OpenGLContext*, const GLComponent*> renderers;
        return renderers;
    }

    constexpr float tileSize = SceneAtlas::tileSize;
    constexpr double floorHeight = -3.0;
    constexpr double shadowLift = 0.1; // towards the camera, so that a shadow never fights its own sprite
} // namespace

GLComponent::GLComponent (juce::OpenGLContext& c)
    : context (c)
    , vertexShaderSource (SceneAssets::getVertexShaderSource())
    , fragmentShaderSource (SceneAssets::getFragmentShaderSource())
    , sourcesAtlasImage (loadPicture (BinaryData::PackedChannelSources_png, BinaryData::PackedChannelSources_pngSize))
    , speakersAtlasImage (loadPicture (BinaryData::packedSpeakers_png, BinaryData::packedSpeakers_pngSize))
{
}

GLComponent::~GLComponent()
{
    detachContext();

    // Detaching closes a live context through openGLContextClosing. Should a program still exist
    // here, no context is current to delete it in, so it is left to the context's own end.
    if (shader != nullptr)
        (void)shader.release();
}

void GLComponent::attachContextTo (juce::Component& target)
{
    context.detach();
    context.setRenderer (this);
    // Drawn on request, when the scene changes: repainting continuously, a context draws as fast
    // as its swaps return, which without a display to wait for is hundreds of frames a second.
    context.setContinuousRepainting (false);
    renderersByContext()[&context] = this;
    pacer.followDisplayOf (*this);
    context.attachTo (target);
}

void GLComponent::detachContext()
{
    if (! isContextRenderer())
        return;
    // (isAttached() only tells whether a native context exists; an attachment to a component that
    // is not shown yet has none, but would still outlive that component.)
    context.detach();
    context.setRenderer (nullptr);
    renderersByContext().erase (&context);
}

bool GLComponent::isContextRenderer() const
{
    const auto& renderers = renderersByContext();
    const auto found = renderers.find (&context);
    return found != renderers.end() && found->second == this;
}

//==============================================================================
void GLComponent::newOpenGLContextCreated()
{
    ++contextsCreated;
    // The framework leaves a new context current on the render thread, outside the scope that
    // releases it after each frame. Should that first frame give up waiting for the message
    // thread (the editor closing as it opens), the context would stay bound to the render thread:
    // the closing could neither make it current to release it nor delete it, and the driver would
    // keep it and its window's buffers for good. Each frame binds it again for itself.
    const juce::ScopeGuard releaseContext{[] { juce::OpenGLContext::deactivateCurrentContext(); }};

    GLint profileMask = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &profileMask);
    while (glGetError() != GL_NO_ERROR)
    {
    } // (legacy contexts don't know the query)
    coreProfile = (static_cast<GLuint> (profileMask) & GL_CONTEXT_CORE_PROFILE_BIT) != 0;

    buildShaderProgram();
    if (shader == nullptr)
        return;

    sourcesAtlas.loadImage (sourcesAtlasImage);
    speakersAtlas.loadImage (speakersAtlasImage);
    pickBufferDirty = true; // made at the view's size by the first frame
    resourcesAlive = true;
}

void GLComponent::buildShaderProgram()
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    const bool built =
        program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShaderSource)) &&
        program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShaderSource)) &&
        program->link();
    if (! built)
    {
        // The view stays blank; say why once, not at every re-creation of the context.
        if (! failureLogged.exchange (true))
            juce::Logger::writeToLog ("3-D scene: the shader program could not be built, the view stays blank: " +
                                      program->getLastError());
        return;
    }

    shader = std::move (program);
    shader->use();
    quad = std::make_unique<SceneMesh> (SceneAssets::getQuadText());
    createMeshes();
    attributes = std::make_unique<ShaderAttributes> (*shader);
    uniforms = std::make_unique<ShaderUniforms> (*shader);
}

void GLComponent::createMeshes()
{
    for (int type = 0; type < SceneAssets::numMeshTypes - 1; ++type)
        sceneMeshes.push_back (std::make_unique<SceneMesh> (SceneAssets::getMeshText (type)));
    sceneSphere = std::make_unique<SceneMesh> (SceneAssets::getMeshText (SceneAssets::numMeshTypes - 1));
}

void GLComponent::openGLContextClosing()
{
    releaseGraphicsResources();
}

void GLComponent::releaseGraphicsResources()
{
    uniforms.reset();
    attributes.reset();
    if (shader != nullptr)
        glUseProgram (0);
    shader.reset();
    quad.reset();
    sceneSphere.reset();
    sceneMeshes.clear(); // the next context builds exactly eight again
    sourcesAtlas.release();
    speakersAtlas.release();
    backgroundTexture.release();
    backgroundTextureVersion = 0; // the next context loads it again
    pickBuffer.release();
    resourcesAlive = false;
}

//==============================================================================
void GLComponent::renderOpenGL()
{
    {
        const std::lock_guard<std::mutex> lock (sceneMutex);
        // Counted with the copy, so that a change made after it always asks for another frame.
        pacer.frameStarted();
        renderCopy = shared;
        changesDrawn = changesMade;
        if (backgroundVersion != backgroundTextureVersion)
        {
            backgroundToLoad = backgroundImage;
            backgroundToLoadVersion = backgroundVersion;
        }
    }
    ++framesRendered;

    glDisable (GL_SCISSOR_TEST);
    juce::OpenGLHelpers::clear (juce::Colours::transparentBlack);

    framePickedItem = SceneMaths::nothingPicked;
    framePickDepth = 1.0f;

    if (shader != nullptr && renderCopy.viewWidth > 0.0f && renderCopy.viewHeight > 0.0f)
    {
        const auto scale = static_cast<float> (context.getRenderingScale());
        if (scale != renderScale)
        {
            renderScale = scale;
            pickBufferDirty = true;
        }
        if (pickBufferDirty.exchange (false))
            updatePickBuffer();

        loadBackgroundTexture();
        drawBackground (scale);

        const bool ambisonic = isAmbisonic (renderCopy.inputConfig);
        // The picking pass is only drawn while a press waits for it; nobody sees it otherwise.
        if (renderCopy.pickRequested)
            renderScene (true, ambisonic);
        renderScene (false, ambisonic);
        renderSpeakers();

        // Leave the state the framework's own drawing of the component layer expects.
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable (GL_DEPTH_TEST);
        glDisable (GL_CULL_FACE);
        glActiveTexture (GL_TEXTURE0);
    }

    // A press that this frame could not resolve (no program, no size, outside the view) is a miss.
    if (renderCopy.pickRequested)
        writeBackPick();
}

void GLComponent::updatePickBuffer()
{
    const auto width = static_cast<int> (renderScale * renderCopy.viewWidth);
    const auto height = static_cast<int> (renderScale * renderCopy.viewHeight);
    if (width > 0 && height > 0)
        pickBuffer.initialise (context, width, height);
    else
        pickBuffer.release();
}

void GLComponent::loadBackgroundTexture()
{
    if (backgroundToLoadVersion == 0)
        return;
    if (backgroundToLoad.isValid())
        backgroundTexture.loadImage (backgroundToLoad);
    else
        backgroundTexture.release();
    backgroundTextureVersion = backgroundToLoadVersion;
    backgroundToLoadVersion = 0;
    backgroundToLoad = {}; // the message thread keeps the picture
}

void GLComponent::drawBackground (float scale)
{
    if (backgroundTexture.getTextureID() == 0)
        return;

    // The picture stretched over the whole view.
    const auto width = juce::roundToInt (scale * renderCopy.viewWidth);
    const auto height = juce::roundToInt (scale * renderCopy.viewHeight);
    const juce::Rectangle<int> area (width, height);
    glViewport (0, 0, width, height);
    glActiveTexture (GL_TEXTURE0);
    backgroundTexture.bind();
    context.copyTexture (area, area, width, height, false);
    backgroundTexture.unbind();
}

void GLComponent::renderScene (bool offScreen, bool ambisonic)
{
    if (offScreen)
    {
        // Without a picking buffer (no size yet) the pass would draw into the visible frame.
        if (! pickBuffer.makeCurrentRenderingTarget())
            return;
        juce::OpenGLHelpers::clear (juce::Colours::transparentBlack);
    }

    glEnable (GL_DEPTH_TEST);
    glDepthMask (GL_TRUE);
    glClear (GL_DEPTH_BUFFER_BIT);
    glDepthFunc (GL_LESS);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (! coreProfile)
        glEnable (GL_TEXTURE_2D);

    glActiveTexture (GL_TEXTURE0);
    sourcesAtlas.bind();
    glActiveTexture (GL_TEXTURE1);
    speakersAtlas.bind();
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // Square, from the width alone: the view is laid out square.
    const auto side = juce::roundToInt (renderCopy.viewWidth * renderScale);
    glViewport (0, 0, side, side);

    shader->use();
    uniforms->projectionMatrix.setMatrix4 (SceneMaths::projection().data(), 1, GL_FALSE);
    uniforms->viewMatrix.setMatrix4 (SceneMaths::view().data(), 1, GL_FALSE);
    uniforms->packedSourcesTexture.set (GLint (0));
    uniforms->packedSpeakersTex.set (GLint (1));
    uniforms->renderToOffScreen.set (GLint (offScreen ? 1 : 0));
    uniforms->renderSpeakers.set (GLint (0));

    if (ambisonic)
        renderAmbisonicShape (offScreen);
    else
        renderSources (offScreen);

    if (renderCopy.pickRequested)
        readPick (offScreen);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    if (offScreen)
        pickBuffer.releaseAsRenderingTarget();
}

void GLComponent::setModel (const SceneMaths::Matrix4& model)
{
    uniforms->modelMatrix.setMatrix4 (model.data(), 1, GL_FALSE);
}

void GLComponent::drawQuad()
{
    quad->draw (*attributes);
}

void GLComponent::renderSources (bool offScreen)
{
    const auto offsets = SceneAtlas::getSourceAtlasOffsets (renderCopy.inputConfig);
    const auto& keys = renderCopy.inputSpeakerKeys;
    const auto& sources = renderCopy.sourcePositions;

    for (size_t i = 0; i < sources.size(); ++i)
    {
        // Just after a configuration change the source list may still be the old one's: a source
        // without a loudspeaker of the new configuration is not drawn.
        if (i >= offsets.size())
            continue;
        const auto& p = sources[i];
        const bool lowFrequency = i < keys.size() && isLowFrequencyKey (keys[i]);

        if (! offScreen)
        {
            setModel (SceneMaths::translation (p.x, floorHeight, p.z - shadowLift));
            uniforms->renderShadow.set (GLint (1));
            uniforms->uvOffset.set (SceneAtlas::shadowTile.x, SceneAtlas::shadowTile.y);
            uniforms->uvScale.set (tileSize);
            drawQuad();
            uniforms->renderShadow.set (GLint (0));
        }

        setModel (SceneMaths::translation (p.x, p.y, p.z));
        uniforms->bloomPower.set (lowFrequency ? 0.0f : 1.0f);
        uniforms->uvOffset.set (offsets[i].x, offsets[i].y);
        uniforms->uvScale.set (tileSize);
        uniforms->index.set (static_cast<GLfloat> (i));
        uniforms->renderSources.set (GLint (1));
        drawQuad();
        uniforms->renderSources.set (GLint (0));
    }

    const auto& group = renderCopy.groupPosition;
    setModel (SceneMaths::translation (group.x, group.y, group.z));
    uniforms->renderHandle.set (GLint (1));
    uniforms->uvOffset.set (SceneAtlas::handleTile.x, SceneAtlas::handleTile.y);
    uniforms->uvScale.set (tileSize);
    drawQuad();
    uniforms->renderHandle.set (GLint (0));

    renderShadow (group);
}

void GLComponent::renderShadow (const Position3D& position)
{
    uniforms->renderShadow.set (GLint (1));
    setModel (SceneMaths::translation (position.x, floorHeight, position.z - shadowLift));
    uniforms->uvOffset.set (SceneAtlas::shadowTile.x, SceneAtlas::shadowTile.y);
    uniforms->uvScale.set (tileSize);
    drawQuad();
    uniforms->renderShadow.set (GLint (0));
}

void GLComponent::renderAmbisonicShape (bool offScreen)
{
    glEnable (GL_CULL_FACE);
    const auto& r = renderCopy.sceneRotation;
    SceneMaths::Matrix4 model{};
    SceneMaths::multiply (SceneMaths::translation (0.0, 0.0, -2.3), model, SceneMaths::rotation (r[0], r[1], r[2]));
    setModel (model);
    uniforms->renderAmbisonic.set (GLint (1));

    if (offScreen)
        drawQuad();
    else
        drawAmbisonicMeshes();

    uniforms->renderAmbisonic.set (GLint (0));
    glDisable (GL_CULL_FACE);
}

void GLComponent::drawAmbisonicMeshes()
{
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    for (const auto& mesh : sceneMeshes)
        mesh->draw (*attributes);

    glDisable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
    sceneSphere->draw (*attributes);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
}

void GLComponent::renderSpeakers()
{
    const auto output = renderCopy.outputConfig;
    if (isAmbisonic (output))
        return;

    uniforms->renderSpeakers.set (GLint (1));
    uniforms->uvScale.set (tileSize);

    if (output == ChannelConfigId::binaural)
    {
        SceneMaths::Matrix4 model{};
        SceneMaths::multiply (SceneMaths::translation (0.0, 0.25, -static_cast<double> (roomDepth) * 0.5),
                              model,
                              SceneMaths::scale (2.5f, 2.5f, 1.0f));
        setModel (model);
        uniforms->uvOffset.set (SceneAtlas::headphonesTile.x, SceneAtlas::headphonesTile.y);
        drawQuad();
    }
    else
    {
        const auto offsets = SceneAtlas::getSpeakerAtlasOffsets (output);
        const auto count = std::min (offsets.size(), renderCopy.speakerPositions.size());
        for (size_t i = 0; i < count; ++i)
        {
            const auto p = SceneMaths::toSpeakerScenePosition (renderCopy.speakerPositions[i]);
            uniforms->uvOffset.set (offsets[i].x, offsets[i].y);
            setModel (SceneMaths::translation (p.x, p.y, p.z));
            drawQuad();
        }
    }

    uniforms->renderSpeakers.set (GLint (0));
}

void GLComponent::readPick (bool offScreen)
{
    const auto pixel = SceneMaths::pickPixel (renderCopy.mousePosition, renderCopy.viewHeight, renderScale);
    const auto width = static_cast<int> (renderScale * renderCopy.viewWidth);
    const auto height = static_cast<int> (renderScale * renderCopy.viewHeight);
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= width || pixel.y >= height)
        return; // outside the view: nothing is picked

    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    if (offScreen)
    {
        GLubyte rgba[4]{};
        glReadPixels (pixel.x, pixel.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        framePickedItem = SceneMaths::decodePick (rgba[0], rgba[1]);
    }
    else
    {
        GLfloat depth = 1.0f;
        glReadPixels (pixel.x, pixel.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        framePickDepth = depth;
    }
}

void GLComponent::writeBackPick()
{
    const std::lock_guard<std::mutex> lock (sceneMutex);
    if (! shared.awaitsPickFrom (renderCopy))
        return;
    shared.pickRequested = false;
    shared.pickedItem = framePickedItem;
    shared.pickHit = framePickedItem != SceneMaths::nothingPicked;
    shared.pickDepth = framePickDepth;
}

//==============================================================================
void GLComponent::mouseDown (const juce::MouseEvent& event)
{
    {
        const std::lock_guard<std::mutex> lock (sceneMutex);
        shared.mousePosition = {static_cast<float> (event.x), static_cast<float> (event.y)};
        shared.pickRequested = true;
        shared.pickedItem = SceneMaths::nothingPicked;
        shared.pickHit = false;
        ++shared.pressNumber;
        ++changesMade;
    }
    pacer.requestFrame(); // which resolves the pick
    if (onMouseDown)
        onMouseDown (event);
}

void GLComponent::mouseDrag (const juce::MouseEvent& event)
{
    enum class Action
    {
        none,
        turn,
        move
    } action = Action::none;
    juce::Vector3D<double> target;
    bool hit = false;
    {
        const std::lock_guard<std::mutex> lock (sceneMutex);
        shared.mousePosition = {static_cast<float> (event.x), static_cast<float> (event.y)};
        if (isAmbisonic (shared.inputConfig))
        {
            action = Action::turn;
        }
        else if (shared.pickedItem >= 0 && shared.viewWidth > 0.0f)
        {
            // (No pick yet, or nothing under the press: the drag moves nothing.)
            target = SceneMaths::dragTarget (shared.viewWidth,
                                             shared.mousePosition,
                                             shared.pickDepth,
                                             shared.pickedItem,
                                             shared.sourcePositions,
                                             shared.groupPosition);
            hit = shared.pickHit;
            action = Action::move;
        }
    }
    // The callbacks run without the mutex, so that nothing they cause can wait on the render thread
    // while it waits on the mutex.
    if (action != Action::none && onMouseDrag)
        onMouseDrag (event, target, hit);
}

void GLComponent::mouseUp (const juce::MouseEvent&)
{
    {
        const std::lock_guard<std::mutex> lock (sceneMutex);
        shared.pickHit = false;
        shared.pickedItem = SceneMaths::nothingPicked;
        shared.pickRequested = false;
    }
    if (onMouseUp)
        onMouseUp();
}

void GLComponent::resized()
{
    pickBufferDirty = true;
}

//==============================================================================
void GLComponent::setDarkMode (bool dark)
{
    // A state restore tells the mode again whether or not it changed: the picture is copied and
    // loaded into a texture only when it did.
    if (darkMode == dark)
        return;
    darkMode = dark;

    // A copy of the pixels of its own: the cache's image may be freed, or drawn by others.
    auto image = (dark ? loadPicture (BinaryData::RightPanArea_dark_png, BinaryData::RightPanArea_dark_pngSize)
                       : loadPicture (BinaryData::RightPanArea_light_png, BinaryData::RightPanArea_light_pngSize))
                     .createCopy();
    {
        const std::lock_guard<std::mutex> lock (sceneMutex);
        backgroundImage = std::move (image);
        // (Never 0, which stands for no texture.)
        backgroundVersion = backgroundVersion == std::numeric_limits<juce::uint32>::max() ? 1 : backgroundVersion + 1;
        ++changesMade;
    }
    pacer.requestFrame();
}

void GLComponent::setShaderSources (const juce::String& vertexSource, const juce::String& fragmentSource)
{
    vertexShaderSource = vertexSource;
    fragmentShaderSource = fragmentSource;
}

juce::Image GLComponent::getBackgroundImage() const
{
    const std::lock_guard<std::mutex> lock (sceneMutex);
    return backgroundImage;
}

bool GLComponent::hasDrawnEveryChange() const
{
    const std::lock_guard<std::mutex> lock (sceneMutex);
    return changesDrawn == changesMade;
}

SceneState GLComponent::getSharedState() const
{
    const std::lock_guard<std::mutex> lock (sceneMutex);
    return shared;
}

juce::Image GLComponent::toTextureImage (const juce::Image& image)
{
    const auto width = image.getWidth(), height = image.getHeight();
    if (! image.isValid() || (juce::isPowerOfTwo (width) && juce::isPowerOfTwo (height)))
        return image;
    return image.rescaled (juce::jmin (1024, juce::nextPowerOfTwo (width)),
                           juce::jmin (1024, juce::nextPowerOfTwo (height)),
                           juce::Graphics::mediumResamplingQuality);
}
} // namespace zozavodi
