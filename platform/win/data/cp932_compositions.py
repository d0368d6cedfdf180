#!/usr/bin/env python3
"""Writes cp932_compositions.inc: every pair of a base character and a combining mark that
Unicode's canonical composition (NFC) makes into one character the C library's CP932 converter
holds, while the pair itself is not held. Run it again when either side's data changes:

    python3 platform/win/data/cp932_compositions.py > platform/win/data/cp932_compositions.inc
"""
import ctypes
import ctypes.util
import sys
import unicodedata

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]
cd = libc.iconv_open(b"CP932", b"UTF-8")


def cp932(text):
    """The CP932 bytes of `text`, or None where the converter cannot take all of it."""
    data = text.encode("utf-8")
    src = ctypes.create_string_buffer(data, len(data))
    out = ctypes.create_string_buffer(4 * len(data) + 4)
    src_p = ctypes.c_char_p(ctypes.addressof(src))
    out_p = ctypes.c_char_p(ctypes.addressof(out))
    src_left = ctypes.c_size_t(len(data))
    out_left = ctypes.c_size_t(len(out))
    libc.iconv(cd, None, None, None, None)
    if libc.iconv(cd, ctypes.byref(src_p), ctypes.byref(src_left), ctypes.byref(out_p),
                  ctypes.byref(out_left)) == ctypes.c_size_t(-1).value or src_left.value:
        return None
    return out.raw[:len(out) - out_left.value]


pairs = []
for code in range(0x80, 0x110000):
    if 0xD800 <= code < 0xE000:
        continue
    composed = chr(code)
    decomposed = unicodedata.normalize("NFD", composed)
    # Singletons (the angstrom sign, compatibility ideographs) are left alone: NFC would replace
    # a character the code page holds by another.
    if len(decomposed) < 2 or unicodedata.normalize("NFC", decomposed) != composed:
        continue
    held = cp932(composed)
    if held is None or len(held) == 0:
        continue
    # A character made of several marks composes one mark at a time: its last step is the pair.
    base = unicodedata.normalize("NFC", decomposed[:-1])
    if len(base) != 1 or cp932(base + decomposed[-1]) is not None:
        continue
    pairs.append((ord(base), ord(decomposed[-1]), code))

print("// Made by cp932_compositions.py from Unicode %s: base, combining mark, composed."
      % unicodedata.unidata_version)
for base, mark, composed in sorted(pairs, key=lambda p: (p[1], p[0])):
    print("{0x%04X, 0x%04X, 0x%04X},  // %s" % (base, mark, composed, chr(composed)))
