#!/usr/bin/env python3
"""Builds the user guide: one self-contained HTML page per language from docs/guide/<code>.md,
with the pictures the pages name copied beside them.

    build_guide.py OUT_DIR SOURCE.md...

Each page gets the language of its file name (en.md -> en.html, lang="en"), its first heading as
title, a table of contents of its sections and the style sheet inline. Links to a sibling
"<code>.md" become "<code>.html". A picture that a page names and that doesn't exist beside the
source is an error, so that no page is built with a broken picture.
"""

import html
import pathlib
import re
import shutil
import sys

try:
    import markdown
except ImportError:
    sys.exit("build_guide.py: the Python module 'markdown' is missing "
             "(Debian package python3-markdown)")

CONTENTS = {"de": "Inhalt", "en": "Contents", "fr": "Sommaire", "es": "Índice"}

STYLE = """
body { font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; line-height: 1.5;
       color: #1a1a1a; background: #fff; margin: 0; }
main { max-width: 60em; margin: 0 auto; padding: 1em 2em 4em; }
nav.toc { background: #f4f6f8; border: 1px solid #d8dde3; padding: 0.5em 1.5em; margin: 1em 0 2em; }
nav.toc ul { padding-left: 1.2em; margin: 0.2em 0; }
h1 { border-bottom: 2px solid #0b5cad; padding-bottom: 0.2em; }
h2 { border-bottom: 1px solid #d8dde3; margin-top: 2em; }
a { color: #0b5cad; }
code, pre { font-family: "Consolas", "DejaVu Sans Mono", monospace; background: #f4f6f8; }
code { padding: 0 0.2em; }
pre { padding: 0.6em 0.8em; overflow-x: auto; border: 1px solid #d8dde3; }
pre code { padding: 0; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #c8ced6; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #eef1f4; }
img { max-width: 100%; height: auto; border: 1px solid #c8ced6; }
"""

PAGE = """<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>{style}</style>
</head>
<body>
<main>
{heading}
<nav class="toc">
<p><strong>{contents}</strong></p>
{toc}
</nav>
{body}
</main>
</body>
</html>
"""


def build_page(source: pathlib.Path, out_dir: pathlib.Path) -> list[str]:
    """Writes OUT_DIR/<code>.html and returns the pictures it names."""
    lang = source.stem
    converter = markdown.Markdown(
        extensions=["extra", "toc", "sane_lists"],
        extension_configs={"toc": {"toc_depth": "2-3"}},
        output_format="html")
    body = converter.convert(source.read_text(encoding="utf-8"))
    # The first heading is the page's title and stays above the table of contents.
    first = re.match(r"\s*(<h1[^>]*>(.*?)</h1>)", body, re.S)
    if not first:
        sys.exit(f"build_guide.py: {source} must start with a level-1 heading")
    heading, title = first.group(1), re.sub(r"<[^>]+>", "", first.group(2))
    body = body[first.end():]
    # Links to the guide in another language.
    body = re.sub(r'href="([a-z]{2})\.md(#[^"]*)?"', r'href="\1.html\2"', body)
    pictures = re.findall(r'<img[^>]*\ssrc="([^"]+)"', body)
    page = PAGE.format(lang=lang, title=html.escape(html.unescape(title), quote=False),
                       style=STYLE, heading=heading, contents=CONTENTS.get(lang, "Contents"),
                       toc=converter.toc, body=body)
    (out_dir / f"{lang}.html").write_text(page, encoding="utf-8", newline="\n")
    return pictures


def main(argv: list[str]) -> int:
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir = pathlib.Path(argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    for name in argv[2:]:
        source = pathlib.Path(name)
        for picture in build_page(source, out_dir):
            if "://" in picture or picture.startswith("/") or ".." in picture.split("/"):
                sys.exit(f"build_guide.py: {source}: picture {picture} is not beside the guide")
            origin = source.parent / picture
            if not origin.is_file():
                sys.exit(f"build_guide.py: {source}: picture {picture} doesn't exist")
            target = out_dir / picture
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(origin, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
