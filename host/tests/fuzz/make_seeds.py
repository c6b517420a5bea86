#!/usr/bin/env python3
"""Writes a few small archives as the fuzzer's starting corpus (python3 make_seeds.py DIR)."""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
cases = {
    "stored": zipfile.ZIP_STORED,
    "deflated": zipfile.ZIP_DEFLATED,
    "bzip2": zipfile.ZIP_BZIP2,
}
for label, method in cases.items():
    with zipfile.ZipFile(os.path.join(out, label + ".zip"), "w", method) as z:
        z.writestr("mobile/index.html", "<html>" + "buku " * 40 + "</html>")
        z.writestr("mobile/style/", "")
        z.writestr("../up.txt", "up")
        z.writestr("win\\dir\\x.txt", "x")
        z.writestr("café.txt", "é")
with zipfile.ZipFile(os.path.join(out, "empty.zip"), "w") as z:
    pass
