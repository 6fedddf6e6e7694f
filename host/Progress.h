#pragma once

#include <sndfile.h>

// A progress bar on stderr for renders longer than five seconds of audio,
// shown only when stderr is a terminal.
class Progress {
public:
    Progress(sf_count_t total, long rate);
    void update(sf_count_t done);
    // Ends the bar's line, if one was drawn.
    void finish();

private:
    sf_count_t total;
    bool shown;
    int last = -1;
};
