// The unit's Cocoa view on GNUstep's AppKit, in an X server of the test's
// own: got as a Mac host gets it (the Cocoa UI property, the bundle loaded,
// the class looked up by name, a factory asked for a view), placed in a
// window, with the main run loop running the view's timer and a user's
// pointer arriving through XTest as real events. What the window shows is
// compared with the VST build's editor drawn for the same values.
//
// The unit is the bundle's component under a description of the tests' own,
// its entry wrapped, so that the tests count the view's reads of the unit's
// private property (one per tick) and can make the unit refuse it or answer
// with an effect of their own.

#include "dsp/ParameterIndex.h"
#include "host/au/UnitCocoaView.h"
#include "platform/au/system/AUCocoaUIView.h"
#include "tests/au/OpenedUnit.h"
#include "tests/editor/EditorFixture.h"
#include "tests/gui/XUser.h"
#include "tests/gui/XvfbServer.h"
#include "tests/support/BackgroundCommand.h"
#include "tests/support/ObjectFile.h"

#import <AppKit/AppKit.h>
#import <GNUstepGUI/GSDisplayServer.h>
#include <objc/runtime.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// GNUstep's count of live objects per class, which its headers declare only
// in builds without NDEBUG; the library always has it.
extern "C" BOOL GSDebugAllocationActive(BOOL active);
extern "C" int GSDebugAllocationCount(Class c);

namespace {

const std::string kAuHost = LOWTIDE_AUHOST;
const std::string kBundle = LOWTIDE_AU_BUNDLE;
const std::string kViewClass = "BRM_LWT_AUCocoaUI";
const std::string kPictures = LOWTIDE_PICTURE_DIR;

// Once per process: an X server and AppKit on it. AppKit connects to one
// server, the first, for good.
class AppKit : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = new kit::XvfbServer;
        if (!server->running())
            return;
        // Objects of every class are counted from here on.
        GSDebugAllocationActive(YES);
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [NSApplication sharedApplication];
        [pool release];
        up = true;
    }
    void TearDown() override
    {
        delete server;
        server = nullptr;
    }
    static bool ready() { return up; }
    static std::string failure() { return server ? server->failure() : "no X server"; }

private:
    static inline kit::XvfbServer* server = nullptr;
    static inline bool up = false;
};

::testing::Environment* const appKit = ::testing::AddGlobalTestEnvironment(new AppKit);

// The main run loop as [NSApp run] runs it: events handed to their windows,
// timers fired, windows displayed, for `seconds`.
void runFor(double seconds)
{
    NSDate* until = [NSDate dateWithTimeIntervalSinceNow: seconds];
    for (;;) {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSEvent* event = [NSApp nextEventMatchingMask: NSAnyEventMask
                                            untilDate: until
                                               inMode: NSDefaultRunLoopMode
                                              dequeue: YES];
        if (event)
            [NSApp sendEvent: event];
        [pool release];
        if (!event)
            return;
    }
}

// Runs the loop until cond holds; false after 10 s.
bool runUntil(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        runFor(0.005);
    }
    return true;
}

// An effect of the tests' own, for a unit that answers the property with it.
class StubEffect : public AudioEffect {
public:
    StubEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// The unit's component, entered through the tests' wrapper of its entry.
class SpyComponent {
public:
    enum Answer { kForward, kRefuse, kStub };

