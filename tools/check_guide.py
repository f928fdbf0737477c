#!/usr/bin/env python3
"""Checks a built or installed guide folder: a page for each language, with its language, a title
and a table of contents, and every picture and local link it names present.

    check_guide.py GUIDE_DIR
"""

import pathlib
import re
import sys

LANGUAGES = ("de", "en", "fr", "es")


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    guide = pathlib.Path(argv[1])
    problems = []
    pictures = 0
    for lang in LANGUAGES:
        page = guide / f"{lang}.html"
        if not page.is_file():
            problems.append(f"missing page {page}")
            continue
        text = page.read_text(encoding="utf-8")
        if f'<html lang="{lang}">' not in text:
            problems.append(f"{page}: no lang=\"{lang}\"")
        if not re.search(r"<title>[^<]+</title>", text):
            problems.append(f"{page}: no title")
        if 'class="toc"' not in text:
            problems.append(f"{page}: no table of contents")
        names = re.findall(r'<img[^>]*\ssrc="([^"]+)"', text)
        if not names:
            problems.append(f"{page}: no pictures")
        for name in names:
            pictures += 1
            if not (guide / name).is_file():
                problems.append(f"{page}: picture {name} is missing")
        for name in re.findall(r'href="([^"#:]+)(?:#[^"]*)?"', text):
            if not (guide / name).is_file():
                problems.append(f"{page}: link to {name} leads nowhere")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"guide ok: {len(LANGUAGES)} pages, {pictures} pictures named, all present")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
