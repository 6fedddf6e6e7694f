/*
 * Sets up and clears away the surroundings of a kit test, and supplies the host callback, fixture
 * images and pixel reads the tests check against. SetUp installs the bundle before it makes the
 * effect and editor; a test then writes its images and opens a frame if it needs one. Mouse
 * helpers pass events to that frame, so openFrame has to come before them. The host records and
 * the installed bundle are shared by the whole process, which is why each test resets them.
 */
#include "KitFixture.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

std::vector<VstInt32>& hostOpcodes()
{
    static std::vector<VstInt32> opcodes;
    return opcodes;
}

std::vector<VstInt32>& hostIndices()
{
    static std::vector<VstInt32> indices;
    return indices;
}

// Pushes to both lists on each call, so entry i of one belongs to entry i of the other. The answer
// is 1 whatever the opcode.
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    hostOpcodes().push_back(opcode);
    hostIndices().push_back(index);
    return 1;
}

FixtureBundle::FixtureBundle()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/lowtide-kit-XXXXXX";
    const char* made = mkdtemp(pattern);
    root = std::string(made ? made : "/tmp") + "/Fixture.vst";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/Contents").c_str(), 0755);
    mkdir(resources().c_str(), 0755);
    // The global holds a counted reference, so an earlier bundle is released before the pointer is
    // overwritten.
    if (VSTGUI::gBundleRef)
        VSTGUI::gBundleRef->forget();
    VSTGUI::gBundleRef = new CBundle(root);
}

FixtureBundle::~FixtureBundle()
{
    if (VSTGUI::gBundleRef) {
        VSTGUI::gBundleRef->forget();
        VSTGUI::gBundleRef = nullptr;
    }
    const std::string top = root.substr(0, root.rfind('/'));
    const std::string command = "rm -rf '" + top + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << top;
}

std::uint32_t stripColour(int k)
{
    // Added as one number, so a full byte carries into the next: k = 2 gives 0x12263a, and k = 42
    // gives 0x3a9f02, where blue has run over into green.
    return 0x102030u + static_cast<std::uint32_t>(k) * 0x010305u;
}

void FixtureBundle::writePngStrip(long id, int width, int height, int count, int first) const
{
    // The images are stacked downwards, image k starting at row height * k.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height * count);
    cairo_t* cr = cairo_create(s);
    for (int k = 0; k < count; ++k) {
        const std::uint32_t c = stripColour(first + k);
        cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0);
        cairo_rectangle(cr, 0, height * k, width, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    char name[32];
    // Pads the number to five digits: 129 becomes bmp00129.png.
    std::snprintf(name, sizeof name, "/bmp%05ld.png", id);
    ASSERT_EQ(cairo_surface_write_to_png(s, (resources() + name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

void FixtureBundle::writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::ofstream out(resources() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t pixel(cairo_surface_t* surface, int x, int y)
{
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride is in bytes, so the row is found before the cast to 32-bit pixels. The mask drops
    // the top byte, which is alpha or unused.
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu;
}

void KitTest::SetUp()
{
    // Cleared before the effect exists, so that calls from its construction onwards are kept.
    hostOpcodes().clear();
    hostIndices().clear();
    bundle = new FixtureBundle;
    effect = new StubEffect;
    editor = new RecordingEditor(effect);
}

void KitTest::TearDown()
{
    // The frame goes while its editor is still alive, and the editor's pointer is cleared so that
    // its own destruction meets no deleted frame. Tests that opened none skip this.
    if (frame) {
        delete frame;
        editor->setFrame(nullptr);
    }
    delete effect;  // and with it the editor
    delete bundle;
    // The knob mode is class-wide and would otherwise carry over into the next test.
    AEffGUIEditor::setKnobMode(kCircularMode);
}

void KitTest::openFrame(const CRect& size)
{
    frame = new CFrame(size, nullptr, editor);
    editor->setFrame(frame);
}

void KitTest::press(CCoord h, CCoord v, long buttons)
{
    // The last argument is the buttons without modifiers: kLButton | kShift passes kLButton.
    frame->platformOnMouseDown(CPoint(h, v), buttons, buttons & (kLButton | kMButton | kRButton));
}

void KitTest::drag(CCoord h, CCoord v, long buttons)
{
    frame->platformOnMouseMoved(CPoint(h, v), buttons);
}

void KitTest::release(CCoord h, CCoord v, long buttons)
{
    frame->platformOnMouseUp(CPoint(h, v), buttons, buttons & (kLButton | kMButton | kRButton));
}

}  // namespace kit