    static Component get()
    {
        static Component registered = [] {
            void* library = dlopen(bundle().libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
            real = library ? reinterpret_cast<ComponentRoutineUPP>(dlsym(library, bundle().entryPoint().c_str()))
                           : nullptr;
            ComponentDescription d = bundle().description();
            d.componentSubType = ('S' << 24) | ('p' << 16) | ('y' << 8) | '!';
            return real ? RegisterComponent(&d, entry, 0, nullptr, nullptr, nullptr) : nullptr;
        }();
        return registered;
    }
    static void reset()
    {
        answer = kForward;
        stub = nullptr;
        reads = 0;
    }

    static inline Answer answer = kForward;
    static inline AudioEffect* stub = nullptr;
    // Reads of the private property: the view's creation, each tick, its release.
    static inline int reads = 0;

private:
    static ComponentResult entry(ComponentParameters* p, Handle storage)
    {
        if (p->what == kAudioUnitGetPropertySelect
            && componentArgument<AudioUnitPropertyID>(p, 0) == kEffectPointerProperty) {
            ++reads;
            if (answer == kRefuse)
                return kAudioUnitErr_InvalidProperty;
            if (answer == kStub) {
                std::memcpy(componentArgument<void*>(p, 3), &stub, sizeof stub);
                return noErr;
            }
        }
        return real(p, storage);
    }

    static inline ComponentRoutineUPP real = nullptr;
};

// An editor of the tests' own: what a view asks of it, and in which state.
class RecordingEditor : public AEffEditor {
public:
    RecordingEditor(AudioEffect* effect, const ERect& r) : AEffEditor(effect), rect(r) {}
    bool getRect(ERect** r) override
    {
        *r = &rect;
        return true;
    }
    bool open(void* ptr) override
    {
        ++opens;
        AEffEditor::open(ptr);
        return true;
    }
    void idle() override { ++idles; }
    void close() override
    {
        ++closes;
        timerValidAtClose = [watchedTimer isValid];
        readsAtClose = SpyComponent::reads;
        AEffEditor::close();
    }

