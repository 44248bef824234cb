#!/usr/bin/env python3
"""Makes the sample content's media (content/media/) from what we author in content/art/.

Pictures: the word and sticker drawings in content/art/ are SVG written by hand; covers, e-reader
pages, worksheet pages, backgrounds and the help picture are composed here from those drawings and
a line of text, then everything is rasterised with rsvg-convert. Sounds: words, phonics parts and
e-reader voice-overs are spoken by espeak-ng and encoded to Ogg Vorbis with oggenc. The video clip
is one composed frame and a spoken line, encoded with ffmpeg (VP8 and Vorbis in WebM).

The outputs are committed, so neither the build nor CI needs these tools. Re-runnable: every run
writes the same files again. Needs: rsvg-convert (librsvg2-bin), espeak-ng, oggenc (vorbis-tools),
ffmpeg.

    python3 tools/make_content_media.py            # everything
    python3 tools/make_content_media.py --only sounds
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "content", "art")
MEDIA = os.path.join(ROOT, "content", "media")
FONT = "Andika, DejaVu Sans, sans-serif"

WORDS = ["cat", "hat", "bat", "mat", "dog", "log", "frog", "sun", "bus", "pig", "cup"]
STICKERS = ["star", "heart", "smile", "flower"]
# Phonics parts, spoken as a teacher would sound them out.
PARTS = {"c": "kuh", "h": "huh", "b": "buh", "m": "muh", "d": "duh", "l": "luh", "fr": "fruh",
         "at": "at", "og": "og"}

STORIES = {
    "cat_story": [("The cat has a hat.", ["cat", "hat"]),
                  ("The hat is red.", ["hat"]),
                  ("The cat sits on a mat.", ["cat", "mat"]),
                  ("The end.", ["cat"])],
    "dog_story": [("A dog sits on a log.", ["dog", "log"]),
                  ("A frog jumps on the log.", ["frog", "log"]),
                  ("The dog and the frog are friends.", ["dog", "frog"])],
    "frog_story": [("The frog is green.", ["frog"]),
                   ("The frog sees the sun.", ["frog", "sun"]),
                   ("The frog is happy.", ["frog"])],
}

# (file, title, drawings, background colour, width, height)
COVERS = [
    ("unit_100", "Cats and hats", ["cat", "hat"], "#ffe8a3", 400, 300),
    ("unit_101", "Dogs and frogs", ["dog", "frog"], "#c9f0c2", 400, 300),
    ("unit_200", "Sun and fun", ["sun", "bus"], "#bfe6ff", 400, 300),
    ("unit_201", "Coming soon", ["pig"], "#e0e0e0", 400, 300),
    ("activity_spot_at", "Spot the word: -at", ["bat", "mat"], "#ffd6a5", 320, 320),
    ("activity_spot_og", "Spot the word: -og", ["log"], "#caffbf", 320, 320),
    ("activity_spot_mix", "Spot the word", ["cat", "dog"], "#a0c4ff", 320, 320),
    ("activity_video", "Video: Cat!", ["cat"], "#ffadad", 320, 320),
    ("activity_ereader", "Story time", ["hat"], "#fdffb6", 320, 320),
    ("book_cat", "The cat and the hat", ["cat", "hat"], "#ffc6ff", 300, 400),
    ("book_dog", "Dog on a log", ["dog", "log"], "#bdb2ff", 300, 400),
    ("book_frog", "Frog in the sun", ["frog", "sun"], "#9bf6ff", 300, 400),
    ("book_cat_again", "Read along: the cat", ["cat", "mat"], "#ffd6a5", 300, 400),
    ("lesson_reader", "Read: The cat and the hat", ["cat"], "#fdffb6", 400, 300),
    ("lesson_animals", "Worksheet: Animals", ["dog", "cat"], "#caffbf", 400, 300),
    ("lesson_colours", "Worksheet: Colours", ["sun"], "#ffadad", 400, 300),
    ("lesson_frog", "Read: Frog in the sun", ["frog"], "#9bf6ff", 400, 300),
    ("lesson_weather", "Read: Dog on a log", ["dog"], "#bdb2ff", 400, 300),
]

WORKSHEETS = [
    ("animals_p1", "Colour the cat.", "cat"),
    ("animals_p2", "Draw a hat on the dog.", "dog"),
    ("colours_p1", "Colour the sun yellow.", "sun"),
]


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def drawing(name, folder="words"):
    """The inside of a hand-drawn SVG, to be placed with a transform."""
    text = open(os.path.join(ART, folder, name + ".svg"), encoding="utf-8").read()
    inner = re.sub(r"^.*?<svg[^>]*>", "", text, flags=re.S)
    return re.sub(r"</svg>\s*$", "", inner, flags=re.S)


def place(name, x, y, size, opacity=1.0):
    s = size / 256.0
    return f'<g transform="translate({x:.1f} {y:.1f}) scale({s:.4f})" opacity="{opacity}">{drawing(name)}</g>'


def text(x, y, size, content, fill="#333", anchor="middle"):
    content = content.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="bold" '
            f'fill="{fill}" text-anchor="{anchor}">{content}</text>')


def svg(width, height, body, background="#ffffff"):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><rect width="{width}" height="{height}" fill="{background}"/>'
            f"{body}</svg>")


def row_of(names, width, top, size):
    gap = (width - size * len(names)) / (len(names) + 1)
    return "".join(place(n, gap + i * (size + gap), top, size) for i, n in enumerate(names))


def rasterise(svg_text, out_png, tmp):
    os.makedirs(os.path.dirname(out_png), exist_ok=True)
    src = os.path.join(tmp, os.path.basename(out_png) + ".svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    run("rsvg-convert", "-o", out_png, src)


def speak(words, out_ogg, tmp, speed=130):
    os.makedirs(os.path.dirname(out_ogg), exist_ok=True)
    wav = os.path.join(tmp, "speech.wav")
    run("espeak-ng", "-v", "en-us", "-s", str(speed), "-w", wav, words)
    run("oggenc", "-Q", "-q", "0", "-o", out_ogg, wav)


def pictures(tmp):
    os.makedirs(os.path.join(MEDIA, "words"), exist_ok=True)
    for w in WORDS:
        run("rsvg-convert", "-o", os.path.join(MEDIA, "words", w + ".png"), os.path.join(ART, "words", w + ".svg"))
    for s in STICKERS:
        os.makedirs(os.path.join(MEDIA, "stickers"), exist_ok=True)
        run("rsvg-convert", "-o", os.path.join(MEDIA, "stickers", s + ".png"), os.path.join(ART, "stickers", s + ".svg"))
    for name, title, names, colour, w, h in COVERS:
        size = min(w / (len(names) + 0.6), h * 0.62)
        body = row_of(names, w, h * 0.08, size) + text(w / 2, h - 22, 28 if w > 300 else 24, title)
        rasterise(svg(w, h, body, colour), os.path.join(MEDIA, "covers", name + ".png"), tmp)
    for story, pages in STORIES.items():
        for k, (line, names) in enumerate(pages, 1):
            body = row_of(names, 960, 60, 300) + text(480, 480, 44, line)
            rasterise(svg(960, 540, body, "#fff8e7"), os.path.join(MEDIA, "ereaders", story, f"1_{k}.png"), tmp)
    for name, line, word in WORKSHEETS:
        body = (text(760, 110, 64, line) + place(word, 460, 180, 600, opacity=0.35) +
                '<rect x="20" y="20" width="1480" height="940" rx="30" fill="none" stroke="#9ab" stroke-width="8"/>')
        rasterise(svg(1520, 980, body), os.path.join(MEDIA, "worksheets", name + ".png"), tmp)
    street = ('<rect y="700" width="1920" height="380" fill="#9e9e9e"/>'
              '<rect y="860" width="1920" height="20" fill="#f5f5f5"/>'
              + "".join(f'<rect x="{x}" y="{y}" width="220" height="{700 - y}" fill="{c}"/>'
                        for x, y, c in [(60, 300, "#f4a261"), (340, 220, "#e9c46a"), (620, 340, "#2a9d8f"),
                                        (1080, 260, "#e76f51"), (1360, 320, "#8ab17d"), (1640, 240, "#f4a261")]))
    rasterise(svg(1920, 1080, street, "#bde0fe"), os.path.join(MEDIA, "backgrounds", "street.png"), tmp)
    help_body = (text(400, 90, 40, "Spot the word") + text(400, 170, 30, "Listen to the word family.", "#555") +
                 text(400, 230, 30, "Tap the picture whose word", "#555") + text(400, 280, 30, "belongs to it.", "#555") +
                 place("cat", 140, 320, 160) + place("hat", 320, 320, 160) + place("sun", 500, 320, 160))
    rasterise(svg(800, 520, help_body, "#fff3c4"), os.path.join(MEDIA, "help", "spot_the_word.png"), tmp)


def sounds(tmp):
    for w in WORDS:
        speak(w, os.path.join(MEDIA, "words", w + ".ogg"), tmp)
    for part, spoken in PARTS.items():
        speak(spoken, os.path.join(MEDIA, "parts", part + ".ogg"), tmp, speed=110)
    for story, pages in STORIES.items():
        # The reader plays no voice-over on the last page.
        for k, (line, _) in enumerate(pages[:-1], 1):
            speak(line, os.path.join(MEDIA, "ereaders", story, f"1_{k}.ogg"), tmp)


def video(tmp):
    frame = os.path.join(tmp, "frame.png")
    body = place("cat", 60, 30, 200) + place("hat", 260, 30, 160) + text(240, 250, 30, "Cat! C - a - t.")
    rasterise(svg(480, 270, body, "#ffe8a3"), frame, tmp)
    wav = os.path.join(tmp, "clip.wav")
    run("espeak-ng", "-v", "en-us", "-s", "120", "-w", wav, "Cat. C, a, t. Cat. The cat has a hat.")
    out = os.path.join(MEDIA, "video", "cat_clip.webm")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    run("ffmpeg", "-y", "-loglevel", "error", "-loop", "1", "-framerate", "10", "-i", frame, "-i", wav,
        "-c:v", "libvpx", "-b:v", "120k", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-ac", "1",
        "-ar", "22050", "-shortest", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--only", choices=["pictures", "sounds", "video"])
    args = parser.parse_args()
    for tool in ["rsvg-convert", "espeak-ng", "oggenc", "ffmpeg"]:
        if not shutil.which(tool):
            sys.exit(f"make_content_media: {tool} is missing (apt-get install librsvg2-bin espeak-ng vorbis-tools ffmpeg)")
    with tempfile.TemporaryDirectory() as tmp:
        if args.only in (None, "pictures"):
            pictures(tmp)
        if args.only in (None, "sounds"):
            sounds(tmp)
        if args.only in (None, "video"):
            video(tmp)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(MEDIA) for f in fs)
    print(f"make_content_media: content/media holds {total / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
