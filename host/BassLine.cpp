/*
 * Synthesizes a short tune by adding the notes of a fixed table into one double-precision buffer,
 * converted to floats at the end. A note is a sum of up to eight decaying sine harmonics with a
 * short fade at both ends. The result depends only on the sample rate.
 */
#include "host/BassLine.h"

#include <algorithm>
#include <cmath>

namespace {

struct Note {
    double start;     // seconds
    double length;    // seconds
    int midi;         // note number
    double velocity;  // 0..1
};

// Eight bars of a simple line in E at 120 beats per minute, with ghost notes.
const Note kNotes[] = {
    {0.00, 0.45, 28, 0.9}, {0.50, 0.20, 28, 0.5}, {0.75, 0.20, 31, 0.7}, {1.00, 0.45, 33, 0.9},
    {1.50, 0.45, 35, 0.8}, {2.00, 0.45, 28, 0.9}, {2.50, 0.20, 40, 0.6}, {2.75, 0.20, 38, 0.6},
    {3.00, 0.45, 35, 0.8}, {3.50, 0.45, 33, 0.8}, {4.00, 0.95, 26, 1.0}, {5.00, 0.45, 31, 0.8},
    {5.50, 0.45, 33, 0.9},
};

}  // namespace

std::vector<float> BassLine::render(double sampleRate)
{
    const double pi = 3.14159265358979323846;
    const std::size_t total = static_cast<std::size_t>(kSeconds * sampleRate);
    std::vector<double> mix(total, 0.0);
    for (const Note& note : kNotes) {
        // Note 69 is 440 Hz and twelve notes make an octave, so note 28 gives 440 * 2^(-41/12),
        // about 41.2 Hz.
        const double f0 = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
        const std::size_t begin = static_cast<std::size_t>(note.start * sampleRate);
        const std::size_t end = std::min(total, static_cast<std::size_t>((note.start + note.length) * sampleRate));
        for (std::size_t i = begin; i < end; ++i) {
            const double t = (i - begin) / sampleRate;
            const double left = (end - i) / sampleRate;
            // Finger-plucked string: harmonics that die away faster the higher they are.
            double s = 0.0;
            for (int h = 1; h <= 8; ++h) {
                // Harmonics above half the sample rate would alias. At 1000 Hz the limit is 450,
                // so note 40 (82.4 Hz) keeps five.
                if (f0 * h >= 0.45 * sampleRate)
                    break;
                s += std::exp(-t * (2.0 + 3.0 * h)) / h * std::sin(2.0 * pi * f0 * h * t);
            }
            // Ramps of 3 ms in and 10 ms out keep the note's edges from clicking.
            const double attack = std::min(1.0, t / 0.003);
            const double release = std::min(1.0, left / 0.01);
            mix[i] += 0.35 * note.velocity * attack * release * s;
        }
    }
    std::vector<float> out(total);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<float>(mix[i]);
    return out;
}