    ERect rect;
    int opens = 0, idles = 0, closes = 0;
    NSTimer* watchedTimer = nil;
    bool timerValidAtClose = true;
    int readsAtClose = -1;
};

// The view's timer, read from its instance variable.
NSTimer* timerOf(NSView* view)
{
    Ivar timer = class_getInstanceVariable(object_getClass(view), "_idleTimer");
    return timer ? static_cast<NSTimer*>(object_getIvar(view, timer)) : nil;
}

// The kit's class of the frame's subview inside the view (made at run time).
Class kitViewClass()
{
    const int n = objc_getClassList(nullptr, 0);
    std::vector<void*> classes(static_cast<std::size_t>(n));
    objc_getClassList(reinterpret_cast<Class*>(classes.data()), n);
    for (void* c : classes)
        if (std::strncmp(class_getName(static_cast<Class>(c)), "LowtideKitView_", 15) == 0)
            return static_cast<Class>(c);
    return Nil;
}

class AUCocoaView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AppKit::ready()) << AppKit::failure();
        pool = [[NSAutoreleasePool alloc] init];
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        user.reset(new kit::XUser(display));
        ASSERT_NE(SpyComponent::get(), nullptr);
        SpyComponent::reset();
        ASSERT_EQ(unit.open(SpyComponent::get()), noErr);
        effect = effectOf(unit);
        ASSERT_NE(effect, nullptr);
        SpyComponent::reads = 0;
    }
    void TearDown() override
    {
        closeWindow();
        host.release();
        [pool release];
        pool = nil;
        listener.reset();
        unit.close();
        delete stub;
        user.reset();
        if (display)
            XCloseDisplay(display);
    }

    // The view as the host's view step gets it.
    NSView* makeView(double preferredWidth = 0, double preferredHeight = 0)
    {
        std::string error;
        EXPECT_TRUE(host.create(unit, preferredWidth, preferredHeight, error)) << error;
        return static_cast<NSView*>(host.view());
    }
    // The unit answers the property with an effect of the tests' own, with
    // an editor of that rectangle, or none.
    RecordingEditor* answerWithStub(bool withEditor, const ERect& r = ERect{0, 0, 182, 517})
    {
        stub = new StubEffect;
        RecordingEditor* editor = withEditor ? new RecordingEditor(stub, r) : nullptr;
        SpyComponent::stub = stub;
        SpyComponent::answer = SpyComponent::kStub;
        return editor;
    }

    // A window of the host's with the view as its content, on the screen.
    void show(NSView* view)
    {
        const NSSize size = [view frame].size;
        window = [[NSWindow alloc] initWithContentRect: NSMakeRect(60, 120, size.width, size.height)
                                             styleMask: NSTitledWindowMask | NSClosableWindowMask
                                               backing: NSBackingStoreBuffered
                                                 defer: NO];
        [window setReleasedWhenClosed: NO];
        [window setContentView: view];
        [window makeKeyAndOrderFront: nil];
        xWindow = reinterpret_cast<Window>([GSCurrentServer() windowDevice: [window windowNumber]]);
        ASSERT_NE(xWindow, 0u);
        width = static_cast<int>(size.width);
        height = static_cast<int>(size.height);
        ASSERT_TRUE(runUntil([this] { return isMapped(); }));
    }
    bool isMapped()
    {
        XWindowAttributes a;
        return XGetWindowAttributes(display, xWindow, &a) && a.map_state == IsViewable;
    }
    void closeWindow()
    {
        if (!window)
            return;
        [window orderOut: nil];
        [window setContentView: nil];
        [window release];
        window = nil;
        xWindow = 0;
    }
    // The view and all it holds go, as a host releases it.
    void releaseView()
    {
        closeWindow();
        host.release();
        [pool release];
        pool = [[NSAutoreleasePool alloc] init];
    }

    // What the X server shows of the window, which is the view.
    std::vector<std::uint32_t> shown() { return user->pixels(xWindow, width, height); }
    std::vector<float> parameters()
    {
        std::vector<float> values;
        for (AudioUnitParameterID i = 0; i < kNumParams; ++i) {
            AudioUnitParameterValue v = 0;
            EXPECT_EQ(unit.getParameter(i, v), noErr);
            values.push_back(v);
        }
        return values;
    }
    // The window shows what the VST build's editor draws for the unit's
    // present values, once the run loop has drawn it; at most 5 s.
    ::testing::AssertionResult showsTheEditor(bool clipping = false)
    {
        const editor::OffscreenEditor expected(parameters(), clipping);
        std::string difference;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            difference = kit::pixelDifference(shown(), expected.pixels, expected.width);
            if (difference.empty())
                return ::testing::AssertionSuccess();
            runFor(0.005);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << difference;
    }

    // What takes in one step of the user's: a few ticks of the loop.
    void settle() { runFor(0.05); }
    void click(int x, int y, const std::vector<KeySym>& keys = {})
    {
        user->click(xWindow, x, y, [this] { settle(); }, 1, keys);
    }
    void drag(int x, int y, int toX, int toY)
    {
        user->drag(xWindow, x, y, toX, toY, [this] { settle(); });
    }

    void renderLoud()
    {
        const UInt32 frames = 4096;
        ASSERT_EQ(unit.configure(44100, 2, frames), noErr);
        ASSERT_EQ(unit.initialize(), noErr);
        std::vector<float> in = editor::loudBassNote(frames), left(frames), right(frames);
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        ASSERT_EQ(unit.process(ins, outs, frames), noErr);
    }

    NSAutoreleasePool* pool = nil;
    Display* display = nullptr;
    std::unique_ptr<kit::XUser> user;
    HostedAudioUnit unit;
    AudioEffect* effect = nullptr;
    StubEffect* stub = nullptr;
    UnitCocoaView host;
    NSWindow* window = nil;
    Window xWindow = 0;
    int width = 0, height = 0;
    std::unique_ptr<UnitListener> listener;
};

