#!/usr/bin/python3
"""Cuts the page's face from IPAPGothic: just the characters of texts.txt, of the page's texts
set in the face (its elements of class "in-face") and printable ASCII, renamed as the face's
licence asks of a changed copy, with a backslash where the face draws a yen sign, as WOFF2.

    make-font.py TTF TEXTS PAGE OUT.woff2 [--box=BOX_TEXTS] [SOURCE_DIR...]

With source folders, first checks that every character the code puts in a string is listed;
a string that is one of BOX_TEXTS' lines is shown in the error box, not drawn, and passes.
"""
import html.parser
import pathlib
import re
import sys

from fontTools import subset
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "KyuGothic"
# The cell the web back end assumes: units per em, usWinAscent, usWinDescent.
CELL = (2048, 1802, 401)


def listed_characters(texts_path):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for line in pathlib.Path(texts_path).read_text(encoding="utf-8").split("\n"):
        if not line.startswith("#"):
            chars.update(line)
    return chars


class _FaceTexts(html.parser.HTMLParser):
    """The characters of the text inside the page's elements of class "in-face"."""

    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
            "track", "wbr"}

    def __init__(self):
        super().__init__()
        self.open = []  # the open elements: (tag, whether it is set in the face)
        self.chars = set()

    def in_face(self):
        return bool(self.open) and self.open[-1][1]

    def handle_starttag(self, tag, attrs):
        if tag not in self.VOID:
            classes = (dict(attrs).get("class") or "").split()
            self.open.append((tag, "in-face" in classes or self.in_face()))

    def handle_endtag(self, tag):
        # An end tag closes the elements left open inside it, as a browser's parser does.
        while any(t == tag for t, _ in self.open):
            if self.open.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self.in_face():
            self.chars.update(ch for ch in data if ch >= " ")


def page_characters(page_path):
    parser = _FaceTexts()
    parser.feed(pathlib.Path(page_path).read_text(encoding="utf-8"))
    parser.close()
    return parser.chars


def box_texts(path):
    """The lines of `path` but its comments: texts the code shows in the error box."""
    if path is None:
        return set()
    lines = pathlib.Path(path).read_text(encoding="utf-8").split("\n")
    return {line for line in lines if line and not line.startswith("#")}


def drawn_characters(folders, boxed):
    """Characters of the string literals in C++ sources, comments and `boxed` left out."""
    found = {}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = re.sub(r"//[^\n]*", "", path.read_text(encoding="utf-8"))
            for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
                if literal in boxed:
                    continue
                for ch in literal:
                    found.setdefault(ch, path)
    return found


def draw_backslash(font):
    """U+005C drawn as a backslash, the face's slash mirrored: IPAPGothic, as Japanese faces do,
    draws it as a yen sign, and the page shows it on a key."""
    cmap = font.getBestCmap()
    name, slash = cmap[0x5C], cmap[ord("/")]
    if [c for c, n in cmap.items() if n == name] != [0x5C]:
        sys.exit("make-font: the glyph of U+005C serves other characters too")
    advance, _ = font["hmtx"][slash]
    glyphs = font.getGlyphSet()
    pen = TTGlyphPen(glyphs)
    glyphs[slash].draw(TransformPen(ReverseContourPen(pen), (-1, 0, 0, 1, advance, 0)))
    glyph = pen.glyph()
    glyph.recalcBounds(font["glyf"])
    font["glyf"][name] = glyph
    font["hmtx"][name] = (advance, glyph.xMin)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    ttf, texts, page, out, folders = argv[1], argv[2], argv[3], argv[4], argv[5:]
    boxed = None
    if folders and folders[0].startswith("--box="):
        boxed, folders = folders[0][len("--box="):], folders[1:]
    chars = listed_characters(texts)
    in_page = page_characters(page)
    if not in_page:
        sys.exit(f"make-font: {page} sets no text in the face (class \"in-face\")")
    chars |= in_page
    missing = {ch: p for ch, p in drawn_characters(folders, box_texts(boxed)).items() if ch not in chars}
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
    draw_backslash(font)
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
