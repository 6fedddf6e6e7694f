#include "host/au/UnitCocoaView.h"

#include "host/au/AudioUnitBundle.h"
#include "platform/au/system/AUCocoaUIView.h"

#import <AppKit/AppKit.h>

namespace {

std::string textOf(NSString* s)
{
    const char* text = s ? [s UTF8String] : nullptr;
    return text ? text : "";
}

}  // namespace

bool UnitCocoaView::create(HostedAudioUnit& unit, double preferredWidth, double preferredHeight, std::string& error)
{
    release();
    const OSStatus s = unit.cocoaView(bundle, name);
    if (s != noErr) {
        error = "the unit names no Cocoa view: " + HostedAudioUnit::statusText(s);
        return false;
    }
    std::string library;
    if (!AudioUnitBundle::loadExecutable(bundle, library, error))
        return false;

    // The view's own pool: when it is drained, this object and the host's
    // window are all that hold the view.
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    bool made = false;
    @try {
        Class viewClass = NSClassFromString([NSString stringWithUTF8String: name.c_str()]);
        if (!viewClass) {
            error = "'" + library + "' has no class " + name;
        } else if (![viewClass conformsToProtocol: @protocol(AUCocoaUIBase)]) {
            error = "class " + name + " does not adopt AUCocoaUIBase";
        } else {
            NSObject<AUCocoaUIBase>* factory = [[viewClass alloc] init];
            version = [factory interfaceVersion];
            NSView* view = [factory uiViewForAudioUnit: unit.unit()
                                              withSize: NSMakeSize(preferredWidth, preferredHeight)];
            [view retain];
            [factory release];
            if (!view) {
                error = "class " + name + " gave no view of the unit";
            } else if (![view isKindOfClass: [NSView class]]) {
                error = "class " + name + " gave a view that is no NSView";
                [view release];
            } else {
                nsView = view;
                cls = viewClass;
                made = true;
            }
        }
    } @catch (NSException* e) {
        error = "the view of class " + name + " failed: " + textOf([e reason]);
    }
    [pool release];
    return made;
}

void UnitCocoaView::release()
{
    if (!nsView)
        return;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSView* view = static_cast<NSView*>(nsView);
    nsView = nullptr;
    [view removeFromSuperview];
    [view release];
    [pool release];
}
