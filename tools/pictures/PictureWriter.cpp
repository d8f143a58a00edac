/*
 * Encodes pictures as PNG files with an alpha channel. write8 passes a picture unchanged to the
 * framework's PNG encoder. write16 first box-filters a supersampled picture down to 16-bit,
 * non-premultiplied RGBA rows, then encodes those rows with libpng into a memory buffer. Both
 * paths end in replaceFile, so a file is touched only after its whole encoding has succeeded.
 */
#include "PictureWriter.h"

#include <cstdint>
#include <png.h>
#include <vector>

namespace zozavodi::pictures
{

namespace
{
    bool replaceFile (const juce::File& file, const void* data, size_t size)
    {
        return file.replaceWithData (data, size);
    }

    // libpng calls this write callback with each chunk of encoded bytes. The io pointer is the
    // vector that write16 registers through png_set_write_fn, so the whole file collects in
    // memory.
    void appendToBuffer (png_structp png, png_bytep data, png_size_t length)
    {
        auto* buffer = static_cast<std::vector<std::uint8_t>*> (png_get_io_ptr (png));
        buffer->insert (buffer->end(), data, data + length);
    }

    // Nothing needs flushing, because the bytes stay in the vector until replaceFile writes them
    // out.
    void flushNothing (png_structp) {}

    // Unsigned division rounded to nearest.
    std::uint64_t divideRounded (std::uint64_t numerator, std::uint64_t denominator)
    {
        // Adding half the denominator rounds halves upwards, e.g. 7 / 2 gives (7 + 1) / 2 = 4.
        return (numerator + denominator / 2) / denominator;
    }
} // namespace

bool PictureWriter::write8 (const juce::Image& picture, const juce::File& file)
{
    jassert (picture.hasAlphaChannel());
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat format;
    if (! format.writeImageToStream (picture, stream))
        return false;
    return replaceFile (file, stream.getData(), stream.getDataSize());
}

bool PictureWriter::write16 (const juce::Image& supersampled, int factor, const juce::File& file)
{
    jassert (supersampled.hasAlphaChannel() && factor > 0);
    // Integer division: any rows or columns beyond a whole multiple of factor are ignored.
    const auto width = supersampled.getWidth() / factor;
    const auto height = supersampled.getHeight() / factor;
    const auto samples = static_cast<std::uint64_t> (factor * factor);

    // Big-endian RGBA, 8 bytes a pixel, colours not premultiplied.
    std::vector<std::uint8_t> rows (static_cast<size_t> (width * height) * 8);
    const juce::Image::BitmapData pixels (supersampled, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // 64-bit sums leave room for the later multiplication by 65535.
            std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
            for (int sy = 0; sy < factor; ++sy)
            {
                for (int sx = 0; sx < factor; ++sx)
                {
                    // The framework's pixels are premultiplied, so they average without fringes.
                    const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (
                        pixels.getPixelPointer (x * factor + sx, y * factor + sy));
                    red += pixel->getRed();
                    green += pixel->getGreen();
                    blue += pixel->getBlue();
                    alpha += pixel->getAlpha();
                }
            }

            // The colour sums are divided by the alpha sum, which undoes premultiplication as an
            // alpha-weighted average. For example, with factor 4, eight opaque red samples and
            // eight transparent ones give red 2040 / alpha 2040, so 65535, and alpha 2040 * 65535
            // / 4080, which rounds to 32768. Zero alpha writes black, and min keeps each channel
            // within 16 bits.
            const std::uint64_t values[]{
                alpha == 0 ? 0 : std::min<std::uint64_t> (65535, divideRounded (red * 65535, alpha)),
                alpha == 0 ? 0 : std::min<std::uint64_t> (65535, divideRounded (green * 65535, alpha)),
                alpha == 0 ? 0 : std::min<std::uint64_t> (65535, divideRounded (blue * 65535, alpha)),
                divideRounded (alpha * 65535, samples * 255),
            };

            auto* out = rows.data() + (static_cast<size_t> (y * width + x) * 8);
            for (const auto value : values)
            {
                *out++ = static_cast<std::uint8_t> (value >> 8);
                *out++ = static_cast<std::uint8_t> (value & 0xff);
            }
        }
    }

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return false;
    }

    std::vector<std::uint8_t> encoded;
    // On an error libpng jumps back here, and the struct is released before returning false.
    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }

    png_set_write_fn (png, &encoded, appendToBuffer, flushNothing);
    // Compression level changes only the file's size, not the pixels it decodes to.
    png_set_compression_level (png, 9);
    png_set_IHDR (png,
                  info,
                  static_cast<png_uint_32> (width),
                  static_cast<png_uint_32> (height),
                  16,
                  PNG_COLOR_TYPE_RGB_ALPHA,
                  PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    // Rows go top to bottom, each width * 8 bytes, in the layout filled above.
    for (int y = 0; y < height; ++y)
        png_write_row (png, rows.data() + static_cast<size_t> (y * width) * 8);
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);

    return replaceFile (file, encoded.data(), encoded.size());
}

} // namespace zozavodi::pictures
