// The kit's VST editor base: registration with the effect, the rectangle,
// the knob mode, edits and idle reaching the host, and the bundle it finds.

#include "KitFixture.h"

#include <dlfcn.h>
#include <fstream>
#include <unistd.h>

namespace kit {
namespace {

using EditorBase = KitTest;

// Checks what the editor base does towards the host: the editor flag, the rectangle, the edit
// opcodes and the timed idle, first through the recording host of the fixture and then through a
// host that calls back into the editor. The knob mode and the bundle reference are shared by all
// editors of the process, so tests that touch them must leave them as they found them. The bundle
// tests go from plain path handling, through the lifetime of the shared reference, to a probe
// library loaded from inside a bundle.
TEST_F(EditorBase, RegistersWithItsEffect)
{
    EXPECT_EQ(effect->getEditor(), editor);
    EXPECT_EQ(effect->flags() & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
}

TEST_F(EditorBase, HandsOutItsRectangle)
{
    editor->setRect(517, 182);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 517);
    EXPECT_EQ(rect->bottom, 182);
    // What a host gets through the dispatcher, opcode 13.
    ERect* viaHost = nullptr;
    EXPECT_EQ(effect->dispatcher(effEditGetRect, 0, 0, &viaHost, 0), 1);
    // The host gets a pointer to the same rectangle and not to a copy, so it belongs to the editor
    // and the host must not free it.
    EXPECT_EQ(viaHost, rect);
}

TEST_F(EditorBase, OpenKeepsTheParent)
{
    // Only the address of this variable is used, as a stand-alone parent handle.
    int parent = 0;
    EXPECT_TRUE(editor->open(&parent));
    EXPECT_TRUE(editor->isOpen());
}

TEST_F(EditorBase, KnobModeIsClassWide)
{
    struct Case {
        int mode;
        bool accepted;
        long after;
    };
    // Modes 3 and -1 are refused and leave the earlier mode, 1, in place. The last row goes back
    // to kLinearMode because the mode outlives this test.
    const Case cases[] = {{kLinearMode, true, kLinearMode},   {kCircularMode, true, kCircularMode},
                          {kRelativCircularMode, true, 1},     {3, false, 1},
                          {-1, false, 1},                      {kLinearMode, true, kLinearMode}};
    // An editor without an effect, to show that the mode does not depend on the instance that is
    // asked.
    RecordingEditor* other = new RecordingEditor(nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(AEffGUIEditor::setKnobMode(c.mode), c.accepted) << c.mode;
        EXPECT_EQ(AEffGUIEditor::knobMode, c.after) << c.mode;
        EXPECT_EQ(editor->getKnobMode(), c.after);
        EXPECT_EQ(other->getKnobMode(), c.after);
    }
    delete other;
}

TEST_F(EditorBase, EditsReachTheHostAsBeginAndEndOpcodes)
{
    EXPECT_TRUE(editor->beginEdit(7));
    EXPECT_TRUE(editor->endEdit(7));
    EXPECT_TRUE(editor->beginEdit(34));
    EXPECT_TRUE(editor->endEdit(34));
    EXPECT_EQ(hostOpcodes(), (std::vector<VstInt32>{43, 44, 43, 44}));
    EXPECT_EQ(hostIndices(), (std::vector<VstInt32>{7, 7, 34, 34}));
}

// A view that counts its draws.
class Counter : public CView {
public:
    Counter() : CView(CRect(0, 0, 10, 10)) {}
    // Does not call CView::draw, so the view does nothing but count.
    void draw(CDrawContext*) override { ++draws; }
    int draws = 0;
};

// These are globals because the host callback is a plain function and has no other way to reach
// the test's objects. As long as reentered is null, the callback only records.
RecordingEditor* reentered = nullptr;
Counter* counter = nullptr;
// Starts at -1, a count that cannot occur, so a callback that never ran cannot pass for one that
// saw no draws.
int drawsSeenByHost = -1;

// A host that idles the editor from inside the idle opcode, as some do.
VstIntPtr reenteringHost(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    recordingHost(e, opcode, index, value, ptr, opt);
    if (opcode == audioMasterIdle && reentered) {
        // Marks the view dirty first, since idling over a clean view would draw nothing in any
        // case and prove nothing.
        counter->setDirty(true);
        reentered->idle();
        drawsSeenByHost = counter->draws;
        // Takes the mark back, so that the plain idle after doIdleStuff finds a clean view and the
        // count stays at 1.
        counter->setDirty(false);
    }
    return 1;
}

class ReenteringEffect : public AudioEffect {
public:
    ReenteringEffect() : AudioEffect(reenteringHost, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

TEST_F(EditorBase, DoIdleStuffIdlesThenTellsTheHostUnlessTooSoon)
{
    openFrame(CRect(0, 0, 20, 20));
    // Close to the clock's wrap-around, which the steps cross.
    editor->now = 0xffffffffu - 120;
    struct Step {
        std::uint32_t advance;  // ms since the previous step
        bool runs;
    };
    // The first call runs without any wait. After it, kIdleRate - 1 ms is too soon and one more
    // millisecond is enough. The 10 ms call is refused and must not restart the wait.
    const Step steps[] = {{0, true},  {0, false}, {AEffGUIEditor::kIdleRate - 1, false}, {1, true},
                          {10, false}, {AEffGUIEditor::kIdleRate, true}, {1000, true}};
    for (const Step& s : steps) {
        editor->now += s.advance;
        hostOpcodes().clear();
        const int idles = editor->idles;
        editor->doIdleStuff();
        EXPECT_EQ(editor->idles, idles + (s.runs ? 1 : 0)) << "after " << s.advance;
        EXPECT_EQ(hostOpcodes(), s.runs ? std::vector<VstInt32>{audioMasterIdle} : std::vector<VstInt32>{})
            << "after " << s.advance;
    }
}

TEST_F(EditorBase, IdleInsideTheHostsIdleDoesNotRedraw)
{
    ReenteringEffect* host = new ReenteringEffect;
    RecordingEditor* e = new RecordingEditor(host);
    CFrame* f = new CFrame(CRect(0, 0, 20, 20), nullptr, e);
    e->setFrame(f);
    counter = new Counter;
    f->addView(counter);
    // Set only now that editor, frame and view exist, because the callback uses them as soon as
    // this is not null.
    reentered = e;

    e->doIdleStuff();
    EXPECT_EQ(counter->draws, 1) << "the idle before the host's";
    EXPECT_EQ(drawsSeenByHost, 1) << "no redraw from inside the host's idle";
    e->idle();
    EXPECT_EQ(counter->draws, 1) << "clean by now";
    counter->setDirty(true);
    e->idle();
    EXPECT_EQ(counter->draws, 2) << "an ordinary idle redraws";

    // Cleared before anything is destroyed, so an idle opcode sent during the clean-up cannot
    // reach a deleted view.
    reentered = nullptr;
    delete f;
    // The editor still holds the pointer to the deleted frame, so it is cleared before the effect
    // takes the editor down.
    e->setFrame(nullptr);
    delete host;
}

TEST(BundleLocation, ThreeLevelsAboveTheCodeFile)
{
    struct Case {
        const char* file;
        const char* bundle;
    };
    // Three parts are cut from the end: /B.vst/Contents/i386-linux/B.so loses B.so, i386-linux and
    // Contents and leaves /B.vst. If exactly three parts exist, the root remains; with fewer the
    // result is empty.
    const Case cases[] = {
        {"/usr/lib/vst/LowtideVST.vst/Contents/x86_64-linux/LowtideVST.so", "/usr/lib/vst/LowtideVST.vst"},
        {"/B.vst/Contents/i386-linux/B.so", "/B.vst"},
        {"/Contents/arch/x.so", "/"},
        {"/arch/x.so", ""},
        {"x.so", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBundle::threeLevelsAbove(c.file), c.bundle) << c.file;
}

TEST(BundleLocation, TheFirstEditorFindsItAndTheLastReleasesIt)
{
    // Holds only if every editor made earlier in this process is gone, so an editor leaked by
    // another test shows up here.
    ASSERT_EQ(VSTGUI::gBundleRef, nullptr);
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink does not end the text with a zero, which is why one byte was kept free above.
    exe[n] = 0;

    StubEffect* first = new StubEffect;
    StubEffect* second = new StubEffect;
    // The pointer is not kept because the effect owns its editor; deleting the effect below also
    // deletes the editor and gives up its hold on the bundle.
    new RecordingEditor(first);
    ASSERT_NE(VSTGUI::gBundleRef, nullptr);
    // The kit is linked into the test program here, so the code file it starts from is the
    // executable.
    EXPECT_EQ(VSTGUI::getBundlePath(), CBundle::threeLevelsAbove(exe));
    CBundle* found = VSTGUI::gBundleRef;
    new RecordingEditor(second);
    EXPECT_EQ(VSTGUI::gBundleRef, found) << "shared";
    delete first;
    EXPECT_EQ(VSTGUI::gBundleRef, found) << "still held by the second editor";
    delete second;
    EXPECT_EQ(VSTGUI::gBundleRef, nullptr);
    EXPECT_EQ(VSTGUI::getBundlePath(), "");
}

// The kit inside a plug-in: a shared object copied into a bundle's
// Contents/x86_64-linux finds that bundle and its images.
TEST(BundleLocation, FoundFromInsideALoadedPlugin)
{
    FixtureBundle bundle;
    const std::string dir = bundle.path() + "/Contents/x86_64-linux";
    ASSERT_EQ(system(("mkdir -p '" + dir + "' && cp '" LOWTIDE_KIT_PROBE "' '" + dir + "/Probe.so'").c_str()), 0);
    bundle.writePngStrip(128, 517, 182);

    // RTLD_NOW resolves the functions at load time, so a missing symbol fails here with a message
    // from dlerror and not later in the call.
    void* probe = dlopen((dir + "/Probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    typedef int (*ProbeFunction)(char*, int, long*, long*);
    ProbeFunction run = reinterpret_cast<ProbeFunction>(dlsym(probe, "probeBundle"));
    ASSERT_NE(run, nullptr);
    char path[4096];
    // Sizes of -1 make it visible if the probe returns without filling them in.
    long width = -1, height = -1;
    EXPECT_EQ(run(path, sizeof path, &width, &height), 1);
    EXPECT_EQ(std::string(path), bundle.path());
    EXPECT_EQ(width, 517);
    EXPECT_EQ(height, 182);
    dlclose(probe);
}

}  // namespace
}  // namespace kit
