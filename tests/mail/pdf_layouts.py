#!/usr/bin/python3
"""Writes PDFs whose text layer is laid out as real programs lay it out, for
comparing our reading with pdftotext's: text drawn one glyph at a time with no
space glyph between words (at many sizes, in fonts with wide and narrow
spaces, and shuffled), and pages turned by
/Rotate, either over upright text (turned_*, read as upright.pdf) or over text
drawn turned so that the page reads upright (scanners, printer drivers).
Usage: pdf_layouts.py FOLDER (every PDF has one page)"""
import pathlib
import random
import subprocess
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

out = pathlib.Path(sys.argv[1])
pdfmetrics.registerFont(TTFont("DejaVu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
pdfmetrics.registerFont(TTFont("DejaVuSerif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"))
greek = ["Παραγγελία για αύριο", "2 κιβ νερό 1,5 lt", "12 τεμ χυμός πορτοκάλι"]
latin = ["Order for tomorrow", "2 cases water 1.5 lt", "12 pcs orange juice"]


def glyph_by_glyph(c, font, size, x, y, text, space=None, shuffled=False, kern=0.0):
    """Each glyph drawn on its own, in reading order or shuffled; words apart
    by the font's space (or by `space` em), without a space glyph; the letters
    of a word `kern` em apart and closer by turns, as kerning leaves them."""
    gap = pdfmetrics.stringWidth(" ", font, size) if space is None else space * size
    glyphs = []
    for word in text.split(" "):
        for index, glyph in enumerate(word):
            glyphs.append((x, glyph))
            x += pdfmetrics.stringWidth(glyph, font, size) + kern * size * (1 if index % 2 else -1)
        x += gap
    if shuffled:
        random.Random(len(text) + size).shuffle(glyphs)
    c.setFont(font, size)
    for at, glyph in glyphs:
        c.drawString(at, y, glyph)


def page_of_glyphs(name, rows, width=500, height=700):
    c = canvas.Canvas(str(out / name), pagesize=(width, height), invariant=1)
    y = height - 20
    for font, size, text, space, *more in rows:
        y -= size * 1.8
        glyph_by_glyph(c, font, size, 20, y, text, space, *more)
    c.showPage()
    c.save()


# Fonts with wide spaces (DejaVu 0.32 em, Helvetica 0.28), one at a quarter
# em (Times), a monospace one, and spaces of 0.2 em as narrow fonts have them.
sizes = (6, 8, 11, 14, 24)
page_of_glyphs("glyphs_sans.pdf", [(f, s, t, None) for f in ("DejaVu", "DejaVuSerif") for s in sizes for t in greek[:2]])
page_of_glyphs("glyphs_base14.pdf",
               [(f, s, t, None) for f in ("Helvetica", "Times-Roman", "Courier") for s in sizes for t in latin[:2]],
               height=900)
page_of_glyphs("glyphs_narrow_spaces.pdf", [("DejaVu", s, greek[1], 0.2) for s in sizes], height=400)
# Condensed text, its spaces 0.15 em, and letters kerned 0.04 em apart and
# together, as Word and Scribus set them.
page_of_glyphs("glyphs_condensed_kerned.pdf",
               [("DejaVu", s, t, 0.15, False, 0.04) for s in sizes for t in ("W0310 ΚΡΑΣΙ ΛΕΥΚΟ ΞΗΡΟ 750 ΜΛ", latin[1])],
               height=500)

# Glyphs drawn in no order, as programs that draw a page by fonts or by
# columns leave them.
page_of_glyphs("glyphs_shuffled.pdf", [("DejaVu", s, greek[1], None, True) for s in sizes], height=400)


def order_page(name, width, height, turn):
    """The order's lines, drawn after `turn` so that they read upright once the
    page is turned back."""
    c = canvas.Canvas(str(out / name), pagesize=(width, height), invariant=1)
    across, down = width, height
    if turn == 90:
        c.translate(width, 0)
        across, down = height, width
    elif turn == 180:
        c.translate(width, height)
    elif turn == 270:
        c.translate(0, height)
        across, down = height, width
    c.rotate(turn)
    c.setFont("DejaVu", 12)
    for row, text in enumerate(greek):
        c.drawString(20, down - 40 - 20 * row, text)
    c.showPage()
    c.save()


order_page("upright.pdf", 400, 300, 0)
for angle in (90, 180, 270):
    subprocess.run(["qpdf", f"--rotate=+{angle}", str(out / "upright.pdf"), str(out / f"turned_{angle}.pdf")],
                   check=True)
    order_page("drawn.pdf", 300, 400, angle)
    subprocess.run(["qpdf", f"--rotate=+{angle}", str(out / "drawn.pdf"), str(out / f"drawn_turned_{angle}.pdf")],
                   check=True)
(out / "drawn.pdf").unlink()

# Every page in one file too, so that one run of a reader reads them all; their
# names in that order go to the standard output.
names = sorted(path.name for path in out.glob("*.pdf"))
subprocess.run(["qpdf", "--empty", "--pages", *[str(out / name) for name in names], "--", str(out / "all.pdf")],
               check=True)
print("\n".join(names))
