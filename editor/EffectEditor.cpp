/*
 * Builds the plug-in's two panels from a table and keeps their controls in step with the effect. A
 * user's move goes from the control through valueChanged to the effect; a stored parameter comes
 * back through setParameter, possibly on another thread. The two directions meet in frameUsers,
 * which lets setParameter in only while the frame stands, and in parameterChanges, which tells
 * open what changed during building. Both panels live from open to close, and switching between
 * them only attaches one and detaches the other.
 */
#include "editor/EffectEditor.h"

#include "editor/CMyKickButton.h"
#include "editor/CMyOnOffButton.h"
#include "editor/CMyVerticalSwitch.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"
#include "platform/vst/AudioEffect.h"

#include "dsp/ParameterIndex.h"

#include <thread>

namespace {

// What differs between the bundles' builds of the editor is kept here.
#if LOWTIDE_RTAS_BUILD
const char* const kVersionText = "1.2";
const long kSliderHandleImage = 141;
#else
const char* const kVersionText = "1.3";
const long kSliderHandleImage = 167;
#endif

const long kMainBackgroundImage = 128;
const long kAboutBackgroundImage = 163;
const long kBackButtonImage = 164;

const unsigned kFrameOpen = 1;
// The step of the user count, which leaves bit 0 alone: an open frame with two calls inside reads
// 1 + 2 * 2 = 5.
const unsigned kOneUser = 2;

// Selects the class in makeControl and the place where open keeps the control: the LED and the
// kick button have members of their own, the others go through paramControls.
enum class Kind { Knob, Switch, OnOff, Led, Slider, Kick };

// One control of the main panel, in the order of creation and addView.
// Film strips and switches: subImages images of the control's height;
// switches have as many positions as images.
struct ControlRow {
    Kind kind;
    // For all kinds but Led and Kick this also indexes paramControls, so it must lie below
    // kNumParamControls.
    long tag;
    long image;
    CRect rect;
    // Read for knobs, switches and the LED only. The gain knob, 50 pixels high with 76 images,
    // needs a strip of 3800 pixels.
    long subImages;
};

// The kEqOutputParam row must stay the last slider: open gives up its handle reference there, and
// a slider after it would load a second handle that is never released.
const ControlRow kMainPanel[] = {
    {Kind::Knob, kGainParam, 129, CRect(16, 11, 66, 61), 76},
    {Kind::Switch, kBoostParam, 130, CRect(66, 11, 102, 61), 2},
    {Kind::Knob, kBassParam, 131, CRect(106, 11, 156, 61), 76},
    {Kind::Knob, kMidsParam, 132, CRect(156, 11, 206, 61), 76},
    {Kind::Knob, kMidFreqParam, 133, CRect(211, 16, 251, 56), 76},
    {Kind::Knob, kTrebleParam, 134, CRect(256, 11, 306, 61), 76},
    {Kind::OnOff, kBrightParam, 135, CRect(306, 16, 326, 36), 2},
    {Kind::OnOff, kDeepParam, 136, CRect(306, 36, 326, 56), 2},
    {Kind::Knob, kDriveParam, 137, CRect(386, 11, 436, 61), 76},
    {Kind::Led, kClipLedParam, 138, CRect(436, 41, 456, 61), 2},
    {Kind::Knob, kLimiterParam, 139, CRect(461, 16, 501, 56), 76},
    {Kind::OnOff, kEqEnableParam, 140, CRect(436, 76, 456, 96), 2},
    {Kind::Slider, kEqBand1Param, 142, CRect(251, 76, 271, 156), 0},
    {Kind::Slider, kEqBand2Param, 143, CRect(271, 76, 291, 156), 0},
    {Kind::Slider, kEqBand3Param, 144, CRect(291, 76, 311, 156), 0},
    {Kind::Slider, kEqBand4Param, 145, CRect(311, 76, 331, 156), 0},
    {Kind::Slider, kEqBand5Param, 146, CRect(331, 76, 351, 156), 0},
    {Kind::Slider, kEqBand6Param, 147, CRect(351, 76, 371, 156), 0},
    {Kind::Slider, kEqBand7Param, 148, CRect(371, 76, 391, 156), 0},
    {Kind::Slider, kEqOutputParam, 149, CRect(401, 76, 421, 156), 0},
    {Kind::Switch, kCabinetSelectParam, 150, CRect(426, 101, 462, 151), 3},
    {Kind::Kick, EffectEditor::kAboutTag, 162, CRect(465, 68, 513, 79), 2},
};

// The sliders' handle travels between these tops, in panel coordinates.
const long kSliderTopEnd = 78;
// The handle's top therefore moves over 150 - 78 = 72 pixels.
const long kSliderBottomEnd = 150;

const CRect kBackButtonRect(442, 7, 512, 26);
const CRect kVersionLabelRect(414, 69, 471, 97);

// Must name the same parameters as the OnOff rows of kMainPanel, because setParameter uses it to
// choose how a control is updated.
bool isOnOffParameter(VstInt32 index)
{
    return index == kBrightParam || index == kDeepParam || index == kEqEnableParam;
}

// Returns a new control that the caller must place in a view. The handle is used by sliders only
// and may be null for every other kind.
CControl* makeControl(const ControlRow& row, CControlListener* listener, CBitmap* image, CBitmap* handle)
{
    const CPoint offset(0, 0);
    const long height = row.rect.height();
    switch (row.kind) {
    case Kind::Knob:
        return new CAnimKnob(row.rect, listener, row.tag, row.subImages, height, image, offset);
    case Kind::Switch:
        return new CMyVerticalSwitch(row.rect, listener, row.tag, row.subImages, height, row.subImages, image,
                                     offset);
    case Kind::OnOff:
        return new CMyOnOffButton(row.rect, listener, row.tag, image, 0);
    case Kind::Led:
        return new CMovieBitmap(row.rect, listener, row.tag, row.subImages, height, image, offset);
    case Kind::Slider:
        return new CVerticalSlider(row.rect, listener, row.tag, kSliderTopEnd, kSliderBottomEnd, handle, image,
                                   offset, kBottom);
    case Kind::Kick:
        return new CMyKickButton(row.rect, listener, row.tag, height, image, offset);
    }
    return nullptr;
}

}  // namespace

