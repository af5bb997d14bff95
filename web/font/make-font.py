#!/usr/bin/python3
"""Cuts the page's face from IPAPGothic: just the characters of texts.txt and printable ASCII,
renamed as the face's licence asks of a changed copy, as WOFF2.

    make-font.py TTF TEXTS OUT.woff2 [SOURCE_DIR...]

With source folders, first checks that every character the code puts in a string is listed.
"""
import pathlib
import re
import sys

from fontTools import subset

FAMILY = "KyuGothic"
# The cell the web back end assumes: units per em, usWinAscent, usWinDescent.
CELL = (2048, 1802, 401)


def listed_characters(texts_path):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for line in pathlib.Path(texts_path).read_text(encoding="utf-8").split("\n"):
        if not line.startswith("#"):
            chars.update(line)
    return chars


def drawn_characters(folders):
    """Characters of the string literals in C++ sources, comments left out."""
    found = {}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = re.sub(r"//[^\n]*", "", path.read_text(encoding="utf-8"))
            for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
                for ch in literal:
                    found.setdefault(ch, path)
    return found


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    ttf, texts, out, folders = argv[1], argv[2], argv[3], argv[4:]
    chars = listed_characters(texts)
    missing = {ch: p for ch, p in drawn_characters(folders).items() if ch not in chars}
    if missing:
        for ch, path in sorted(missing.items()):
            print(f"make-font: '{ch}' (U+{ord(ch):04X}) from {path} is not in {texts}",
                  file=sys.stderr)
        sys.exit(1)

    options = subset.Options()
    options.flavor = "woff2"
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    font = subset.load_font(ttf, options)
    os2 = font["OS/2"]
    cell = (font["head"].unitsPerEm, os2.usWinAscent, os2.usWinDescent)
    if cell != CELL:
        sys.exit(f"make-font: {ttf} has the cell {cell}, the back end expects {CELL}")
    cmap = font.getBestCmap()
    absent = sorted(ch for ch in chars if ord(ch) not in cmap)
    if absent:
        sys.exit(f"make-font: {ttf} lacks {''.join(absent)!r}")

    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(ch) for ch in chars])
    subsetter.subset(font)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6):
            names.removeNames(nameID=record.nameID)
    names.setName(FAMILY, 1, 3, 1, 0x409)
    names.setName(f"{FAMILY} 1.0 subset", 3, 3, 1, 0x409)
    names.setName(FAMILY, 4, 3, 1, 0x409)
    names.setName(FAMILY, 6, 3, 1, 0x409)
    subset.save_font(font, out, options)
    print(f"make-font: {out}: {len(chars)} characters, {pathlib.Path(out).stat().st_size} bytes")


if __name__ == "__main__":
    main(sys.argv)
