"""The six music loops, 1.ogg .. 6.ogg, synthesised with numpy.

Every track is a whole number of bars, built of 8-bar sections: the theme,
a variation of it, a bridge over other chords, a break where the drums and
the melody drop out and build up again, the theme's reprise with a
counter-melody, then more variations and bridges with melodies of their
own until the track lasts at least 90 s before it repeats.  Notes, drum
hits and the reverb are all written modulo the loop length, so whatever
rings past the end of the last bar (a release, a reverb tail) sounds again
over the first bar, exactly as it would when the game loops the track:
there is no seam.

Tones come from single-cycle wavetables built from harmonics below the
Nyquist limit of each note, so even the buzzy leads do not alias at
22050 Hz.  The mix is brought to a game's loudness and its peaks held
under what the shot sound leaves (mastering.py), and it is encoded with a
fixed Ogg serial number and quality, so the files are reproducible.
"""

import math
import os
import subprocess
import tempfile
from dataclasses import dataclass, field

import numpy as np

import mastering
from noise import band_noise

SR = 22050
TABLE = 2048
QUALITY = "3"            # oggenc -q: small files, clean enough for a handheld
SECTION_BARS = 8
MIN_SECONDS = 90.0

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "harmonic": [0, 2, 3, 5, 7, 8, 11],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
}


@dataclass
class Track:
    name: str
    bpm: float
    root: int                 # MIDI note of the key's tonic (bass octave)
    scale: str
    chords: list              # scale degree (0-based) per bar, cycled
    bridge: list              # the bridge's chords, cycled the same way
    lead: str                 # wavetable name of the melody voice
    bass: str
    drums: str                # drum pattern style
    pad: str                  # "pad", "arp" or "stabs"
    swing: float = 0.0        # delay of off-beat 16ths, as a fraction of a 16th
    seed: int = 1
    lead_octave: int = 2      # octaves above root for the melody
    density: float = 0.6      # how busy the melody is
    extras: dict = field(default_factory=dict)

    def form(self):
        """The sections, one letter each: Theme, Variation, Bridge, breaK,
        Reprise; after the first five, variations and bridges alternate
        until the track is long enough."""
        bar_seconds = 4 * 60.0 / self.bpm
        count = math.ceil(MIN_SECONDS / (SECTION_BARS * bar_seconds))
        letters = "TVBKR"
        while len(letters) < count:
            letters += "VB"[(len(letters) - 5) % 2]
        return letters[:max(count, 4)]


# Six moods: driving, laid-back, frantic, dreamy, cheerful, tense.
TRACKS = [
    Track("driving", 132, 45, "minor", [0, 5, 2, 6, 0, 5, 3, 4], [3, 4, 2, 5, 3, 4, 6, 4],
          lead="saw", bass="saw", drums="four", pad="arp", seed=11),
    Track("laid-back", 100, 41, "major", [0, 3, 4, 0, 5, 3, 1, 4], [3, 2, 5, 4, 3, 2, 1, 4],
          lead="triangle", bass="round", drums="backbeat", pad="stabs",
          swing=0.33, seed=22, density=0.5),
    Track("frantic", 156, 40, "minor", [0, 0, 5, 5, 3, 3, 4, 4], [5, 6, 3, 4, 5, 6, 4, 4],
          lead="square", bass="saw", drums="break", pad="arp", seed=33,
          density=0.75),
    Track("dreamy", 84, 38, "dorian", [0, 3, 0, 6, 2, 3, 4, 3], [2, 6, 3, 4, 2, 6, 1, 3],
          lead="bell", bass="round", drums="half", pad="pad", seed=44,
          density=0.45),
    Track("cheerful", 120, 43, "major", [0, 4, 5, 3, 0, 4, 3, 4], [3, 4, 2, 5, 3, 1, 4, 4],
          lead="pulse", bass="square", drums="chip", pad="arp", seed=55,
          density=0.7),
    Track("tense", 140, 37, "harmonic", [0, 0, 5, 4, 0, 0, 1, 4], [5, 5, 3, 4, 5, 5, 1, 4],
          lead="saw", bass="pulse", drums="four", pad="stabs", seed=66,
          density=0.55),
]


# ---------------------------------------------------------------- tones

