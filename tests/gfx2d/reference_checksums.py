#!/usr/bin/env python3
"""Prints the reference table for decoder_corpus_test.cpp.

Decodes every corpus image with ImageMagick at 16 bits per sample and keeps
the high byte of each sample, which is what an 8-bit decoder that strips
16-bit samples produces. BMP pixels are made opaque, as the runtime's BMP
decoder makes them. Files ImageMagick cannot read are listed with size 0.

  tests/gfx2d/reference_checksums.py ../shared/corpora
"""
import os
import subprocess
import sys

FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def fnv1a(data):
    h = FNV_OFFSET
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


def reference(path):
    args = ["/usr/bin/convert"]
    if path.endswith(".jpg"):
        args += ["-define", "jpeg:fancy-upsampling=off"]
    args += [path + "[0]", "-set", "colorspace", "sRGB", "-depth", "16", "rgba:-"]
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h\n", path + "[0]"],
                          capture_output=True, text=True)
    raw = subprocess.run(args, capture_output=True)
    if size.returncode != 0 or raw.returncode != 0 or not size.stdout.strip():
        return None
    w, h = map(int, size.stdout.split()[:2])
    samples = raw.stdout[1::2]  # high bytes of little-endian 16-bit samples
    if len(samples) != w * h * 4:
        return None
    if path.endswith(".bmp"):
        samples = bytearray(samples)
        samples[3::4] = b"\xff" * (w * h)
    return w, h, fnv1a(samples)


def main():
    root = sys.argv[1]
    for folder in ["bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "bmpsuite/x", "pngsuite", "jpeg"]:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".bmp", ".png", ".jpg")):
                continue
            ref = reference(os.path.join(root, folder, name))
            w, h, sum_ = ref if ref else (0, 0, 0)
            print(f'    {{"{folder}/{name}", {w}, {h}, 0x{sum_:016x}u}},')


main()
