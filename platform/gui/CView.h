#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CRect.h"

#include <atomic>

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;
class VSTGUIEditorInterface;

// A rectangle of the panel that draws itself and may take the mouse. Its size
// is in the coordinates of the container that holds it, and so are the mouse
// positions it receives.
//
// The dirty mark may be set from any thread; everything else happens on the
// user-interface thread.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext*) {}
    // Draws the part of the view inside updateRect and marks it clean.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

#if LOWTIDE_OLD_KIT
    // A whole click, from the press until the buttons change: a view that
    // takes it follows the mouse itself (CDrawContext::getMouseLocation and
    // getMouseButtons). where is in the coordinates of the view's container,
    // and so is every position the context reads; buttons -1 means the
    // buttons held now. The view does nothing with it.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
#else
    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
#endif
    virtual bool hitTest(const CPoint& where, const long& buttons);

    virtual void setDirty(bool val = true) { dirty.store(val); }
    virtual bool isDirty() const { return dirty.load(); }
    // Redraws the view now when it is shown in its frame; otherwise marks it
    // for the next redraw. User-interface thread only: other threads mark the
    // view with setDirty and leave the drawing to the frame's idle.
    virtual void invalid();

    virtual void setMouseEnabled(bool enable) { mouseEnabled = enable; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setTransparency(bool val) { transparencyEnabled = val; }
    bool getTransparency() const { return transparencyEnabled; }

    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    virtual void setViewSize(const CRect& rect) { size = rect; }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }

    // The view keeps a reference to its background image.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background; }

    CFrame* getFrame() const { return parentFrame; }
    virtual void setFrame(CFrame* frame) { parentFrame = frame; }
    CViewContainer* getParentView() const { return parentView; }
    void setParentView(CViewContainer* parent) { parentView = parent; }
    VSTGUIEditorInterface* getEditor() const;

    virtual bool isContainer() const { return false; }

protected:
    CRect size;
    CFrame* parentFrame;
    CViewContainer* parentView;
    CBitmap* background;
    bool mouseEnabled;
    bool transparencyEnabled;

private:
    std::atomic<bool> dirty;
};