def _harmonics(wave, n):
    """Amplitude per harmonic 1..n for a named waveform."""
    k = np.arange(1, n + 1, dtype=np.float64)
    if wave == "saw":
        return 1.0 / k
    if wave == "square":
        return np.where(k % 2 == 1, 1.0 / k, 0.0)
    if wave == "pulse":       # 25% duty
        return np.abs(np.sin(math.pi * k * 0.25)) / k
    if wave == "triangle":
        return np.where(k % 2 == 1, 1.0 / k ** 2, 0.0)
    if wave == "round":       # sine with a little warmth
        return np.where(k <= 3, 1.0 / 3.3 ** (k - 1), 0.0)
    if wave == "pad":         # soft, hollow
        return np.where(k % 2 == 1, 1.0 / k ** 1.6, 0.3 / k ** 2)
    raise ValueError(wave)


_tables = {}


def _table(wave, midi):
    """Single-cycle table with only the harmonics that stay below Nyquist."""
    key = (wave, midi)
    if key not in _tables:
        f = 440.0 * 2 ** ((midi - 69) / 12.0)
        n = max(1, min(40, int(0.45 * SR / f)))
        amp = _harmonics(wave, max(n, 3))[:n]
        ph = np.arange(TABLE) / TABLE * 2 * math.pi
        t = np.zeros(TABLE)
        for i, a in enumerate(amp):
            if a:
                t += a * np.sin((i + 1) * ph)
        t /= np.max(np.abs(t))
        _tables[key] = t
    return _tables[key]


def _osc(wave, midi, n, vibrato=0.0, detune=0.0):
    f = 440.0 * 2 ** ((midi - 69 + detune) / 12.0)
    t = np.arange(n) / SR
    inst = f * (1 + vibrato * np.sin(2 * math.pi * 5.5 * t) * np.clip(t / 0.25, 0, 1))
    phase = np.cumsum(inst) / SR
    idx = (phase * TABLE) % TABLE
    tab = _table(wave, midi)
    i0 = idx.astype(np.int64)
    frac = idx - i0
    return tab[i0] * (1 - frac) + tab[(i0 + 1) % TABLE] * frac


def _adsr(n, a, d, s, r, hold):
    """Envelope of n samples: attack, decay to sustain, hold, release."""
    env = np.zeros(n)
    a_n, d_n, h_n = int(a * SR), int(d * SR), int(hold * SR)
    t = np.arange(n)
    env = np.where(t < a_n, t / max(a_n, 1), 1.0)
    dec = np.clip((t - a_n) / max(d_n, 1), 0, 1)
    env = np.where(t >= a_n, 1 - (1 - s) * dec, env)
    rel = np.clip((t - h_n) / max(int(r * SR), 1), 0, 1)
    return env * np.where(t > h_n, (1 - rel) ** 2, 1.0)


def _bell(midi, n, hold):
    """Two-operator FM bell; the index stays low so the partials stay
    well under Nyquist."""
    f = 440.0 * 2 ** ((midi - 69) / 12.0)
    t = np.arange(n) / SR
    index = 1.6 * np.exp(-t * 5) * min(1.0, 2500.0 / f)
    mod = np.sin(2 * math.pi * f * 3.5 * t) * index
    return np.sin(2 * math.pi * f * t + mod) * np.exp(-t * 2.2)


def voice(kind, midi, dur):
    """Render one note of an instrument; returns a mono array (with tail)."""
    if kind == "bell":
        n = int((dur + 1.2) * SR)
        return _bell(midi, n, dur) * 0.8
    if kind in ("bass_saw", "bass_square", "bass_pulse", "bass_round"):
        wave = kind.split("_")[1]
        n = int((dur + 0.08) * SR)
        tone = _osc(wave, midi, n) * 0.7 + _osc("round", midi - 12, n) * 0.5
        return tone * _adsr(n, 0.005, 0.12, 0.7, 0.06, dur)
    if kind == "pad":
        n = int((dur + 0.6) * SR)
        tone = (_osc("pad", midi, n, detune=0.08) + _osc("pad", midi, n, detune=-0.08)) * 0.5
        return tone * _adsr(n, 0.25, 0.3, 0.8, 0.6, dur)
    if kind == "pluck":
        n = int((dur + 0.25) * SR)
        tone = _osc("triangle", midi, n) * 0.6 + _osc("saw", midi, n) * 0.25
        return tone * _adsr(n, 0.002, 0.15, 0.25, 0.2, dur)
    # melody voices
    n = int((dur + 0.15) * SR)
    tone = _osc(kind, midi, n, vibrato=0.004)
    if kind in ("saw", "square"):
        tone = tone * 0.7 + _osc(kind, midi, n, detune=0.1) * 0.3
    return tone * _adsr(n, 0.01, 0.1, 0.75, 0.12, dur)


