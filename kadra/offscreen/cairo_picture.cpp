/*
 * Wraps cairo image surfaces for the off-screen pictures. It makes 24-bit surfaces, selects a text
 * font on a context, copies a surface's pixels into top-down 32-bit DIB rows, and turns a surface
 * into PNG bytes or a PNG file. The first call to MakeRgbSurface builds a static object whose
 * destructor, run at process exit, resets cairo's static data and finalizes fontconfig.
 * WritePngFile calls EncodePng, which streams the encoded PNG through AppendPngBytes into a
 * string, and then hands those bytes to the output-file writer.
 */
#include "cairo_picture.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

#include "output_file.h"
#include "rtf_writer.h"

namespace kadra {
namespace {

cairo_status_t AppendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
    // The closure is the string EncodePng passes in. Appending cannot report a failure, so success
    // is always returned.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo and fontconfig keep the fonts they loaded until the process ends. Destroyed after every
// surface (it is made before the first one), it releases them.
struct FontCacheRelease {
    ~FontCacheRelease() {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

}  // namespace

CairoSurface MakeRgbSurface(int width, int height) {
    // Built on the first call only, before any surface exists. As a function-local static, it is
    // destroyed at program exit.
    static FontCacheRelease release;
    return CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

void SetTextFont(cairo_t* cr, const char* face, bool bold, double pixels, bool smoothed) {
    cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, pixels);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     smoothed ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    // The context keeps its own copy of the options, so they can be destroyed right after.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

DibPicture DibOfSurface(cairo_surface_t* surface) {
    DibPicture picture;
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return picture;
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (!data || width <= 0 || height <= 0) return picture;
    const int stride = cairo_image_surface_get_stride(surface);
    // Each row is copied on its own because cairo's stride and the DIB row size need not be equal.
    const std::size_t dibStride = pelmou::DibStride(width, 32);
    picture.width = width;
    picture.height = height;
    // Zero filling leaves each pixel's fourth byte and any row padding zero.
    picture.rows.assign(dibStride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = data + static_cast<std::size_t>(y) * stride;
        uint8_t* target = picture.rows.data() + static_cast<std::size_t>(y) * dibStride;
        for (int x = 0; x < width; ++x) {
            // cairo keeps a pixel as a native 32-bit word 0x00RRGGBB.
            uint32_t pixel;
            std::memcpy(&pixel, source + 4 * x, sizeof pixel);
            // For example, the word 0x00336699 is stored as the bytes 0x99, 0x66, 0x33, which are
            // blue, green and red.
            target[4 * x] = static_cast<uint8_t>(pixel);
            target[4 * x + 1] = static_cast<uint8_t>(pixel >> 8);
            target[4 * x + 2] = static_cast<uint8_t>(pixel >> 16);
        }
    }
    return picture;
}

bool EncodePng(cairo_surface_t* surface, std::string* png, std::string* reason) {
    png->clear();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendPngBytes, png);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    // On success, the reason is left untouched.
    if (reason) *reason = cairo_status_to_string(status);
    // Drops the bytes of a partly encoded picture.
    png->clear();
    return false;
}

bool WritePngFile(cairo_surface_t* surface, const std::string& path, std::string* error) {
    std::string png;
    std::string reason;
    if (!EncodePng(surface, &png, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    // The path-prefixed error is only built here for an encoding failure. Otherwise
    // WriteOutputFile sets it.
    return outfile::WriteOutputFile(outfile::PathFromNarrow(path), png, error);
}

}  // namespace kadra
