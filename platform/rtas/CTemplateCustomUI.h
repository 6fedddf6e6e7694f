#pragma once

#include "platform/rtas/RTASPlugIn.h"
#include "platform/vst/AEffect.h"

class AEffEditor;
class AEffGUIEditor;
class AudioEffect;

// The adapter kit's custom view: the plug-in window that holds the effect's
// editor. Its size is the plug-in's own, from GetEditorWindowRect, not the
// editor's getRect. Opening the window opens the editor inside it, the
// host's idle, draw requests and clicks go to the editor, and closing the
// window closes the editor when a window was set. Draw requests and clicks
// reach only an editor of the older GUI kit, whose editor base takes them.
class CTemplateCustomUI : public IPlugInView {
public:
    explicit CTemplateCustomUI(AudioEffect* effect);
    // Closes the editor when the window is still open.
    virtual ~CTemplateCustomUI();

    void GetRect(std::int16_t* left, std::int16_t* top, std::int16_t* right, std::int16_t* bottom) override;
    bool Open(void* window) override;
    void Idle() override;
    void Draw(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) override;
    void Mouse(std::int32_t x, std::int32_t y) override;
    void Close() override;

    // Defined by the plug-in: keeps the window's rectangle in windowRect and
    // writes it through the four pointers.
    virtual void GetEditorWindowRect(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                                     std::int16_t* bottom);

protected:
    AEffEditor* editor;  // the effect's, which owns it
    AEffGUIEditor* guiEditor;  // the same editor when it is the kit's; null otherwise
    ERect windowRect;
    void* window;  // the plug-in window the editor was opened in; null while closed
};