TEST_F(AUCocoaView, TheHostFindsTheClassByItsNameOnceTheBundleIsLoaded)
{
    NSView* view = makeView();
    ASSERT_NE(view, nil);
    EXPECT_EQ(host.className(), kViewClass);
    char expected[PATH_MAX];
    ASSERT_NE(realpath(kBundle.c_str(), expected), nullptr);
    EXPECT_EQ(host.bundlePath(), expected);
    // The export map hides every symbol of the class; the runtime has it by name.
    EXPECT_EQ(exportedSymbols(bundle().libraryPath()), (std::vector<std::string>{"AUPlugEntry", "VSTPluginMain"}));
    Class cls = NSClassFromString([NSString stringWithUTF8String: kViewClass.c_str()]);
    ASSERT_NE(cls, Nil);
    EXPECT_EQ(static_cast<void*>(cls), host.viewClass());
    EXPECT_TRUE([cls conformsToProtocol: @protocol(AUCocoaUIBase)]);
    EXPECT_TRUE([cls isSubclassOfClass: [NSView class]]);
    EXPECT_EQ([view class], cls) << "the factory's view is of its own class";
    EXPECT_EQ(host.interfaceVersion(), 0u);
}

TEST_F(AUCocoaView, ViewsAndFactoriesDescribeThemselvesAndGiveVersionZero)
{
    Class cls = NSClassFromString([NSString stringWithUTF8String: kViewClass.c_str()]);
    NSObject<AUCocoaUIBase>* factory = [[cls alloc] init];
    NSView* view = makeView();
    for (NSObject* o : {static_cast<NSObject*>(factory), static_cast<NSObject*>(view)}) {
        EXPECT_STREQ([[o description] UTF8String], "Brelmont Cocoa UI");
        EXPECT_EQ([(id<AUCocoaUIBase>)o interfaceVersion], 0u);
    }
    [factory release];
}

TEST_F(AUCocoaView, ReleasingAFactoryClosesNoEditor)
{
    NSView* view = makeView();
    show(view);
    ASSERT_TRUE(showsTheEditor());
    Class cls = NSClassFromString([NSString stringWithUTF8String: kViewClass.c_str()]);
    NSView* factory = [[cls alloc] init];
    EXPECT_TRUE(NSEqualRects([factory frame], NSZeroRect));
    EXPECT_EQ(timerOf(factory), nil) << "a factory has no timer";
    [factory release];
    EXPECT_TRUE(effect->getEditor()->isOpen());
    EXPECT_TRUE(showsTheEditor()) << "the view goes on showing the editor";
}

TEST_F(AUCocoaView, TheFrameIsTheEditorsRectangleAtItsLeftAndTopWhateverSizeIsPreferred)
{
    int w = 0, h = 0;
    editor::imageSize(128, w, h);
    const NSSize preferred[] = {{0, 0}, {100, 50}, {2000, 1000}};
    for (const NSSize& p : preferred) {
        SCOPED_TRACE(::testing::Message() << p.width << " x " << p.height << " preferred");
        NSView* view = makeView(p.width, p.height);
        ASSERT_NE(view, nil);
        EXPECT_TRUE(NSEqualRects([view frame], NSMakeRect(0, 0, w, h))) << [NSStringFromRect([view frame]) UTF8String];
        EXPECT_TRUE(effect->getEditor()->isOpen());
        releaseView();
        EXPECT_FALSE(effect->getEditor()->isOpen());
    }

    // An editor whose rectangle is not at the origin: the frame's origin is its left and top.
    RecordingEditor* editor = answerWithStub(true, ERect{5, 7, 105, 207});
    NSView* view = makeView(300, 300);
    ASSERT_NE(view, nil);
    EXPECT_TRUE(NSEqualRects([view frame], NSMakeRect(7, 5, 200, 100))) << [NSStringFromRect([view frame]) UTF8String];
    EXPECT_EQ(editor->opens, 1);
    EXPECT_TRUE(editor->isOpen());
}

