#pragma once

// Reference counting shared by bitmaps and views. A new object holds one
// reference; forget() deletes it when the last one goes. Objects are made
// with new and counted on the user-interface thread only (the plug-in
// bundle, which editors on any thread share, is counted under a lock).
class CBaseObject {
public:
    CBaseObject() : nbReference(1) {}
    virtual ~CBaseObject() {}

    void remember() { ++nbReference; }
    void forget()
    {
        if (--nbReference <= 0)
            delete this;
    }
    long getNbReference() const { return nbReference; }

private:
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    long nbReference;
};
