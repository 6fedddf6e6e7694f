#pragma once

#include <sndfile.h>

#include <cstdio>

// Where one of our libsndfile virtual streams stands: its length and the
// position that seek moves as lseek moves a file's.
struct StreamPosition {
    sf_count_t length = 0;
    sf_count_t position = 0;

    // The new position; -1, without moving, for one before the start.
    sf_count_t seek(sf_count_t offset, int whence)
    {
        const sf_count_t from = whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0;
        if (from + offset < 0)
            return -1;
        position = from + offset;
        return position;
    }
};
