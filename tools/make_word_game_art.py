#!/usr/bin/env python3
"""Makes the word games' built-in art and sounds (assets/WordGames/) from our sources.

Pictures: every SVG drawn by hand in word_games/<game>/art/ is rasterised with rsvg-convert into
assets/WordGames/<Game>/ at its own size. Sounds: the instruction voice-over is spoken by espeak-ng;
the small effects (jump, drop, pipe, right, wrong) are synthesised here from tones and noise. Both
are encoded to Ogg Vorbis with oggenc.

The outputs are committed, so neither the build nor CI needs these tools. Re-runnable: every run
writes the same files again, byte for byte. Needs: rsvg-convert (librsvg2-bin), espeak-ng,
oggenc (vorbis-tools).

    python3 tools/make_word_game_art.py                 # everything
    python3 tools/make_word_game_art.py --only pictures
"""
import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets", "WordGames")
RATE = 22050

# Source folder under word_games/ -> folder under assets/WordGames/.
GAMES = {"spot_the_word": "SpotTheWord"}

# Spoken lines, by file name.
VOICE = {
    "SpotTheWord": {
        "instruction": "Tap the picture that belongs to the word family!",
    },
}


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def pictures():
    for src, dst in GAMES.items():
        art = os.path.join(ROOT, "word_games", src, "art")
        out = os.path.join(ASSETS, dst)
        os.makedirs(out, exist_ok=True)
        for name in sorted(os.listdir(art)):
            if name.endswith(".svg"):
                run("rsvg-convert", "-o", os.path.join(out, name[:-4] + ".png"), os.path.join(art, name))


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples))


def envelope(i, n, attack=0.01, release=0.3):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / (total * release)) if release > 0 else 1.0
    return a * max(0.0, r)


def sweep(f0, f1, seconds, shape=math.sin, volume=0.6):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * (i / n)
        phase += 2 * math.pi * f / RATE
        out.append(volume * envelope(i, n) * shape(phase))
    return out


def notes(freqs, each, volume=0.5):
    out = []
    for f in freqs:
        n = int(each * RATE)
        for i in range(n):
            t = i / RATE
            s = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t)
            out.append(volume * envelope(i, n, 0.005, 0.6) * s / 1.3)
    return out


def clank(seconds=0.45):
    rng = random.Random(7)
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        decay = math.exp(-t * 9)
        ring = math.sin(2 * math.pi * 420 * t) * 0.5 + math.sin(2 * math.pi * 1130 * t) * 0.3
        out.append(0.55 * decay * (ring + 0.4 * (rng.random() * 2 - 1)))
    return out


EFFECTS = {
    "SpotTheWord": {
        "jump": lambda: sweep(300, 900, 0.32),
        "drop": lambda: sweep(1100, 260, 0.5, volume=0.45),
        "pipe": clank,
        "correct": lambda: notes([523.25, 659.25, 783.99, 1046.5], 0.12),
        "wrong": lambda: notes([392.0, 311.13], 0.22, volume=0.45),
    },
}


def encode(wav, ogg):
    # A fixed stream serial number, so that a run gives the same bytes as the last.
    run("oggenc", "-Q", "-q", "0", "-s", "1", "-o", ogg, wav)


def sounds():
    tmp = tempfile.mkdtemp()
    try:
        for game, lines in VOICE.items():
            out = os.path.join(ASSETS, game)
            os.makedirs(out, exist_ok=True)
            for name, text in lines.items():
                wav = os.path.join(tmp, name + ".wav")
                run("espeak-ng", "-v", "en-us", "-s", "130", "-w", wav, text)
                encode(wav, os.path.join(out, name + ".ogg"))
        for game, effects in EFFECTS.items():
            out = os.path.join(ASSETS, game)
            for name, make in effects.items():
                wav = os.path.join(tmp, name + ".wav")
                write_wav(wav, make())
                encode(wav, os.path.join(out, name + ".ogg"))
    finally:
        shutil.rmtree(tmp)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--only", choices=["pictures", "sounds"])
    a = p.parse_args()
    for tool in ["rsvg-convert", "espeak-ng", "oggenc"]:
        if not shutil.which(tool):
            sys.exit(f"make_word_game_art: {tool} is missing (apt-get install librsvg2-bin espeak-ng vorbis-tools)")
    if a.only in (None, "pictures"):
        pictures()
    if a.only in (None, "sounds"):
        sounds()


if __name__ == "__main__":
    main()