TEST_F(AUCocoaView, WithoutEffectOrEditorTheViewKeepsAZeroFrameAndItsTicksDoNothing)
{
    struct Case {
        const char* what;
        SpyComponent::Answer answer;
    };
    const Case cases[] = {{"the unit refuses the property", SpyComponent::kRefuse},
                          {"the effect has no editor", SpyComponent::kStub}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answer == SpyComponent::kStub) {
            answerWithStub(false);
        } else {
            SpyComponent::answer = c.answer;
        }
        SpyComponent::reads = 0;
        NSView* view = makeView(400, 300);
        ASSERT_NE(view, nil);
        EXPECT_TRUE(NSEqualRects([view frame], NSZeroRect));
        EXPECT_EQ([[view subviews] count], 0u);
        EXPECT_FALSE(effect->getEditor()->isOpen());
        // The timer runs all the same; each tick asks the unit and goes no further.
        ASSERT_TRUE(runUntil([] { return SpyComponent::reads > 5; }));
        EXPECT_FALSE(effect->getEditor()->isOpen());
        releaseView();
    }
}

TEST_F(AUCocoaView, ATickWhoseUnitDoesNotAnswerThePropertyDoesNothing)
{
    RecordingEditor* editor = answerWithStub(true);
    ASSERT_NE(makeView(), nil);
    ASSERT_TRUE(runUntil([&] { return editor->idles >= 3; }));

    SpyComponent::answer = SpyComponent::kRefuse;
    const int idles = editor->idles, reads = SpyComponent::reads;
    ASSERT_TRUE(runUntil([&] { return SpyComponent::reads >= reads + 5; }));
    EXPECT_EQ(editor->idles, idles);
    EXPECT_EQ(editor->closes, 0);

    // As soon as it answers again, the ticks idle the editor again.
    SpyComponent::answer = SpyComponent::kStub;
    EXPECT_TRUE(runUntil([&] { return editor->idles > idles; }));
}

TEST_F(AUCocoaView, ReleasingTheViewStopsItsTimerThenClosesTheEditorOnce)
{
    RecordingEditor* editor = answerWithStub(true);
    NSView* view = makeView();
    ASSERT_NE(view, nil);
    EXPECT_EQ(editor->opens, 1);
    NSTimer* timer = [timerOf(view) retain];
    ASSERT_NE(timer, nil);
    EXPECT_EQ([timer timeInterval], 1.0 / 60.0);
    // Its target is the class: the run loop's timer holds no reference to the view.
    EXPECT_EQ([view retainCount], 1u) << "the host's reference alone";
    editor->watchedTimer = timer;
    ASSERT_TRUE(runUntil([&] { return editor->idles >= 3; }));

    const int readsBefore = SpyComponent::reads;
    releaseView();
    EXPECT_EQ(editor->closes, 1);
    EXPECT_FALSE(editor->timerValidAtClose) << "the timer was stopped first";
    EXPECT_EQ(editor->readsAtClose, readsBefore + 1) << "the release's own read, and no tick in between";
    EXPECT_FALSE(editor->isOpen());

    const int idles = editor->idles, reads = SpyComponent::reads;
    runFor(0.2);
    EXPECT_EQ(editor->idles, idles) << "no tick after the release";
    EXPECT_EQ(SpyComponent::reads, reads);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_FALSE([timer isValid]);
    [timer release];
}

// A host that closes the unit while its view is open: the editor closes as
// the effect goes, and the view, which reaches the unit only by its handle,
// is refused from then on, so its ticks and its release touch nothing.
TEST_F(AUCocoaView, AViewWhoseUnitWasClosedFirstKeepsNothingOfItsEditor)
{
    NSView* view = makeView();
    show(view);
    ASSERT_TRUE(showsTheEditor());
    ASSERT_EQ([[view subviews] count], 1u);
    NSTimer* timer = timerOf(view);

    unit.close();
    effect = nullptr;
    EXPECT_EQ([[view subviews] count], 0u) << "the editor's frame went with the effect";
    const int reads = SpyComponent::reads;
    runFor(0.2);
    EXPECT_TRUE([timer isValid]) << "the view still ticks";
    EXPECT_EQ(SpyComponent::reads, reads) << "a closed unit's entry is never reached";
    releaseView();
    EXPECT_EQ(SpyComponent::reads, reads);
}

