#!/usr/bin/env python3
"""Writes a 16-bit stereo .wav of the given number of frames (noise-like, zero mean),
quickly, by repeating one block. Usage: make-wav.py OUT.wav FRAMES [RATE]"""
import random
import struct
import sys

out, frames = sys.argv[1], int(sys.argv[2])
rate = int(sys.argv[3]) if len(sys.argv) > 3 else 2000000
block_frames = 1 << 16
rng = random.Random(1)
samples = [rng.randint(-3000, 3000) for _ in range(block_frames)]
samples += [-s for s in samples]  # two halves of opposite sign: mean exactly 0
block = struct.pack("<%dh" % len(samples), *samples)  # block_frames stereo frames
data_bytes = frames * 4
with open(out, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16))
    f.write(b"data" + struct.pack("<I", data_bytes))
    left = data_bytes
    while left > 0:
        chunk = block[: min(left, len(block))]
        f.write(chunk)
        left -= len(chunk)
