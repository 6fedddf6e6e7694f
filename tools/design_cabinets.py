#!/usr/bin/python3
"""Designs the twelve 256-tap speaker-cabinet responses of LWTCabinet.

Writes dsp/LWTCabinetTable.cpp (the table LWTCabinet::h, 17 significant digits
so that every double round-trips) and docs/cabinet-responses.png (the magnitude
responses against their targets).

Each response is fitted on its own: a smooth magnitude target through the
cabinet's gains is made minimum-phase through the real cepstrum, which gives a
starting point with the right onset; a least-squares fit then moves taps 4..255
until the gains, the largest tap and the gain at 0 Hz match, with taps 0..3 held
at their given values and taps 4..255 scaled so that the energy is exactly 1.
The whole target is first lifted or lowered (by at most 0.3 dB) so that its
own energy is 1, and the classes between the lowest and the highest rate get
targets between those two cabinets' gains. The script writes nothing unless
every response passes check(). Runs agree to about 1e-14 in a tap, not to
the last bit (numpy's vector loops round by memory alignment, and the fit
carries that on), so a rerun rewrites many digits of the table harmlessly.

Run from anywhere: /usr/bin/python3 tools/design_cabinets.py
"""

import math
import os
import sys

import numpy as np
from scipy.interpolate import PchipInterpolator
from scipy.optimize import least_squares

TAPS = 256
RATES = [44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0]
NAMES = ["4x10", "1x15"]

# Gain points (Hz) at which the cabinets are characterised.
FREQS = np.array([50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 6000, 8000, 10000], dtype=float)

# dB at FREQS for the lowest and highest rate class, before the block's output factor.
GAINS = {
    (0, 0): [2.5, 6.5, 10.1, 10.7, 8.5, 6.1, 8.3, 5.1, -0.1, -11.1, -12.1, -18.3],
    (0, 5): [14.7, 14.7, 14.7, 14.6, 14.5, 13.8, 14.0, 12.1, 6.4, -1.7, -6.2, -11.6],
    (1, 0): [2.7, 7.5, 10.8, 9.9, 5.4, 0.5, 7.1, 8.2, -0.7, -15.6, -22.4, -18.7],
    (1, 5): [13.6, 13.6, 13.5, 13.3, 12.7, 11.2, 13.2, 14.6, 4.8, -8.9, -14.0, -13.9],
}

# Per (type, class): index of the largest tap, its value, sum of taps, taps 0..3.
SHAPE = {
    (0, 0): (6, 0.4863, 0.85, [0.010161, 0.034673, 0.084189, 0.175298]),
    (0, 1): (6, 0.4716, 1.07, [0.009799, 0.030724, 0.071447, 0.141636]),
    (0, 2): (11, 0.3598, 3.05, [0.007537, 0.014695, 0.025710, 0.041348]),
    (0, 3): (12, 0.3463, 3.34, [0.007264, 0.013474, 0.022769, 0.035723]),
    (0, 4): (23, 0.2603, 5.20, [0.005629, 0.007977, 0.010971, 0.014682]),
    (0, 5): (24, 0.2501, 5.43, [0.005451, 0.007518, 0.010107, 0.013273]),
    (1, 0): (5, 0.3839, 0.54, [0.009225, 0.040309, 0.116707, 0.260710]),
    (1, 1): (5, 0.3797, 0.85, [0.008918, 0.035502, 0.095927, 0.215144]),
    (1, 2): (9, 0.2938, 3.08, [0.006919, 0.016539, 0.030222, 0.052385]),
    (1, 3): (10, 0.2826, 3.32, [0.006682, 0.015129, 0.026593, 0.044382]),
    (1, 4): (18, 0.2207, 4.66, [0.005311, 0.008825, 0.012691, 0.017333]),
    (1, 5): (19, 0.2141, 4.81, [0.005167, 0.008300, 0.011694, 0.015668]),
}

# Above the last gain point the response keeps falling at this slope to a floor.
HIGH_SLOPE_DB_PER_OCTAVE = -24.0
HIGH_FLOOR_DB = -60.0
HIGH_WEIGHT = 1.0
# Late taps cost more than early ones, so the tail dies away.
TAIL_WEIGHT = 0.3
# The last taps are held down harder, so the cut at tap 255 is not a click.
END_WEIGHT = 20.0


def class_weight(t, c):
    """Where class c lies between classes 0 and 5, judged by its gain at 0 Hz.

    The intermediate classes have no gain points of their own; the same cabinet
    seen through a 256-tap window of intermediate length lies between the two,
    and its gain at 0 Hz says how far along it is."""
    d = [20.0 * math.log10(SHAPE[(t, k)][2]) for k in range(6)]
    return (d[c] - d[0]) / (d[5] - d[0])


