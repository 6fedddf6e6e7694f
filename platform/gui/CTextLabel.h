#pragma once

#include "platform/gui/CColor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"

#include <string>

// A line of text, centred unless told otherwise. Unless it is transparent it
// first draws its background colour, its image and (without kNoFrame) a
// frame; a transparent label draws only the text.
class CTextLabel : public CControl {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);
    ~CTextLabel() override;

    void setText(const char* text);
    const char* getText() const { return text.c_str(); }
    void setFont(CFontRef font) { this->font = font; }
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
    long getStyle() const { return style; }

    void draw(CDrawContext* context) override;

protected:
    std::string text;
    long style;
    CFontRef font;
    CColor fontColor;
    CColor backColor;
    CColor frameColor;
    CHoriTxtAlign horiAlign;
};
