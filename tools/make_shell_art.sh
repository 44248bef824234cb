#!/usr/bin/env bash
# Rasterises the shell's SVG art (scenes/shell/art) into assets/Shell and makes the win sound.
# Re-runnable; the outputs are committed. Needs rsvg-convert (librsvg2-bin), espeak-ng, oggenc
# (vorbis-tools) and python3; none of them is needed to build or test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/scenes/shell/art"
out="$root/assets/Shell"
mkdir -p "$out"

for svg in "$src"/*.svg; do
    name="$(basename "$svg" .svg)"
    # Each picture at its own drawing size: one SVG unit is one design pixel.
    rsvg-convert --format=png --output="$out/$name.png" "$svg"
done

# The win sound: a rising four-note chime, then a spoken "Well done!".
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
espeak-ng -v en-us+f3 -s 130 -p 65 -w "$work/voice.wav" "Well done!"
python3 - "$work/voice.wav" "$work/win.wav" <<'PY'
import math, struct, sys, wave

voice_path, out_path = sys.argv[1], sys.argv[2]
with wave.open(voice_path) as v:
    rate = v.getframerate()
    voice = struct.unpack("<%dh" % v.getnframes(), v.readframes(v.getnframes()))

def chime(freq, seconds, gain):
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        env = math.exp(-t * 5.0) * min(1.0, t * 200.0)
        s = math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
        yield gain * env * s

samples = []
for freq, length in ((523.25, 0.13), (659.25, 0.13), (783.99, 0.13), (1046.5, 0.55)):
    samples.extend(chime(freq, length, 0.45))
samples.extend([0.0] * int(rate * 0.08))
peak = max(abs(s) for s in voice) or 1
samples.extend(0.8 * s / peak for s in voice)
pcm = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
with wave.open(out_path, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(pcm)
PY
oggenc --quiet -q 2 -o "$out/win.ogg" "$work/win.wav"
echo "shell art and sound written to $out"
