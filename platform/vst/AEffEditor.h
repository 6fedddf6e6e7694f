#pragma once

#include "platform/vst/AEffect.h"

class AudioEffect;

// Base of a plug-in's editor. Constructing one registers it with its effect,
// which from then on owns it and deletes it in its own destructor. An editor
// that goes while still registered (its constructor failed) unregisters, so
// the effect never deletes it a second time.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor();

    virtual AudioEffect* getEffect() { return effect; }
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* ptr)
    {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}

protected:
    AudioEffect* effect;
    void* systemWindow;
};
