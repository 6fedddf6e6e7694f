/*
 * Redraws one stderr line in place with a carriage return, and only when the whole percentage
 * changes.
 */
#include "host/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

// At 44100 Hz the bar needs more than 220500 frames.
Progress::Progress(sf_count_t total, long rate) : total(total), shown(isatty(2) && total > 5 * rate) {}

void Progress::update(sf_count_t done)
{
    if (!shown || total <= 0)
        return;
    const int percent = static_cast<int>(100 * done / total);
    if (percent == last)
        return;
    last = percent;
    // 55 percent fills 55 * 40 / 100 = 22 cells.
    const int width = 40, filled = percent * width / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), percent);
    std::fflush(stderr);
}

void Progress::finish()
{
    if (shown && last >= 0)
        std::fprintf(stderr, "\n");
}
