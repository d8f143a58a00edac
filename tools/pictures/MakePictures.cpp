// dodarir-make-pictures OUTPUT_DIR
//
// Draws every picture of the user interface and writes it as PNG into OUTPUT_DIR. Regenerate the
// committed pictures with
//
//     ./build/tools/dodarir-make-pictures assets
//
// and rebuild: the build embeds everything under assets/. All pictures are drawn with the
// framework's software renderer and the embedded Roboto face, with no random input, so a rerun
// reproduces them byte for byte (the user-interface tests check this). The transcoding-slider
// pictures are written with 16 bits per channel, the rest with 8.
#include "ControlPainter.h"
#include "PictureWriter.h"
#include "ScenePainter.h"
#include "SkinPainter.h"
#include "Theme.h"
#include "TopViewPainter.h"

#include <functional>
#include <iostream>
#include <vector>

namespace
{
using namespace zozavodi::pictures;

// One output file: its name and size on disk, and the painter that draws it.
struct Picture
{
    juce::String fileName;
    int width, height;
    // Called with the drawn size, which is the file's size times the supersampling factor, or the
    // file's size when the factor is 0.
    std::function<juce::Image (int width, int height)> paint;
    int supersampling = 0; // > 0: written with 16 bits per channel from a picture this many times larger
};

// Builds the full list in the order the files are written and reported. Painters that need extra
// arguments are wrapped in lambdas. Those whose signature already matches (int, int) are passed
// directly.
std::vector<Picture> allPictures()
{
    std::vector<Picture> pictures{
        {"SkinLight.png",
         2944,
         1880,
         [] (int w, int h) { return SkinPainter::paintSkin (Theme::light(), false, w, h); }},
        {"SkinLightAdvanced.png",
         4020,
         2438,
         [] (int w, int h) { return SkinPainter::paintSkin (Theme::light(), true, w, h); }},
        {"SkinDark.png",
         2944,
         1880,
         [] (int w, int h) { return SkinPainter::paintSkin (Theme::darkTheme(), false, w, h); }},
        {"SkinDarkAdvanced.png",
         4020,
         2438,
         [] (int w, int h) { return SkinPainter::paintSkin (Theme::darkTheme(), true, w, h); }},
        {"AboutBG.png", 980, 978, SkinPainter::paintAboutBackground},
        {"Modal.png", 1232, 860, SkinPainter::paintModal},
        {"ProductLogo.png", 221, 27, SkinPainter::paintProductLogo},
        {"Help Icon.png", 40, 40, SkinPainter::paintHelpIcon},

        {"KnobIndicatorGray.png",
         129,
         128,
         [] (int w, int h) { return ControlPainter::paintKnobIndicator (accent::gray, w, h); }},
        {"KnobIndicatorGreen.png",
         129,
         128,
         [] (int w, int h) { return ControlPainter::paintKnobIndicator (accent::green, w, h); }},
        {"KnobIndicatorPink.png",
         128,
         128,
         [] (int w, int h) { return ControlPainter::paintKnobIndicator (accent::pink, w, h); }},
        {"KnobIndicatorPurple.png",
         129,
         128,
         [] (int w, int h) { return ControlPainter::paintKnobIndicator (accent::purple, w, h); }},
        {"KnobIndicatorYellow.png",
         129,
         128,
         [] (int w, int h) { return ControlPainter::paintKnobIndicator (accent::yellow, w, h); }},
        {"LinkOn.png", 125, 125, [] (int w, int h) { return ControlPainter::paintLink (true, w, h); }},
        {"LinkOff.png", 125, 125, [] (int w, int h) { return ControlPainter::paintLink (false, w, h); }},
        {"SliderHandle.png", 33, 49, ControlPainter::paintSliderHandle},
        {"TranscodeDisabled.png",
         446,
         63,
         [] (int w, int h) { return ControlPainter::paintTranscodeSlider (0, w, h); }},
        {"AttenHandlePink.png",
         16,
         16,
         [] (int w, int h) { return ControlPainter::paintAttenuationHandle (accent::attenuationPink, w, h); }},
        {"AttenHandleBlue.png",
         16,
         16,
         [] (int w, int h) { return ControlPainter::paintAttenuationHandle (accent::attenuationBlue, w, h); }},

        {"LeftPanAreaSpeaker_Lower.png",
         64,
         64,
         [] (int w, int h) { return TopViewPainter::paintSpeaker (TopViewPainter::SpeakerLevel::lower, w, h); }},
        {"LeftPanAreaSpeaker_Middle.png",
         64,
         64,
         [] (int w, int h) { return TopViewPainter::paintSpeaker (TopViewPainter::SpeakerLevel::middle, w, h); }},
        {"LeftPanAreaSpeaker_Upper.png",
         64,
         64,
         [] (int w, int h) { return TopViewPainter::paintSpeaker (TopViewPainter::SpeakerLevel::upper, w, h); }},
        {"LeftPanAreaTopSpeaker.png",
         64,
         64,
         [] (int w, int h) { return TopViewPainter::paintSpeaker (TopViewPainter::SpeakerLevel::top, w, h); }},
        {"Headphone.png", 128, 128, TopViewPainter::paintHeadphone},
        {"LeftPanAreaAmbisonicImage.png", 512, 512, TopViewPainter::paintAmbisonicImage},
        {"handle_pan.png", 513, 513, TopViewPainter::paintPanHandle},

        {"RightPanArea_light.png",
         512,
         512,
         [] (int w, int h) { return ScenePainter::paintRoom (Theme::light(), w, h); }},
        {"RightPanArea_dark.png",
         512,
         512,
         [] (int w, int h) { return ScenePainter::paintRoom (Theme::darkTheme(), w, h); }},
        {"PackedChannelSources.png", 512, 512, ScenePainter::paintSourcesAtlas},
        {"packedSpeakers.png", 512, 512, ScenePainter::paintSpeakersAtlas},
    };

    // Orders 1 to 7 are drawn four times larger, at 1856 x 256, and averaged down to 464 x 64 with
    // 16 bits per channel. The order-0 picture in the list above has its own size, 446 x 63, and
    // is written with 8 bits.
    for (int order = 1; order <= 7; ++order)
        pictures.push_back ({"Transcode" + juce::String (order) + ".png",
                             464,
                             64,
                             [order] (int w, int h) { return ControlPainter::paintTranscodeSlider (order, w, h); },
                             4});

    // 28 source names, each giving ChannelSource_<name>.png.
    for (const auto* name :
         {"B",  "BFC", "BFL", "BFR", "BRL", "BRR", "C",   "L",   "LC",  "Ls",  "Lw",  "R",   "RC",  "Rs",
          "Rw", "SL",  "SR",  "TB",  "TBL", "TBR", "TFC", "TFL", "TFR", "TRL", "TRR", "TSL", "TSR", "Top"})
    {
        // The lambda captures this String by value, so each painter keeps its own name after the
        // loop has moved on.
        const juce::String key (name);
        // Lw and Rw are drawn one pixel taller than the other sources.
        const auto height = key == "Lw" || key == "Rw" ? 65 : 64;
        pictures.push_back ({"ChannelSource_" + key + ".png", 64, height, [key] (int w, int h) {
                                 return TopViewPainter::paintChannelSource (key, w, h);
                             }});
    }

    return pictures;
}
} // namespace