// Maps a parameter index to its named member, so the order here is the order of the indices. An
// entry left out would become a null member pointer, which open and getParamControl would then
// follow.
CControl* EffectEditor::* const EffectEditor::paramControls[kNumParamControls] = {
    &EffectEditor::paramControl0,  &EffectEditor::paramControl1,  &EffectEditor::paramControl2,
    &EffectEditor::paramControl3,  &EffectEditor::paramControl4,  &EffectEditor::paramControl5,
    &EffectEditor::paramControl6,  &EffectEditor::paramControl7,  &EffectEditor::paramControl8,
    &EffectEditor::paramControl9,  &EffectEditor::paramControl10, &EffectEditor::paramControl11,
    &EffectEditor::paramControl12, &EffectEditor::paramControl13, &EffectEditor::paramControl14,
    &EffectEditor::paramControl15, &EffectEditor::paramControl16, &EffectEditor::paramControl17,
    &EffectEditor::paramControl18, &EffectEditor::paramControl19,
};

EffectEditor::EffectEditor(AudioEffect* effect)
    : AEffGUIEditor(effect),
      mainPage(nullptr),
      paramControl0(nullptr),
      paramControl1(nullptr),
      paramControl2(nullptr),
      paramControl3(nullptr),
      paramControl4(nullptr),
      paramControl5(nullptr),
      paramControl6(nullptr),
      paramControl7(nullptr),
      paramControl8(nullptr),
      clipLed(nullptr),
      paramControl9(nullptr),
      paramControl10(nullptr),
      paramControl11(nullptr),
      paramControl12(nullptr),
      paramControl13(nullptr),
      paramControl14(nullptr),
      paramControl15(nullptr),
      paramControl16(nullptr),
      paramControl17(nullptr),
      paramControl18(nullptr),
      paramControl19(nullptr),
      aboutButton(nullptr),
      aboutPage(nullptr),
      backButton(nullptr),
      versionLabel(nullptr),
      frameUsers(0),
      parameterChanges()
{
    frame = nullptr;
    // Loaded only to measure it, so that rect holds the editor's size before the first open.
    CBitmap* background = new CBitmap(kMainBackgroundImage);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(background->getHeight());
    rect.right = static_cast<VstInt16>(background->getWidth());
    background->forget();
    setKnobMode(kLinearMode);
}

