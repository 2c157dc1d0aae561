#!/usr/bin/python3
"""Copies a 16-bit PCM .wav as the generator writes it (a 44-byte header, the samples right
after) with an SDR-style "auxi" chunk put before the samples, its centre frequency set, so
that the analysis of the copy rotates its channels as it does for real recordings.
Usage: with-centre.py IN.wav OUT.wav CENTRE_HZ"""
import shutil
import struct
import sys

source, target, centre = sys.argv[1], sys.argv[2], int(float(sys.argv[3]))
AUXI_CHUNK_BYTES = 164  # what recorders write: the 64-byte record, zero padded
with open(source, "rb") as f:
    header = bytearray(f.read(44))
    if header[0:4] != b"RIFF" or header[8:12] != b"WAVE" or header[36:40] != b"data":
        sys.exit(f"{source}: not a 44-byte-header .wav")
    record = bytes(32) + struct.pack("<I", centre) + bytes(AUXI_CHUNK_BYTES - 36)
    struct.pack_into("<I", header, 4, struct.unpack_from("<I", header, 4)[0] + 8 + AUXI_CHUNK_BYTES)
    with open(target, "wb") as out:
        out.write(header[:36] + b"auxi" + struct.pack("<I", AUXI_CHUNK_BYTES) + record + header[36:])
        shutil.copyfileobj(f, out, 1 << 24)