int main (int argc, char* argv[])
{
    // The skins' layout comes from running the script user interface, whose root is a component.
    const juce::ScopedJuceInitialiser_GUI juce;

    // A wrong argument count exits with 2, while I/O failures below exit with 1.
    if (argc != 2)
    {
        std::cerr << "usage: dodarir-make-pictures OUTPUT_DIR\n";
        return 2;
    }

    // A relative OUTPUT_DIR is resolved against the current working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // An existing folder counts as success, so a rerun overwrites the pictures in place.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // The list is built once, and every picture is painted and written in turn.
    for (const auto& picture : allPictures())
    {
        const auto file = folder.getChildFile (picture.fileName);
        const auto factor = std::max (1, picture.supersampling);
        const auto image = picture.paint (picture.width * factor, picture.height * factor);
        // Checks that the painter honoured the requested size. This runs only in debug builds.
        jassert (image.getWidth() == picture.width * factor && image.getHeight() == picture.height * factor);

        // Only pictures with a supersampling factor go through write16, which also averages the
        // picture down by that factor.
        const auto written = picture.supersampling > 0 ? PictureWriter::write16 (image, factor, file)
                                                       : PictureWriter::write8 (image, file);
        // The first failure stops the run, and files already written stay on disk.
        if (! written)
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        // Prints each file's name and its size on disk.
        std::cout << picture.fileName << ": " << file.getSize() << " bytes\n";
    }
    return 0;
}
