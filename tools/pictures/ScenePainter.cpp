/*
 * Paints the 3-D view's pictures: a perspective room, a sources atlas and a speakers atlas. The
 * room is built from scene points that project maps through a fixed camera; the wall polygons,
 * grid lines and floor rings all go through it. Both atlases are grids of 64-pixel tiles addressed
 * by column and row from the top. badgeTiles and speakerTile decide which tile holds which
 * picture. Each cabinet is drawn orthographically into its tile from its position in the speaker
 * table, so its tile and its look follow the same keys.
 */
#include "ScenePainter.h"

#include "Drawing.h"
#include "TopViewPainter.h"
#include "core/ChannelConfigs.h"

#include <array>
#include <cmath>
#include <map>

namespace zozavodi::pictures
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // With the 512-pixel atlases the tool writes, this gives 8 x 8 tiles.
    constexpr int tileSize = 64;

    // --- The room ---------------------------------------------------------------------------
    // Scene coordinates: x right, y up, z towards the camera; the room spans x and y in [-3, 3]
    // and z in [-4.2, 0]. The camera sits at z = 6 and looks along -z; its frustum (left -3,
    // right 3, near 5.9) scales x / (6 - z) by 1.9666667 into the view's -1 to 1.
    constexpr double roomDepth = 4.2;
    constexpr double cameraZ = 6.0;
    constexpr double projectionScale = 1.9666667;

    // A plain double vector. normalised divides by length, so callers check for a near-zero length
    // first.
    struct Vec3
    {
        double x, y, z;
        Vec3 operator+ (Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
        Vec3 operator- (Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
        Vec3 operator* (double s) const { return {x * s, y * s, z * s}; }
        double dot (Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
        Vec3 cross (Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
        double length() const { return std::sqrt (dot (*this)); }
        Vec3 normalised() const { return *this * (1.0 / length()); }
    };

    // A perspective divide by the distance from the camera, then a flip of v because y points up
    // but pixels count down. For example, (0, 0, 0) lands at the centre, (3, 0, 0) at u = 0.5 +
    // 0.5 * 1.9666667 * 3 / 6 ≈ 0.992, and (3, 0, 0.6) at u ≈ 1.046, just past the edge.
    juce::Point<float> project (Vec3 p, float size)
    {
        const auto depth = cameraZ - p.z;
        const auto u = 0.5 + 0.5 * projectionScale * p.x / depth;
        const auto v = 0.5 - 0.5 * projectionScale * p.y / depth;
        return {static_cast<float> (u) * size, static_cast<float> (v) * size};
    }

    // Corners are joined in the given order and closed, so they must follow the polygon's outline.
    juce::Path projectedPolygon (std::initializer_list<Vec3> corners, float size)
    {
        juce::Path polygon;
        bool first = true;
        for (const auto& corner : corners)
        {
            const auto point = project (corner, size);
            if (first)
                polygon.startNewSubPath (point);
            else
                polygon.lineTo (point);
            first = false;
        }
        polygon.closeSubPath();
        return polygon;
    }

    // The fields are filled positionally by roomColours, so their order must match the brace lists
    // there.
    struct RoomColours
    {
        juce::Colour backWall, floorNear, floorFar, ceilingNear, ceilingFar, sideNear, sideFar, grid, ring, edge,
            centre;
    };

    // theme.dark alone chooses between the two palettes.
    RoomColours roomColours (const Theme& theme)
    {
        if (theme.dark)
            return {juce::Colour (0xff1f2227),
                    juce::Colour (0xff111316),
                    juce::Colour (0xff1a1d21),
                    juce::Colour (0xff15171a),
                    juce::Colour (0xff1d2024),
                    juce::Colour (0xff121417),
                    juce::Colour (0xff1c1f23),
                    juce::Colour (0xff2b2f36),
                    juce::Colour (0xff3b414a),
                    juce::Colour (0xff454b55),
                    accent::pink.withAlpha (0.5f)};
        return {juce::Colour (0xffe9ebee),
                juce::Colour (0xffc9cdd3),
                juce::Colour (0xffd9dce0),
                juce::Colour (0xfff3f4f6),
                juce::Colour (0xffe6e8eb),
                juce::Colour (0xffd3d7dc),
                juce::Colour (0xffe1e4e7),
                juce::Colour (0xffc3c8ce),
                juce::Colour (0xffa4abb4),
                juce::Colour (0xff99a0a9),
                juce::Colour (0xffd86f7f).withAlpha (0.6f)};
    }

    // A wall filled with a gradient from its near edge to its far edge.
    void fillFace (juce::Graphics& g,
                   const juce::Path& face,
                   juce::Point<float> near,
                   juce::Colour nearColour,
                   juce::Point<float> far,
                   juce::Colour farColour)
    {
        // A linear gradient along the line from near to far, so colour changes only with distance
        // along that line.
        g.setGradientFill (juce::ColourGradient (nearColour, near, farColour, far, false));
        g.fillPath (face);
    }

    // Straight lines stay straight under perspective, so projecting the two ends is enough.
    void drawLine3 (juce::Graphics& g, Vec3 from, Vec3 to, float size, float thickness)
    {
        g.drawLine ({project (from, size), project (to, size)}, thickness);
    }

    // --- The loudspeaker cabinets -------------------------------------------------------------

    // Where the renderer finds each loudspeaker key in the speakers atlas, as (column, row from
    // the top); keys without a picture give the empty tile (3, 0).
    juce::Point<int> speakerTile (int key)
    {
        // Converts a texture offset in eighths into a tile, flipping v because the offset counts
        // rows from the bottom. For example, key 3 gives u 0.375 and v 0.125, so column 3 and row
        // 7 - 1 = 6.
        const auto fromOffset = [] (double u, double v)
        { return juce::Point<int> (juce::roundToInt (u * 8.0), 7 - juce::roundToInt (v * 8.0)); };
        if (key >= 0 && key <= 7)
            return fromOffset (key * 0.125, 0.125);
        if (key >= 8 && key <= 15)
            return fromOffset ((key - 8) * 0.125, 0.25);
        if (key >= 16 && key <= 23)
            return fromOffset ((key - 16) * 0.125, 0.375);
        if (key == 24)
            return fromOffset (0.0, 0.5);
        if (key >= 41 && key <= 44)
            return fromOffset ((key - 40) * 0.125, 0.5);
        if (key == 46 || key == 47)
            return fromOffset (key == 46 ? 0.625 : 0.75, 0.5);
        if (key == 39)
            return fromOffset (0.125, 0.625);
        if (key == 40 || key == 45)
            return fromOffset (0.25, 0.625);
        if (key >= 48 && key <= 51)
            return fromOffset ((key - 45) * 0.125, 0.625);
        if (key == 35)
            return fromOffset (0.875, 0.625);
        if (key >= 36 && key <= 38)
            return fromOffset ((key - 36) * 0.125, 0.75);
        if (key >= 52 && key <= 55)
            return fromOffset ((key - 49) * 0.125, 0.75);
        // Row 7 holds these eight keys in a shuffled column order. For example, key 29 takes 0.0,
        // so column 0.
        if (key >= 27 && key <= 34)
        {
            constexpr std::array<double, 8> columns{0.125, 0.375, 0.0, 0.25, 0.625, 0.875, 0.5, 0.75};
            return fromOffset (columns[static_cast<size_t> (key - 27)], 0.0);
        }
        // Keys 25, 26, 56, 57 and any outside 0 to 55 fall through to here.
        return {3, 0};
    }

    // origin is relative to the cabinet's centre. front marks the baffle and back the rear panel,
    // which get their own details.
    struct Face
    {
        Vec3 origin, across, down; // top-left corner as seen from outside, and its two edges
        Vec3 normal;
        bool front, back;
    };

    // A cabinet turned towards the listener, seen from the camera, drawn orthographically along
    // the line of sight into a tile.
    void drawCabinet (juce::Graphics& g, juce::Rectangle<float> tile, Vec3 position)
    {
        // The renderer places the icon at the room position scaled by 1.15.
        const Vec3 scene{position.x * 1.15, position.z * 1.15, -((position.y + 3.0) / 6.0 * roomDepth) * 1.15};
        // The listener stands at the room's centre, scaled by the same 1.15 as the cabinets.
        const Vec3 listener{0.0, 0.0, -roomDepth * 0.5 * 1.15};
        const Vec3 camera{0.0, 0.0, cameraZ};

        // Cabinets stand upright and turn towards the listener; one straight overhead faces down,
        // and one at the listener's own place faces the camera.
        const Vec3 worldUp{0.0, 1.0, 0.0};
        // Dropping the vertical part keeps the cabinet upright while it turns. A cabinet at room y
        // = 0 and x = 0 lands at scene z = -2.1 * 1.15, the listener's own depth, so level has
        // zero length there.
        const auto towardsListener = listener - scene;
        const Vec3 level{towardsListener.x, 0.0, towardsListener.z};
        Vec3 facing{0.0, 0.0, 1.0}, up = worldUp;
        if (level.length() > 1.0e-3)
            facing = level.normalised();
        else if (towardsListener.length() > 1.0e-3)
            facing = towardsListener.normalised(), up = Vec3{0.0, 0.0, -1.0};
        const auto side = up.cross (facing); // the viewer's right when facing the baffle

        // The line of sight, its slope steepened and tipped a little downwards, so that the cabinets
        // show their tops or bottoms clearly at the atlas's small size.
        auto sight = (scene - camera).normalised();
        sight = Vec3{sight.x, sight.y * 3.0 - 0.15, sight.z}.normalised();
        // screenRight and screenUp span the plane across the line of sight. toTile keeps only
        // those two components and drops depth, which makes the view orthographic.
        const auto screenRight = sight.cross (worldUp).normalised();
        const auto screenUp = screenRight.cross (sight);

        constexpr double width = 0.62, height = 0.92, depth = 0.7;
        // With 64-pixel tiles this is 33.28 pixels per scene unit, so the 0.92-high cabinet spans
        // about 31 pixels.
        const auto pixelsPerUnit = tile.getWidth() * 0.52;
        const auto toTile = [&] (Vec3 p)
        {
            return tile.getCentre() + juce::Point<float> (static_cast<float> (p.dot (screenRight) * pixelsPerUnit),
                                                          static_cast<float> (-p.dot (screenUp) * pixelsPerUnit));
        };

        const auto halfW = side * (width * 0.5), halfH = up * (height * 0.5), halfD = facing * (depth * 0.5);
        // Each face's down edge runs against up on the four side faces, so face coordinates grow
        // downwards like pixels. The top and bottom faces use facing instead.
        const std::array<Face, 6> faces{{
            {halfD - halfW + halfH, side * width, up * -height, facing, true, false},
            {halfD * -1.0 + halfW + halfH, side * -width, up * -height, facing * -1.0, false, true},
            {halfD * -1.0 - halfW + halfH, facing * depth, up * -height, side * -1.0, false, false},
            {halfD + halfW + halfH, facing * -depth, up * -height, side, false, false},
            {halfD * -1.0 - halfW + halfH, side * width, facing * depth, up, false, false},
            {halfD - halfW - halfH, side * width, facing * -depth, up * -1.0, false, false},
        }};

        const auto light = Vec3{-0.45, 0.75, 0.5}.normalised();
        const juce::Colour body (0xffa3a9b1), baffle (0xff4d535b), outline (0xff23262b);

        for (const auto& face : faces)
        {
            // Only faces turned towards the viewer are drawn, and the small margin also drops
            // faces seen almost edge-on. A box is convex, so this culling alone gives the right
            // overlap without sorting.
            if (face.normal.dot (sight) > -0.02)
                continue;

            const auto acrossLength = face.across.length(), downLength = face.down.length();
            const auto origin = toTile (face.origin);
            const auto acrossEnd = toTile (face.origin + face.across) - origin;
            const auto downEnd = toTile (face.origin + face.down) - origin;
            // Face coordinates in cabinet units, so circles on a face stay circles on the cabinet.
            const juce::AffineTransform onFace (acrossEnd.x / static_cast<float> (acrossLength),
                                                downEnd.x / static_cast<float> (downLength),
                                                origin.x,
                                                acrossEnd.y / static_cast<float> (acrossLength),
                                                downEnd.y / static_cast<float> (downLength),
                                                origin.y);

            // Ambient 0.45 plus a clamped diffuse term, so faces turned away from the light stay
            // at 0.45 and one facing it fully reaches 1.0.
            const auto shade = static_cast<float> (0.45 + 0.55 * std::max (0.0, face.normal.dot (light)));
            const auto w = static_cast<float> (acrossLength), h = static_cast<float> (downLength);

            g.saveState();
            g.addTransform (onFace);
            g.setColour ((face.front ? baffle : body).withMultipliedBrightness (shade));
            g.fillRect (0.0f, 0.0f, w, h);
            if (face.front)
            {
                // A woofer and a tweeter, their radii in cabinet units.
                for (const auto& [cy, r] : {std::pair{0.64f, 0.23f}, std::pair{0.22f, 0.1f}})
                {
                    const auto driver = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre ({w * 0.5f, cy * h});
                    g.setColour (juce::Colour (0xff2b2f35));
                    g.fillEllipse (driver);
                    g.setColour (juce::Colour (0xff8c939c).withMultipliedBrightness (shade));
                    // The 0.035 line width is in cabinet units too, so it narrows with the face's
                    // foreshortening.
                    g.drawEllipse (driver.reduced (0.02f), 0.035f);
                    g.setColour (juce::Colour (0xff6f767f).withMultipliedBrightness (shade));
                    g.fillEllipse (driver.reduced (driver.getWidth() * 0.36f));
                }
            }
            else if (face.back)
            {
                g.setColour (juce::Colour (0xff5c636c).withMultipliedBrightness (shade));
                g.fillRect (w * 0.3f, h * 0.62f, w * 0.4f, h * 0.2f);
            }
            // The state is restored before stroking the outline, so its 1.1 width is in pixels and
            // not in cabinet units.
            g.restoreState();

            juce::Path edge;
            edge.startNewSubPath (origin);
            edge.lineTo (origin + acrossEnd);
            edge.lineTo (origin + acrossEnd + downEnd);
            edge.lineTo (origin + downEnd);
            edge.closeSubPath();
            g.setColour (outline);
            g.strokePath (edge,
                          juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    // Row 0 is the top row of the picture.
    juce::Rectangle<float> tileArea (int column, int row)
    {
        return juce::Rectangle<int> (column * tileSize, row * tileSize, tileSize, tileSize).toFloat();
    }

    // The badges of the sources atlas, as (name, column, row from the top).
    struct BadgeTile
    {
        const char* name;
        int column, row;
    };

    // 27 badges filling rows 4 to 7. Tiles (0, 0) and (1, 0) are kept for the group handle and the
    // glow.
    constexpr std::array<BadgeTile, 27> badgeTiles{{
        {"R", 0, 7},   {"L", 1, 7},   {"C", 2, 7},   {"B", 3, 7},   {"LC", 4, 7},  {"RC", 5, 7},  {"SL", 6, 7},
        {"SR", 7, 7},  {"Ls", 0, 6},  {"Rs", 1, 6},  {"TB", 2, 6},  {"BFC", 3, 6}, {"BFL", 4, 6}, {"BFR", 5, 6},
        {"BRL", 6, 6}, {"BRR", 7, 6}, {"TBL", 0, 5}, {"TBR", 1, 5}, {"TFC", 2, 5}, {"TFL", 3, 5}, {"TFR", 4, 5},
        {"TRL", 5, 5}, {"TRR", 6, 5}, {"TSL", 7, 5}, {"TSR", 0, 4}, {"LFE", 1, 4}, {"Top", 2, 4},
    }};

    // Badges keep a margin inside their tiles, so that filtering never reaches a neighbour.
    constexpr float badgeRadius = 22.0f;
    // The glow is cut off at 6 pixels either side of this radius, so it reaches at most 31.5
    // pixels from the centre, inside the tile's half-width of 32.
    constexpr float glowPeakRadius = 25.5f;
} // namespace

juce::Image ScenePainter::paintRoom (const Theme& theme, int width, int height)
{
    // Drawing uses the shorter side as size, so a non-square picture gets the room in its top-left
    // square.
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto size = static_cast<float> (std::min (width, height));
    const auto colours = roomColours (theme);

    // The walls reach a little past the near plane, so that they fill the picture to its edges.
    constexpr double nearZ = 0.6, farZ = -roomDepth;
    const auto corner = [] (double x, double y, double z) { return Vec3{x, y, z}; };

    const auto floor = projectedPolygon (
        {corner (-3, -3, nearZ), corner (3, -3, nearZ), corner (3, -3, farZ), corner (-3, -3, farZ)}, size);
    const auto ceiling = projectedPolygon (
        {corner (-3, 3, nearZ), corner (3, 3, nearZ), corner (3, 3, farZ), corner (-3, 3, farZ)}, size);
    const auto left = projectedPolygon (
        {corner (-3, -3, nearZ), corner (-3, 3, nearZ), corner (-3, 3, farZ), corner (-3, -3, farZ)}, size);
    const auto right = projectedPolygon (
        {corner (3, -3, nearZ), corner (3, 3, nearZ), corner (3, 3, farZ), corner (3, -3, farZ)}, size);
    const auto back = projectedPolygon (
        {corner (-3, 3, farZ), corner (3, 3, farZ), corner (3, -3, farZ), corner (-3, -3, farZ)}, size);

    const auto centre = juce::Point<float> (size * 0.5f, size * 0.5f);
    // Each wall's gradient runs from the middle of the picture edge it touches to the projected
    // middle of its far edge.
    fillFace (g, floor, {centre.x, size}, colours.floorNear, project (corner (0, -3, farZ), size), colours.floorFar);
    fillFace (
        g, ceiling, {centre.x, 0.0f}, colours.ceilingNear, project (corner (0, 3, farZ), size), colours.ceilingFar);
    fillFace (g, left, {0.0f, centre.y}, colours.sideNear, project (corner (-3, 0, farZ), size), colours.sideFar);
    fillFace (g, right, {size, centre.y}, colours.sideNear, project (corner (3, 0, farZ), size), colours.sideFar);
    g.setColour (colours.backWall);
    g.fillPath (back);

    // Grid lines: a unit apart across the room and a sixth of its depth apart along it.
    const auto line = size / 512.0f;
    g.setColour (colours.grid);
    // Only interior lines, from -2 to 2, are drawn here. The outer ones coincide with the room's
    // edges, which are drawn later.
    for (int i = -2; i <= 2; ++i)
    {
        const auto a = static_cast<double> (i);
        for (const auto y : {-3.0, 3.0})
            drawLine3 (g, corner (a, y, 0.0), corner (a, y, farZ), size, line);
        for (const auto x : {-3.0, 3.0})
            drawLine3 (g, corner (x, a, 0.0), corner (x, a, farZ), size, line);
        drawLine3 (g, corner (a, -3, farZ), corner (a, 3, farZ), size, line);
        drawLine3 (g, corner (-3, a, farZ), corner (3, a, farZ), size, line);
    }
    // Steps 0 to 5 place lines at z = 0, -0.7, ... -3.5. The far end is covered by the back
    // outline stroked at the end.
    for (int step = 0; step < 6; ++step)
    {
        const auto z = -roomDepth * static_cast<double> (step) / 6.0;
        drawLine3 (g, corner (-3, -3, z), corner (3, -3, z), size, line);
        drawLine3 (g, corner (-3, 3, z), corner (3, 3, z), size, line);
        drawLine3 (g, corner (-3, -3, z), corner (-3, 3, z), size, line);
        drawLine3 (g, corner (3, -3, z), corner (3, 3, z), size, line);
    }

    // Rings on the floor around the point under the room's centre, 1, 2 and 3 room units wide
    // (room depth maps 6 units onto 4.2).
    const auto floorCentre = corner (0.0, -3.0, -roomDepth * 0.5);
    // Each ring has x radius ring and z radius ring * 0.7, which is a circle in room units.
    // Running i up to points repeats the first point, so the 144-segment ring closes.
    for (int ring = 1; ring <= 3; ++ring)
    {
        juce::Path path;
        constexpr int points = 144;
        for (int i = 0; i <= points; ++i)
        {
            const auto angle = 2.0 * juce::MathConstants<double>::pi * i / points;
            const auto p = floorCentre + Vec3{ring * std::sin (angle), 0.0, ring * std::cos (angle) * roomDepth / 6.0};
            if (i == 0)
                path.startNewSubPath (project (p, size));
            else
                path.lineTo (project (p, size));
        }
        g.setColour (colours.ring);
        // The outermost ring is drawn thicker than the other two.
        g.strokePath (path, juce::PathStrokeType (line * (ring == 3 ? 1.6f : 1.2f)));
    }
    g.setColour (colours.centre);
    // The arms are 0.5 across and 0.36 along the depth, about the same length in room units.
    drawLine3 (g, floorCentre + Vec3{-0.25, 0, 0}, floorCentre + Vec3{0.25, 0, 0}, size, line * 1.5f);
    drawLine3 (g, floorCentre + Vec3{0, 0, -0.18}, floorCentre + Vec3{0, 0, 0.18}, size, line * 1.5f);

    // The room's edges.
    g.setColour (colours.edge);
    // The four lengthwise edges run from the near plane to the far wall.
    for (const auto x : {-3.0, 3.0})
        for (const auto y : {-3.0, 3.0})
            drawLine3 (g, corner (x, y, nearZ), corner (x, y, farZ), size, line * 1.4f);
    g.strokePath (back, juce::PathStrokeType (line * 1.4f));
    return picture;
}

juce::Image ScenePainter::paintSourcesAtlas (int width, int height)
{
    auto picture = newPicture (width, height);
    {
        // The Graphics lives only inside this block, so it is destroyed before the glow's pixels
        // are written directly.
        juce::Graphics g (picture);

        // The group handle: a dark disc with a light dot.
        const auto handleCentre = tileArea (0, 0).getCentre();
        const auto disc = juce::Rectangle<float> (badgeRadius * 2.0f, badgeRadius * 2.0f).withCentre (handleCentre);
        g.setGradientFill (juce::ColourGradient (
            juce::Colour (0xff3c4149), 0.0f, disc.getY(), juce::Colour (0xff1c1f23), 0.0f, disc.getBottom(), false));
        g.fillEllipse (disc);
        g.setColour (juce::Colour (0xffe9ecef));
        g.drawEllipse (disc.reduced (1.5f), 2.5f);
        // A 12-pixel light dot at the handle's centre.
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (handleCentre));

        for (const auto& badge : badgeTiles)
            drawSourceBadge (g, tileArea (badge.column, badge.row).getCentre(), badgeRadius, badge.name);
    }

    // The glow: a soft cyan ring just outside the badges, whose alpha peaks at 94, written pixel
    // by pixel so that the peak is exact; nothing reaches the tile's border.
    const auto glowTile = tileArea (1, 0);
    // Every pixel of the glow tile is overwritten, including those outside the ring, which get
    // zero alpha.
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < tileSize; ++y)
    {
        for (int x = 0; x < tileSize; ++x)
        {
            // Offsets are measured from pixel centres, hence the 0.5.
            const auto dx = static_cast<float> (x) + 0.5f - tileSize * 0.5f;
            const auto dy = static_cast<float> (y) + 0.5f - tileSize * 0.5f;
            const auto distance = std::sqrt (dx * dx + dy * dy) - glowPeakRadius;
            // The inner side fades more slowly than the outer. At distance 0 alpha is 94, and at
            // 2.4 pixels outside it is 94 * exp(-0.5) ≈ 57.
            const auto fade = distance < 0.0f ? 3.2f : 2.4f;
            const auto alpha =
                std::abs (distance) > 6.0f ? 0.0f : 94.0f * std::exp (-(distance * distance) / (2.0f * fade * fade));
            const auto colour = accent::cyan.withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha)));
            pixels.setPixelColour (
                static_cast<int> (glowTile.getX()) + x, static_cast<int> (glowTile.getY()) + y, colour);
        }
    }
    return picture;
}

juce::Image ScenePainter::paintSpeakersAtlas (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);

    // The headphones fill tile (0, 0), inset by 3 pixels.
    TopViewPainter::drawHeadphones (g, tileArea (0, 0).reduced (3.0f));

    // The floor shadow: a dark ellipse whose edge softens below the renderer's alpha cut of 0.2.
    const auto shadowTile = tileArea (7, 0);
    const auto shadow = juce::Rectangle<float> (52.0f, 22.0f).withCentre (shadowTile.getCentre());
    // A radial gradient over a circle 52 pixels wide, squeezed vertically by 22 / 52 about its
    // centre. The circle becomes the 52 x 22 ellipse and the gradient stretches with it.
    juce::ColourGradient soft (juce::Colours::black.withAlpha (0.6f),
                               shadow.getCentreX(),
                               shadow.getCentreY(),
                               juce::Colours::black.withAlpha (0.0f),
                               shadow.getRight(),
                               shadow.getCentreY(),
                               true);
    g.setGradientFill (soft);
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (
        1.0f, shadow.getHeight() / shadow.getWidth(), shadow.getCentreX(), shadow.getCentreY()));
    g.fillEllipse (juce::Rectangle<float> (shadow.getWidth(), shadow.getWidth()).withCentre (shadow.getCentre()));
    g.restoreState();

    // Each tile holds the cabinet of the first key that the renderer sends to it.
    std::map<std::pair<int, int>, int> keyOfTile;
    // Keys that map to the empty tile are skipped, so no cabinet is drawn there.
    for (int key = 0; key <= 57; ++key)
    {
        const auto tile = speakerTile (key);
        if (tile != juce::Point<int> (3, 0))
            keyOfTile.emplace (std::pair{tile.x, tile.y}, key);
    }
    for (const auto& [tile, key] : keyOfTile)
    {
        // The speaker's y becomes the depth and its z the height inside drawCabinet.
        const auto& position = zozavodi::getSpeakerTable().at (key).position;
        drawCabinet (g, tileArea (tile.first, tile.second), {position.x, position.y, position.z});
    }
    return picture;
}

} // namespace zozavodi::pictures
