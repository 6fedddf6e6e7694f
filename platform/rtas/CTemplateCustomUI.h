#pragma once

#include "platform/rtas/RTASPlugIn.h"
#include "platform/vst/AEffect.h"

class AEffEditor;
class AudioEffect;

// The adapter kit's custom view: the plug-in window that holds the effect's
// editor. Its size is the plug-in's own, from GetEditorWindowRect, not the
// editor's getRect.
class CTemplateCustomUI : public IPlugInView {
public:
    explicit CTemplateCustomUI(AudioEffect* effect);
    virtual ~CTemplateCustomUI();

    void GetRect(std::int16_t* left, std::int16_t* top, std::int16_t* right, std::int16_t* bottom) override;

    // Defined by the plug-in: keeps the window's rectangle in windowRect and
    // writes it through the four pointers.
    virtual void GetEditorWindowRect(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                                     std::int16_t* bottom);

    // Opening the window with the editor inside, idle, draw, mouse and close
    // belong here; they come with the editor.

protected:
    AEffEditor* editor;  // the effect's, which owns it
    ERect windowRect;
};
