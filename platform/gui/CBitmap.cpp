/*
 * Finds a numbered image in the plug-in's resource directory and decodes it into a cairo surface
 * that the bitmap owns. The constructor tries each file type in turn, and load() picks the decoder
 * by type name. Every decoder returns either a finished surface or null with its own resources
 * released, so a failure simply leads to the next type. If nothing loads, the bitmap stays empty
 * with size 0 by 0, and drawing it does nothing.
 */
#include "platform/gui/CBitmap.h"

#include "platform/gui/CBundle.h"
#include "platform/gui/CDrawContext.h"

#include <cairo.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// cairo's own limit for image surfaces.
const long kMaxSide = 32767;

// Tests by opening for reading, so a file without read permission counts as absent.
bool fileExists(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

cairo_surface_t* newImage(long width, long height)
{
    // Checked while the sizes are still long, before the casts to int could change them.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                    static_cast<int>(height));
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // asked. Callers then need only a null test.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

cairo_surface_t* loadPng(const std::string& file)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

unsigned le16(const unsigned char* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

// Uncompressed Windows bitmaps of 24 or 32 bits per pixel, bottom-up or
// top-down; the padding byte of 32-bit pixels is not alpha.
cairo_surface_t* loadBmp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40, which
    // covers every fixed offset read below.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const std::uint32_t pixelOffset = le32(&data[10]);
    const std::uint32_t headerSize = le32(&data[14]);
    if (headerSize < 40)
        return nullptr;
    const std::int32_t width = static_cast<std::int32_t>(le32(&data[18]));
    const std::int32_t rawHeight = static_cast<std::int32_t>(le32(&data[22]));
    const unsigned bitsPerPixel = le16(&data[28]);
    const std::uint32_t compression = le32(&data[30]);
    // The lowest 32-bit value has no positive counterpart, so it is refused before the height is
    // negated.
    if (compression != 0 || (bitsPerPixel != 24 && bitsPerPixel != 32) || rawHeight == INT32_MIN)
        return nullptr;
    // A negative height means that the first stored row is the top one.
    const bool topDown = rawHeight < 0;
    const long height = topDown ? -static_cast<long>(rawHeight) : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and are stored
    // as 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~static_cast<std::size_t>(3);
    // Dividing the bytes left by the stride avoids a product that could overflow. The offset test
    // comes first because the unsigned subtraction would wrap otherwise. Once this passes, each
    // row read below lies inside data.
    if (pixelOffset > data.size() || (data.size() - pixelOffset) / stride < static_cast<std::size_t>(height))
        return nullptr;
    cairo_surface_t* s = newImage(width, height);
    if (!s)
        return nullptr;
    // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it sees the change.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int dstStride = cairo_image_surface_get_stride(s);
    for (long y = 0; y < height; ++y) {
        const long sourceRow = topDown ? y : height - 1 - y;
        const unsigned char* src = &data[pixelOffset + static_cast<std::size_t>(sourceRow) * stride];
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
        for (long x = 0; x < width; ++x) {
            const unsigned char* p = src + static_cast<std::size_t>(x) * bytesPerPixel;
            // The file stores blue, green, red. Bytes 10, 20, 30 in hex become 0xff302010, opaque,
            // so cairo's premultiplied alpha changes nothing.
            row[x] = 0xff000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8)
                     | p[0];
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// The manager must stay the first member: the library knows only its address, and jpegFail() casts
// that back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library's default would end the host's process.
void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces the default message handler, so warnings about damaged data print nothing and decoding
// carries on.
void jpegQuiet(j_common_ptr, int) {}

cairo_surface_t* loadJpeg(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return nullptr;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // Volatile because it is assigned after setjmp and read after a longjmp; an ordinary local
    // could hold a stale value there.
    cairo_surface_t* volatile s = nullptr;
    // Declared before setjmp, so a jump back does not skip its destructor.
    std::vector<unsigned char> line;
    // Library errors raised after this point return here with a non-zero value. The surface may or
    // may not exist by then.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        if (s)
            cairo_surface_destroy(s);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Has to be set between reading the header and starting; the output size and component count
    // are settled by the start.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    s = newImage(info.output_width, info.output_height);
    if (!s || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        if (s)
            cairo_surface_destroy(s);
        return nullptr;
    }
    line.resize(static_cast<std::size_t>(info.output_width) * 3);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int dstStride = cairo_image_surface_get_stride(s);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {line.data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<long>(y) * dstStride);
        for (unsigned x = 0; x < info.output_width; ++x) {
            const unsigned char* p = &line[static_cast<std::size_t>(x) * 3];
            // Red comes first here, the reverse of the bitmap files' order.
            row[x] = 0xff000000u | (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8)
                     | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    // Can still fail and jump, in which case the finished surface is destroyed as well.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return s;
}

}  // namespace

// In order of preference. Each string serves both as the file extension and as load()'s choice of
// decoder.
const char* const CBitmap::kTypes[4] = {"png", "bmp", "jpg", "pict"};

CBitmap::CBitmap(long resourceID) : resourceID(resourceID), surface(nullptr), width(0), height(0)
{
    if (!VSTGUI::gBundleRef)
        return;
    // Padded with zeros to five digits: resource 42 looks for bmp00042.png first, then
    // bmp00042.bmp and so on. A file that exists but cannot be decoded does not end the search.
    char name[32];
    std::snprintf(name, sizeof name, "bmp%05ld", resourceID);
    const std::string base = VSTGUI::getResourcePath() + "/" + name + ".";
    for (const char* type : kTypes) {
        if (load(base + type, type))
            return;
    }
    // The older kit's PICT resource has nowhere to come from here (see the header).
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

// Expects that no surface is held yet, as in the constructor's loop, which stops at the first
// success. On failure the members are left unchanged.
bool CBitmap::load(const std::string& file, const char* type)
{
    if (!fileExists(file))
        return false;
    // Copied before the image is owned: a copy that cannot be made leaves nothing behind.
    std::string loaded = file;
    cairo_surface_t* s = nullptr;
    if (std::strcmp(type, "png") == 0)
        s = loadPng(file);
    else if (std::strcmp(type, "bmp") == 0)
        s = loadBmp(file);
    else if (std::strcmp(type, "jpg") == 0)
        s = loadJpeg(file);
    // QuickDraw pictures have no decoder on this platform: tried, never loaded.
    if (!s)
        return false;
    // Nothing from here on can throw, so the surface, its size and its path change together.
    surface = s;
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    path.swap(loaded);
    return true;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (surface && context)
        context->drawImage(surface, dest, offset);
}