TEST_F(AUCocoaView, TheViewInItsWindowShowsWhatTheVstBuildsEditorDrawsForTheSameValues)
{
    ASSERT_EQ(unit.setPresentPreset(3), noErr);
    NSView* view = makeView();
    show(view);
    EXPECT_TRUE(showsTheEditor());
    // For a person to look at.
    EXPECT_TRUE(kit::writePng(shown(), width, height, kPictures + "/au-cocoa-view.png"));
}

TEST_F(AUCocoaView, ASecondViewAfterTheFirstWasReleasedOpensTheEditorAnewWithTheCurrentValues)
{
    show(makeView());
    ASSERT_TRUE(showsTheEditor());
    releaseView();
    ASSERT_FALSE(effect->getEditor()->isOpen());

    // Changed while no view is open.
    const std::pair<AudioUnitParameterID, float> changes[] = {
        {kGainParam, 0.9f}, {kBrightParam, 0.0f}, {kEqBand3Param, 0.15f}, {kCabinetSelectParam, 1.0f}};
    for (const auto& c : changes)
        ASSERT_EQ(unit.setParameter(c.first, c.second), noErr);
    show(makeView());
    EXPECT_TRUE(effect->getEditor()->isOpen());
    EXPECT_TRUE(showsTheEditor());
}

TEST_F(AUCocoaView, WithTheRunLoopRunningTheTimerLightsTheClipLedWithinAFewTicks)
{
    show(makeView());
    ASSERT_TRUE(showsTheEditor(false));
    renderLoud();
    ASSERT_EQ(effect->getParameter(kClipLedParam), 1.0f);
    const int reads = SpyComponent::reads;
    const editor::OffscreenEditor lit(parameters(), true);
    ASSERT_TRUE(runUntil([&] { return shown() == lit.pixels; }));
    EXPECT_LE(SpyComponent::reads - reads, 3) << "ticks until the window showed the lit LED";
}

