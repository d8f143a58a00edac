#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ScreenGrabber.h"
#include "ui/AboutBGView.h"
#include "ui/BackgroundImageView.h"
#include "ui/HelpButton.h"
#include "ui/ImageDownscaler.h"
#include "ui/ModalView.h"
#include "ui/ProductLogo.h"

#include <BinaryData.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace zozavodi;

namespace
{
juce::Image picture (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// A picture stretched over a transparent image of the given size.
juce::Image stretched (const juce::Image& source, int width, int height)
{
    juce::Image result (juce::Image::ARGB, width, height, true);
    juce::Graphics g (result);
    g.drawImage (source, result.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
    return result;
}

// Mean absolute difference per channel (0 to 255) of two images of one size.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 255.0;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                   std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    return sum / (4.0 * a.getWidth() * a.getHeight());
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    return pumpUntil (condition, timeoutMs);
}

// A view inside a parent, as in the script root: the parent's snapshot shows the view's buffered
// image, so a change the view failed to repaint shows as the old picture.
struct InParent
{
    InParent (blueprint::View& v, int width, int height)
        : view (v)
    {
        parent.setBounds (0, 0, width, height);
        parent.addAndMakeVisible (view);
        view.setBounds (parent.getLocalBounds());
    }

    juce::Image shown() { return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f); }

    blueprint::View& view;
    juce::Component parent;
};

// Wider than any skin, so a picture that kept its aspect ratio would not match.
constexpr int skinWidth = 150, skinHeight = 60;

struct SkinCase
{
    bool isDark, isAdvanced;
    const char* data;
    int size;
    const char* name;
};

const SkinCase skinCases[]{
    {false, false, BinaryData::SkinLight_png, BinaryData::SkinLight_pngSize, "SkinLight.png"},
    {false, true, BinaryData::SkinLightAdvanced_png, BinaryData::SkinLightAdvanced_pngSize, "SkinLightAdvanced.png"},
    {true, false, BinaryData::SkinDark_png, BinaryData::SkinDark_pngSize, "SkinDark.png"},
    {true, true, BinaryData::SkinDarkAdvanced_png, BinaryData::SkinDarkAdvanced_pngSize, "SkinDarkAdvanced.png"},
};

const SkinCase& skinFor (bool isDark, bool isAdvanced)
{
    for (const auto& c : skinCases)
        if (c.isDark == isDark && c.isAdvanced == isAdvanced)
            return c;
    throw std::logic_error ("no skin");
}

// The skin as the view shows it: averaged down to the view's pixels.
juce::Image expectedSkin (const SkinCase& c)
{
    return ImageDownscaler::downscale (picture (c.data, c.size), skinWidth, skinHeight);
}

void setModes (juce::ValueTree& tree, bool isDark, bool isAdvanced)
{
    tree.setProperty (ConfigStateIds::isDark, isDark, nullptr);
    tree.setProperty (ConfigStateIds::isAdvanced, isAdvanced, nullptr);
}
} // namespace

TEST (BackgroundImageView, ShowsTheSkinOfEachThemeAndLayoutStretchedAndFollowsChanges)
{
    // The four pictures must be told apart at this size for the comparisons to mean anything.
    for (const auto& a : skinCases)
        for (const auto& b : skinCases)
            if (&a != &b)
                ASSERT_GT (meanDifference (expectedSkin (a), expectedSkin (b)), 5.0) << a.name << " vs " << b.name;

    juce::ValueTree tree (ConfigStateIds::type);
    setModes (tree, false, false);
    BackgroundImageView view (tree);
    InParent bench (view, skinWidth, skinHeight);
    ASSERT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (false, false))), 1.0);

    // Each change repaints the buffered view; the order also switches one property at a time.
    const std::pair<bool, bool> sequence[]{{true, false}, {true, true}, {false, true}, {false, false}, {true, false}};
    for (const auto& [isDark, isAdvanced] : sequence)
    {
        setModes (tree, isDark, isAdvanced);
        const auto& expected = skinFor (isDark, isAdvanced);
        EXPECT_LT (meanDifference (bench.shown(), expectedSkin (expected)), 1.0) << expected.name;
    }
}

