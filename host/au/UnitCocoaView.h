#pragma once

#include "host/au/HostedAudioUnit.h"

#include <string>

// The Cocoa view of an open unit, got as a Mac host gets it: the bundle and
// class the unit's Cocoa UI property names, the bundle loaded, the class
// looked up by its name and checked to adopt AUCocoaUIBase, a factory
// instance of it asked for the protocol's version and for a view of the
// unit, and released again. AppKit must be set up (NSApp) and everything
// runs on the main thread.
//
// A plain C++ header: the Objective-C objects are held as void*.
class UnitCocoaView {
public:
    UnitCocoaView() = default;
    ~UnitCocoaView() { release(); }
    UnitCocoaView(const UnitCocoaView&) = delete;
    UnitCocoaView& operator=(const UnitCocoaView&) = delete;

    // A view of unit with the host's preferred size; on failure returns
    // false with one line in error and holds no view.
    bool create(HostedAudioUnit& unit, double preferredWidth, double preferredHeight, std::string& error);
    // The view goes, and with it what it opened: before the unit closes.
    void release();

    // The view (an NSView), retained by this object; null without one.
    void* view() const { return nsView; }
    // The view's class (a Class).
    void* viewClass() const { return cls; }
    const std::string& className() const { return name; }
    const std::string& bundlePath() const { return bundle; }
    unsigned interfaceVersion() const { return version; }

private:
    void* nsView = nullptr;
    void* cls = nullptr;
    std::string name;
    std::string bundle;
    unsigned version = 0;
};
