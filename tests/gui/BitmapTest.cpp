// Images by resource id: the file name, the order of the types tried, the
// decoders, and the empty image of an id the bundle lacks.

#include "KitFixture.h"

#include <cstdio>
#include <jpeglib.h>

namespace kit {
namespace {

using BitmapLookup = KitTest;

// A 24-bit Windows bitmap of width x height in one colour.
std::vector<unsigned char> bmpFile(int width, int height, std::uint32_t rgb, bool topDown = false)
{
    // Rows are padded to a multiple of four bytes: a width of 7 needs 21 and takes 24, while a
    // width of 12 fills its 36 exactly.
    const int stride = (width * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels follow directly.
    const int size = 54 + stride * height;
    std::vector<unsigned char> b(static_cast<std::size_t>(size), 0);
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&b](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A negative height marks a file whose first stored row is the top one.
    put32(22, static_cast<std::uint32_t>(topDown ? -height : height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t at = static_cast<std::size_t>(54 + y * stride + x * 3);
            // Pixels are stored blue, green, red: 0x336699 becomes 99 66 33. The padding bytes and
            // the compression field keep the zeros the vector began with, and zero there means
            // uncompressed.
            b[at] = rgb & 0xff;
            b[at + 1] = (rgb >> 8) & 0xff;
            b[at + 2] = (rgb >> 16) & 0xff;
        }
    return b;
}

// A grey JPEG written by the JPEG library itself.
std::vector<unsigned char> jpegFile(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before the compressor is created, as creation can
    // already report an error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself and leaves freeing it
    // to the caller.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, which must therefore be set before this
    // call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 0x80);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress. The copy lets the library's
    // memory be freed below, which jpeg_destroy_compress doesn't do.
    std::vector<unsigned char> file(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return file;
}

// The width tells which file was decoded: 11 for png, 12 for bmp, 13 for jpg. A pict alone gives
// an empty image, as nothing decodes it.
TEST_F(BitmapLookup, TriesPngBmpJpgPictInThatOrder)
{
    struct Case {
        const char* name;
        bool png, bmp, jpg, pict;
        long expectedWidth;  // each type is written with its own width
        const char* expectedType;
    };
    const Case cases[] = {
        {"all four: png", true, true, true, true, 11, "png"},
        {"no png: bmp", false, true, true, true, 12, "bmp"},
        {"only jpg and pict: jpg", false, false, true, true, 13, "jpg"},
        {"only pict: no decoder, so no image", false, false, false, true, 0, ""},
        {"none", false, false, false, false, 0, ""},
    };
    long id = 200;
    for (const Case& c : cases) {
        // A fresh id for each case, so files written for an earlier one can't be found.
        ++id;
        char base[16];
        std::snprintf(base, sizeof base, "bmp%05ld.", id);
        if (c.png)
            bundle->writePngStrip(id, 11, 5);
        if (c.bmp)
            bundle->writeFile(std::string(base) + "bmp", bmpFile(12, 5, 0x336699));
        if (c.jpg)
            bundle->writeFile(std::string(base) + "jpg", jpegFile(13, 5));
        if (c.pict)
            bundle->writeFile(std::string(base) + "pict", std::vector<unsigned char>(600, 0));
        CBitmap* bitmap = new CBitmap(id);
        EXPECT_EQ(bitmap->getWidth(), c.expectedWidth) << c.name;
        EXPECT_EQ(bitmap->isLoaded(), c.expectedWidth != 0) << c.name;
        // Copied into a string, so the comparison is by text.
        const std::string path = bitmap->getPath();
        if (c.expectedWidth) {
            EXPECT_EQ(path, bundle->resources() + "/" + base + c.expectedType) << c.name;
            EXPECT_EQ(bitmap->getHeight(), 5) << c.name;
        } else {
            EXPECT_EQ(bitmap->getHeight(), 0) << c.name;
        }
        bitmap->forget();
    }
}

// A file that exists but can't be decoded must not end the search: the width of 7 can only come
// from the bmp.
TEST_F(BitmapLookup, FallsThroughAFileThatDoesNotDecode)
{
    bundle->writeFile("bmp00300.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    bundle->writeFile("bmp00300.bmp", bmpFile(7, 3, 0x123456));
    CBitmap* bitmap = new CBitmap(300);
    EXPECT_EQ(bitmap->getWidth(), 7);
    EXPECT_EQ(pixel(bitmap->getSurface(), 0, 0), 0x123456u);
    bitmap->forget();
}

// 7 is padded with zeros to 00007, while 12345 already fills the five digits.
TEST_F(BitmapLookup, NamesFilesWithFiveDigits)
{
    bundle->writePngStrip(7, 3, 4);
    bundle->writePngStrip(12345, 5, 6);
    CBitmap* small = new CBitmap(7);
    CBitmap* large = new CBitmap(12345);
    EXPECT_EQ(small->getPath(), bundle->resources() + "/bmp00007.png");
    EXPECT_EQ(large->getWidth(), 5);
    small->forget();
    large->forget();
}

TEST_F(BitmapLookup, DecodesBitmapsBottomUpAndTopDown)
{
    for (bool topDown : {false, true}) {
        // Both rows start red. Painting the first stored row green then shows where it lands: at y
        // = 1 in a bottom-up file and at y = 0 in a top-down one.
        std::vector<unsigned char> file = bmpFile(4, 2, 0xff0000, topDown);
        // Paint the file's first stored row green: the bottom row unless top-down.
        for (int x = 0; x < 4; ++x) {
            file[static_cast<std::size_t>(54 + x * 3)] = 0;
            file[static_cast<std::size_t>(54 + x * 3 + 1)] = 0xff;
            file[static_cast<std::size_t>(54 + x * 3 + 2)] = 0;
        }
        bundle->writeFile("bmp00301.bmp", file);
        CBitmap* bitmap = new CBitmap(301);
        ASSERT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(pixel(bitmap->getSurface(), 0, topDown ? 0 : 1), 0x00ff00u) << topDown;
        EXPECT_EQ(pixel(bitmap->getSurface(), 0, topDown ? 1 : 0), 0xff0000u) << topDown;
        bitmap->forget();
    }
}

TEST_F(BitmapLookup, RejectsTruncatedAndOversizedBitmaps)
{
    std::vector<unsigned char> truncated = bmpFile(40, 40, 0xffffff);
    // The header promises 54 + 40 * 120 = 4854 bytes, of which 200 remain.
    truncated.resize(200);
    std::vector<unsigned char> huge = bmpFile(2, 2, 0xffffff);
    // Sets the width field, low byte first, to 0x7fffffff. Three bytes for each pixel of such a
    // row no longer fit in 32 bits, and the file holds just 70 bytes.
    huge[18] = 0xff;
    huge[19] = 0xff;
    huge[20] = 0xff;
    huge[21] = 0x7f;
    for (const std::vector<unsigned char>* file : {&truncated, &huge}) {
        bundle->writeFile("bmp00302.bmp", *file);
        CBitmap* bitmap = new CBitmap(302);
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        bitmap->forget();
    }
}

TEST_F(BitmapLookup, WithoutABundleEveryImageIsEmpty)
{
    // The fixture's bundle is only set aside and put back at the end, so its cleanup finds the
    // pointer it set.
    CBundle* saved = VSTGUI::gBundleRef;
    VSTGUI::gBundleRef = nullptr;
    CBitmap* bitmap = new CBitmap(128);
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    bitmap->forget();
    VSTGUI::gBundleRef = saved;
}

}  // namespace
}  // namespace kit