TEST (BackgroundImageView, ShrinksTheSkinByAveragingToThePixelsItFillsAtEachSize)
{
    // The smallest window and the default one, at one and two pixels per point: what the view
    // shows is the skin averaged down to exactly the pixels it covers, not a sparse sampling of it.
    juce::ValueTree tree (ConfigStateIds::type);
    setModes (tree, true, false);
    BackgroundImageView view (tree);
    for (const auto& [width, height] : {std::pair{631, 403}, std::pair{1030, 658}})
        for (const auto scale : {1.0f, 2.0f})
        {
            InParent bench (view, width, height);
            const auto shown = bench.parent.createComponentSnapshot (bench.parent.getLocalBounds(), true, scale);
            const auto expected = ImageDownscaler::downscale (BackgroundImageView::getSkin (true, false),
                                                              juce::roundToInt (width * scale),
                                                              juce::roundToInt (height * scale));
            EXPECT_LT (meanDifference (shown, expected), 0.5) << width << " x " << height << " at " << scale;
            bench.parent.removeChildComponent (&view);
        }
}

TEST (BackgroundImageView, FollowsTheTreeThatAStateRestorePutsInPlace)
{
    DodarirAudioProcessor source;
    setModes (source.getConfigState(), true, true);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    DodarirAudioProcessor processor;
    auto view = std::make_unique<BackgroundImageView> (processor.getConfigState());
    InParent bench (*view, skinWidth, skinHeight);
    ASSERT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (false, false))), 1.0);

    // The restore runs later on the message thread and replaces the tree object.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (waitUntil ([&] { return static_cast<bool> (processor.getConfigState()[ConfigStateIds::isDark]); }));
    EXPECT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (true, true))), 1.0);

    // The view listens to the new tree.
    processor.getConfigState().setProperty (ConfigStateIds::isAdvanced, false, nullptr);
    EXPECT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (true, false))), 1.0);

    // Gone views hear nothing more.
    bench.parent.removeChildComponent (view.get());
    view.reset();
    processor.getConfigState().setProperty (ConfigStateIds::isDark, false, nullptr);
    processor.getConfigState() = juce::ValueTree (ConfigStateIds::type);
}

TEST (BackgroundImageView, PaintsAgainOnlyWhenItsPictureChanges)
{
    struct CountingView : BackgroundImageView
    {
        using BackgroundImageView::BackgroundImageView;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            BackgroundImageView::paint (g);
        }
        int paints = 0;
    };

    juce::ValueTree tree (ConfigStateIds::type);
    setModes (tree, false, true);
    CountingView view (tree);
    InParent bench (view, skinWidth, skinHeight);
    bench.shown();
    ASSERT_EQ (view.paints, 1);

    // Painting the skin paints every view over it. A restored state with the same theme and layout
    // (another tree object, equal properties) and properties set to what they are change no pixel.
    tree = tree.createCopy();
    setModes (tree, false, true);
    tree.setProperty ("another", 1, nullptr);
    EXPECT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (false, true))), 1.0);
    EXPECT_EQ (view.paints, 1);

    // Back and forth between two pictures, as an A/B compare of two states: each switch shows the
    // other one.
    for (const auto isDark : {true, false, true})
    {
        const auto paintsBefore = view.paints;
        juce::ValueTree restored (ConfigStateIds::type);
        setModes (restored, isDark, true);
        tree = restored;
        EXPECT_LT (meanDifference (bench.shown(), expectedSkin (skinFor (isDark, true))), 1.0) << isDark;
        EXPECT_EQ (view.paints, paintsBefore + 1);
    }
}

TEST (AboutBGView, ShowsItsPictureStretchedOverTheView)
{
    AboutBGView view;
    InParent bench (view, 120, 200);
    EXPECT_LT (meanDifference (bench.shown(),
                               stretched (picture (BinaryData::AboutBG_png, BinaryData::AboutBG_pngSize), 120, 200)),
               1.0);
}

TEST (PictureViews, LogoAndHelpIconKeepTheirPicturesAndFillTheView)
{
    ProductLogo logo;
    HelpButton help ([] (const juce::URL&) {});
    const struct
    {
        blueprint::View& view;
        const juce::ImageComponent& image;
        int pictureWidth, pictureHeight;
        const char* name;
    } cases[]{
        {logo, logo.getImageComponent(), 221, 27, "ProductLogo"},
        {help, help.getImageComponent(), 40, 40, "HelpButton"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.image.getImage().getWidth(), c.pictureWidth) << c.name;
        EXPECT_EQ (c.image.getImage().getHeight(), c.pictureHeight) << c.name;
        EXPECT_EQ (c.image.getParentComponent(), &c.view) << c.name;
        EXPECT_TRUE (c.image.isVisible()) << c.name;
        c.view.setBounds (5, 7, 90, 33);
        EXPECT_EQ (c.image.getBounds(), juce::Rectangle<int> (0, 0, 90, 33)) << c.name;
    }
}