TEST_F(AUCocoaView, TheTimerTicksAboutSixtyTimesASecond)
{
    ASSERT_NE(makeView(), nil);
    runFor(0.1);
    const int before = SpyComponent::reads;
    const auto start = std::chrono::steady_clock::now();
    runFor(1.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int ticks = SpyComponent::reads - before;
    // Never faster than every 1/60 s; a loaded machine may let some go.
    EXPECT_LE(ticks, static_cast<int>(60 * seconds) + 1);
    EXPECT_GE(ticks, 20) << "in " << seconds << " s";
}

TEST_F(AUCocoaView, ADragOrAClickInTheWindowIsOneGestureThatTheHostsListenerHears)
{
    show(makeView());
    ASSERT_TRUE(showsTheEditor());
    listener.reset(new UnitListener(unit.unit()));
    struct Case {
        const char* control;
        AudioUnitParameterID id;
        int x, y, toX, toY;  // toY relative to y; a click where there is no move
        int rises;           // +1, -1, or 0 for a click, which toggles
    };
    // The handle of EQ band 3 stands where its value puts it on a travel of
    // 72 pixels from y 78.
    const int handle = 78 + static_cast<int>((1.0f - effect->getParameter(kEqBand3Param)) * 72.0f) + 2;
    const Case cases[] = {
        {"Gain knob, 50 pixels up", kGainParam, 41, 36, 41, -50, +1},
        {"EQ band 3 slider, 18 pixels down", kEqBand3Param, 301, handle, 301, 18, -1},
        {"Bright button", kBrightParam, 316, 26, 316, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        listener->heard.clear();
        const float before = effect->getParameter(static_cast<VstInt32>(c.id));
        if (c.rises)
            drag(c.x, c.y, c.toX, c.y + c.toY);
        else
            click(c.x, c.y);
        const std::vector<UnitListener::Event>& heard = listener->heard;
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard.front().type, kAudioUnitEvent_BeginParameterChangeGesture);
        EXPECT_EQ(heard.back().type, kAudioUnitEvent_EndParameterChangeGesture);
        std::vector<float> values;
        for (const UnitListener::Event& e : heard) {
            EXPECT_EQ(e.id, c.id);
            if (e.type == kAudioUnitEvent_ParameterValueChange)
                values.push_back(e.value);
        }
        EXPECT_EQ(values.size(), heard.size() - 2) << "only values between the begin and the end";
        ASSERT_FALSE(values.empty());
        if (c.rises) {
            EXPECT_GE(values.size(), 2u) << "a drag in five steps changes the value more than once";
            for (std::size_t i = 1; i < values.size(); ++i)
                EXPECT_EQ(values[i] > values[i - 1], c.rises > 0) << i;
        } else {
            EXPECT_EQ(values, std::vector<float>{before != 0.0f ? 0.0f : 1.0f});
        }
        EXPECT_EQ(effect->getParameter(static_cast<VstInt32>(c.id)), values.back());
    }
    // A quarter of the knob's range for 50 pixels, to a few float steps.
    EXPECT_TRUE(showsTheEditor()) << "and the window shows the new values";
}

TEST_F(AUCocoaView, ACommandClickSetsAKnobToItsMaximumAndNoOtherKeyDoes)
{
    show(makeView());
    ASSERT_TRUE(showsTheEditor());
    // GNUstep's command key is the left Alt key, its control key Control.
    struct Case {
        const char* keys;
        std::vector<KeySym> held;
        bool toMaximum;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"Control", {XK_Control_L}, false},
        {"Shift", {XK_Shift_L}, false},
        {"Command", {XK_Alt_L}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_EQ(unit.setParameter(kMidsParam, 0.3f), noErr);
        settle();
        click(181, 36, c.held);
        EXPECT_EQ(effect->getParameter(kMidsParam), c.toMaximum ? 1.0f : 0.3f);
    }
}

TEST_F(AUCocoaView, ReleasedViewsAndFactoriesLeaveNoObjectBehind)
{
    Class cls = NSClassFromString([NSString stringWithUTF8String: kViewClass.c_str()]);
    // What earlier tests left to the pool goes first.
    runFor(0.05);
    [pool release];
    pool = [[NSAutoreleasePool alloc] init];
    const int timers = GSDebugAllocationCount([NSTimer class]);
    for (int round = 0; round < 3; ++round) {
        show(makeView());
        runFor(0.05);
        NSObject* factory = [[cls alloc] init];
        [factory release];
        releaseView();
    }
    runFor(0.05);
    [pool release];
    pool = [[NSAutoreleasePool alloc] init];
    EXPECT_EQ(GSDebugAllocationCount(cls), 0);
    ASSERT_NE(kitViewClass(), Nil);
    EXPECT_EQ(GSDebugAllocationCount(kitViewClass()), 0);
    EXPECT_EQ(GSDebugAllocationCount([NSTimer class]), timers);
    EXPECT_FALSE(effect->getEditor()->isOpen());
}

// An X11 window id handed to the same build's editor still gives a child
// window of it, not a view: the kit tells the two apart.
TEST_F(AUCocoaView, TheSameEditorOpensInAnX11WindowById)
{
    Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 600, 300, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    AEffEditor* editor = effect->getEditor();
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, parent, &root, &up, &children, &count);
    if (children)
        XFree(children);
    EXPECT_EQ(count, 1u);
    editor->close();
    XDestroyWindow(display, parent);
}

// lowtide-auhost view as a user runs it, on the same X server.
class ViewCommand : public AUCocoaView {
protected:
    void SetUp() override
    {
        AUCocoaView::SetUp();
        char pattern[] = "/tmp/lowtide-view-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + dir + "'").c_str());
        AUCocoaView::TearDown();
    }
    // The mapped top-level window of that name; 0 when there is none.
    Window findWindow(const std::string& name)
    {
        Window found = 0, root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && !found; ++i) {
            // AppKit gives the title as UTF-8 text, which only the text property shows.
            XTextProperty title{};
            XWindowAttributes a;
            if (XGetWMName(display, children[i], &title) && title.value
                && name == std::string(reinterpret_cast<const char*>(title.value), title.nitems)
                && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            if (title.value)
                XFree(title.value);
        }
        if (children)
            XFree(children);
        return found;
    }
    // Once it is there; 0 after 10 s.
    Window windowNamed(const std::string& name)
    {
        Window found = 0;
        runUntil([&] { return (found = findWindow(name)) != 0; });
        return found;
    }
    std::string dir;
};

