#!/usr/bin/python3
"""The yardstick for analyze-speed.sh: scipy's Welch spectrum of a 16-bit stereo .wav taken
as one I/Q signal, with the transform length and overlap our spectrum uses (Hann window,
half overlap). Prints the seconds of reading and of the spectrum.
Usage: welch.py FILE.wav [NPERSEG]"""
import sys
import time

import numpy as np
from scipy import signal

start = time.perf_counter()
path = sys.argv[1]
nperseg = int(sys.argv[2]) if len(sys.argv) > 2 else 8192
with open(path, "rb") as f:
    header = f.read(4096)
data_at = header.index(b"data") + 8
rate = int.from_bytes(header[24:28], "little")
frames = np.memmap(path, dtype="<i2", mode="r", offset=data_at).reshape(-1, 2)
iq = frames[:, 0].astype(np.float32) + 1j * frames[:, 1].astype(np.float32)
read = time.perf_counter()
f, pxx = signal.welch(iq, fs=rate, window="hann", nperseg=nperseg, noverlap=nperseg // 2,
                      return_onesided=False, detrend=False)
done = time.perf_counter()
print(f"read {read - start:.3f} s, welch {done - read:.3f} s, {len(frames)} frames, {len(pxx)} bins")