# ---------------------------------------------------------------- drums

def drum_kit(rng):
    t = np.arange(int(0.35 * SR)) / SR
    kick_f = 45 + 110 * np.exp(-t * 30)
    kick = np.sin(2 * math.pi * np.cumsum(kick_f) / SR) * np.exp(-t * 9)
    kick[:60] += np.sin(np.linspace(0, math.pi, 60)) * 0.5   # the beater's knock
    t = np.arange(int(0.25 * SR)) / SR
    snare = (band_noise(rng, len(t), 900, 8000, SR) * 0.8 * np.exp(-t * 18)
             + np.sin(2 * math.pi * 190 * t) * 0.6 * np.exp(-t * 25))
    t = np.arange(int(0.06 * SR)) / SR
    hat = band_noise(rng, len(t), 6000, 10500, SR) * np.exp(-t * 70)
    t = np.arange(int(0.3 * SR)) / SR
    open_hat = band_noise(rng, len(t), 5000, 10500, SR) * np.exp(-t * 12)
    t = np.arange(int(0.12 * SR)) / SR
    blip = np.sign(np.sin(2 * math.pi * 880 * t)) * np.exp(-t * 40)
    blip = np.fft.irfft(np.fft.rfft(blip) * (np.fft.rfftfreq(len(t), 1 / SR) < 5000), len(t))
    kit = {"kick": kick, "snare": snare, "hat": hat, "open": open_hat,
           "blip": blip}
    ramp = np.linspace(0, 1, int(0.0015 * SR))
    for hit in kit.values():
        hit[:len(ramp)] *= ramp           # an instant jump would click
    return kit


# 16 steps per bar; each string is one drum's steps (x = hit, o = soft)
PATTERNS = {
    "four": {"kick": "x...x...x...x...", "snare": "....x.......x...",
             "hat": "..x...x...x...x.", "open": "..............o."},
    "backbeat": {"kick": "x.....x...x.....", "snare": "....x.......x...",
                 "hat": "x.o.x.o.x.o.x.o."},
    "break": {"kick": "x.....x..x......", "snare": "....x..o.o..x...",
              "hat": "xoxoxoxoxoxoxoxo"},
    "half": {"kick": "x.........x.....", "snare": "........x.......",
             "hat": "x...o...x...o..o"},
    "chip": {"kick": "x.......x.x.....", "snare": "....x.......x...",
             "blip": "..x...x...x...xo"},
}
FILL = {"snare": "....x.x.xoxoxxxx", "kick": "x.......x......."}
# The variation drives harder than the theme; the bridge changes the feel
# (half time where the theme runs, straight where it breaks).
VARIATION_PATTERNS = {
    "four": {"kick": "x...x...x...x...", "snare": "....x.......x..o",
             "hat": "x...x...x...x...", "open": "..o...o...o...o."},
    "backbeat": {"kick": "x.....x...x..x..", "snare": "....x.......x...",
                 "hat": "xoxoxoxoxoxoxoxo"},
    "break": {"kick": "x.....x..x...x..", "snare": "....x..o.o..x..o",
              "hat": "xoxoxoxoxoxoxoxo", "open": "......o.......o."},
    "half": {"kick": "x.........x..x..", "snare": "........x.......",
             "hat": "x.o.x.o.x.o.x.o.", "open": "..............o."},
    "chip": {"kick": "x.......x.x.....", "snare": "....x.......x...",
             "blip": "x.x.x.x.x.x.x.xo", "hat": "..o...o...o...o."},
}
BRIDGE_PATTERNS = {
    "four": {"kick": "x.........x.....", "snare": "........x.......",
             "hat": "x.x.x.x.x.x.x.x."},
    "backbeat": {"kick": "x.......x.......", "snare": "....x.......x...",
                 "open": "..o...o...o...o."},
    "break": {"kick": "x...x...x...x...", "snare": "....x.......x...",
              "hat": "..x...x...x...x."},
    "half": {"kick": "x.....x.........", "snare": "....x.......x...",
             "hat": "x.x.x.x.x.x.x.x."},
    "chip": {"kick": "x...x...x...x...", "snare": "........x.......",
             "blip": "x..x..x..x..x.x."},
}
# The break: only the hats for four bars, then the kick comes back under
# them and the last bar's fill leads into the next section.
BREAK_PATTERNS = ({"hat": "x.o.x.o.x.o.x.o."},
                  {"kick": "x...x...x...x...", "hat": "x.o.x.o.x.o.x.o."})


