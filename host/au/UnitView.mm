#include "host/au/UnitView.h"

#include "host/CommandLine.h"
#include "host/Interrupts.h"
#include "host/ScreenshotFile.h"
#include "host/au/AudioUnitBundle.h"
#include "host/au/HostedAudioUnit.h"
#include "host/au/UnitCocoaView.h"
#include "host/au/UnitPreset.h"
#include "platform/au/system/AudioUnitUtilities.h"

#import <AppKit/AppKit.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// What the host's listener hears of the unit's parameters, one line each,
// as it comes.
class ParameterPrinter {
public:
    explicit ParameterPrinter(HostedAudioUnit& unit)
    {
        for (AudioUnitParameterID id : unit.parameterList()) {
            HostedAudioUnit::ParameterInfo info;
            if (unit.parameterInfo(id, info) == noErr)
                names[id] = info.name;
        }
        if (AUEventListenerCreate(heard, this, nullptr, nullptr, 0, 0, &listener) != noErr) {
            listener = nullptr;
            return;
        }
        for (AudioUnitEventType type : {kAudioUnitEvent_BeginParameterChangeGesture,
                                        kAudioUnitEvent_ParameterValueChange,
                                        kAudioUnitEvent_EndParameterChangeGesture}) {
            AudioUnitEvent e{};
            e.mEventType = type;
            e.mArgument.mParameter = {unit.unit(), kAUParameterListener_AnyParameter, kAudioUnitScope_Global, 0};
            AUEventListenerAddEventType(listener, nullptr, &e);
        }
    }
    ~ParameterPrinter()
    {
        if (listener)
            AUListenerDispose(listener);
    }
    ParameterPrinter(const ParameterPrinter&) = delete;
    ParameterPrinter& operator=(const ParameterPrinter&) = delete;

private:
    static void heard(void* self, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value)
    {
        const AudioUnitParameterID id = event->mArgument.mParameter.mParameterID;
        const auto found = static_cast<ParameterPrinter*>(self)->names.find(id);
        const std::string name =
            found == static_cast<ParameterPrinter*>(self)->names.end() ? "" : " \"" + found->second + "\"";
        switch (event->mEventType) {
        case kAudioUnitEvent_BeginParameterChangeGesture:
            std::printf("begin gesture %u%s\n", static_cast<unsigned>(id), name.c_str());
            break;
        case kAudioUnitEvent_EndParameterChangeGesture:
            std::printf("end gesture %u%s\n", static_cast<unsigned>(id), name.c_str());
            break;
        default:
            std::printf("value %u%s %.6g\n", static_cast<unsigned>(id), name.c_str(), static_cast<double>(value));
            break;
        }
        std::fflush(stdout);
    }

    std::map<AudioUnitParameterID, std::string> names;
    AUEventListenerRef listener = nullptr;
};

// [NSApp stop:] takes effect once the event being handled is done; an event
// of its own wakes a loop that waits for one.
void stopRunning()
{
    [NSApp stop: nil];
    [NSApp postEvent: [NSEvent otherEventWithType: NSApplicationDefined
                                         location: NSZeroPoint
                                    modifierFlags: 0
                                        timestamp: 0
                                     windowNumber: 0
                                          context: nil
                                          subtype: 0
                                            data1: 0
                                            data2: 0]
             atStart: NO];
}

// What the view shows in its window, as a PNG of opaque pixels.
bool writeScreenshot(NSView* view, const std::string& path, std::string& error)
{
    const NSRect bounds = [view bounds];
    const int width = static_cast<int>(NSWidth(bounds)), height = static_cast<int>(NSHeight(bounds));
    if (width <= 0 || height <= 0) {
        error = "the view has no size to take a picture of";
        return false;
    }
    [view lockFocus];
    NSBitmapImageRep* shown = [[NSBitmapImageRep alloc] initWithFocusedViewRect: bounds];
    [view unlockFocus];
    if (!shown || [shown bitsPerSample] != 8 || [shown samplesPerPixel] < 3 || [shown isPlanar]
        || [shown pixelsWide] < width || [shown pixelsHigh] < height) {
        [shown release];
        error = "cannot read the view's pixels from its window";
        return false;
    }
    const unsigned char* from = [shown bitmapData];
    const long rowBytes = static_cast<long>([shown bytesPerRow]);
    const long pixelBytes = static_cast<long>([shown bitsPerPixel] / 8);
    const bool written = writeScreenshotPng(
        width, height,
        [=](int x, int y) {
            const unsigned char* p = from + y * rowBytes + x * pixelBytes;
            return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
        },
        path, error);
    [shown release];
    return written;
}

struct ViewSession {
    NSView* view = nil;
    std::string screenshot;
    int status = 0;
};

}  // namespace