EffectEditor::~EffectEditor()
{
    // A host that ends the plug-in with its editor open would otherwise leave
    // the editor's window in its own.
    if (frame)
        close();
}

// An index out of range gives null, which lets setParameter pass on the host's index unchecked.
CControl* EffectEditor::getParamControl(int index) const
{
    if (index < 0 || index >= kNumParamControls)
        return nullptr;
    return this->*paramControls[index];
}

bool EffectEditor::open(void* ptr)
{
    // A second open without close starts again in the new parent.
    if (frame)
        close();
    AEffGUIEditor::open(ptr);

    CBitmap* background = new CBitmap(kMainBackgroundImage);
    const CRect size(0, 0, background->getWidth(), background->getHeight());
    // Stays in a local while the panels are built; frame and the open bit are set once every
    // control pointer is in place.
    CFrame* newFrame = new CFrame(size, ptr, this);

    CBitmap* aboutBackground = new CBitmap(kAboutBackgroundImage);
    aboutPage = new CViewContainer(size, newFrame, aboutBackground);
    CBitmap* backImage = new CBitmap(kBackButtonImage);
    backButton = new CMyKickButton(kBackButtonRect, this, kBackTag, kBackButtonRect.height(), backImage, CPoint(0, 0));
    aboutPage->addView(backButton);
    versionLabel = new CTextLabel(kVersionLabelRect, kVersionText, nullptr, 0);
    versionLabel->setFont(kNormalFontVeryBig);
    versionLabel->setFontColor(MakeCColor(255, 255, 255, 255));
    versionLabel->setTransparency(true);
    aboutPage->addView(versionLabel);
    // The views hold their own references to the images, so open gives back the ones it got from
    // new.
    backImage->forget();
    aboutBackground->forget();

    mainPage = new CViewContainer(size, newFrame, background);
    unsigned seen[kNumParamControls] = {};
    CBitmap* handle = nullptr;
    for (const ControlRow& row : kMainPanel) {
        // Loaded at the first slider row and shared by all the sliders.
        if (row.kind == Kind::Slider && !handle)
            handle = new CBitmap(kSliderHandleImage);
        CBitmap* image = new CBitmap(row.image);
        CControl* control = makeControl(row, this, image, handle);
        image->forget();
        if (row.kind == Kind::Led)
            clipLed = static_cast<CMovieBitmap*>(control);
        else if (row.kind == Kind::Kick)
            aboutButton = static_cast<CMyKickButton*>(control);
        else
            this->*paramControls[row.tag] = control;
        if (row.tag == kEqOutputParam) {
            // The last slider: the handle now lives on in the eight sliders alone.
            handle->forget();
            handle = nullptr;
        }
        // The About button stands for no parameter, so there is no value to fetch for it.
        if (row.kind != Kind::Kick) {
            // The count is read before the value. A change that falls between the two then shows
            // as a moved count and is fetched again below; in the opposite order it would be lost.
            if (row.tag < kNumParamControls)
                seen[row.tag] = parameterChanges[row.tag].load();
            control->setValue(effect->getParameter(static_cast<VstInt32>(row.tag)));
            control->setDefaultValue(1.0f);
        }
        mainPage->addView(control);
    }

    // Must be set before the open bit, since a setParameter call that gets in uses frame at once.
    frame = newFrame;
    // From here other threads may enter. The loop below repeats for a control until its count
    // stands still: with 3 seen and 5 now, it fetches the value again and takes 5 as seen.
    frameUsers.fetch_or(kFrameOpen);
    background->forget();
    // A value stored while the panels were built reached no control; from
    // here on setParameter takes every change to its control itself.
    for (int i = 0; i < kNumParamControls; ++i)
        for (unsigned now; (now = parameterChanges[i].load()) != seen[i]; seen[i] = now)
            getParamControl(i)->setValue(effect->getParameter(i));

    showGui();
    return true;
}

