/*
 * Builds both panels out of numbered bundle images, so a bundle holding them must be installed
 * first. The main panel is driven by a table: each row names a kind of control, and the builder
 * turns it into the matching class, sets its value and adds it to the panel. The about panel is
 * small enough to be written out directly. Both builders return a panel that has not yet been
 * added to the frame, which is left to the caller. Images are reference counted, so each builder
 * drops its own reference once the controls have theirs.
 */
#pragma once

// The editor's two panels as the kit's plain controls at their rectangles,
// with the images of a bundle: enough to look at the images in place and to
// drive real controls in a real window. The editor itself builds the same
// panels from its own controls.

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CVerticalSwitch.h"
#include "platform/gui/CViewContainer.h"

#include <vector>

namespace kit {

enum class Kind { Knob, Switch, OnOff, Led, Slider, Kick };

struct PanelControl {
    Kind kind;
    // Passed to the control for its listener. It is not the row's index: the Led at index 9 has
    // tag 22.
    long tag;
    // Bundle number of the control's own image; for a slider this is the background, as the handle
    // is shared.
    long image;
    CRect rect;
    // The builder reads this only for switches; knobs and the Led get their counts from the switch
    // statement.
    long subImages;  // film strips and switches; positions of a switch
};

inline const std::vector<PanelControl>& mainPanelControls()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<PanelControl> rows = {
        {Kind::Knob, 0, 129, CRect(16, 11, 66, 61), 76},      {Kind::Switch, 1, 130, CRect(66, 11, 102, 61), 2},
        {Kind::Knob, 2, 131, CRect(106, 11, 156, 61), 76},    {Kind::Knob, 3, 132, CRect(156, 11, 206, 61), 76},
        {Kind::Knob, 4, 133, CRect(211, 16, 251, 56), 76},    {Kind::Knob, 5, 134, CRect(256, 11, 306, 61), 76},
        {Kind::OnOff, 6, 135, CRect(306, 16, 326, 36), 2},    {Kind::OnOff, 7, 136, CRect(306, 36, 326, 56), 2},
        {Kind::Knob, 8, 137, CRect(386, 11, 436, 61), 76},    {Kind::Led, 22, 138, CRect(436, 41, 456, 61), 2},
        {Kind::Knob, 9, 139, CRect(461, 16, 501, 56), 76},    {Kind::OnOff, 10, 140, CRect(436, 76, 456, 96), 2},
        {Kind::Slider, 11, 142, CRect(251, 76, 271, 156), 0}, {Kind::Slider, 12, 143, CRect(271, 76, 291, 156), 0},
        {Kind::Slider, 13, 144, CRect(291, 76, 311, 156), 0}, {Kind::Slider, 14, 145, CRect(311, 76, 331, 156), 0},
        {Kind::Slider, 15, 146, CRect(331, 76, 351, 156), 0}, {Kind::Slider, 16, 147, CRect(351, 76, 371, 156), 0},
        {Kind::Slider, 17, 148, CRect(371, 76, 391, 156), 0}, {Kind::Slider, 18, 149, CRect(401, 76, 421, 156), 0},
        {Kind::Switch, 19, 150, CRect(426, 101, 462, 151), 3}, {Kind::Kick, 34, 162, CRect(465, 68, 513, 79), 2},
    };
    return rows;
}

// The main panel with every control of the table, each set to values[i] of
// its row (or 0); the panel keeps the controls, controls[i] points to row i's.
inline CViewContainer* buildMainPanel(CFrame* frame, CControlListener* listener, const std::vector<float>& values,
                                      std::vector<CControl*>& controls)
{
    CBitmap* background = new CBitmap(128);
    // The panel takes its size from the background image.
    const CRect all(0, 0, background->getWidth(), background->getHeight());
    CViewContainer* panel = new CViewContainer(all, frame, background);
    background->forget();
    CBitmap* handle = new CBitmap(167);
    const std::vector<PanelControl>& rows = mainPanelControls();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PanelControl& row = rows[i];
        CBitmap* image = new CBitmap(row.image);
        const CRect& r = row.rect;
        // One sub-image is as tall as its control: the first knob runs from 11 to 61, so each step
        // in its strip is 50 pixels.
        const CCoord h = r.height();
        CControl* c = nullptr;
        switch (row.kind) {
        case Kind::Knob:
            c = new CAnimKnob(r, listener, row.tag, 76, h, image);
            break;
        case Kind::Switch:
            // The same count serves as the number of sub-images and the number of positions, so a
            // switch has one image per position.
            c = new CVerticalSwitch(r, listener, row.tag, row.subImages, h, row.subImages, image);
            break;
        case Kind::OnOff:
            c = new COnOffButton(r, listener, row.tag, image, 0);
            break;
        case Kind::Led:
            c = new CMovieBitmap(r, listener, row.tag, 2, h, image);
            break;
        case Kind::Slider:
            // Every slider row spans 76 to 156 vertically, so the same two limits, 78 and 150, fit
            // them all.
            c = new CVerticalSlider(r, listener, row.tag, 78, 150, handle, image, CPoint(0, 0), kBottom);
            break;
        case Kind::Kick:
            c = new CKickButton(r, listener, row.tag, h, image);
            break;
        }
        image->forget();
        // A kick button keeps the value it was constructed with; an entry in values for its row is
        // ignored.
        if (row.kind != Kind::Kick) {
            // values is indexed by row and not by tag, and may be shorter than the table.
            c->setValue(i < values.size() ? values[i] : 0.0f);
            c->setDefaultValue(1.0f);
        }
        panel->addView(c);
        // Appended, so controls must arrive empty for its indices to match the rows.
        controls.push_back(c);
    }
    // Released only after the loop, because every slider is built with this one handle.
    handle->forget();
    return panel;
}

inline CViewContainer* buildAboutPanel(CFrame* frame, CControlListener* listener)
{
    CBitmap* background = new CBitmap(163);
    CViewContainer* panel =
        new CViewContainer(CRect(0, 0, background->getWidth(), background->getHeight()), frame, background);
    background->forget();
    CBitmap* back = new CBitmap(164);
    // The sub-image height of 19 is the button's own height, 26 - 7.
    panel->addView(new CKickButton(CRect(442, 7, 512, 26), listener, 35, 19, back));
    back->forget();
    CTextLabel* version = new CTextLabel(CRect(414, 69, 471, 97), "1.3", nullptr, 0);
    version->setFont(kNormalFontVeryBig);
    version->setFontColor(MakeCColor(255, 255, 255, 255));
    // Lets the panel's background image show behind the text.
    version->setTransparency(true);
    panel->addView(version);
    return panel;
}

}  // namespace kit
