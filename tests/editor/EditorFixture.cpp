/*
 * Gives the editor tests a running effect, a host that logs its calls, and ways to press, drag and
 * look at pixels. Mouse helpers enter through the frame's platform handlers, so events take the
 * path of real ones, and their effect is read back from the host's log or the frame's back buffer.
 * Expected pictures are composed separately from the image resources and compared as plain colour
 * values. For each test the bundle is made before the effect and released after it, and the editor
 * has to be open before the frame can be used.
 */
#include "EditorFixture.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CViewContainer.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace editor {

namespace {

// Fixed at build time. The bundle's path is this one cut off before its last
// "/Contents/Resources"; a path without that part is used whole.
const std::string kResources = LOWTIDE_IMAGE_DIR;

// One block of the loud note on both inputs.
void processLoudBlock(AudioEffect* effect)
{
    const int n = 4096;
    std::vector<float> in = loudBassNote(n), left(n), right(n);
    // Both channels read the same buffer, so the effect gets identical signals left and right.
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    effect->processReplacing(ins, outs, n);
}
}  // namespace

BuildBundle::BuildBundle()
{
    // The bundle is one global shared by all holders. Each instance either adds a reference or
    // creates the bundle, and its destructor gives one back, so instances may overlap.
    if (VSTGUI::gBundleRef)
        VSTGUI::gBundleRef->remember();
    else
        VSTGUI::gBundleRef = new CBundle(kResources.substr(0, kResources.rfind("/Contents/Resources")));
}

BuildBundle::~BuildBundle()
{
    VSTGUI::forgetBundle();
}

std::vector<float> loudBassNote(int frames)
{
    std::vector<float> note(static_cast<std::size_t>(frames));
    // A sine of 82.4 Hz at 44100 frames a second, peaking at 0.9, so one period is about 535
    // frames. The phase starts at zero in each call, so successive blocks don't join up.
    for (int k = 0; k < frames; ++k)
        note[static_cast<std::size_t>(k)] =
            0.9f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 82.4 * k / 44100.0));
    return note;
}

// Renders the editor once and keeps only a copy of the picture and its size, so the object stays
// usable after the effect is gone. Parameters are set before the loud block so that they shape its
// sound, and both come before opening. The About panel can be shown only once the editor is open.
OffscreenEditor::OffscreenEditor(const std::vector<float>& parameters, bool clipping, bool about)
{
    Effect* effect = static_cast<Effect*>(createEffectInstance(VstHost::callback));
    // A vector shorter than the parameter list leaves the remaining parameters as the effect
    // created them.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        effect->setParameter(static_cast<VstInt32>(i), parameters[i]);
    if (clipping)
        processLoudBlock(effect);
    EffectEditor* editor = static_cast<EffectEditor*>(effect->getEditor());
    editor->open(nullptr);
    if (about)
        editor->showAbout();
    editor->idle();
    cairo_surface_t* b = editor->getFrame()->getBackBuffer();
    width = cairo_image_surface_get_width(b);
    height = cairo_image_surface_get_height(b);
    // Copied before the close, since the back buffer belongs to the frame.
    pixels = pixelsIn(b, CRect(0, 0, width, height));
    editor->close();
    delete effect;
}

// Returns its results through references because a fatal gtest assertion needs a function
// returning void. If the image can't be read, width and height keep their old values.
void imageSize(long id, int& width, int& height)
{
    char name[32];
    // Pads the number to five digits, so 128 becomes "/bmp00128.png".
    std::snprintf(name, sizeof name, "/bmp%05ld.png", id);
    cairo_surface_t* s = cairo_image_surface_create_from_png((kResources + name).c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << kResources << name;
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    cairo_surface_destroy(s);
}

std::vector<std::uint32_t> pixelsIn(cairo_surface_t* surface, const CRect& r)
{
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> px;
    // The right and bottom edges are excluded, and the rectangle must lie within the surface, as
    // nothing is clipped. Rows are found by the stride in bytes, which can exceed the width. The
    // mask drops the top byte, which carries no colour.
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            px.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu);
    return px;
}

std::vector<std::uint32_t> composed(long panel, const CRect& r, long image, int k)
{
    CBitmap background(panel), strip(image);
    const int w = static_cast<int>(r.width()), h = static_cast<int>(r.height());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // Shifts the panel so that the rectangle's corner lands at the origin: for a rectangle at
    // (306, 16), that panel pixel becomes (0, 0).
    cairo_set_source_surface(cr, background.getSurface(), -static_cast<double>(r.left), -static_cast<double>(r.top));
    cairo_paint(cr);
    // The strip holds its pictures one below the other, each as tall as the rectangle. With a
    // height of 20 and k = 1 it moves up by 20, so rows 20 to 39 fill the result.
    cairo_set_source_surface(cr, strip.getSurface(), 0, -static_cast<double>(h) * k);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<std::uint32_t> px = pixelsIn(s, CRect(0, 0, w, h));
    cairo_surface_destroy(s);
    return px;
}

