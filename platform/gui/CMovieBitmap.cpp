/*
 * Draws the one image of a strip that the current value selects; with no mouse handling of its
 * own, it only shows a value set from elsewhere.
 */
#include "platform/gui/CMovieBitmap.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset)
{
}

CMovieBitmap::~CMovieBitmap() {}

void CMovieBitmap::draw(CDrawContext* context)
{
    drawSubImage(context, background, subImageIndex(getValue(), subPixmaps), heightOfOneImage, offset);
}