# ---------------------------------------------------------------- writing

class Loop:
    """A stereo buffer that wraps: writes past the end land at the start."""

    def __init__(self, n):
        self.n = n
        self.buf = np.zeros((n, 2))

    def add(self, start, mono, gain=1.0, pan=0.0):
        start = int(start) % self.n
        l = gain * math.cos((pan + 1) * math.pi / 4)
        r = gain * math.sin((pan + 1) * math.pi / 4)
        pos = 0
        while pos < len(mono):
            i = (start + pos) % self.n
            k = min(len(mono) - pos, self.n - i)
            self.buf[i:i + k, 0] += mono[pos:pos + k] * l
            self.buf[i:i + k, 1] += mono[pos:pos + k] * r
            pos += k


def circular_reverb(x, seconds, decay, rng):
    """Convolve with a decaying-noise room, circularly: the tail that runs
    past the end of the loop is folded back onto its start."""
    n = len(x)
    m = int(seconds * SR)
    size = mastering.fast_len(n + m)
    out = np.empty_like(x)
    t = np.arange(m) / SR
    for c in range(2):
        noise = rng.standard_normal(m)
        # darker as it decays, like a real room
        noise = np.convolve(noise, np.ones(3) / 3, mode="same")
        ir = noise * np.exp(-t * 6.9 / decay) * 0.12
        y = np.fft.irfft(np.fft.rfft(x[:, c], size) * np.fft.rfft(ir, size), size)
        y[:m] += y[n:n + m]
        out[:, c] = y[:n]
    return out


# ---------------------------------------------------------------- composing

def _chord_tones(degree):
    return [degree, degree + 2, degree + 4]


def _degree_to_midi(track, degree, octave):
    sc = SCALES[track.scale]
    o, d = divmod(degree, len(sc))
    return track.root + 12 * (octave + o) + sc[d]


def _motif(rng, density, bars=2):
    """Rhythm of a short phrase: list of (step, length) in 16ths."""
    notes = []
    for bar in range(bars):
        step = 0
        while step < 16:
            if step % 4 == 0 or rng.random() < density:
                length = int(rng.choice([2, 2, 4, 1, 3, 6] if density > 0.5 else [4, 2, 6, 8, 3]))
                length = min(length, 16 - step)
                notes.append((bar * 16 + step, length))
                step += length
            else:
                step += 1
    return notes


def _phrases(rng, density):
    """Two 2-bar phrases, A and B: a rhythm and a walk of scale degrees."""
    phrases = {}
    for name in "AB":
        rhythm = _motif(rng, density)
        walk = []
        pos = rng.integers(2, 6)
        for _ in rhythm:
            pos += int(rng.choice([-2, -1, -1, 0, 1, 1, 2, 3, -3]))
            pos = int(np.clip(pos, -2, 9))
            walk.append(pos)
        phrases[name] = (rhythm, walk)
    return phrases


def _mirror(phrases):
    """The same rhythms with the walks turned upside down about their
    first notes: the theme's shape, heard the other way up."""
    out = {}
    for name, (rhythm, walk) in phrases.items():
        first = walk[0]
        out[name] = (rhythm, [int(np.clip(2 * first - d + 2, -2, 9)) for d in walk])
    return out


