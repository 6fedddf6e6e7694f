#pragma once

#include "platform/gui/PlatformFrame.h"

#include <vector>

// A frame's home in an AppKit view of the host's (an NSView), in the Audio
// Unit build: a subview of the frame's size at the parent's top left that
// shows the back buffer and takes the view's mouse events. As in the X11
// home, the events wait for the frame's idle, which the host's timer drives
// on the main thread, where everything here runs.
//
// A plain C++ header: the Objective-C objects are held as void*.
class CocoaPlatformFrame : public PlatformFrame {
public:
    // Whether systemWindow is the address of an NSView (or of an object of a
    // subclass) of this process. It reads only memory that can be read and
    // accepts only a class the runtime knows, so an X11 window id, which open
    // may receive as well, is never taken for a view.
    static bool isView(void* systemWindow);

    CocoaPlatformFrame(void* parentView, CCoord width, CCoord height);
    ~CocoaPlatformFrame() override;

    void processEvents(CFrame& frame) override;
    void present(const CRect& area) override;
    bool isOnScreen() const override;

    // The subview (an NSView), null when none could be made.
    void* getView() const { return view; }

    // From the subview: a mouse event of AppKit's (an NSEvent), kept for the
    // frame in its coordinates and the kit's button and modifier bits.
    void takeMouseEvent(void* event);
    // Inside the subview's drawRect: what the frame has shown so far.
    void draw();

private:
    enum EventKind { kDown, kMoved, kUp };
    struct MouseEvent {
        EventKind kind;
        CPoint where;
        long buttons;  // held buttons and modifiers
        long button;   // the one that went down or up
    };

    void* view;
    void* image;  // an NSBitmapImageRep over pixels
    // What present copied from the back buffer: red, green, blue and a pad
    // byte per pixel, row by row.
    std::vector<unsigned char> pixels;
    std::vector<MouseEvent> events;
    long heldButtons;
    CCoord width;
    CCoord height;
};
