#include "platform/gui/CocoaPlatformFrame.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CFrame.h"

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

#include <cairo.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The subview's class is made at run time under a name of this copy of the
// kit's own: classes share one name space per process, and the first class
// of a name wins, so a class compiled in under a fixed name would be another
// bundle's (or another build's) as soon as two copies of the kit are loaded.
struct FrameViewClass {
    Class cls = Nil;
    std::ptrdiff_t homeOffset = 0;
};

const FrameViewClass& frameViewClass();

CocoaPlatformFrame*& homeOf(id self)
{
    return *reinterpret_cast<CocoaPlatformFrame**>(reinterpret_cast<char*>(self) + frameViewClass().homeOffset);
}

BOOL answerYes(id, SEL)
{
    return YES;
}

// A click into a window that is not the active one reaches the control at
// once, as in every plug-in's editor.
BOOL acceptsFirstMouse(id, SEL, NSEvent*)
{
    return YES;
}

void drawRect(id self, SEL, NSRect)
{
    if (CocoaPlatformFrame* home = homeOf(self))
        home->draw();
}

void mouseEvent(id self, SEL, NSEvent* event)
{
    if (CocoaPlatformFrame* home = homeOf(self))
        home->takeMouseEvent(event);
}

// With the types of the method of `base` that it overrides.
template <typename Function>
void addMethod(Class cls, Class base, SEL selector, Function implementation)
{
    // Through the generic function type: IMP's own is variadic.
    class_addMethod(cls, selector, reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(implementation)),
                    method_getTypeEncoding(class_getInstanceMethod(base, selector)));
}

FrameViewClass makeFrameViewClass()
{
    FrameViewClass c;
    char name[64];
    std::snprintf(name, sizeof name, "LowtideKitView_%p", reinterpret_cast<void*>(&frameViewClass));
    Class base = [NSView class];
    Class cls = objc_allocateClassPair(base, name, 0);
    if (!cls)
        return c;
    if (!class_addIvar(cls, "home", sizeof(CocoaPlatformFrame*), 3, "^v")) {
        objc_disposeClassPair(cls);
        return c;
    }
    addMethod(cls, base, @selector(isOpaque), answerYes);
    addMethod(cls, base, @selector(acceptsFirstMouse:), acceptsFirstMouse);
    addMethod(cls, base, @selector(drawRect:), drawRect);
    for (SEL s : {@selector(mouseDown:), @selector(mouseDragged:), @selector(mouseUp:),
                  @selector(rightMouseDown:), @selector(rightMouseDragged:), @selector(rightMouseUp:),
                  @selector(otherMouseDown:), @selector(otherMouseDragged:), @selector(otherMouseUp:)})
        addMethod(cls, base, s, mouseEvent);
    objc_registerClassPair(cls);
    c.homeOffset = ivar_getOffset(class_getInstanceVariable(cls, "home"));
    c.cls = cls;
    return c;
}

const FrameViewClass& frameViewClass()
{
    // GCC's Objective-C++ may read a lambda's captures as a message: a function makes it.
    static const FrameViewClass made = makeFrameViewClass();
    return made;
}

long modifiersOf(NSUInteger flags)
{
    // As the kit has it on the Mac: the command key plays the command role
    // (kControl), the control key the control role (kApple).
    long buttons = 0;
    if (flags & NSShiftKeyMask)
        buttons |= kShift;
    if (flags & NSCommandKeyMask)
        buttons |= kControl;
    if (flags & NSAlternateKeyMask)
        buttons |= kAlt;
    if (flags & NSControlKeyMask)
        buttons |= kApple;
    return buttons;
}

// One word of this process's memory, without touching memory that cannot
// be read; false when it cannot.
bool readWord(const void* address, void*& word)
{
    iovec local = {&word, sizeof word};
    iovec remote = {const_cast<void*>(address), sizeof word};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n == static_cast<ssize_t>(sizeof word))
        return true;
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
        // Without the call, what cannot be an X11 window id (those use 29
        // bits) is an object's address: nothing else reaches open here.
        if (reinterpret_cast<std::uintptr_t>(address) <= 0x1FFFFFFFu)
            return false;
        std::memcpy(&word, address, sizeof word);
        return true;
    }
    return false;
}

}  // namespace

bool CocoaPlatformFrame::isView(void* systemWindow)
{
    if (!systemWindow || reinterpret_cast<std::uintptr_t>(systemWindow) % alignof(void*) != 0)
        return false;
    // An object's first word is its class.
    void* isa = nullptr;
    if (!readWord(systemWindow, isa) || !isa)
        return false;
    Class view = objc_getClass("NSView");
    if (!view)
        return false;
    const int count = objc_getClassList(nullptr, 0);
    std::vector<void*> classes(static_cast<std::size_t>(count > 0 ? count : 0));
    const int listed = objc_getClassList(reinterpret_cast<Class*>(classes.data()), count);
    classes.resize(static_cast<std::size_t>(std::max(0, std::min(listed, count))));
    if (std::find(classes.begin(), classes.end(), isa) == classes.end())
        return false;
    for (Class c = static_cast<Class>(isa); c; c = class_getSuperclass(c))
        if (c == view)
            return true;
    return false;
}

