/*
 * Base behaviour of a panel view: clipped drawing, the dirty mark, the background's reference and
 * default mouse handling that takes nothing. A redraw comes either at once through invalid, which
 * asks the frame, or later from the mark that setDirty leaves.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

CView::CView(const CRect& size)
    : size(size),
      parentFrame(nullptr),
      parentView(nullptr),
      background(nullptr),
      mouseEnabled(true),
      transparencyEnabled(false),
      dirty(false)
{
}

CView::~CView()
{
    if (background)
        background->forget();
}

void CView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Cleared before drawing: a mark set while the view draws asks for one more redraw.
    dirty.store(false);
    CRect area = size;
    area.bound(updateRect);
    if (area.isEmpty())
        return;
    context->save();
    // The clip keeps draw, which may paint the whole view, within the part to update.
    context->clipRect(area);
    draw(context);
    context->restore();
}

#if LOWTIDE_OLD_KIT
void CView::mouse(CDrawContext*, CPoint&, long) {}
#else
CMouseEventResult CView::onMouseDown(CPoint&, const long&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const long&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const long&)
{
    return kMouseEventNotImplemented;
}
#endif

bool CView::hitTest(const CPoint& where, const long&)
{
    return size.pointInside(where);
}

void CView::setBackground(CBitmap* newBackground)
{
    // The new image is taken before the old one is let go, so setting the same image again cannot
    // drop its last reference.
    if (newBackground)
        newBackground->remember();
    if (background)
        background->forget();
    background = newBackground;
    setDirty(true);
}

void CView::invalid()
{
    CFrame* frame = getFrame();
    CRect inFrame;
    // getRectInFrame also fails for a view whose parents do not lead to the frame; the mark then
    // waits for a later redraw.
    if (frame && frame->getRectInFrame(this, inFrame))
        frame->invalidRect(inFrame);
    else
        setDirty(true);
}

VSTGUIEditorInterface* CView::getEditor() const
{
    return parentFrame ? parentFrame->getEditor() : nullptr;
}
