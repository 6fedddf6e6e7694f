#include "editor/CMyVerticalSwitch.h"

#include "editor/shouldIgnoreMouseDown.h"

#include "platform/gui/CDrawContext.h"

CMyVerticalSwitch::CMyVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                                     long heightOfOneImage, long iMaxPositions, CBitmap* background,
                                     const CPoint& offset)
    : CVerticalSwitch(size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions, background, offset)
{
}

CMyVerticalSwitch::~CMyVerticalSwitch() {}

float CMyVerticalSwitch::invertedValueAt(const CPoint& where) const
{
    // The pitch is worked out anew for every move, not taken from the press.
    return 1.0f - valueAt(where, positionPitch());
}

#if LOWTIDE_OLD_KIT
void CMyVerticalSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    buttons = context->resolveButtons(buttons);
    if (shouldIgnoreMouseDown(this, where, buttons))
        return;
    // A command-click's default value (1.0 on the panels) is not inverted.
    if (!beginClickWithDefault(context, buttons))
        return;
    trackMouse(context, where, buttons, [this, context](const CPoint& at) {
        setValue(invertedValueAt(at));
        reportIfDirty(context);
    });
    endEdit();
}
#else
CMouseEventResult CMyVerticalSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    if (shouldIgnoreMouseDown(this, where, buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The kit's press starts the edit, applies a command-click's default
    // (not inverted) and otherwise goes on to onMouseMoved below.
    return CVerticalSwitch::onMouseDown(where, buttons);
}

CMouseEventResult CMyVerticalSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    setValue(invertedValueAt(where));
    reportIfDirty();
    return kMouseEventHandled;
}
#endif
