/*
 * Ties a tree of views to a native window: idle passes native events to the views, collects the
 * dirty rectangles, draws them into the platform's back buffer and presents the area drawn.
 * invalidRect takes the same redraw path at once for a single rectangle. Two flags keep nested
 * calls apart: inEvents stops an idle called from mouse handling from taking further events, and
 * inRedraw stops one redraw from starting within another.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/PlatformFrame.h"
#include "platform/gui/VSTGUIEditorInterface.h"

#include <cairo.h>

CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(size, nullptr),
      editor(editor),
      systemWindow(systemWindow),
      platform(PlatformFrame::create(systemWindow, size.width(), size.height())),
      inEvents(false),
      inRedraw(false)
{
    // The frame is its own parentFrame, so getFrame and getEditor work on it as well.
    parentFrame = this;
    setDirty(true);
}

CFrame::~CFrame()
{
    // The views go before the home they were drawn into.
    removeAll(true);
}

cairo_surface_t* CFrame::getBackBuffer() const
{
    return platform->getBackBuffer();
}

bool CFrame::idle()
{
    if (!inEvents) {
        inEvents = true;
        platform->processEvents(*this);
        inEvents = false;
    }
    if (inRedraw)
        return false;
    std::vector<CRect> rects;
    collectDirtyRects(rects, CPoint(-size.left, -size.top));
    platform->present(redraw(rects));
    return true;
}

bool CFrame::getRectInFrame(const CView* view, CRect& rect) const
{
    if (!view || view == this)
        return false;
    rect = view->getViewSize();
    // Adds the origin of each container between view and frame, but not the frame's own: a view at
    // left 10 in a container at left 100 gives 110. A chain that ends before this frame means the
    // view is not shown here.
    for (const CViewContainer* parent = view->getParentView(); parent; parent = parent->getParentView()) {
        if (parent == this)
            return true;
        rect.offset(parent->getViewSize().left, parent->getViewSize().top);
    }
    return false;
}

void CFrame::invalidRect(const CRect& rect)
{
    // A nested redraw would clear inRedraw while the outer one was still drawing.
    if (inRedraw)
        return;
    platform->present(redraw(std::vector<CRect>(1, rect)));
}

CRect CFrame::redraw(const std::vector<CRect>& rects)
{
    cairo_surface_t* buffer = platform->getBackBuffer();
    if (!buffer || rects.empty())
        return CRect();
    inRedraw = true;
    cairo_t* cr = cairo_create(buffer);
    CRect drawn;
    {
        // The block ends the context's life before cairo_destroy releases the cairo_t it was
        // given.
        CDrawContext context(cr);
        for (const CRect& r : rects) {
            context.save();
            context.clipRect(r);
            drawContents(&context, r);
            context.restore();
            drawn.unite(r);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(buffer);
    inRedraw = false;
    return drawn;
}

bool CFrame::beginEdit(long index)
{
    return editor ? editor->beginEdit(index) : false;
}

bool CFrame::endEdit(long index)
{
    return editor ? editor->endEdit(index) : false;
}

#if LOWTIDE_OLD_KIT
void CFrame::click(const CPoint& where, long buttons)
{
    cairo_surface_t* buffer = platform->getBackBuffer();
    if (!buffer)
        return;
    // Inside event handling for the whole click, however it arrived (the
    // host's mouse call, or a press from the queue): the view's loop idles
    // the editor, and that idle must not start another click from the events
    // queued meanwhile.
    const bool wasInEvents = inEvents;
    inEvents = true;
    cairo_t* cr = cairo_create(buffer);
    {
        CDrawContext context(cr, platform.get());
        CPoint at = where;
        mouse(&context, at, buttons);
    }
    cairo_destroy(cr);
    inEvents = wasInEvents;
}

void CFrame::platformOnMouseDown(const CPoint& where, long buttons, long)
{
    click(where, buttons);
}

void CFrame::platformOnMouseMoved(const CPoint&, long) {}

void CFrame::platformOnMouseUp(const CPoint&, long, long) {}
#else
void CFrame::platformOnMouseDown(const CPoint& where, long buttons, long button)
{
    // Further buttons pressed during a drag only show up in the held buttons.
    if (trackedButton)
        return;
    // Any other result, such as kMouseDownEventHandledButDontNeedMovedOrUpEvents, leaves
    // trackedButton at 0, so no moves or release follow.
    if (mouseDownInside(where, buttons) == kMouseEventHandled)
        trackedButton = button;
}

void CFrame::platformOnMouseMoved(const CPoint& where, long buttons)
{
    if (trackedButton)
        mouseMovedInside(where, buttons);
}

void CFrame::platformOnMouseUp(const CPoint& where, long buttons, long button)
{
    if (!trackedButton || button != trackedButton)
        return;
    trackedButton = 0;
    mouseUpInside(where, buttons);
}
#endif
