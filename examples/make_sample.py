#!/usr/bin/env python3
"""Writes examples/sample.docx, the document the README's first command converts.

It holds what the word2 tool turns into Markdown: headings whose level comes
from their style (one through "w:basedOn"), a bullet and a numbered list with a
second level (numbering part) and a list that restarts its numbering (a start
override), emphasis (bold, italic, struck through, superscript), a table with a
merged cell, a hyperlink, a footnote, an inline picture (a small PNG made here)
and two sections, the second in landscape.

Standard library only; the output is byte-for-byte reproducible (fixed entry
dates and order), so the committed file can be checked against this script:

    python3 examples/make_sample.py [OUTPUT]     (default: beside this script)
"""

import os
import struct
import sys
import zipfile
import zlib
from xml.sax.saxutils import escape

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL_PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
NAMESPACES = (
    f'xmlns:w="{W}" xmlns:r="{R}" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"'
)
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

LINK = "https://ecma-international.org/publications-and-standards/standards/ecma-376/"
PICTURE_TEXT = "A blue square with a yellow circle"

# Page geometry in twips: A4 and margins of 2 cm.
A4_SHORT, A4_LONG, MARGIN = 11906, 16838, 1134


def png(width, height):
    """A small RGB picture: a yellow disc on a blue square with a white border."""
    rows = bytearray()
    cx, cy, radius = width / 2, height / 2, min(width, height) * 0.3
    for y in range(height):
        rows.append(0)  # filter type: none
        for x in range(width):
            if x < 3 or y < 3 or x >= width - 3 or y >= height - 3:
                rows += b"\xff\xff\xff"
            elif (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2:
                rows += b"\xf5\xc5\x18"
            else:
                rows += b"\x1f\x4e\x9a"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def run(text=None, tab=False, br=False, rpr=""):
    parts = [f"<w:rPr>{rpr}</w:rPr>" if rpr else ""]
    if tab:
        parts.append("<w:tab/>")
    if text is not None:
        parts.append(f'<w:t xml:space="preserve">{escape(text)}</w:t>')
    if br:
        parts.append("<w:br/>")
    return "<w:r>" + "".join(parts) + "</w:r>"


def paragraph(content, style=None, num=None, sect=None):
    ppr = ""
    if style:
        ppr += f'<w:pStyle w:val="{style}"/>'
    if num:
        ppr += f'<w:numPr><w:ilvl w:val="{num[1]}"/><w:numId w:val="{num[0]}"/></w:numPr>'
    if sect:
        ppr += sect
    return "<w:p>" + (f"<w:pPr>{ppr}</w:pPr>" if ppr else "") + content + "</w:p>"


def section(width, height, landscape=False):
    orient = ' w:orient="landscape"' if landscape else ""
    return (f'<w:sectPr><w:pgSz w:w="{width}" w:h="{height}"{orient}/>'
            f'<w:pgMar w:top="{MARGIN}" w:right="{MARGIN}" w:bottom="{MARGIN}" w:left="{MARGIN}" '
            'w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>')


def table(rows):
    """The first row is the header row; a cell given as (text, span) spans that many grid columns."""
    width = 3000
    grid = "".join(f'<w:gridCol w:w="{width}"/>' for _ in rows[0])
    out = ['<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>',
           f"<w:tblGrid>{grid}</w:tblGrid>"]
    for index, cells in enumerate(rows):
        out.append("<w:tr><w:trPr><w:tblHeader/></w:trPr>" if index == 0 else "<w:tr>")
        for cell in cells:
            text, span = cell if isinstance(cell, tuple) else (cell, 1)
            rpr = "<w:b/>" if index == 0 else ""
            merge = f'<w:gridSpan w:val="{span}"/>' if span > 1 else ""
            out.append(f'<w:tc><w:tcPr><w:tcW w:w="{width * span}" w:type="dxa"/>{merge}</w:tcPr>'
                       + paragraph(run(text, rpr=rpr)) + "</w:tc>")
        out.append("</w:tr>")
    out.append("</w:tbl>")
    return "".join(out)


def picture(rid, cx, cy):
    return (
        "<w:r><w:drawing>"
        f'<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="{cx}" cy="{cy}"/>'
        f'<wp:docPr id="1" name="Picture 1" descr="{PICTURE_TEXT}"/>'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
        f'<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="image1.png" descr="{PICTURE_TEXT}"/>'
        "<pic:cNvPicPr/></pic:nvPicPr>"
        f'<pic:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
        f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")


def document():
    body = [
        paragraph(run("ZD_Word2 sample document"), style="Heading1"),
        paragraph(run("This document shows what the word2 tool makes of a package: headings, "
                      "lists, a table, a link, a footnote, a picture and two sections.")),
        paragraph(run("Runs keep their emphasis: ") + run("bold", rpr="<w:b/>") + run(", ")
                  + run("italic", rpr="<w:i/>") + run(", ") + run("struck through", rpr="<w:strike/>")
                  + run(" and ") + run("raised", rpr='<w:vertAlign w:val="superscript"/>') + run(" text.")),
        paragraph(run("Characters that mean something in Markdown, such as * _ [ ] # | and <, "
                      "are escaped where they would make mark-up, so the text reads as it stands.")),
        paragraph(run("Lists"), style="Heading2"),
        paragraph(run("Paragraphs with runs and hyperlinks"), style="ListParagraph", num=(1, 0)),
        paragraph(run("Tables"), style="ListParagraph", num=(1, 0)),
        paragraph(run("rows, cells and their paragraphs"), style="ListParagraph", num=(1, 1)),
        paragraph(run("Pictures"), style="ListParagraph", num=(1, 0)),
        paragraph(run("A host converts a document in three moves:")),
        paragraph(run("Queue the document"), style="ListParagraph", num=(2, 0)),
        paragraph(run("Convert it"), style="ListParagraph", num=(2, 0)),
        paragraph(run("the blocks arrive one by one"), style="ListParagraph", num=(2, 1)),
        paragraph(run("Free the service"), style="ListParagraph", num=(2, 0)),
        paragraph(run("A list of the same kind that starts again at one:")),
        paragraph(run("Open the package"), style="ListParagraph", num=(3, 0)),
        paragraph(run("Read its parts"), style="ListParagraph", num=(3, 0)),
        paragraph(run("A table"), style="Heading2"),
        table([["Part", "Path", "Read by"],
               ["Main part", "word/document.xml", "body pass"],
               ["Styles", "word/styles.xml", "styles pass"],
               ["Numbering", "word/numbering.xml", "numbering pass"],
               ["Pictures", ("copied into the output folder", 2)]]),
        paragraph(run("The package format is ECMA-376; see ")
                  + '<w:hyperlink r:id="rId5" w:history="1">'
                  + run("the standard's page", rpr='<w:rStyle w:val="Hyperlink"/>')
                  + "</w:hyperlink>" + run(".")
                  + '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>'),
        paragraph(run("The next heading begins the second section, in landscape."),
                  sect=section(A4_SHORT, A4_LONG)),
        paragraph(run("A picture"), style="PictureHeading"),
        paragraph(picture("rId6", 1828800, 1219200)),
        paragraph(run("Name:") + run("ZD_Word2", tab=True) + run(br=True)
                  + run("Version:") + run("1.3.0", tab=True)),
        section(A4_LONG, A4_SHORT, landscape=True),
    ]
    return f"{XML_DECL}<w:document {NAMESPACES}><w:body>{''.join(body)}</w:body></w:document>"


def styles():
    def style(kind, sid, name, extra="", default=False):
        flag = ' w:default="1"' if default else ""
        return f'<w:style w:type="{kind}"{flag} w:styleId="{sid}"><w:name w:val="{name}"/>{extra}</w:style>'

    heading = ('<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/>'
               '<w:pPr><w:keepNext/><w:spacing w:before="{before}" w:after="120"/>'
               '<w:outlineLvl w:val="{level}"/></w:pPr>'
               '<w:rPr><w:b/><w:color w:val="1F4E9A"/><w:sz w:val="{size}"/><w:szCs w:val="{size}"/></w:rPr>')
    return (
        f"{XML_DECL}<w:styles {NAMESPACES}>"
        '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" '
        'w:hAnsi="Liberation Serif"/><w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr></w:rPrDefault>'
        '<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults>'
        + style("paragraph", "Normal", "Normal", "<w:qFormat/>", default=True)
        + style("paragraph", "Heading1", "heading 1", heading.format(before=240, level=0, size=36))
        + style("paragraph", "Heading2", "heading 2", heading.format(before=200, level=1, size=28))
        # No outline level of its own: the level comes from Heading2 through w:basedOn.
        + style("paragraph", "PictureHeading", "Picture Heading",
                '<w:basedOn w:val="Heading2"/><w:next w:val="Normal"/>'
                '<w:rPr><w:color w:val="2E74B5"/></w:rPr>')
        + style("paragraph", "ListParagraph", "List Paragraph",
                '<w:basedOn w:val="Normal"/><w:pPr><w:contextualSpacing/><w:ind w:left="720"/></w:pPr>')
        + style("character", "DefaultParagraphFont", "Default Paragraph Font", default=True)
        + style("character", "Hyperlink", "Hyperlink",
                '<w:basedOn w:val="DefaultParagraphFont"/>'
                '<w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr>')
        + style("character", "FootnoteReference", "footnote reference",
                '<w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>')
        + style("paragraph", "FootnoteText", "footnote text",
                '<w:basedOn w:val="Normal"/><w:rPr><w:sz w:val="20"/></w:rPr>')
        + style("table", "TableNormal", "Normal Table",
                '<w:tblPr><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>'
                '<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr>',
                default=True)
        + style("table", "TableGrid", "Table Grid",
                '<w:basedOn w:val="TableNormal"/><w:pPr><w:spacing w:after="0"/></w:pPr><w:tblPr>'
                '<w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                '<w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                '<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                '<w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                '<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                '<w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr>')
        + "</w:styles>")


def numbering():
    def level(ilvl, fmt, text, indent):
        return (f'<w:lvl w:ilvl="{ilvl}"><w:start w:val="1"/><w:numFmt w:val="{fmt}"/>'
                f'<w:lvlText w:val="{text}"/><w:lvlJc w:val="left"/>'
                f'<w:pPr><w:tabs><w:tab w:val="num" w:pos="{indent}"/></w:tabs>'
                f'<w:ind w:left="{indent}" w:hanging="360"/></w:pPr></w:lvl>')

    return (
        f"{XML_DECL}<w:numbering {NAMESPACES}>"
        '<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>'
        + level(0, "bullet", "\u2022", 720) + level(1, "bullet", "\u25e6", 1440) + "</w:abstractNum>"
        '<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>'
        + level(0, "decimal", "%1.", 720) + level(1, "lowerLetter", "%2)", 1440) + "</w:abstractNum>"
        '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
        '<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>'
        # Another instance of the numbered list's definition: without its start
        # override it would go on counting where numId 2 stopped.
        '<w:num w:numId="3"><w:abstractNumId w:val="1"/>'
        '<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>'
        "</w:numbering>")


def footnotes():
    def note(nid, content, kind=None):
        flag = f' w:type="{kind}"' if kind else ""
        return f'<w:footnote{flag} w:id="{nid}">{content}</w:footnote>'

    text = ('<w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr>'
            '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>'
            + run(" The same standard is published as ISO/IEC 29500.") + "</w:p>")
    return (
        f"{XML_DECL}<w:footnotes {NAMESPACES}>"
        + note(-1, "<w:p><w:r><w:separator/></w:r></w:p>", "separator")
        + note(0, "<w:p><w:r><w:continuationSeparator/></w:r></w:p>", "continuationSeparator")
        + note(1, text) + "</w:footnotes>")


def relationships(items):
    inner = "".join(
        f'<Relationship Id="{rid}" Type="{kind}" Target="{target}"{extra}/>'
        for rid, kind, target, extra in items)
    return f'{XML_DECL}<Relationships xmlns="{REL_PKG}">{inner}</Relationships>'


def package():
    office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    content_types = (
        f"{XML_DECL}"
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="png" ContentType="image/png"/>'
        '<Override PartName="/word/document.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        '<Override PartName="/word/styles.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
        '<Override PartName="/word/numbering.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>'
        '<Override PartName="/word/footnotes.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>'
        '<Override PartName="/docProps/core.xml" ContentType="application/'
        'vnd.openxmlformats-package.core-properties+xml"/>'
        "</Types>")
    core = (
        f"{XML_DECL}"
        '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/">'
        "<dc:title>ZD_Word2 sample document</dc:title><dc:creator>make_sample.py</dc:creator>"
        "</cp:coreProperties>")
    package_rels = relationships([
        ("rId1", office + "officeDocument", "word/document.xml", ""),
        ("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml", ""),
    ])
    document_rels = relationships([
        ("rId1", office + "styles", "styles.xml", ""),
        ("rId2", office + "numbering", "numbering.xml", ""),
        ("rId5", office + "hyperlink", LINK, ' TargetMode="External"'),
        ("rId6", office + "image", "media/image1.png", ""),
        ("rId7", office + "footnotes", "footnotes.xml", ""),
    ])
    return [
        ("[Content_Types].xml", content_types),
        ("_rels/.rels", package_rels),
        ("docProps/core.xml", core),
        ("word/document.xml", document()),
        ("word/_rels/document.xml.rels", document_rels),
        ("word/styles.xml", styles()),
        ("word/numbering.xml", numbering()),
        ("word/footnotes.xml", footnotes()),
        ("word/media/image1.png", png(96, 64)),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sample.docx")
    with zipfile.ZipFile(output, "w") as archive:
        for name, data in package():
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)
    print(output)


if __name__ == "__main__":
    main()
