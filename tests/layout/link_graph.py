#!/usr/bin/env python3
"""The libraries' links as the build draws them (cmake --graphviz) against the list in the
README: the README's picture of the layers must be the build's.

Usage: link_graph.py BUILD_DIR README [--print]
"""
import pathlib
import re
import subprocess
import sys
import tempfile

# The product's libraries; test, bench and tool targets are drawn elsewhere or not at all.
PRODUCT = re.compile(r"^kyu_(platform|fonts|state|records|presentation|core|host|headless|sdl|web)$")


def build_links(build_dir):
    with tempfile.TemporaryDirectory() as tmp:
        dot = pathlib.Path(tmp) / "kyu.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build_dir, check=True,
                       stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    links = {}
    for a, b, attr in re.findall(r'"(node\d+)" -> "(node\d+)"(?: \[([^\]]*)\])?', text):
        if PRODUCT.match(names[a]) and PRODUCT.match(names[b]):
            kind = "private" if "dotted" in attr else "public"
            links.setdefault(names[a], set()).add((names[b], kind))
    return links


def lines(links):
    out = []
    for lib in sorted(links):
        public = " ".join(sorted(b for b, k in links[lib] if k == "public"))
        private = " ".join(sorted(b for b, k in links[lib] if k == "private"))
        out.append(f"{lib}: {public}" + (f" (private: {private})" if private else ""))
    return out


def readme_links(readme):
    text = pathlib.Path(readme).read_text()
    block = re.search(r"<!-- links: cmake --graphviz -->\n```\n(.*?)```", text, re.S)
    if not block:
        sys.exit(f"{readme}: no block of links after '<!-- links: cmake --graphviz -->'")
    return block.group(1).splitlines()


def main():
    build_dir, readme = sys.argv[1], sys.argv[2]
    built = lines(build_links(build_dir))
    if "--print" in sys.argv:
        print("\n".join(built))
        return
    drawn = readme_links(readme)
    # The browser's library is built only by the web preset: the README's line for it stays.
    drawn_here = [l for l in drawn if not l.startswith("kyu_web:")]
    if drawn_here != built:
        print("the README's links differ from the build's (cmake --graphviz):", file=sys.stderr)
        for l in sorted(set(drawn_here) - set(built)):
            print(f"  README only: {l}", file=sys.stderr)
        for l in sorted(set(built) - set(drawn_here)):
            print(f"  build only:  {l}", file=sys.stderr)
        sys.exit(1)
    print(f"ok: {len(built)} libraries link as the README says")


if __name__ == "__main__":
    main()
