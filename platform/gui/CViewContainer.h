#pragma once

#include "platform/gui/CColor.h"
#include "platform/gui/CView.h"

#include <vector>

// A view that holds views: it draws its background (colour, then image) and
// its views in the order they were added, and hands the mouse to the topmost
// view under it. Its views' sizes are relative to its own top left corner.
//
// References: addView takes one reference of its own; the creator's
// reference passes to the container as well and is dropped by removeAll(true)
// and by the container's destruction, not by removeAll(false).
class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override;

    virtual bool addView(CView* view);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    long getNbViews() const { return static_cast<long>(views.size()); }
    CView* getView(long index) const;

    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    const CColor& getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

#if LOWTIDE_OLD_KIT
    // Hands the click to the topmost mouse-enabled view under it, in the
    // container's own coordinates, with the context moved there as well.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
#endif

    void setFrame(CFrame* frame) override;
    bool isContainer() const override { return true; }

    // Adds the rectangles that need drawing, in the coordinates of the
    // container's own parent moved by origin.
    void collectDirtyRects(std::vector<CRect>& rects, const CPoint& origin) const;

protected:
    // Background and views inside area, in the container's own coordinates.
    void drawContents(CDrawContext* context, const CRect& area);
#if !LOWTIDE_OLD_KIT
    // Mouse events in the container's own coordinates.
    CMouseEventResult mouseDownInside(const CPoint& where, long buttons);
    CMouseEventResult mouseUpInside(const CPoint& where, long buttons);
    CMouseEventResult mouseMovedInside(const CPoint& where, long buttons);
#endif

private:
    void releaseView(CView* view, bool withForget);

    std::vector<CView*> views;
#if !LOWTIDE_OLD_KIT
    // The view that took the last press and wants moved and up events; it is
    // held by a reference of its own until the release.
    CView* mouseDownView;
#endif
    CColor backgroundColor;
};