CocoaPlatformFrame::CocoaPlatformFrame(void* parentView, CCoord width, CCoord height)
    : PlatformFrame(width, height), view(nullptr), image(nullptr), heldButtons(0), width(width), height(height)
{
    if (!parentView || width <= 0 || height <= 0 || !getBackBuffer() || !frameViewClass().cls)
        return;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    unsigned char* planes[1] = {pixels.data()};
    NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes: planes
                                                                    pixelsWide: width
                                                                    pixelsHigh: height
                                                                 bitsPerSample: 8
                                                               samplesPerPixel: 3
                                                                      hasAlpha: NO
                                                                      isPlanar: NO
                                                                colorSpaceName: NSDeviceRGBColorSpace
                                                                   bytesPerRow: width * 4
                                                                  bitsPerPixel: 32];
    NSView* parent = static_cast<NSView*>(parentView);
    const NSRect bounds = [parent bounds];
    const bool flipped = [parent isFlipped];
    // At the parent's top left, and kept there when the parent grows.
    const NSRect rect = NSMakeRect(NSMinX(bounds), flipped ? NSMinY(bounds) : NSMaxY(bounds) - height, width, height);
    NSView* subview = rep ? [[frameViewClass().cls alloc] initWithFrame: rect] : nil;
    if (subview) {
        homeOf(subview) = this;
        if (!flipped)
            [subview setAutoresizingMask: NSViewMinYMargin];
        [parent addSubview: subview];
        view = subview;
        image = rep;
    } else {
        [rep release];
    }
    [pool release];
}

CocoaPlatformFrame::~CocoaPlatformFrame()
{
    if (!view)
        return;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSView* subview = static_cast<NSView*>(view);
    // Whoever still holds the subview reaches nothing of the frame's.
    homeOf(subview) = nullptr;
    [subview removeFromSuperview];
    [subview release];
    [static_cast<NSBitmapImageRep*>(image) release];
    [pool release];
}

void CocoaPlatformFrame::processEvents(CFrame& frame)
{
    // Taken apart first: a view's handling of one may let AppKit queue more.
    std::vector<MouseEvent> pending;
    pending.swap(events);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const MouseEvent& e = pending[i];
        switch (e.kind) {
        case kDown:
            frame.platformOnMouseDown(e.where, e.buttons, e.button);
            break;
        case kMoved:
            // Only the latest position of a run of moves matters.
            if (i + 1 < pending.size() && pending[i + 1].kind == kMoved)
                break;
            frame.platformOnMouseMoved(e.where, e.buttons);
            break;
        case kUp:
            frame.platformOnMouseUp(e.where, e.buttons, e.button);
            break;
        }
    }
}

void CocoaPlatformFrame::takeMouseEvent(void* nsEvent)
{
    NSEvent* event = static_cast<NSEvent*>(nsEvent);
    NSView* subview = static_cast<NSView*>(view);
    if (!event || !subview)
        return;
    MouseEvent e{kMoved, CPoint(), 0, 0};
    long bit = 0;
    switch ([event type]) {
    case NSLeftMouseDown:
    case NSLeftMouseDragged:
    case NSLeftMouseUp:
        bit = kLButton;
        break;
    case NSRightMouseDown:
    case NSRightMouseDragged:
    case NSRightMouseUp:
        bit = kRButton;
        break;
    default:
        bit = [event buttonNumber] == 2 ? kMButton : 0;
        break;
    }
    switch ([event type]) {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown:
        e.kind = kDown;
        break;
    case NSLeftMouseUp:
    case NSRightMouseUp:
    case NSOtherMouseUp:
        e.kind = kUp;
        break;
    default:
        break;
    }
    if (!bit)
        return;
    // The subview is not flipped: its y grows upwards from its bottom edge.
    const NSPoint p = [subview convertPoint: [event locationInWindow] fromView: nil];
    e.where = CPoint(static_cast<CCoord>(std::floor(p.x)), static_cast<CCoord>(std::floor(height - p.y)));
    const long modifiers = modifiersOf([event modifierFlags]);
    if (e.kind == kDown)
        heldButtons |= bit;
    else if (e.kind == kUp)
        heldButtons &= ~bit;
    e.buttons = e.kind == kMoved ? (heldButtons | bit | modifiers) : (bit | modifiers);
    e.button = e.kind == kMoved ? 0 : bit;
    events.push_back(e);
}

void CocoaPlatformFrame::present(const CRect& area)
{
    CRect dirty = area;
    dirty.bound(CRect(0, 0, width, height));
    if (!view || dirty.isEmpty())
        return;
    cairo_surface_t* buffer = getBackBuffer();
    cairo_surface_flush(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    for (CCoord y = dirty.top; y < dirty.bottom; ++y) {
        const std::uint32_t* from = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        unsigned char* to = pixels.data() + static_cast<std::size_t>(y * width * 4);
        for (CCoord x = dirty.left; x < dirty.right; ++x) {
            const std::uint32_t rgb = from[x];
            unsigned char* p = to + x * 4;
            p[0] = static_cast<unsigned char>(rgb >> 16);
            p[1] = static_cast<unsigned char>(rgb >> 8);
            p[2] = static_cast<unsigned char>(rgb);
        }
    }
    [static_cast<NSView*>(view)
        setNeedsDisplayInRect: NSMakeRect(dirty.left, height - dirty.bottom, dirty.width(), dirty.height())];
}

void CocoaPlatformFrame::draw()
{
    [static_cast<NSBitmapImageRep*>(image) drawInRect: NSMakeRect(0, 0, width, height)];
}

bool CocoaPlatformFrame::isOnScreen() const
{
    NSWindow* window = view ? [static_cast<NSView*>(view) window] : nil;
    return window && [window isVisible];
}