namespace
{
constexpr int modalWidth = 616, modalHeight = 430; // half the picture, so its clear margin is 12 pixels

// What the modal view shows over a transparent background: the whole view darkened, the picture
// at full opacity on top.
juce::Image expectedModal()
{
    juce::Image result (juce::Image::ARGB, modalWidth, modalHeight, true);
    juce::Graphics g (result);
    g.fillAll (juce::Colours::black.withAlpha (ModalView::overlayAlpha));
    g.drawImage (picture (BinaryData::Modal_png, BinaryData::Modal_pngSize),
                 result.getBounds().toFloat(),
                 juce::RectanglePlacement::stretchToFit,
                 false);
    return result;
}

bool isOverlayBlack (juce::Colour c)
{
    return c.getAlpha() >= 200 && c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8;
}
} // namespace

TEST (ModalView, DarkensTheWholeAreaBeingPaintedUnderItsPicture)
{
    juce::ValueTree tree (ConfigStateIds::type);
    juce::OpenGLContext context;
    ModalView view (tree, context);
    view.setBounds (0, 0, modalWidth, modalHeight);

    juce::Image whole (juce::Image::ARGB, modalWidth, modalHeight, true);
    {
        juce::Graphics g (whole);
        view.paintEntireComponent (g, true);
    }
    EXPECT_LT (meanDifference (whole, expectedModal()), 1.0);
    EXPECT_TRUE (isOverlayBlack (whole.getPixelAt (1, 1))) << whole.getPixelAt (1, 1).toString();
    // The picture's panel is opaque.
    EXPECT_EQ (whole.getPixelAt (modalWidth / 2, modalHeight / 2).getAlpha(), 255);

    // A repaint of a strip away from the origin darkens that strip too.
    juce::Image strip (juce::Image::ARGB, modalWidth, modalHeight, true);
    {
        juce::Graphics g (strip);
        g.reduceClipRegion (modalWidth - 100, 0, 100, modalHeight);
        view.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (isOverlayBlack (strip.getPixelAt (modalWidth - 2, 1)))
        << strip.getPixelAt (modalWidth - 2, 1).toString();
    EXPECT_TRUE (isOverlayBlack (strip.getPixelAt (modalWidth - 2, modalHeight - 2)));
    EXPECT_EQ (strip.getPixelAt (1, 1).getAlpha(), 0) << "outside the strip nothing is painted";
}

TEST (ModalView, TakesTheContextAndDetachesItOnlyWhileItStillHasIt)
{
    juce::ValueTree tree (ConfigStateIds::type);
    juce::OpenGLContext context;
    juce::Component sceneView;
    context.attachTo (sceneView);

    {
        ModalView modal (tree, context);
        EXPECT_EQ (context.getTargetComponent(), &modal) << "taken from the view that had it";
    }
    EXPECT_EQ (context.getTargetComponent(), nullptr) << "not given back";

    {
        ModalView modal (tree, context);
        context.attachTo (sceneView);
    }
    EXPECT_EQ (context.getTargetComponent(), &sceneView) << "a view that took the context since keeps it";
    context.detach();
}

TEST (ModalViewOnScreen, RendersThroughTheContextAndLeavesItDetached)
{
    installHostXErrorHandler();
    juce::ValueTree tree (ConfigStateIds::type);
    juce::OpenGLContext context;
    auto modal = std::make_unique<ModalView> (tree, context);
    modal->setBounds (100, 100, modalWidth, modalHeight);
    modal->addToDesktop (0);
    modal->setVisible (true);

    if (! waitUntil ([&] { return context.isAttached(); }, 15000))
    {
        modal.reset();
        GTEST_SKIP() << "no OpenGL context could be made here";
    }

    // The window has no alpha: the overlay shows black, the panel its dark grey.
    ScreenGrabber grabber;
    ASSERT_TRUE (grabber.isConnected());
    const auto panelIsDrawn = [&]
    {
        const auto image = grabber.grabWindow (*modal);
        if (! image.isValid())
            return false;
        const auto scale = static_cast<float> (image.getWidth()) / static_cast<float> (modalWidth);
        const auto corner = image.getPixelAt (juce::roundToInt (2 * scale), juce::roundToInt (2 * scale));
        const auto centre = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        return corner.getBrightness() < 0.05f && centre.getBrightness() > 0.08f && centre.getBrightness() < 0.3f;
    };
    EXPECT_TRUE (waitUntil (panelIsDrawn));

    modal.reset();
    EXPECT_FALSE (context.isAttached());
    EXPECT_EQ (context.getTargetComponent(), nullptr);
}
