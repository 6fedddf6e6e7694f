#pragma once

#include "platform/gui/CViewContainer.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;
class PlatformFrame;
class VSTGUIEditorInterface;

// The top container of an editor, inside the window the host handed to the
// editor's open (an X11 window id on Linux; none for an offscreen frame).
//
// setDirty(true) may come from any thread and asks for the whole frame at the
// next idle; idle, the native events and all drawing happen on the thread
// that created the frame.
class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Hands the native events to the views, then draws what is dirty into the
    // back buffer and shows it. Called from inside a view's mouse handling it
    // only draws.
    bool idle();

    VSTGUIEditorInterface* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    // What the frame has drawn: its own size, opaque RGB.
    cairo_surface_t* getBackBuffer() const;
    PlatformFrame* getPlatformFrame() const { return platform.get(); }

    // The rectangle of view in frame coordinates; false when the view is not
    // shown in this frame.
    bool getRectInFrame(const CView* view, CRect& rect) const;
    // Draws rect (frame coordinates) now and shows it.
    void invalidRect(const CRect& rect);

    bool beginEdit(long index);
    bool endEdit(long index);

    // Native mouse events, in frame coordinates. button is the one bit of the
    // button that went down or up; buttons holds the buttons and modifiers.
    // In the older kit a press is a click (below), and moves and releases
    // mean nothing: the view that took the click has followed the mouse.
    void platformOnMouseDown(const CPoint& where, long buttons, long button);
    void platformOnMouseMoved(const CPoint& where, long buttons);
    void platformOnMouseUp(const CPoint& where, long buttons, long button);

#if LOWTIDE_OLD_KIT
    // A click at where (frame coordinates) with these buttons, -1 for the
    // ones held now: handed to the view under it with a drawing context
    // whose mouse is this frame's home's. Returns when the view is done,
    // which for most controls is when the buttons change.
    void click(const CPoint& where, long buttons);
#endif

private:
    // Draws the rectangles into the back buffer and returns the area drawn.
    CRect redraw(const std::vector<CRect>& rects);

    VSTGUIEditorInterface* editor;
    void* systemWindow;
    std::unique_ptr<PlatformFrame> platform;
    bool inEvents;
    bool inRedraw;
#if !LOWTIDE_OLD_KIT
    // The button whose press a view is following; 0 when none.
    long trackedButton = 0;
#endif
};
