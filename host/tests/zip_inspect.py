#!/usr/bin/env python3
"""Reads an archive with Python's zipfile (a reader independent of ours) and prints what it holds as JSON.

usage: zip_inspect.py ARCHIVE [EXTRACT_DIR | --names]
With EXTRACT_DIR, every entry's data is also written there under its name (CRC-32 checked);
with --names only the entry names are listed.
"""
import json
import os
import sys
import zipfile
import zlib


def main():
    path = sys.argv[1]
    out = {"entries": []}
    if sys.argv[2:] == ["--names"]:
        with zipfile.ZipFile(path) as z:
            out["entries"] = [{"name": info.filename} for info in z.infolist()]
        json.dump(out, sys.stdout)
        return
    with open(path, "rb") as raw, zipfile.ZipFile(path) as z:
        out["bad"] = z.testzip()
        out["comment"] = z.comment.decode("latin-1")
        for info in z.infolist():
            # The entry's compressed bytes, to compare with zlib's raw deflate at level 6.
            raw.seek(info.header_offset)
            header = raw.read(30)
            name_len = int.from_bytes(header[26:28], "little")
            extra_len = int.from_bytes(header[28:30], "little")
            raw.seek(info.header_offset + 30 + name_len + extra_len)
            packed = raw.read(info.compress_size)
            data = z.read(info)
            c = zlib.compressobj(6, zlib.DEFLATED, -15)
            level6 = c.compress(data) + c.flush()
            out["entries"].append({
                "name": info.filename,
                "flags": info.flag_bits,
                "method": info.compress_type,
                "date_time": list(info.date_time),
                "external": info.external_attr,
                "create_system": info.create_system,
                "create_version": info.create_version,
                "extract_version": info.extract_version,
                "size": info.file_size,
                "extra": info.extra.hex(),
                "local_extra": extra_len,
                "packed_size": len(packed),
                "zlib6_size": len(level6),
            })
            if len(sys.argv) > 2:
                target = os.path.join(sys.argv[2], info.filename)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(data)
    json.dump(out, sys.stdout)


main()