def point_targets(t, c):
    w = class_weight(t, c)
    lo = np.array(GAINS[(t, 0)])
    hi = np.array(GAINS[(t, 5)])
    return (1.0 - w) * lo + w * hi


# How far the whole target may be lifted or lowered to give unit energy.
MAX_LEVEL_SHIFT_DB = 0.3


def raw_dense_target(t, c, f):
    """Smooth dB curve through the gain points, falling steeply above them."""
    pts = point_targets(t, c)
    interp = PchipInterpolator(np.log(FREQS), pts)
    out = np.empty_like(f)
    mid = (f >= FREQS[0]) & (f <= FREQS[-1])
    out[mid] = interp(np.log(f[mid]))
    low = f < FREQS[0]
    dc_db = 20.0 * math.log10(SHAPE[(t, c)][2])
    out[low] = dc_db + (pts[0] - dc_db) * (f[low] / FREQS[0])
    high = f > FREQS[-1]
    out[high] = np.maximum(pts[-1] + HIGH_SLOPE_DB_PER_OCTAVE * np.log2(f[high] / FREQS[-1]),
                           HIGH_FLOOR_DB)
    return out


def level_shift(t, c):
    """dB that brings the energy of the smooth target to 1 (Parseval), within
    MAX_LEVEL_SHIFT_DB: a unit-energy response cannot sit below its target
    everywhere, and the shortfall is better spread evenly than dumped into
    one resonance between two gain points."""
    fs = RATES[c]
    f = np.linspace(0.0, fs / 2.0, 20001)
    power = 10.0 ** (raw_dense_target(t, c, f) / 10.0)
    energy = np.trapz(power, f) / (fs / 2.0)
    shift = -10.0 * math.log10(energy)
    return max(-MAX_LEVEL_SHIFT_DB, min(MAX_LEVEL_SHIFT_DB, shift))


def dense_target(t, c, f):
    return raw_dense_target(t, c, f) + level_shift(t, c)


