/*
 * Draws a line of text over an optional panel of colour, image and frame. The constructor passes
 * no listener and tag -1, as the label has no changes to report.
 */
#include "platform/gui/CTextLabel.h"

#include "platform/gui/CBitmap.h"

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, long style)
    : CControl(size, nullptr, -1, background),
      style(style),
      font(kNormalFont),
      fontColor(kWhiteCColor),
      backColor(kBlackCColor),
      frameColor(kBlackCColor),
      horiAlign(kCenterText)
{
    setText(text);
}

CTextLabel::~CTextLabel() {}

void CTextLabel::setText(const char* newText)
{
    // A null text becomes an empty one; assigning a null pointer to std::string is undefined.
    text = newText ? newText : "";
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    if (!getTransparency()) {
        context->setFillColor(backColor);
        context->fillRect(size);
        if (background)
            background->draw(context, size, CPoint());
        // The frame comes last so that the image does not cover it.
        if (!(style & kNoFrame)) {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(text.c_str(), size, horiAlign);
}
