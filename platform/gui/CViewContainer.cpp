/*
 * Keeps a list of reference-counted views and passes frame changes, drawing and mouse events down
 * to them. On the way, positions are shifted by the container's top left corner, so that the views
 * see this corner as (0, 0). The list order decides both painting and hit testing: drawing runs
 * forwards through it, the search for a clicked view backwards. In the newer mouse interface,
 * mouseDownView ties a press to the moves and the release that follow.
 */
#include "platform/gui/CViewContainer.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size),
#if !LOWTIDE_OLD_KIT
      mouseDownView(nullptr),
#endif
      backgroundColor(kBlackCColor)
{
    parentFrame = frame;
    if (background)
        setBackground(background);
}

CViewContainer::~CViewContainer()
{
#if !LOWTIDE_OLD_KIT
    // The pressed view has a reference beyond those that removeAll drops, so it is given up
    // separately.
    if (mouseDownView) {
        mouseDownView->forget();
        mouseDownView = nullptr;
    }
#endif
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    if (!view || isChild(view))
        return false;
    // Balanced by the last forget in releaseView; refusing duplicates above keeps one such
    // reference per listed view.
    view->remember();
    views.push_back(view);
    view->setParentView(this);
    view->setFrame(parentFrame);
    view->setDirty(true);
    return true;
}

void CViewContainer::releaseView(CView* view, bool withForget)
{
    // The parent is cleared first, because either forget may destroy the view. A view created with
    // one reference has two after addView: withForget drops both, otherwise the creator's one
    // stays.
    view->setParentView(nullptr);
    if (withForget)
        view->forget();
    view->forget();
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    std::vector<CView*>::iterator it = std::find(views.begin(), views.end(), view);
    if (it == views.end())
        return false;
    views.erase(it);
    setDirty(true);
    releaseView(view, withForget);
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Emptied first: a view that goes away may not find itself here any more.
    std::vector<CView*> leaving;
    leaving.swap(views);
    setDirty(true);
    for (CView* view : leaving)
        releaseView(view, withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CViewContainer::getView(long index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return views[static_cast<std::size_t>(index)];
}

void CViewContainer::setFrame(CFrame* frame)
{
    parentFrame = frame;
    for (CView* view : views)
        view->setFrame(frame);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // For size (10, 20, 110, 70) and updateRect (0, 0, 50, 40), area is (10, 20, 50, 40) in the
    // parent's coordinates and (0, 0, 40, 20) after the offset. The clip is set before the
    // translation, while area still matches the context's coordinates.
    CRect area = size;
    area.bound(updateRect);
    CView::setDirty(false);
    if (area.isEmpty())
        return;
    context->save();
    context->clipRect(area);
    context->translate(size.left, size.top);
    area.offset(-size.left, -size.top);
    drawContents(context, area);
    context->restore();
}

void CViewContainer::drawContents(CDrawContext* context, const CRect& area)
{
    CView::setDirty(false);
    if (!getTransparency()) {
        context->setFillColor(backgroundColor);
        context->fillRect(area);
    }
    if (background) {
        // Clipping moves the corner of dest, so that corner is also passed as the offset into the
        // image; the picture stays fixed to the container when only a part is redrawn.
        CRect dest(0, 0, background->getWidth(), background->getHeight());
        dest.bound(area);
        background->draw(context, dest, CPoint(dest.left, dest.top));
    }
    for (CView* view : views) {
        if (view->getViewSize().rectOverlap(area))
            view->drawRect(context, area);
    }
}

void CViewContainer::collectDirtyRects(std::vector<CRect>& rects, const CPoint& origin) const
{
    CRect own = size;
    own.offset(origin.h, origin.v);
    if (CView::isDirty()) {
        rects.push_back(own);
        return;
    }
    // With origin (5, 5) and a size starting at (10, 20), inner is (15, 25); a dirty view at (3,
    // 4) is reported at (18, 29).
    const CPoint inner(own.left, own.top);
    for (const CView* view : views) {
        if (view->isContainer()) {
            static_cast<const CViewContainer*>(view)->collectDirtyRects(rects, inner);
        } else if (view->isDirty()) {
            CRect r = view->getViewSize();
            r.offset(inner.h, inner.v);
            r.bound(own);
            if (!r.isEmpty())
                rects.push_back(r);
        }
    }
}

#if LOWTIDE_OLD_KIT
void CViewContainer::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    buttons = context->resolveButtons(buttons);
    const CPoint inside(where.h - size.left, where.v - size.top);
    // Topmost first; a copy, since the click may change the container.
    std::vector<CView*> candidates(views.rbegin(), views.rend());
    for (CView* view : candidates) {
        if (!isChild(view) || !view->getMouseEnabled() || !view->hitTest(inside, buttons))
            continue;
        // Held for the whole click: a panel switch may take it out of here.
        view->remember();
        context->save();
        context->translate(size.left, size.top);
        CPoint at = inside;
        view->mouse(context, at, buttons);
        context->restore();
        view->forget();
        return;
    }
}
#else
CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    return mouseDownInside(CPoint(where.h - size.left, where.v - size.top), buttons);
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    return mouseUpInside(CPoint(where.h - size.left, where.v - size.top), buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    return mouseMovedInside(CPoint(where.h - size.left, where.v - size.top), buttons);
}

CMouseEventResult CViewContainer::mouseDownInside(const CPoint& where, long buttons)
{
    if (mouseDownView) {
        mouseDownView->forget();
        mouseDownView = nullptr;
    }
    // Topmost first; a copy, since a handler may change the container.
    std::vector<CView*> candidates(views.rbegin(), views.rend());
    for (CView* view : candidates) {
        // isChild comes first since it only compares addresses: a view that an earlier handler
        // removed, and that may be gone, is not touched.
        if (!isChild(view) || !view->getMouseEnabled() || !view->hitTest(where, buttons))
            continue;
        view->remember();
        CPoint at = where;
        const long held = buttons;
        CMouseEventResult result = view->onMouseDown(at, held);
        if (result == kMouseEventHandled) {
            mouseDownView = view;
            return result;
        }
        // Only a view stored in mouseDownView keeps the reference. An unhandled press goes on to
        // the view below.
        view->forget();
        if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::mouseMovedInside(const CPoint& where, long buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    // The handler may cause a new press or a release that drops mouseDownView's reference; this
    // one keeps the view alive until the call returns.
    CView* view = mouseDownView;
    view->remember();
    CPoint at = where;
    const long held = buttons;
    CMouseEventResult result = view->onMouseMoved(at, held);
    view->forget();
    return result;
}

CMouseEventResult CViewContainer::mouseUpInside(const CPoint& where, long buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    // Cleared before the call, so a handler that comes back here finds no pressed view; the
    // press's reference is dropped afterwards. There is no hit test: a release outside the view
    // still reaches it.
    CView* view = mouseDownView;
    mouseDownView = nullptr;
    CPoint at = where;
    const long held = buttons;
    CMouseEventResult result = view->onMouseUp(at, held);
    view->forget();
    return result;
}
#endif