def min_phase_from_db(db_curve, nfft):
    """Minimum-phase impulse response of a magnitude given on nfft/2+1 bins."""
    logmag = db_curve * (math.log(10.0) / 20.0)
    full = np.concatenate([logmag, logmag[-2:0:-1]])
    cep = np.fft.ifft(full).real
    fold = np.zeros(nfft)
    fold[0] = cep[0]
    fold[1:nfft // 2] = 2.0 * cep[1:nfft // 2]
    fold[nfft // 2] = cep[nfft // 2]
    return np.fft.ifft(np.exp(np.fft.fft(fold))).real


def dft_matrix(f, fs):
    n = np.arange(TAPS)
    return np.exp(-2j * np.pi * np.outer(f, n) / fs)


def gains_db(h, mat):
    return 20.0 * np.log10(np.abs(mat @ h) + 1e-300)


class Fit:
    def __init__(self, t, c):
        self.t, self.c = t, c
        self.fs = RATES[c]
        self.peak_idx, self.peak_val, self.tap_sum, head = SHAPE[(t, c)]
        self.head = np.array(head)
        self.head_energy = float(np.sum(self.head ** 2))
        nyq = self.fs / 2.0
        self.pts = point_targets(t, c) + level_shift(t, c)
        self.m_pts = dft_matrix(FREQS, self.fs)
        self.f_mid = np.geomspace(30.0, FREQS[-1], 120)
        self.t_mid = dense_target(t, c, self.f_mid)
        # Between the gain points the curve is free to wander below 5 kHz (a
        # cabinet has its ripples), but above it must follow the fall.
        self.w_mid = np.where(self.f_mid < 5000.0, 1.0 / 2.0, 1.0 / 0.7)
        self.m_mid = dft_matrix(self.f_mid, self.fs)
        self.f_high = np.linspace(FREQS[-1], nyq, 160)[1:]
        self.t_high = dense_target(t, c, self.f_high)
        self.m_high = dft_matrix(self.f_high, self.fs)
        n = np.arange(TAPS)
        late = np.maximum(n - self.peak_idx, 0) / TAPS
        end = (np.maximum(n - self.peak_idx, 0) / (TAPS - 1 - self.peak_idx)) ** 6
        self.tail = np.diag(TAIL_WEIGHT * late + END_WEIGHT * end)

    def assemble(self, x):
        scale = math.sqrt((1.0 - self.head_energy) / float(np.dot(x, x)))
        return np.concatenate([self.head, scale * x])

    def residuals(self, x):
        h = self.assemble(x)
        p = self.peak_idx
        r = []
        r.append((gains_db(h, self.m_pts) - self.pts) / 0.05)
        r.append((gains_db(h, self.m_mid) - self.t_mid) * self.w_mid)
        r.append(np.maximum(gains_db(h, self.m_high) - self.t_high, 0.0) * HIGH_WEIGHT)
        r.append([(h[p] - self.peak_val) / 2e-6])
        r.append([(np.sum(h) - self.tap_sum) / 2e-4])
        # A steady rise up to the largest tap, and no tap after it as large.
        rise = h[4:p + 1] - h[3:p]
        r.append(np.maximum(0.02 * h[p] - rise, 0.0) / 1e-4)
        others = np.abs(np.delete(h, p))
        r.append(np.maximum(others - 0.97 * h[p], 0.0) / 1e-4)
        r.append(self.tail @ h)
        return np.concatenate([np.atleast_1d(np.asarray(v, dtype=float)) for v in r])

    def jacobian(self, x):
        h = self.assemble(x)
        p = self.peak_idx
        blocks = []

        def db_rows(mat):
            H = mat @ h
            g = 20.0 * np.log10(np.abs(H) + 1e-300)
            d = (20.0 / math.log(10.0)) * (np.conj(H)[:, None] * mat).real / (np.abs(H) ** 2)[:, None]
            return g, d

        _, d = db_rows(self.m_pts)
        blocks.append(d / 0.05)
        _, d = db_rows(self.m_mid)
        blocks.append(d * self.w_mid[:, None])
        g, d = db_rows(self.m_high)
        blocks.append(d * (g > self.t_high)[:, None] * HIGH_WEIGHT)
        row = np.zeros((1, TAPS))
        row[0, p] = 1.0 / 2e-6
        blocks.append(row)
        blocks.append(np.full((1, TAPS), 1.0 / 2e-4))
        rise = h[4:p + 1] - h[3:p]
        active = (0.02 * h[p] - rise) > 0.0
        d = np.zeros((p - 3, TAPS))
        for i in range(p - 3):
            if active[i]:
                d[i, p] += 0.02
                d[i, i + 4] -= 1.0
                d[i, i + 3] += 1.0
        blocks.append(d / 1e-4)
        idx = np.delete(np.arange(TAPS), p)
        others = np.abs(h[idx])
        active = (others - 0.97 * h[p]) > 0.0
        d = np.zeros((TAPS - 1, TAPS))
        for i in np.nonzero(active)[0]:
            d[i, idx[i]] = np.sign(h[idx[i]])
            d[i, p] -= 0.97
        blocks.append(d / 1e-4)
        blocks.append(self.tail)
        jh = np.vstack(blocks)[:, 4:]
        xx = float(np.dot(x, x))
        scale = math.sqrt((1.0 - self.head_energy) / xx)
        return scale * (jh - np.outer(jh @ x, x) / xx)

    def start(self):
        nfft = 8192
        f = np.arange(nfft // 2 + 1) * self.fs / nfft
        mp = min_phase_from_db(dense_target(self.t, self.c, f), nfft)[:TAPS]
        # The minimum-phase response starts too abruptly; delay it until its
        # largest tap sits where this cabinet's does.
        shift = self.peak_idx - int(np.argmax(np.abs(mp)))
        if shift > 0:
            mp = np.concatenate([np.zeros(shift), mp[:TAPS - shift]])
        mp = mp * np.sign(mp[np.argmax(np.abs(mp))])
        x = mp[4:].copy()
        x[x == 0.0] = 1e-6
        return x

    def run(self):
        x0 = self.start()
        sol = least_squares(self.residuals, x0, jac=self.jacobian, method="trf", x_scale="jac",
                            max_nfev=800, xtol=1e-12, ftol=1e-12, gtol=1e-12)
        return self.assemble(sol.x)


def check(t, c, h):
    """Figures a response must meet; returns a list of complaints."""
    p, peak, tap_sum, head = SHAPE[(t, c)]
    bad = []
    energy = 0.0
    for v in h:
        energy += v * v
    if abs(energy - 1.0) > 1e-14:
        bad.append("energy %.17g" % energy)
    for k in range(4):
        if abs(h[k] - head[k]) > 5e-7:
            bad.append("tap %d = %.7f" % (k, h[k]))
    if int(np.argmax(h)) != p or int(np.argmax(np.abs(h))) != p:
        bad.append("largest tap at %d" % int(np.argmax(np.abs(h))))
    if abs(h[p] - peak) > 5e-5:
        bad.append("largest tap %.6f" % h[p])
    if abs(np.sum(h) - tap_sum) > 5e-3:
        bad.append("sum %.4f" % np.sum(h))
    if np.any(h == 0.0):
        bad.append("zero tap")
    if np.any(np.diff(h[:p + 1]) <= 0.0):
        bad.append("no steady rise")
    tail = h[p + 1:]
    half = len(tail) // 2
    first, second = tail[:half], tail[half:]
    if np.max(np.abs(second)) >= 0.25 * np.max(np.abs(first)):
        bad.append("late tail too large")
    if np.sum(second ** 2) >= 0.05 * np.sum(first ** 2):
        bad.append("late tail too strong")
    g = gains_db(h, dft_matrix(FREQS, RATES[c]))
    above = gains_db(h, dft_matrix(np.geomspace(10500.0, RATES[c] / 2.0, 400), RATES[c]))
    # After the fall it may ring (cone break-up), but never back near the 5 kHz level.
    if np.max(above) >= g[8] - 6.0:
        bad.append("only %.1f dB below 5 kHz above 10 kHz" % (g[8] - np.max(above)))
    if c in (0, 5):
        err = g - np.array(GAINS[(t, c)])
        if np.max(np.abs(err)) > 0.5:
            bad.append("gain error %.2f dB" % np.max(np.abs(err)))
    else:
        lo = np.minimum(GAINS[(t, 0)], GAINS[(t, 5)]) - 0.5
        hi = np.maximum(GAINS[(t, 0)], GAINS[(t, 5)]) + 0.5
        if np.any(g < lo) or np.any(g > hi):
            bad.append("gains outside classes 0 and 5")
    return bad


def write_table(path, table):
    lines = []
    lines.append("// Generated by tools/design_cabinets.py; edit the script, not this file.")
    lines.append("#include \"dsp/LWTCabinet.h\"")
    lines.append("")
    lines.append("const double LWTCabinet::h[LWTCabinet::kResponses * LWTCabinet::kTaps] = {")
    for t in range(2):
        for c in range(6):
            lines.append("    // type %d (\"%s\"), class %d (%g Hz)" % (t, NAMES[t], c, RATES[c]))
            h = table[(t, c)]
            for i in range(0, TAPS, 4):
                lines.append("    " + " ".join("%.17g," % v for v in h[i:i + 4]))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def draw(path, table):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 1, figsize=(11, 10), sharex=True)
    colours = plt.cm.viridis(np.linspace(0.0, 0.9, 6))
    for t in range(2):
        ax = axes[t]
        for c in range(6):
            fs = RATES[c]
            f = np.geomspace(20.0, fs / 2.0, 1500)
            g = gains_db(table[(t, c)], dft_matrix(f, fs))
            ax.semilogx(f, g, color=colours[c], lw=1.4 if c in (0, 5) else 0.9,
                        label="class %d (%g kHz)" % (c, fs / 1000.0))
            if c in (0, 5):
                ax.errorbar(FREQS, GAINS[(t, c)], yerr=0.5, fmt="o", ms=4, capsize=3,
                            color=colours[c], mec="k", mew=0.6)
            else:
                ax.plot(FREQS, point_targets(t, c), "x", ms=4, color=colours[c])
        ax.set_title("Cabinet type %d (\"%s\"): gain before the output factor; "
                     "dots: target +-0.5 dB, crosses: interpolated targets" % (t, NAMES[t]))
        ax.set_ylabel("dB")
        ax.set_ylim(-70, 22)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(loc="lower left", fontsize=8)
    axes[1].set_xlabel("Hz")
    axes[1].set_xlim(20, 96000)
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def fit_one(key):
    return Fit(*key).run()


def main():
    from multiprocessing import Pool

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    keys = [(t, c) for t in range(2) for c in range(6)]
    with Pool(4) as pool:
        table = dict(zip(keys, pool.map(fit_one, keys)))
    failed = False
    for t in range(2):
        for c in range(6):
            h = table[(t, c)]
            bad = check(t, c, h)
            g = gains_db(h, dft_matrix(FREQS, RATES[c]))
            print("type %d class %d: %s" % (t, c, "ok" if not bad else "; ".join(bad)))
            print("   level %+.2f dB, gains " % level_shift(t, c) + " ".join("%+.2f" % v for v in g))
            failed = failed or bool(bad)
    if failed:
        print("some responses miss their figures; table not written", file=sys.stderr)
        return 1
    write_table(os.path.join(root, "dsp", "LWTCabinetTable.cpp"), table)
    draw(os.path.join(root, "docs", "cabinet-responses.png"), table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