// The application's and the window's delegate, and the command's timers.
@interface LowtideAUHostViewWindow : NSObject
{
@public
    ViewSession* session;
}
- (void) application: (NSApplication*)application openFiles: (NSArray*)files;
- (void) windowWillClose: (NSNotification*)notification;
- (void) checkInterrupts: (NSTimer*)timer;
- (void) takeScreenshot: (NSTimer*)timer;
@end

@implementation LowtideAUHostViewWindow
// AppKit takes the command's arguments for documents to open when it starts
// running; they are the command's, not documents.
- (void) application: (NSApplication*)application openFiles: (NSArray*)files
{
    (void)files;
    [application replyToOpenOrPrint: NSApplicationDelegateReplySuccess];
}
- (void) windowWillClose: (NSNotification*)notification
{
    (void)notification;
    stopRunning();
}
- (void) checkInterrupts: (NSTimer*)timer
{
    (void)timer;
    if (interrupted())
        stopRunning();
}
- (void) takeScreenshot: (NSTimer*)timer
{
    (void)timer;
    std::string error;
    if (!writeScreenshot(session->view, session->screenshot, error))
        session->status = fail(error);
    stopRunning();
}
@end

namespace {

int showView(const UnitViewOptions& options)
{
    std::string error;
    AudioUnitBundle bundle;
    HostedAudioUnit unit;
    if (!unit.open(options.bundle, bundle, error))
        return fail(error);
    if (!options.preset.empty() && !applyPreset(unit, options.preset, error))
        return fail(error);
    [NSApplication sharedApplication];
    ParameterPrinter printer(unit);

    // Whatever AppKit keeps of the view until a pool is drained goes before
    // the unit closes, since the view reaches its editor through the unit.
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    UnitCocoaView cocoa;
    if (!cocoa.create(unit, 0, 0, error)) {
        [pool release];
        return fail(error);
    }
    NSView* view = static_cast<NSView*>(cocoa.view());
    const NSSize size = [view frame].size;
    // A view that shows nothing still gets a window a person can find.
    const NSRect content = NSMakeRect(100, 100, size.width > 0 ? size.width : 400, size.height > 0 ? size.height : 300);
    NSWindow* window = [[NSWindow alloc]
        initWithContentRect: content
                  styleMask: NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask
                    backing: NSBackingStoreBuffered
                      defer: NO];
    [window setReleasedWhenClosed: NO];
    [window setTitle: [NSString stringWithUTF8String: bundle.name().c_str()]];
    [window setContentView: view];

    ViewSession session;
    session.view = view;
    session.screenshot = options.screenshot;
    LowtideAUHostViewWindow* controller = [[LowtideAUHostViewWindow alloc] init];
    controller->session = &session;
    [window setDelegate: static_cast<id>(controller)];
    [NSApp setDelegate: static_cast<id>(controller)];
    [window makeKeyAndOrderFront: nil];
    [NSApp activateIgnoringOtherApps: YES];
    std::printf("View %s (interface version %u), %d x %d pixels%s\n", cocoa.className().c_str(),
                cocoa.interfaceVersion(), static_cast<int>(size.width), static_cast<int>(size.height),
                options.screenshot.empty() ? "; close its window to end" : "");
    std::fflush(stdout);

    // Kept: the run loop lets a timer go once it has fired for the last time.
    NSTimer* interrupts = [[NSTimer scheduledTimerWithTimeInterval: 0.05
                                                            target: controller
                                                          selector: @selector(checkInterrupts:)
                                                          userInfo: nil
                                                           repeats: YES] retain];
    NSTimer* picture = options.screenshot.empty()
                           ? nil
                           : [[NSTimer scheduledTimerWithTimeInterval: options.afterMs / 1000.0
                                                               target: controller
                                                             selector: @selector(takeScreenshot:)
                                                             userInfo: nil
                                                              repeats: NO] retain];
    [NSApp run];

    // The view goes before the unit closes: its release closes the editor.
    [interrupts invalidate];
    [interrupts release];
    [picture invalidate];
    [picture release];
    [window setDelegate: nil];
    [NSApp setDelegate: nil];
    [window orderOut: nil];
    [window setContentView: nil];
    [window release];
    cocoa.release();
    [controller release];
    [pool release];
    return session.status;
}

}  // namespace

int unitView(const UnitViewOptions& options)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return fail("no X display to show the view on: DISPLAY is not set");
    // An interrupt from here on still closes the view, its editor and the unit in order.
    catchInterrupts();
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    int status = 0;
    @try {
        status = showView(options);
    } @catch (NSException* e) {
        const char* reason = [[e reason] UTF8String];
        status = fail(std::string("AppKit failed: ") + (reason ? reason : "no reason given"));
    }
    [pool release];
    return status;
}
