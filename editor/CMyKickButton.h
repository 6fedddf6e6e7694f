#pragma once

#include "platform/gui/CKickButton.h"

// The panels' kick buttons (About and back): the kit's button behind the
// editor's click filter.
class CMyKickButton : public CKickButton {
public:
    CMyKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                  CBitmap* background, const CPoint& offset);
    ~CMyKickButton() override;

#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
#endif
};
