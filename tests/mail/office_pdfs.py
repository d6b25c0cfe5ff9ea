#!/usr/bin/python3
"""Writes Greek orders as office programs save them to PDF, for comparing our
reading with pdftotext's: LibreOffice Writer and Calc documents (in a font with
wide spaces, one with narrow spaces, and text condensed as clerks squeeze it
into a cell), each with a larger amount beside its label, converted by
LibreOffice itself in one run.
Usage: office_pdfs.py FOLDER (prints the PDFs' names, one a line)"""
import pathlib
import subprocess
import sys
from xml.sax.saxutils import escape

out = pathlib.Path(sys.argv[1])
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')
ORDER = [("W0310", "ΚΡΑΣΙ ΛΕΥΚΟ ΞΗΡΟ 750 ΜΛ", "6 ΦΙΑΛΕΣ"),
         ("B0120", "ΜΠΥΡΑ ΑΛΦΑ 330 ΜΛ ΚΟΥΤΙ", "2 ΚΙΒ"),
         ("N0015", "Νερό Ζαγόρι 1,5 lt", "12 τεμ")]
# (name, font, size in points, letter spacing)
LOOKS = [("dejavu", "DejaVu Sans", 11, None),
         ("lato", "Lato", 10, None),
         ("lato_condensed", "Lato", 10, "-0.4pt"),
         ("serif_small", "DejaVu Serif", 8, None)]


def text_style(name, font, size, spacing, family):
    spacing = f' fo:letter-spacing="{spacing}"' if spacing else ""
    return (f'<style:style style:name="{name}" style:family="{family}"><style:text-properties '
            f'style:font-name="{font}" fo:font-family="\'{font}\'" fo:font-size="{size}pt"{spacing}/></style:style>')


def document(kind, styles, body):
    faces = "".join(f'<style:font-face style:name="{font}" svg:font-family="\'{font}\'"/>'
                    for font in sorted({look[1] for look in LOOKS}))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.3" '
            f'office:mimetype="application/vnd.oasis.opendocument.{kind}">'
            f'<office:font-face-decls>{faces}</office:font-face-decls>'
            f'<office:automatic-styles>{styles}</office:automatic-styles><office:body>{body}</office:body>'
            f'</office:document>')


def writer(name, font, size, spacing):
    styles = text_style("P", font, size, spacing, "paragraph") + text_style("Big", font, size + 6, spacing, "text")
    lines = ["Παραγγελία για αύριο, Δευτέρα 14/12"] + [" ".join(row) for row in ORDER]
    paragraphs = "".join(f'<text:p text:style-name="P">{escape(line)}</text:p>' for line in lines)
    paragraphs += ('<text:p text:style-name="P">Σύνολο κιβωτίων: <text:span text:style-name="Big">24</text:span>'
                   ' και 6 φιάλες</text:p>')
    (out / f"writer_{name}.fodt").write_text(document("text", styles, f"<office:text>{paragraphs}</office:text>"),
                                             encoding="utf-8")


def calc(name, font, size, spacing):
    styles = (text_style("Default", font, size, spacing, "table-cell")
              + text_style("Big", font, size + 6, spacing, "table-cell")
              + '<style:style style:name="co" style:family="table-column">'
                '<style:table-column-properties style:column-width="5.5cm"/></style:style>')

    def cell(text, style="Default"):
        if not text:
            return "<table:table-cell/>"
        return (f'<table:table-cell table:style-name="{style}" office:value-type="string">'
                f'<text:p>{escape(text)}</text:p></table:table-cell>')

    rows = [("Κωδικός", "Περιγραφή", "Ποσότητα")] + ORDER
    cells = "".join("<table:table-row>" + "".join(cell(text) for text in row) + "</table:table-row>" for row in rows)
    cells += f'<table:table-row>{cell("Σύνολο κιβωτίων:")}{cell("")}{cell("24", "Big")}</table:table-row>'
    table = (f'<table:table table:name="Παραγγελία"><table:table-column table:style-name="co" '
             f'table:number-columns-repeated="3"/>{cells}</table:table>')
    (out / f"calc_{name}.fods").write_text(
        document("spreadsheet", styles, f"<office:spreadsheet>{table}</office:spreadsheet>"), encoding="utf-8")


for look in LOOKS:
    writer(*look)
    calc(*look)
sources = sorted(str(path) for path in out.glob("*.fod?"))
subprocess.run(["soffice", f"-env:UserInstallation={(out / 'profile').as_uri()}", "--headless", "--norestore",
                "--nolockcheck", "--convert-to", "pdf", "--outdir", str(out), *sources],
               check=True, capture_output=True, timeout=240)
names = sorted(path.name for path in out.glob("*.pdf"))
print("\n".join(names))