TEST_F(ViewCommand, TheScreenshotIsWhatTheVstBuildsEditorDrawsForThePreset)
{
    const std::string png = dir + "/view.png";
    BackgroundCommand command(kAuHost, dir, {"view", kBundle, "--preset", "3", "--screenshot", png, "--after", "400"},
                              "");
    ASSERT_EQ(command.wait(), 0) << command.errors() << command.output();
    EXPECT_EQ(command.output(), "View BRM_LWT_AUCocoaUI (interface version 0), 517 x 182 pixels\n");
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(unit.setPresentPreset(3), noErr);
    const editor::OffscreenEditor expected(parameters(), false);
    EXPECT_EQ(cairo_image_surface_get_width(picture), expected.width);
    EXPECT_EQ(kit::pixelDifference(kit::surfacePixels(picture), expected.pixels, expected.width), "");
    cairo_surface_destroy(picture);
}

TEST_F(ViewCommand, PrintsTheGesturesOfAClickInItsWindowAndEndsInOrderOnAnInterrupt)
{
    const float bright = effect->getParameter(kBrightParam);
    BackgroundCommand command(kAuHost, dir, {"view", kBundle}, "");
    EXPECT_EQ(command.firstLine(), "View BRM_LWT_AUCocoaUI (interface version 0), 517 x 182 pixels; close its window to end");
    xWindow = windowNamed("Brelmont: Lowtide");
    ASSERT_NE(xWindow, 0u);
    user->click(xWindow, 316, 26, [] { usleep(100000); });
    ASSERT_TRUE(runUntil([&] { return command.output().find("end gesture") != std::string::npos; }));
    kill(command.id(), SIGTERM);
    EXPECT_EQ(command.wait(), 0) << command.errors();
    EXPECT_EQ(command.output(),
              "View BRM_LWT_AUCocoaUI (interface version 0), 517 x 182 pixels; close its window to end\n"
              "begin gesture 6 \"Bright Enable\"\n"
              "value 6 \"Bright Enable\" " + std::string(bright != 0.0f ? "0" : "1") + "\n"
              "end gesture 6 \"Bright Enable\"\n");
    EXPECT_EQ(findWindow("Brelmont: Lowtide"), 0u) << "its window is gone";
}

TEST_F(ViewCommand, SaysWhatIsWrong)
{
    struct Case {
        std::vector<std::string> args;
        const char* env;  // DISPLAY's value, or null to leave it
        const char* error;
    };
    const Case cases[] = {
        {{"view"}, nullptr, "view needs exactly one BUNDLE"},
        {{"view", kBundle, "--after", "10"}, nullptr, "--after goes with --screenshot"},
        {{"view", kBundle}, "", "no X display to show the view on: DISPLAY is not set"},
        {{"view", "/nonexistent"}, nullptr, "'/nonexistent' is not an Audio Unit bundle: no Contents/Info.plist"},
        {{"view", kBundle, "--preset", "Nothing"}, nullptr, "unknown preset 'Nothing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const char* display = std::getenv("DISPLAY");
        const std::string saved = display ? display : "";
        if (c.env)
            setenv("DISPLAY", c.env, 1);
        BackgroundCommand command(kAuHost, dir, c.args, "");
        const int rc = command.wait();
        setenv("DISPLAY", saved.c_str(), 1);
        EXPECT_NE(rc, 0);
        EXPECT_NE(command.errors().find(std::string("lowtide-auhost: ") + c.error), std::string::npos)
            << command.errors();
        EXPECT_EQ(command.output(), "");
    }
}

}  // namespace