void EffectEditor::close()
{
    // Makes a close without an open frame do nothing.
    if (!frame)
        return;
    // No setParameter enters from now on; the ones inside finish their few
    // stores before anything they touch goes.
    frameUsers.fetch_and(~kFrameOpen);
    // With the open bit cleared the count can only fall, for example 4, 2, 0, so the wait ends
    // once the calls inside have left.
    while (frameUsers.load() != 0)
        std::this_thread::yield();

    // Detaches the visible page without releasing it, so that the two calls below release each
    // page exactly once, whichever was showing.
    frame->removeAll(false);
    aboutPage->forget();
    mainPage->forget();
    delete frame;
    // The destructor, open and idle take a null frame to mean closed.
    frame = nullptr;
    AEffGUIEditor::close();
}

void EffectEditor::showGui()
{
    frame->removeAll(false);
    frame->addView(mainPage);
    frame->setDirty(true);
}

// The main panel's controls stay alive while hidden, and setParameter goes on updating them, so
// they are current when showGui brings them back.
void EffectEditor::showAbout()
{
    frame->removeAll(false);
    frame->addView(aboutPage);
    frame->setDirty(true);
}

void EffectEditor::idle()
{
    // Some hosts idle an editor that is not open.
    if (!frame)
        return;
    const float clip = effect->getParameter(kClipLedParam);
    // The LED holds a copy of the last value polled, so an unchanged value causes no redraw.
    if (clip != clipLed->getValue()) {
        clipLed->setValue(clip);
        frame->setDirty(true);
    }
    AEffGUIEditor::idle();
}

// Sequentially consistent throughout: with the controls' values, these
// counts and marks order every hand-over between open and setParameter.
bool EffectEditor::enterFrame()
{
    // Testing the open bit and counting up must be one atomic step, such as 1 to 3; otherwise
    // close could clear the bit and find no users in between. A failed exchange reloads seen, and
    // the bit is tested again.
    unsigned seen = frameUsers.load();
    do {
        if (!(seen & kFrameOpen))
            return false;
    } while (!frameUsers.compare_exchange_weak(seen, seen + kOneUser));
    return true;
}

// Owed exactly once for each enterFrame that returned true; a missing call would keep close
// waiting for ever.
void EffectEditor::leaveFrame()
{
    frameUsers.fetch_sub(kOneUser);
}

void EffectEditor::setParameter(VstInt32 index, float)
{
    // Counted before trying to enter: a call turned away while open is still building leaves a
    // moved count, which makes open fetch the value again.
    if (index >= 0 && index < kNumParamControls)
        parameterChanges[index].fetch_add(1);
    if (!enterFrame())
        return;
    const float stored = effect->getParameter(index);
    CControl* control = getParamControl(index);
    if (control && isOnOffParameter(index)) {
        // The opposite old value makes the button redraw even when it already showed this state.
        const float on = stored >= 0.5f ? 1.0f : 0.0f;
        // A stored 0.7 gives the value 1 and the old value 0.
        control->setValue(on);
        control->setOldValue(1.0f - on);
    } else if (control) {
        control->setValue(stored);
    }
    frame->setDirty(true);
    // Must come last, since close may delete the frame and its controls as soon as the count
    // reaches zero.
    leaveFrame();
}

#if LOWTIDE_OLD_KIT
void EffectEditor::valueChanged(CDrawContext*, CControl* control)
#else
void EffectEditor::valueChanged(CControl* control)
#endif
{
    const long tag = control->getTag();
    // The panel buttons' tags are not parameter indices and must not reach the effect. The
    // reporting button sits on the page being detached, and survives because removeAll(false)
    // keeps that page.
    if (tag == kAboutTag) {
        showAbout();
        return;
    }
    if (tag == kBackTag) {
        showGui();
        return;
    }
    // The automated form also tells the host, so that it can record the move.
    effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->setDirty(true);
    frame->setDirty(true);
}
