#pragma once

#include <string>

typedef struct _XDisplay Display;

// A top-level X11 window that holds a plug-in's editor: fixed in size, named
// for the plug-in, and with the window manager's close button reported as a
// request to close instead of ending the process.
class EditorWindow {
public:
    EditorWindow() = default;
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // On the display that DISPLAY names; false with the reason when there is none.
    bool create(const std::string& title, int width, int height, std::string& error);
    void destroy();

    // The window id, as an editor's open takes it.
    unsigned long id() const { return window; }
    int width() const { return w; }
    int height() const { return h; }
    void resize(int width, int height);
    // Maps the window and returns once the server has mapped it.
    void show();

    // The connection's file descriptor, to wait on for events.
    int connection() const;
    // Handles what has arrived; false once the window has been asked to
    // close or is gone.
    bool handleEvents();

    // The window's content, the editor's child windows included, as a PNG.
    bool writePng(const std::string& path, std::string& error);

private:
    Display* display = nullptr;
    unsigned long window = 0;
    unsigned long deleteAtom = 0;
    int w = 0;
    int h = 0;
    bool closing = false;
};
