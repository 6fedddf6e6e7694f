#pragma once

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControlListener.h"

#include "dsp/ParameterIndex.h"

#include <atomic>

class CControl;
class CDrawContext;
class CMovieBitmap;
class CMyKickButton;
class CTextLabel;
class CViewContainer;

// The plug-in's editor: a frame of the size of the main panel's image, with
// the main panel (one control per host parameter, tagged with its index, the
// clip LED and the About button) or the About panel (the version and a way
// back). The editor is the listener of every control on both panels.
//
// open, idle, close and the controls' reports come on the user-interface
// thread. setParameter comes on whatever thread set the parameter, also the
// host's audio thread: it only hands values and dirty marks to the controls,
// takes no lock and never waits; close waits for the calls that are inside
// the frame to leave it before tearing the frame down, and open makes sure
// that no value stored while it builds the panels is missed.
class EffectEditor : public AEffGUIEditor, public CControlListener {
public:
    // Tags of the two panel buttons; every other control's tag is its parameter index.
    static const long kAboutTag = 34;
    static const long kBackTag = 35;
    static const int kNumParamControls = kNumParams;

    explicit EffectEditor(AudioEffect* effect);
    ~EffectEditor() override;

    // Builds the frame inside ptr (on Linux an X11 window id; none builds an
    // offscreen frame), both panels and every control anew, seeded from the
    // effect; shows the main panel.
    bool open(void* ptr) override;
    void close() override;
    // Polls the clip indicator, then redraws what is dirty.
    void idle() override;
    // The effect has stored a parameter: the control shows what the effect
    // now reports, whatever value came with the call.
    void setParameter(VstInt32 index, float value) override;
#if LOWTIDE_OLD_KIT
    // The older kit passes the click's drawing context too; it is not needed here.
    void valueChanged(CDrawContext* context, CControl* control) override;
#else
    void valueChanged(CControl* control) override;
#endif

    void showGui();
    void showAbout();

    // What open made; null before the first open. Read while the editor is open.
    CViewContainer* getMainPage() const { return mainPage; }
    CViewContainer* getAboutPage() const { return aboutPage; }
    CControl* getParamControl(int index) const;
    CMovieBitmap* getClipLed() const { return clipLed; }
    CMyKickButton* getAboutButton() const { return aboutButton; }
    CMyKickButton* getBackButton() const { return backButton; }
    CTextLabel* getVersionLabel() const { return versionLabel; }

private:
    // setParameter's way into the frame: false while the editor is closed.
    bool enterFrame();
    void leaveFrame();

    CViewContainer* mainPage;
    CControl* paramControl0;
    CControl* paramControl1;
    CControl* paramControl2;
    CControl* paramControl3;
    CControl* paramControl4;
    CControl* paramControl5;
    CControl* paramControl6;
    CControl* paramControl7;
    CControl* paramControl8;
    CMovieBitmap* clipLed;
    CControl* paramControl9;
    CControl* paramControl10;
    CControl* paramControl11;
    CControl* paramControl12;
    CControl* paramControl13;
    CControl* paramControl14;
    CControl* paramControl15;
    CControl* paramControl16;
    CControl* paramControl17;
    CControl* paramControl18;
    CControl* paramControl19;
    CMyKickButton* aboutButton;
    CViewContainer* aboutPage;
    CMyKickButton* backButton;
    CTextLabel* versionLabel;

    // Bit 0: the frame and its controls exist. The bits above count the
    // setParameter calls inside them.
    std::atomic<unsigned> frameUsers;
    // setParameter calls for each host parameter, open or not: open reads
    // again the values that changed while it built the panels.
    std::atomic<unsigned> parameterChanges[kNumParamControls];

    static CControl* EffectEditor::* const paramControls[kNumParamControls];
};