void EditorTest::SetUp()
{
    bundle = new BuildBundle;
    AudioEffect* made = createEffectInstance(VstHost::callback);
    host.adopt(made->getAeffect());
    effect = static_cast<Effect*>(made);
    editor = dynamic_cast<EffectEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    // Forgets the calls made while the effect was being created, so a test sees only its own.
    host.clear();
}

void EditorTest::TearDown()
{
    // A test may have closed the editor itself, and SetUp may have stopped without finding one, so
    // both are checked first.
    if (editor && editor->getFrame())
        editor->close();
    delete effect;
    delete bundle;
}

void EditorTest::open()
{
    ASSERT_TRUE(editor->open(nullptr));
    ASSERT_NE(frame(), nullptr);
}

void EditorTest::close()
{
    editor->close();
}

std::vector<CControl*> EditorTest::mainControls() const
{
    std::vector<CControl*> all;
    CViewContainer* page = editor->getMainPage();
    // Keeps one entry per view, in the page's order. A view that is not a control leaves a null
    // pointer in its place.
    for (long i = 0; i < page->getNbViews(); ++i)
        all.push_back(dynamic_cast<CControl*>(page->getView(i)));
    return all;
}

void EditorTest::press(CCoord h, CCoord v, long buttons)
{
    // The full state, modifiers included, goes in the second argument, and the mouse buttons alone
    // in the third. A press with only shift therefore passes 0 there.
    frame()->platformOnMouseDown(CPoint(h, v), buttons, buttons & (kLButton | kMButton | kRButton));
}

void EditorTest::drag(CCoord h, CCoord v, long buttons)
{
    frame()->platformOnMouseMoved(CPoint(h, v), buttons);
}

void EditorTest::release(CCoord h, CCoord v, long buttons)
{
    frame()->platformOnMouseUp(CPoint(h, v), buttons, buttons & (kLButton | kMButton | kRButton));
}

void EditorTest::click(CCoord h, CCoord v, long buttons)
{
    press(h, v, buttons);
    release(h, v, buttons);
}

CPoint EditorTest::centreOf(const CControl* c)
{
    const CRect& r = c->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void EditorTest::processLoud()
{
    processLoudBlock(effect);
}

void EditorTest::processSilence()
{
    // Longer than the indicator's hold of 0.1 s.
    std::vector<float> in(8192, 0.0f), left(8192), right(8192);
    // Only the first input has a buffer here; the second is null, unlike in the loud block.
    float* ins[2] = {in.data(), nullptr};
    float* outs[2] = {left.data(), right.data()};
    effect->processReplacing(ins, outs, 8192);
}

std::vector<std::pair<VstInt32, float>> EditorTest::hostCalls(VstInt32 opcode) const
{
    std::vector<std::pair<VstInt32, float>> out;
    // Keeps the order of the calls, so a test can compare a whole drag with a list of index and
    // value pairs.
    for (const VstHost::Call& c : host.calls())
        if (c.opcode == opcode)
            out.emplace_back(c.index, c.opt);
    return out;
}

}  // namespace editor

namespace editor {

::testing::AssertionResult EditorTest::toldOneGesture(VstInt32 index, float value) const
{
    // Idle calls are left out because a press can trigger them at any point within the gesture.
    const std::vector<VstHost::Call> calls = callsBut(audioMasterIdle);
    // The size is tested first, which keeps the indexing valid. An extra call fails the check just
    // as a missing one does, and the value must match exactly.
    const bool gesture = calls.size() == 3 && calls[0].opcode == audioMasterBeginEdit &&
                         calls[1].opcode == audioMasterAutomate && calls[1].opt == value &&
                         calls[2].opcode == audioMasterEndEdit && calls[0].index == index &&
                         calls[1].index == index && calls[2].index == index;
    if (gesture)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the host heard";
    for (const VstHost::Call& c : calls)
        failure << " (" << c.opcode << ", " << c.index << ", " << c.opt << ")";
    // The numbers 43, 0 and 44 are the opcodes for beginning an edit, automating and ending it, in
    // the form the heard calls are printed.
    return failure << " instead of (43, " << index << ") (0, " << index << ", " << value << ") (44, " << index << ")";
}

// Returns copies of the complete calls, opcode included, so callers can check the order of
// different kinds of call.
std::vector<VstHost::Call> EditorTest::callsBut(VstInt32 opcode) const
{
    std::vector<VstHost::Call> out;
    for (const VstHost::Call& c : host.calls())
        if (c.opcode != opcode)
            out.push_back(c);
    return out;
}

}  // namespace editor
