#!/usr/bin/python3
"""The yardstick for analyze-speed.sh: scipy's Welch spectrum of a 16-bit stereo .wav taken
as one I/Q signal with the transform length our spectrum uses, timed two ways:
- "welch": as a user would call it, scipy.signal.welch(iq, fs, nperseg=8192) on the samples
  as complex doubles (its defaults: Hann window, half overlap, the mean taken off each
  segment);
- "lean welch": tuned for speed, single-precision samples and no detrending.
Prints the seconds of reading and of each spectrum.
Usage: welch.py FILE.wav [NPERSEG]"""
import sys
import time
import warnings

import numpy as np
from scipy import signal

path = sys.argv[1]
nperseg = int(sys.argv[2]) if len(sys.argv) > 2 else 8192
with open(path, "rb") as f:
    header = f.read(4096)
data_at = header.index(b"data") + 8
rate = int.from_bytes(header[24:28], "little")
frames = np.memmap(path, dtype="<i2", mode="r", offset=data_at).reshape(-1, 2)

start = time.perf_counter()
iq = frames[:, 0].astype(np.float32) + 1j * frames[:, 1].astype(np.float32)
read = time.perf_counter()
f, pxx = signal.welch(iq, fs=rate, window="hann", nperseg=nperseg, noverlap=nperseg // 2,
                      return_onesided=False, detrend=False)
lean = time.perf_counter() - read
del iq, pxx

iq = frames[:, 0].astype(np.float64) + 1j * frames[:, 1].astype(np.float64)
begun = time.perf_counter()
with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # "Input data is complex, switching to return_onesided=False"
    f, pxx = signal.welch(iq, fs=rate, nperseg=nperseg)
plain = time.perf_counter() - begun
print(f"read {read - start:.3f} s, welch {plain:.3f} s, lean welch {lean:.3f} s, {len(frames)} frames, {len(pxx)} bins")
