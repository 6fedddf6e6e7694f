#pragma once

#include "platform/gui/CVerticalSwitch.h"

// The kit's vertical switch behind the editor's click filter, upside down:
// the top position gives 1 and the bottom one 0, so that a strip's last
// image stands for the top position.
class CMyVerticalSwitch : public CVerticalSwitch {
public:
    CMyVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                      long heightOfOneImage, long iMaxPositions, CBitmap* background, const CPoint& offset);
    ~CMyVerticalSwitch() override;

#if LOWTIDE_OLD_KIT
    // The older kit's switch, inverted: a command-click sets the default and
    // ends there; otherwise the switch follows the mouse for as long as the
    // buttons of the press are held, inside one edit.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // Reports and redraws only when the position changes.
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
#endif

private:
    // The value of the position at where, counted from the bottom.
    float invertedValueAt(const CPoint& where) const;
};
