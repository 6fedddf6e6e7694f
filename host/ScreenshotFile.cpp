/*
 * Builds a picture in memory by asking the caller for each pixel, row by row, then has cairo
 * encode it as a PNG; the surface is destroyed on every way out.
 */
#include "host/ScreenshotFile.h"

#include <cairo.h>

bool writeScreenshotPng(int width, int height, const std::function<std::uint32_t(int x, int y)>& rgbAt,
                        const std::string& path, std::string& error)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = "out of memory for the screenshot";
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may exceed width * 4, so each row is found on the byte pointer
    // before the cast to pixels.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            row[x] = rgbAt(x, y) & 0xFFFFFFu;
    }
    // Pixels were written behind cairo's back, so it must be told before it reads them.
    cairo_surface_mark_dirty(surface);
    const cairo_status_t written = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        error = "cannot write '" + path + "': " + cairo_status_to_string(written);
        return false;
    }
    return true;
}