def _section_melody(track, phrases, chords, first_bar):
    """Eight bars of the form A A B A' (the last A varied); returns
    (step, length, degree) with steps counted from the track's start."""
    sc_len = len(SCALES[track.scale])
    notes = []
    for half, name in enumerate("AABA"):
        rhythm, walk = phrases[name]
        bar = first_bar + 2 * half
        for i, ((step, length), deg) in enumerate(zip(rhythm, walk)):
            bar_chord = chords[(bar + step // 16) % len(chords)]
            d = deg + (1 if half == 3 and i % 3 == 2 else 0)
            # strong beats snap to the nearest tone of the bar's chord
            if step % 8 == 0:
                tones = [t + o * sc_len for t in _chord_tones(bar_chord)
                         for o in (-1, 0, 1)]
                d = min(tones, key=lambda t: abs(t - d))
            notes.append((bar * 16 + step, length, d))
    return notes


def _counter_line(track, melody, chords):
    """Half notes on the chord tone a third or more under the melody."""
    sc_len = len(SCALES[track.scale])
    notes = []
    for s, _, deg in melody:
        if s % 8:
            continue
        chord = chords[(s // 16) % len(chords)]
        tones = [t + o * sc_len for t in _chord_tones(chord) for o in (-1, 0)]
        below = [t for t in tones if t <= deg - 2] or [min(tones)]
        notes.append((s, 8, max(below)))
    return notes


BRIDGE_LEAD = {"saw": "triangle", "square": "pulse", "pulse": "triangle",
               "triangle": "square", "bell": "triangle"}


def compose(track):
    """The track's sections in order: (letter, first bar, chords, melody
    notes), the melody empty in the break."""
    theme = _phrases(np.random.default_rng(track.seed), track.density)
    sections = []
    for index, letter in enumerate(track.form()):
        rng = np.random.default_rng([track.seed, index])
        bar = index * SECTION_BARS
        if letter in "TR":
            chords, phrases = track.chords, theme
        elif letter == "V":
            chords = track.chords
            # the first variation turns the theme over; later ones are new tunes
            phrases = (_mirror(theme) if index < 5
                       else _phrases(rng, min(0.85, track.density + 0.1)))
        elif letter == "B":
            chords, phrases = track.bridge, _phrases(rng, track.density * 0.8)
        else:
            chords, phrases = track.chords, None
        melody = _section_melody(track, phrases, chords, bar) if phrases else []
        sections.append((letter, bar, chords, melody))
    return sections


def render(track):
    rng = np.random.default_rng(track.seed)
    spb = 60.0 / track.bpm                  # seconds per beat
    step = spb / 4
    sections = compose(track)
    bars = len(sections) * SECTION_BARS
    n = int(round(bars * 4 * spb * SR))
    dry = Loop(n)
    send = Loop(n)                          # what goes to the reverb

    def at(s):                              # sample position of a 16th step
        swing = track.swing * step if s % 2 == 1 else 0.0
        return (s * step + swing) * SR

    def lead(kind, s, length, midi, g, pan):
        dur = length * step * 0.9
        v = voice(kind, midi, dur)
        dry.add(at(s), v, g, pan)
        send.add(at(s), v, g * 0.5, pan)
        if kind == "bell":                  # a soft echo an eighth later
            send.add(at(s + 3), v, g * 0.35, -0.5)

    def harmony(style, bar, deg, level=1.0):
        tones = [_degree_to_midi(track, d, 1) for d in _chord_tones(deg)]
        base = bar * 16
        if style == "pad":
            for i, m in enumerate(tones):
                v = voice("pad", m + 12, 4 * spb * 0.95)
                dry.add(at(base), v, 0.09 * level, -0.6 + 0.6 * i)
                send.add(at(base), v, 0.08 * level, 0.0)
        elif style == "arp":
            order = tones + [tones[1] + 12, tones[2] + 12, tones[0] + 12, tones[2], tones[1]]
            stride = 1 if track.bpm < 140 else 2
            for k in range(16 // stride):
                m = order[k % len(order)] + 12
                v = voice("pluck", m, step * stride * 0.8)
                dry.add(at(base + k * stride), v, 0.075 * level, -0.45)
                send.add(at(base + k * stride), v, 0.05 * level, -0.45)
        else:   # stabs on the off-beats
            for k in (2, 6, 10, 14):
                for i, m in enumerate(tones):
                    v = voice("pluck", m + 12, step * 1.2)
                    dry.add(at(base + k), v, 0.06 * level, -0.3 + 0.3 * i)
                    send.add(at(base + k), v, 0.04 * level, 0.0)

    def bass_figure(letter, half):
        if letter == "K":                   # long notes under the break
            return [(0, 7, 0), (8, 7, 0)] if half else [(0, 15, 0)]
        if track.drums == "half":
            return [(0, 6, 0), (8, 4, 0), (12, 4, 7)]
        if track.drums == "break":
            return [(0, 2, 0), (3, 1, 0), (6, 2, 12), (8, 2, 0), (10, 2, 7), (14, 2, 12)]
        if track.bpm >= 125:
            return [(k, 2, 12 if k % 8 == 6 else 0) for k in range(0, 16, 2)]
        return [(0, 3, 0), (4, 2, 0), (7, 1, 7), (8, 3, 0), (12, 2, 12), (14, 2, 7)]

    kit = drum_kit(rng)
    levels = {"kick": 0.55, "snare": 0.32, "hat": 0.11, "open": 0.1, "blip": 0.08}
    pans = {"kick": 0.0, "snare": 0.05, "hat": 0.35, "open": 0.35, "blip": -0.3}
    g_lead = 0.26 if track.lead != "bell" else 0.34
    for letter, first, chords, melody in sections:
        srng = np.random.default_rng([track.seed, first, 1])
        # melody, and in the reprise a counter-line under it
        lead_kind = BRIDGE_LEAD[track.lead] if letter == "B" else track.lead
        for s, length, deg in melody:
            lead(lead_kind, s, length, _degree_to_midi(track, deg, track.lead_octave),
                 g_lead, 0.15)
        if letter == "R":
            for s, length, deg in _counter_line(track, melody, chords):
                lead("triangle", s, length, _degree_to_midi(track, deg, track.lead_octave - 1),
                     0.16, -0.35)
        for b in range(SECTION_BARS):
            bar = first + b
            deg = chords[b % len(chords)]
            half = b >= SECTION_BARS // 2
            # harmony: the break holds pads, the arp or stabs come back halfway
            if letter == "K":
                harmony("pad", bar, deg, 0.8 if track.pad != "pad" else 1.0)
                if half and track.pad != "pad":
                    harmony(track.pad, bar, deg, 0.6)
            else:
                harmony(track.pad, bar, deg)
                if letter == "V" and track.pad != "pad":
                    harmony("pad", bar, deg, 0.5)
            # bass: root on the beat, fifth and octave for movement
            root = _degree_to_midi(track, deg, 0)
            for s, length, interval in bass_figure(letter, half):
                v = voice("bass_" + track.bass, root + interval, length * step * 0.85)
                dry.add(at(bar * 16 + s), v, 0.25, 0.0)
            # drums, with a fill closing every section
            if letter == "K":
                pattern = dict(BREAK_PATTERNS[half])
                if track.drums == "chip":
                    pattern["blip"] = pattern.pop("hat")
            elif letter == "V":
                pattern = dict(VARIATION_PATTERNS[track.drums])
            elif letter == "B":
                pattern = dict(BRIDGE_PATTERNS[track.drums])
            else:
                pattern = dict(PATTERNS[track.drums])
            if b == SECTION_BARS - 1:
                pattern.update(FILL)
            for drum, steps in pattern.items():
                for s, c in enumerate(steps):
                    if c == ".":
                        continue
                    g = levels[drum] * (1.0 if c == "x" else 0.55)
                    g *= 1.0 + 0.06 * (srng.random() - 0.5)
                    dry.add(at(bar * 16 + s), kit[drum], g, pans[drum])
                    if drum == "snare":
                        send.add(at(bar * 16 + s), kit[drum], g * 0.4, 0.0)

    wet = circular_reverb(send.buf, 1.6, 1.3 if track.bpm > 110 else 2.0, rng)
    mix = dry.buf + wet
    mix -= mix.mean(axis=0)                 # no DC; a constant keeps the loop seamless
    mix /= np.max(np.abs(mix)) + 1e-9
    drive = 1.6
    return np.tanh(mix * drive) / math.tanh(drive)


def encode(mix, path, serial):
    """Encode and return the peak of what a player decodes."""
    pcm = (np.clip(mix, -1, 1) * 32767).round().astype("<i2")
    with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as f:
        f.write(pcm.tobytes())
        raw = f.name
    try:
        subprocess.run(["oggenc", "-Q", "-r", "-B", "16", "-C", "2",
                        "-R", str(SR), "-q", QUALITY, "-s", str(serial),
                        "-o", path, raw], check=True)
        decoded = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", path], check=True,
                                 stdout=subprocess.PIPE).stdout
    finally:
        os.unlink(raw)
    return np.abs(np.frombuffer(decoded, dtype="<i2").astype(float)).max() / 32768


def build_one(index, out_dir):
    """Render and encode track index (1..6) as <index>.ogg: at the music's
    loudness, its decoded peak within what the shot leaves.  The limiter
    only trims the few loudest peaks, which costs hundredths of a dB of
    loudness, so the gain is measured once, before it; the encoder adds to
    the peaks, so the ceiling comes down by what it added until the decoded
    file fits."""
    track = TRACKS[index - 1]
    mix = render(track)
    mix *= 10 ** ((mastering.MUSIC_LUFS - mastering.loop_loudness(mix)) / 20)
    room = mastering.PEAK_BUDGET - mastering.SHOT_PEAK
    ceiling = room
    path = os.path.join(out_dir, "%d.ogg" % index)
    for _ in range(4):
        mastered = mastering.limit(mix, ceiling)
        peak = encode(mastered, path, 7000 + index)
        if peak <= room:
            break
        ceiling = np.max(np.abs(mastered)) * room / peak * 0.995
    return index, len(mix) / SR
