#!/usr/bin/env python3
"""Cross-check of the records word2 hands out for real documents.

An oracle written from the document format's rules, independent of the C++
code, reads each .docx of the corpus folder with zipfile and expat (without
namespace processing, so names are compared as written, prefix included) and
builds the records the library should build: every block of the body with its
ordinal, allocation count, content and section, the section list, the style
and numbering definitions and the main part's relationships. It then runs
`word2 dump` on the same document and compares the two record trees field by
field.

    corpus_oracle.py WORD2 CORPUS_DIR

Every mismatch is printed with the document, the record path and both values;
the exit status is 1 when any mismatch is left. A missing corpus folder is
reported as skipped (exit 0). Known library faults can be listed in
EXPECTED_FAILURES so that the check passes until they are mended.
"""

import fnmatch
import glob
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib
import xml.parsers.expat

# ---------------------------------------------------------------------------
# Known library faults: (document glob, record path regex, why). A mismatch
# matching an entry is reported as an expected failure and does not fail the
# run; an entry that no longer matches anything is reported so it can go.
EXPECTED_FAILURES = [
]

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
REL_OFFICE_DOCUMENT = REL + "officeDocument"
REL_STYLES = REL + "styles"
REL_NUMBERING = REL + "numbering"

BODY = "w:document|w:body|"
MAX_PATH_BYTES = 255  # a longer path is not kept and matches nothing

INT32_MAX = 2**31 - 1
INT32_MIN = -2**31


# ---- number conversions ----------------------------------------------------

_INT_RE = re.compile(r"[ \t\n\v\f\r]*([+-]?)(\d+)")


def atoi(text):
    """atoi, saturating at the signed 32-bit limits."""
    m = _INT_RE.match(text)
    if not m:
        return 0
    value = int(m.group(2))
    if m.group(1) == "-":
        value = -value
    return max(INT32_MIN, min(INT32_MAX, value))


_FLOAT_RE = re.compile(
    r"[ \t\n\v\f\r]*([+-]?(?:\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?|inf(?:inity)?|nan))",
    re.IGNORECASE)
FLT_MAX = struct.unpack("<f", b"\xff\xff\x7f\x7f")[0]


def atof_float32(text):
    """atof, then rounded to the nearest single-precision value."""
    m = _FLOAT_RE.match(text)
    if not m:
        return 0.0
    value = float(m.group(1))
    try:
        return struct.unpack("<f", struct.pack("<f", value))[0]
    except OverflowError:
        return FLT_MAX if value > 0 else -FLT_MAX


# ---- attribute walks -------------------------------------------------------

def pairs(attrs):
    return [(attrs[i], attrs[i + 1]) for i in range(0, len(attrs), 2)]


def first(attrs, name):
    for n, v in attrs:
        if n == name:
            return v
    return None


def every(attrs, name):
    value = None
    for n, v in attrs:
        if n == name:
            value = v
    return value


def first_of_two(attrs, a, b):
    for n, v in attrs:
        if n == a or n == b:
            return n, v
    return None, None


# ---- package ---------------------------------------------------------------

class PartError(Exception):
    """A part that is there but cannot be read; carries the result code."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


class Package:
    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        self.names = {}
        for info in self.zip.infolist():  # the first entry of a name wins
            self.names.setdefault(info.filename.lower(), info)

    def has(self, part):
        return (part[1:] if part.startswith("/") else part).lower() in self.names

    def read(self, part):
        """The part's bytes, found without regard to ASCII case; None when absent."""
        if part.startswith("/"):
            part = part[1:]
        info = self.names.get(part.lower())
        if info is None:
            return None
        if info.flag_bits & 0x1:  # encrypted: no password is ever given
            raise PartError(5)
        try:
            return self.zip.read(info)
        except (zipfile.BadZipFile, zlib.error, NotImplementedError, EOFError, OSError):
            raise PartError(6)


def read_optional(package, path):
    """A definition part's bytes; None when it cannot be read (the document goes on)."""
    try:
        return package.read(path)
    except PartError:
        return None


def parse(data, start=None, end=None, chars=None):
    parser = xml.parsers.expat.ParserCreate()
    parser.ordered_attributes = True
    if start:
        parser.StartElementHandler = lambda name, attrs: start(name, pairs(attrs))
    if end:
        parser.EndElementHandler = end
    if chars:
        parser.CharacterDataHandler = chars
    try:
        parser.Parse(data, True)
        return 0
    except xml.parsers.expat.ExpatError:
        return 2


# ---- records, as the dump writes them ----------------------------------------

def new_ppr():
    return {"outlineLvl": 0, "hasOutlineLvl": 0, "contextualSpacing": 0, "spacing": None, "pStyle": None,
            "tabs": None, "ind": None, "numPr": None}


def new_spacing():
    return {"before": 0, "after": 0, "line": 0, "lineRule": None}


def new_rpr():
    return {"b": 0, "sz": 0, "reserved": 0, "color": None, "rStyle": None, "i": 0, "strike": 0, "u": None,
            "vertAlign": None}


def new_color():
    return {"val": None, "themeShade": None, "themeColor": None}


def new_tblpr():
    return {"tblStyle": None, "tblCellMar": None, "tblW": None}


def new_cell_margins():
    return {"topW": 0, "topType": None, "leftW": 0, "leftType": None, "bottomW": 0, "bottomType": None,
            "rightW": 0, "rightType": None}


def new_run():
    return {"rPr": None, "text": None, "space": None, "br": 0, "tab": 0, "drawing": None, "brType": None,
            "noteKind": 0, "noteId": 0}


def new_paragraph():
    return {"pPr": None, "items": [], "itemCount": 0}


# ---- relationships ---------------------------------------------------------

def relationship(attrs, drop_leading_slash):
    """A Relationship element's Type, Id and Target; the package relationships
    drop one leading "/" of the target, the main part's keep it."""
    r = {"target": None, "type": None, "id": None, "payload": None}
    for n, v in attrs:
        if n == "Type":
            r["type"] = v
        elif n == "Id":
            r["id"] = v
        elif n == "Target":
            r["target"] = v[1:] if drop_leading_slash and v.startswith("/") else v
    return r


def read_package_relationships(package):
    relationships = []
    data = package.read("_rels/.rels")
    if data is None:
        return None, 3

    def start(name, attrs):
        if name != "Relationship":
            return
        r = relationship(attrs, drop_leading_slash=True)
        if r["type"] == REL_OFFICE_DOCUMENT and r["target"] is not None:
            path = r["target"]
            folder = path[:path.rindex("/") + 1] if "/" in path else None
            r["payload"] = {"path": path, "folder": folder}
        relationships.append(r)

    return relationships, parse(data, start)


def resolve(folder, target):
    return target[1:] if target.startswith("/") else (folder or "") + target


def document_relationships_path(package, part):
    # Named after the main part; "_rels/document.xml.rels" in its folder when that is absent.
    folder = part["folder"] or ""
    stem = part["path"][len(folder):]
    own = folder + "_rels/" + stem + ".rels"
    if stem and package.has(own):
        return own
    return folder + "_rels/document.xml.rels"


def read_document_relationships(package, part):
    record = {"path": document_relationships_path(package, part), "relationships": [], "payloadCount": 0}
    data = package.read(record["path"])
    if data is None:
        return record, 3

    def start(name, attrs):
        if name != "Relationship":
            return
        r = relationship(attrs, drop_leading_slash=False)
        if r["target"] is not None and r["type"] in (REL_STYLES, REL_NUMBERING):
            r["payload"] = "StylesPart" if r["type"] == REL_STYLES else "NumberingPart"
            r["_path"] = resolve(part["folder"], r["target"])
            record["payloadCount"] += 1
        record["relationships"].append(r)

    return record, parse(data, start)


def find_by_type(relationships, rel_type):
    for r in relationships["relationships"] if relationships else []:
        if r["type"] == rel_type:
            return r if r["payload"] else None
    return None


# ---- numbering -------------------------------------------------------------

def read_numbering(package, path):
    part = {"path": path, "abstractNums": [], "abstractNumCount": 0, "nums": [], "numCount": 0}
    data = read_optional(package, path)
    if data is None:
        return part
    stack = []

    def last_level():
        if not part["abstractNums"] or not part["abstractNums"][-1]["levels"]:
            return None
        return part["abstractNums"][-1]["levels"][-1]

    def not_in_level_override():
        # The nearest "w:lvl" among the enclosing element and its two parents:
        # one under a level override is not an abstract definition's level.
        for i in range(1, 4):
            if len(stack) - 1 - i < 0:
                break
            if stack[-1 - i] == "w:lvl":
                return len(stack) - 2 - i >= 0 and stack[-2 - i] == "w:abstractNum"
        return True

    def start(name, attrs):
        parent = stack[-1] if stack else None
        stack.append(name)
        if name == "w:numbering" or parent is None:
            return
        key = (parent, name)
        if key == ("w:numbering", "w:abstractNum"):
            v = first(attrs, "w:abstractNumId")
            part["abstractNums"].append({"abstractNumId": atoi(v) if v is not None else 0, "multiLevelType": None,
                                         "levels": [], "levelCount": 0})
            part["abstractNumCount"] += 1
        elif key == ("w:abstractNum", "w:multiLevelType"):
            v = first(attrs, "w:val")
            if v is not None and part["abstractNums"]:
                part["abstractNums"][-1]["multiLevelType"] = v
        elif key == ("w:abstractNum", "w:lvl"):
            if part["abstractNums"]:
                d = part["abstractNums"][-1]
                v = first(attrs, "w:ilvl")
                d["levels"].append({"ilvl": atoi(v) if v is not None else 0, "start": 0, "numFmt": None,
                                    "reserved": None, "lvlText": None, "lvlJc": None, "pPr": None})
                d["levelCount"] += 1
        elif key == ("w:numbering", "w:num"):
            v = first(attrs, "w:numId")
            part["nums"].append({"numId": atoi(v) if v is not None else 0, "abstractNumId": 0, "overrides": [],
                                 "overrideCount": 0})
            part["numCount"] += 1
        elif key == ("w:num", "w:abstractNumId"):
            v = first(attrs, "w:val")
            if v is not None and part["nums"]:
                part["nums"][-1]["abstractNumId"] = atoi(v)
        else:
            level = last_level()
            if level is None or not not_in_level_override():
                return
            if parent == "w:lvl" and name in ("w:start", "w:numFmt", "w:lvlText", "w:lvlJc"):
                v = first(attrs, "w:val")
                if v is not None:
                    field = name[2:]
                    level[field] = atoi(v) if field == "start" else v
            elif key == ("w:lvl", "w:pPr"):
                level["pPr"] = new_ppr()
            elif key == ("w:pPr", "w:tabs"):
                if level["pPr"]:
                    level["pPr"]["tabs"] = {"tab": None}
            elif key == ("w:tabs", "w:tab"):
                if level["pPr"] and level["pPr"]["tabs"]:
                    tab = {"val": None, "pos": None}
                    tab["val"] = every(attrs, "w:val")
                    tab["pos"] = every(attrs, "w:pos")
                    level["pPr"]["tabs"]["tab"] = tab
            elif key == ("w:pPr", "w:ind"):
                if level["pPr"]:
                    ind = {"left": 0, "start": 0}
                    n, v = first_of_two(attrs, "w:left", "w:start")
                    if n:
                        ind[n[2:]] = atoi(v)
                    level["pPr"]["ind"] = ind

    parse(data, start, lambda name: stack.pop())
    return part


# ---- styles ----------------------------------------------------------------

def read_styles(package, path):
    part = {"path": path, "styles": [], "styleCount": 0, "docDefaults": None, "reserved": None}
    data = read_optional(package, path)
    if data is None:
        return part
    stack = []

    def last_style():
        return part["styles"][-1] if part["styles"] else None

    def default_rpr():
        d = part["docDefaults"]
        return d["rPrDefault"]["rPr"] if d and d["rPrDefault"] else None

    def default_ppr():
        d = part["docDefaults"]
        return d["pPrDefault"]["pPr"] if d and d["pPrDefault"] else None

    def style_field(field):
        s = last_style()
        return s[field] if s else None

    def start(name, attrs):
        P = stack[-1] if stack else None
        G = stack[-2] if len(stack) >= 2 else None
        GG = stack[-3] if len(stack) >= 3 else None
        stack.append(name)
        if name == "w:styles" or P is None:
            return
        key = (P, name)
        dd = part["docDefaults"]
        if key == ("w:styles", "w:docDefaults"):
            part["docDefaults"] = {"rPrDefault": None, "pPrDefault": None}
        elif key == ("w:docDefaults", "w:rPrDefault"):
            if dd:
                dd["rPrDefault"] = {"rPr": None}
        elif key == ("w:rPrDefault", "w:rPr"):
            if dd and dd["rPrDefault"]:
                dd["rPrDefault"]["rPr"] = new_rpr()
        elif key == ("w:rPr", "w:sz"):
            v = first(attrs, "w:val")
            target = default_rpr() if G == "w:rPrDefault" else style_field("rPr") if G == "w:style" else None
            if target:
                target["sz"] = atoi(v) if v is not None else 0
        elif key == ("w:docDefaults", "w:pPrDefault"):
            if dd:
                dd["pPrDefault"] = {"pPr": None}
        elif key == ("w:pPrDefault", "w:pPr"):
            if dd and dd["pPrDefault"]:
                dd["pPrDefault"]["pPr"] = new_ppr()
        elif key == ("w:pPr", "w:spacing"):
            target = default_ppr() if G == "w:pPrDefault" else style_field("pPr") if G == "w:style" else None
            if target:
                s = new_spacing()
                for n, v in attrs:
                    if n == "w:before":
                        s["before"] = atoi(v)
                    elif n == "w:after":
                        s["after"] = atoi(v)
                target["spacing"] = s
        elif key == ("w:styles", "w:style"):
            s = {"styleId": None, "defaultFlag": None, "type": None, "name": None, "basedOn": None,
                 "nextStyle": None, "pPr": None, "rPr": None, "tblPr": None}
            for n, v in attrs:
                if n == "w:styleId":
                    s["styleId"] = v
                elif n == "w:default":
                    s["defaultFlag"] = v
                elif n == "w:type":
                    s["type"] = v
            part["styles"].append(s)
            part["styleCount"] += 1
        elif P == "w:style" and name in ("w:name", "w:basedOn", "w:next"):
            s = last_style()
            v = every(attrs, "w:val")
            if s and v is not None:
                s[{"w:name": "name", "w:basedOn": "basedOn", "w:next": "nextStyle"}[name]] = v
        elif key == ("w:style", "w:pPr"):
            if last_style():
                last_style()["pPr"] = new_ppr()
        elif key == ("w:pPr", "w:outlineLvl"):
            p = style_field("pPr")
            v = every(attrs, "w:val")
            if G == "w:style" and p and v is not None:
                p["hasOutlineLvl"] = 1
                p["outlineLvl"] = atoi(v)
        elif key == ("w:pPr", "w:contextualSpacing"):
            p = style_field("pPr")
            if G == "w:style" and p:
                p["contextualSpacing"] = 1
        elif key == ("w:pPr", "w:numPr"):
            p = style_field("pPr")
            if G == "w:style" and p:
                p["numPr"] = {"numId": 0, "ilvl": 0}
        elif key == ("w:numPr", "w:numId"):
            p = style_field("pPr")
            v = every(attrs, "w:val")
            if G == "w:pPr" and p and p["numPr"] and v is not None:
                p["numPr"]["numId"] = atoi(v)
        elif key == ("w:style", "w:rPr"):
            if last_style():
                last_style()["rPr"] = new_rpr()
        elif key == ("w:rPr", "w:b"):
            r = style_field("rPr")
            if G == "w:style" and r:
                r["b"] = 1
        elif key == ("w:rPr", "w:color"):
            r = style_field("rPr")
            if G == "w:style" and r:
                c = new_color()
                for n, v in attrs:
                    if n == "w:val":
                        c["val"] = v
                    elif n == "w:themeShade":
                        c["themeShade"] = v
                    elif n == "w:themeColor":
                        c["themeColor"] = v
                r["color"] = c
        elif key == ("w:style", "w:tblPr"):
            if last_style():
                last_style()["tblPr"] = new_tblpr()
        elif key == ("w:tblPr", "w:tblCellMar"):
            t = style_field("tblPr")
            if G == "w:style" and t:
                t["tblCellMar"] = new_cell_margins()
        elif P == "w:tblCellMar":
            t = style_field("tblPr")
            side = {"w:top": "top", "w:left": "left", "w:bottom": "bottom", "w:right": "right"}.get(name)
            if GG == "w:style" and t and t["tblCellMar"] and side:
                w = every(attrs, "w:w")
                t["tblCellMar"][side + "W"] = atoi(w) if w is not None else 0
                t["tblCellMar"][side + "Type"] = every(attrs, "w:type")

    parse(data, start, lambda name: stack.pop())
    return part


# ---- section pre-pass --------------------------------------------------------

def scan_sections(data):
    sections = []
    depth = [0, 0]  # depth, blockCount

    def start(name, attrs):
        depth[0] += 1
        if depth[0] == 3:
            depth[1] += 1
        if name == "w:sectPr":
            sections.append({"pageSize": None, "pageMargins": None, "blockOrdinal": depth[1]})
        elif name == "w:pgSz" and sections:
            size = {"w": 0, "h": 0, "code": None}
            for n, v in attrs:
                if n == "w:w":
                    size["w"] = atoi(v)
                elif n == "w:h":
                    size["h"] = atoi(v)
                elif n == "w:code":
                    size["code"] = v
            sections[-1]["pageSize"] = size
        elif name == "w:pgMar" and sections:
            margins = {"footer": 0, "header": 0, "left": 0, "right": 0, "bottom": 0, "top": 0}
            for n, v in attrs:
                if n.startswith("w:") and n[2:] in margins:
                    margins[n[2:]] = atoi(v)
            sections[-1]["pageMargins"] = margins

    def end(name):
        depth[0] -= 1

    return sections, parse(data, start, end)


DEFAULT_PAGE = {"pageSize": {"w": 11907, "h": 16839, "code": None},
                "pageMargins": {"footer": 0, "header": 0, "left": 880, "right": 880, "bottom": 720, "top": 720},
                "blockOrdinal": 0}


# ---- body pass -----------------------------------------------------------------

PLACEMENT_ROWS = [
    "",
    "|wp:extent",
    "|wp:docPr",
    "|a:graphic",
    "|a:graphic|a:graphicData",
    "|a:graphic|a:graphicData|pic:pic",
    "|a:graphic|a:graphicData|pic:pic|pic:nvPicPr",
    "|a:graphic|a:graphicData|pic:pic|pic:nvPicPr|pic:cNvPr",
    "|a:graphic|a:graphicData|pic:pic|pic:blipFill",
    "|a:graphic|a:graphicData|pic:pic|pic:blipFill|a:blip",
]


class BodyPass:
    def __init__(self, view_parts, sections):
        self.parts = view_parts  # documentPart, numberingPart, stylesPart views
        self.sections = sections
        self.stack = []  # paths (None when not kept)
        self.block_count = 0
        self.blocks_started = 0
        self.block = None
        self.previous = None
        self.section_index = None  # index into sections, or "default"
        self.new_section = 0
        self.views = []

    # -- view ---
    def section_json(self):
        if self.section_index is None:
            return None
        if self.section_index == "default":
            return DEFAULT_PAGE
        return self.sections[self.section_index]

    def view(self, block):
        v = dict(self.parts)
        v["block"] = snapshot(block) if block else None
        v["previousBlock"] = {"ordinal": self.previous["ordinal"]} if self.previous else None
        v["blocksStarted"] = self.blocks_started
        v["section"] = self.section_json()
        v["newSection"] = self.new_section
        return v

    def select_section(self, n):
        if self.section_index is None:
            self.section_index = 0 if self.sections else "default"
            self.new_section = 1
            return
        if self.section_index == "default":
            self.new_section = 0
            return
        s = self.sections[self.section_index]
        if s["blockOrdinal"] >= n:
            self.new_section = 0
        elif self.section_index + 1 < len(self.sections):
            self.section_index += 1
            self.new_section = 1
        else:
            self.new_section = 0

    # -- blocks ---
    def add(self, n):
        self.block["allocations"] = min(INT32_MAX, self.block["allocations"] + n)

    def start_block(self, kind):
        self.block_count += 1
        content = new_paragraph() if kind == 1 else {"tblPr": None, "tblGrid": None, "rows": [], "rowCount": 0} \
            if kind == 2 else None
        self.block = {"ordinal": self.block_count, "allocations": 0, "kind": kind, "content": content}
        self.blocks_started = (self.blocks_started + 1) & 0xFFFFFFFF
        if self.blocks_started >= 2**31:
            self.blocks_started -= 2**32
        self.add(2 if kind else 1)

    def paragraph(self):
        return self.block["content"]

    def current_item(self):
        return self.paragraph()["items"][-1]["payload"]

    def table(self):
        return self.block["content"]

    def cell(self):
        return self.table()["rows"][-1]["cells"][-1]

    def cell_paragraph(self):
        return self.cell()["paragraphs"][-1]

    def cell_run(self):
        item = self.cell_paragraph()["items"][-1]
        return item["payload"] if item["kind"] == 0 else None

    # -- handlers ---
    def start(self, name, attrs):
        if not self.stack:
            path = name
        elif self.stack[-1] is None:
            path = None
        else:
            path = self.stack[-1] + "|" + name
            if len(path.encode("utf-8")) > MAX_PATH_BYTES:
                path = None
        self.stack.append(path)
        depth = len(self.stack)
        rel = path[len(BODY):] if path is not None and path.startswith(BODY) else None
        action = BODY_ACTIONS.get(rel)
        if action:
            action(self, attrs)
            return
        if rel is not None and self.drawing_start(rel, attrs):
            return
        if depth == 3:
            self.start_block(0)

    def end(self, name):
        if len(self.stack) == 3:
            self.select_section(self.block_count)
            self.views.append(self.view(self.block))
            self.previous = self.block
        self.stack.pop()

    def chars(self, text):
        if not self.stack or not text:
            return
        path = self.stack[-1]
        run = None
        if path == BODY + "w:p|w:r|w:t":
            run = self.current_item()
        elif path == BODY + "w:p|w:hyperlink|w:r|w:t":
            run = self.current_item()["runs"][-1]
        elif path == BODY + "w:tbl|w:tr|w:tc|w:p|w:r|w:t":
            run = self.cell_run()
        if run is None:
            return
        if run["text"] is None:
            run["text"] = text
            self.add(1)
        else:
            run["text"] += text

    # -- drawings ---
    def drawing_start(self, rel, attrs):
        for kind, slot in (("wp:inline", "inlinePlacement"), ("wp:anchor", "anchorPlacement")):
            base = "w:p|w:r|w:drawing|" + kind
            for index, row in enumerate(PLACEMENT_ROWS):
                if rel == base + row:
                    self.drawing_row(index, slot, attrs)
                    return True
        return False

    def drawing_row(self, index, slot, attrs):
        drawing = self.current_item()["drawing"]
        self.add(1)
        if index == 0:
            p = {"distR": 0, "distL": 0, "distB": 0, "distT": 0, "docPr": None, "graphic": None, "extent": None}
            for n, v in attrs:
                if n in ("distR", "distL", "distB", "distT"):
                    p[n] = atoi(v)
            drawing[slot] = p
            return
        p = drawing[slot]
        if index == 1:
            e = {"cy": 0.0, "cx": 0.0}
            for n, v in attrs:
                if n in ("cy", "cx"):
                    e[n] = atof_float32(v)
            p["extent"] = e
            drawing["_extent"] = e
        elif index == 2:
            d = {"id": None, "name": None, "descr": None, "title": None}
            for n, v in attrs:
                if n == "id":
                    d["id"] = v
                    self.add(1)
                elif n == "name" and v:
                    d["name"] = v
                    self.add(1)
            p["docPr"] = d
        elif index == 3:
            p["graphic"] = {"graphicData": None}
        elif index == 4:
            p["graphic"]["graphicData"] = {"picture": None}
        elif index == 5:
            p["graphic"]["graphicData"]["picture"] = {"nvPicPr": None, "blipFill": None}
        elif index == 6:
            p["graphic"]["graphicData"]["picture"]["nvPicPr"] = {"cNvPr": None}
        elif index == 7:
            c = {"id": None, "name": None, "descr": None}
            for n, v in attrs:
                if n == "id":
                    c["id"] = v
                    self.add(1)
                elif n in ("name", "descr") and v:
                    c[n] = v
                    self.add(1)
            p["graphic"]["graphicData"]["picture"]["nvPicPr"]["cNvPr"] = c
        elif index == 8:
            p["graphic"]["graphicData"]["picture"]["blipFill"] = {"blip": None}
        elif index == 9:
            b = {"embed": None}
            for n, v in attrs:
                if n == "r:embed":
                    b["embed"] = v
                    drawing["_embed"] = b
                    self.add(1)
            p["graphic"]["graphicData"]["picture"]["blipFill"]["blip"] = b


def _set_ppr(bp, attrs):
    bp.paragraph()["pPr"] = new_ppr()
    bp.add(1)


def _p_style(bp, attrs):
    for n, v in attrs:
        if n == "w:val":
            bp.paragraph()["pPr"]["pStyle"] = v
            bp.add(1)


def _num_pr(bp, attrs):
    bp.paragraph()["pPr"]["numPr"] = {"numId": 0, "ilvl": 0}
    bp.add(1)


def _num_field(field):
    def action(bp, attrs):
        v = every(attrs, "w:val")
        if v is not None:
            bp.paragraph()["pPr"]["numPr"][field] = atoi(v)
    return action


def _ind(bp, attrs):
    ind = {"left": 0, "start": 0}
    n, v = first_of_two(attrs, "w:left", "w:start")
    if n:
        ind[n[2:]] = atoi(v)
    bp.paragraph()["pPr"]["ind"] = ind
    bp.add(1)


def _spacing(bp, attrs):
    s = new_spacing()
    bp.add(1)
    n, v = first_of_two(attrs, "w:line", "w:lineRule")
    if n == "w:line":
        s["line"] = atoi(v)
    elif n == "w:lineRule":
        s["lineRule"] = v
        bp.add(1)
    bp.paragraph()["pPr"]["spacing"] = s


def _outline(bp, attrs):
    v = every(attrs, "w:val")
    if v is not None:
        bp.paragraph()["pPr"]["hasOutlineLvl"] = 1
        bp.paragraph()["pPr"]["outlineLvl"] = atoi(v)


def _run(bp, attrs):
    p = bp.paragraph()
    p["items"].append({"kind": 0, "payload": new_run()})
    p["itemCount"] += 1
    bp.add(2)


def _run_rpr(bp, attrs):
    bp.current_item()["rPr"] = new_rpr()
    bp.add(1)


def _sz(bp, attrs):
    v = first(attrs, "w:val")
    if v is not None:
        bp.current_item()["rPr"]["sz"] = atoi(v)


def _sz_cs(bp, attrs):
    r = bp.current_item()["rPr"]
    for n, v in attrs:
        if n == "w:val" and r["sz"] == 0:
            r["sz"] = atoi(v)
            break


def _color(bp, attrs):
    c = new_color()
    bp.add(1)
    n, v = first_of_two(attrs, "w:val", "w:themeColor")
    if n:
        c["val" if n == "w:val" else "themeColor"] = v
        bp.add(1)
    bp.current_item()["rPr"]["color"] = c


def _flag(field, run_of):
    def action(bp, attrs):
        run = run_of(bp)
        if run is not None:
            run[field] = 1
    return action


def _text(run_of):
    def action(bp, attrs):
        v = first(attrs, "xml:space")
        run = run_of(bp)
        if v is not None and run is not None:
            run["space"] = v
            bp.add(1)
    return action


def _drawing(bp, attrs):
    bp.current_item()["drawing"] = {"inlinePlacement": None, "anchorPlacement": None, "embed": None,
                                    "extent": None}
    bp.add(1)


def _hyperlink(bp, attrs):
    h = {"rId": None, "runs": [], "runCount": 0, "anchor": None}
    bp.add(2)
    v = first(attrs, "r:id")
    if v is not None:
        h["rId"] = v
        bp.add(1)
    p = bp.paragraph()
    p["items"].append({"kind": 1, "payload": h})
    p["itemCount"] += 1


def _link_run(bp, attrs):
    h = bp.current_item()
    h["runs"].append(new_run())
    h["runCount"] += 1
    bp.add(1)


def _link_rpr(bp, attrs):
    bp.current_item()["runs"][-1]["rPr"] = new_rpr()
    bp.add(1)


def _r_style(bp, attrs):
    v = first(attrs, "w:val")
    if v is not None:
        bp.current_item()["runs"][-1]["rPr"]["rStyle"] = v
        bp.add(1)


def _tbl(bp, attrs):
    bp.start_block(2)


def _tbl_pr(bp, attrs):
    bp.table()["tblPr"] = new_tblpr()
    bp.add(1)


def _tbl_marker(field, record):
    def action(bp, attrs):
        bp.table()["tblPr"][field] = record()
        bp.add(1)
    return action


def _tbl_grid(bp, attrs):
    bp.table()["tblGrid"] = {"cols": [], "colCount": 0}
    bp.add(1)


def _grid_col(bp, attrs):
    col = {"w": 0}
    for n, v in attrs:
        if n == "w:w":
            col["w"] = atoi(v)
    g = bp.table()["tblGrid"]
    g["cols"].append(col)
    g["colCount"] += 1
    bp.add(1)


def _row(bp, attrs):
    t = bp.table()
    t["rows"].append({"cells": [], "cellCount": 0, "header": 0, "gridBefore": 0, "gridAfter": 0})
    t["rowCount"] += 1
    bp.add(1)


def _cell(bp, attrs):
    row = bp.table()["rows"][-1]
    row["cells"].append({"tcPr": None, "paragraphs": [], "paragraphCount": 0, "contents": [], "contentCount": 0})
    row["cellCount"] += 1
    bp.add(1)


def _tc_pr(bp, attrs):
    bp.cell()["tcPr"] = {"tcW": None, "shd": None, "gridSpan": 0, "vMerge": None}
    bp.add(1)


def _tc_marker(field, record):
    def action(bp, attrs):
        bp.cell()["tcPr"][field] = record()
        bp.add(1)
    return action


def _cell_p(bp, attrs):
    c = bp.cell()
    c["paragraphs"].append(new_paragraph())
    c["paragraphCount"] += 1
    bp.add(1)


def _cell_ppr(bp, attrs):
    bp.cell_paragraph()["pPr"] = new_ppr()
    bp.add(1)


def _cell_pstyle(bp, attrs):
    v = first(attrs, "w:val")
    if v is not None:
        bp.cell_paragraph()["pPr"]["pStyle"] = v
        bp.add(1)


def _cell_run(bp, attrs):
    p = bp.cell_paragraph()
    p["items"].append({"kind": 0, "payload": new_run()})
    p["itemCount"] += 1
    bp.add(2)


def _cell_rpr(bp, attrs):
    bp.cell_run()["rPr"] = new_rpr()
    bp.add(1)


BODY_ACTIONS = {
    "w:p": lambda bp, attrs: bp.start_block(1),
    "w:p|w:pPr": _set_ppr,
    "w:p|w:pPr|w:pStyle": _p_style,
    "w:p|w:pPr|w:numPr": _num_pr,
    "w:p|w:pPr|w:numPr|w:ilvl": _num_field("ilvl"),
    "w:p|w:pPr|w:numPr|w:numId": _num_field("numId"),
    "w:p|w:pPr|w:ind": _ind,
    "w:p|w:pPr|w:spacing": _spacing,
    "w:p|w:pPr|w:outlineLvl": _outline,
    "w:p|w:r": _run,
    "w:p|w:r|w:rPr": _run_rpr,
    "w:p|w:r|w:rPr|w:sz": _sz,
    "w:p|w:r|w:rPr|w:szCs": _sz_cs,
    "w:p|w:r|w:rPr|w:color": _color,
    "w:p|w:r|w:tab": _flag("tab", BodyPass.current_item),
    "w:p|w:r|w:br": _flag("br", BodyPass.current_item),
    "w:p|w:r|w:t": _text(BodyPass.current_item),
    "w:p|w:r|w:drawing": _drawing,
    "w:p|w:hyperlink": _hyperlink,
    "w:p|w:hyperlink|w:r": _link_run,
    "w:p|w:hyperlink|w:r|w:rPr": _link_rpr,
    "w:p|w:hyperlink|w:r|w:rPr|w:rStyle": _r_style,
    "w:p|w:hyperlink|w:r|w:tab": _flag("tab", lambda bp: bp.current_item()["runs"][-1]),
    "w:p|w:hyperlink|w:r|w:t": _text(lambda bp: bp.current_item()["runs"][-1]),
    "w:tbl": _tbl,
    "w:tbl|w:tblPr": _tbl_pr,
    "w:tbl|w:tblPr|w:tblStyle": _tbl_marker("tblStyle", lambda: {"val": None}),
    "w:tbl|w:tblPr|w:tblW": _tbl_marker("tblW", lambda: {"w": 0, "type": None}),
    "w:tbl|w:tblPr|w:tblCellMar": _tbl_marker("tblCellMar", new_cell_margins),
    "w:tbl|w:tblGrid": _tbl_grid,
    "w:tbl|w:tblGrid|w:gridCol": _grid_col,
    "w:tbl|w:tr": _row,
    "w:tbl|w:tr|w:tc": _cell,
    "w:tbl|w:tr|w:tc|w:tcPr": _tc_pr,
    "w:tbl|w:tr|w:tc|w:tcPr|w:tcW": _tc_marker("tcW", lambda: {"w": 0, "type": None}),
    "w:tbl|w:tr|w:tc|w:tcPr|w:shd": _tc_marker("shd", lambda: {"reserved%d" % i: None for i in range(1, 6)}),
    "w:tbl|w:tr|w:tc|w:p": _cell_p,
    "w:tbl|w:tr|w:tc|w:p|w:pPr": _cell_ppr,
    "w:tbl|w:tr|w:tc|w:p|w:pPr|w:pStyle": _cell_pstyle,
    "w:tbl|w:tr|w:tc|w:p|w:r": _cell_run,
    "w:tbl|w:tr|w:tc|w:p|w:r|w:rPr": _cell_rpr,
    "w:tbl|w:tr|w:tc|w:p|w:r|w:br": _flag("br", BodyPass.cell_run),
    "w:tbl|w:tr|w:tc|w:p|w:r|w:t": _text(BodyPass.cell_run),
}


def reachable_blips(drawing):
    found = []
    for slot in ("inlinePlacement", "anchorPlacement"):
        p = drawing[slot]
        try:
            found.append(p["graphic"]["graphicData"]["picture"]["blipFill"]["blip"])
        except (TypeError, KeyError):
            pass
    return found


def snapshot(value):
    """A deep copy in the dump's shape: the drawing's shared fields resolved."""
    if isinstance(value, list):
        return [snapshot(v) for v in value]
    if not isinstance(value, dict):
        return value
    if "inlinePlacement" in value:  # a Drawing: embed and extent point into its tree
        d = {k: snapshot(v) for k, v in value.items() if not k.startswith("_")}
        blip = value.get("_embed")
        if blip is not None and any(b is blip for b in reachable_blips(value)):
            d["embed"] = blip["embed"]
        extent = value.get("_extent")
        placements = [value[s] for s in ("inlinePlacement", "anchorPlacement") if value[s]]
        if extent is not None and any(p["extent"] is extent for p in placements):
            d["extent"] = snapshot(extent)
        return d
    return {k: snapshot(v) for k, v in value.items() if not k.startswith("_")}


# ---- one document --------------------------------------------------------------

def oracle(path):
    """The records expected of one document: a dict of record lists, and the result code."""
    try:
        package = Package(path)
    except (zipfile.BadZipFile, OSError):
        return {}, 4
    try:
        return read_document(package)
    except PartError as error:
        return {}, error.code


def read_document(package):
    package_rels, result = read_package_relationships(package)
    if result:
        return {}, result
    # The first officeDocument relationship decides, also when it has no Target.
    part = next((r["payload"] for r in package_rels if r["type"] == REL_OFFICE_DOCUMENT), None)
    if part is None:
        return {}, 7
    doc_rels, result = read_document_relationships(package, part)
    if result:
        return {}, result
    numbering_rel = find_by_type(doc_rels, REL_NUMBERING)
    styles_rel = find_by_type(doc_rels, REL_STYLES)
    numbering = read_numbering(package, numbering_rel["_path"]) if numbering_rel else None
    styles = read_styles(package, styles_rel["_path"]) if styles_rel else None

    main = package.read(part["path"])
    if main is None:
        return {}, 3
    sections, result = scan_sections(main)
    if result:
        return {}, result

    parts = {"documentPart": {"path": part["path"], "folder": part["folder"]},
             "numberingPart": {"path": numbering["path"]} if numbering else None,
             "stylesPart": {"path": styles["path"]} if styles else None}
    body = BodyPass(parts, sections)
    begin = body.view(None)
    result = parse(main, body.start, body.end, body.chars)
    body.block = None
    body.previous = None
    end = body.view(None)

    relationships = {"path": doc_rels["path"], "relationships": [snapshot(r) for r in doc_rels["relationships"]],
                     "payloadCount": doc_rels["payloadCount"]}
    return {"onBeginDocument": [begin], "onBlock": body.views, "onEndDocument": [end],
            "relationships": [relationships], "styles": [styles], "numbering": [numbering],
            "sections": [sections], "footnotes": [None], "endnotes": [None]}, result


def library(word2, path):
    """What word2 dump gives for one document: the same dict, and its exit status."""
    with tempfile.TemporaryDirectory() as scratch:
        run = subprocess.run([word2, "dump", "--reading", "exact", "-q", path], cwd=scratch, capture_output=True, timeout=120)
    records = {}
    for line in run.stdout.decode("utf-8").splitlines():
        obj = json.loads(line)
        if "callback" in obj and obj["callback"] != "onProgress":
            records.setdefault(obj["callback"], []).append(obj["view"])
        elif "definitions" in obj:
            records.setdefault(obj["definitions"], []).append(obj["record"])
    return records, run.returncode


def compare(expected, actual, path, out):
    if isinstance(expected, dict) and isinstance(actual, dict):
        for key in expected:
            if key not in actual:
                out.append((path + "." + key, expected[key], "<missing>"))
            else:
                compare(expected[key], actual[key], path + "." + key, out)
        for key in actual:
            if key not in expected:
                out.append((path + "." + key, "<missing>", actual[key]))
    elif isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            out.append((path + ".length", len(expected), len(actual)))
        for i, (e, a) in enumerate(zip(expected, actual)):
            compare(e, a, "%s[%d]" % (path, i), out)
    elif isinstance(expected, float) or isinstance(actual, float):
        if not (isinstance(expected, (int, float)) and isinstance(actual, (int, float))
                and float(expected) == float(actual)):
            out.append((path, expected, actual))
    elif expected != actual or type(expected) != type(actual):
        out.append((path, expected, actual))


def short(value):
    text = json.dumps(value, ensure_ascii=False)
    return text if len(text) <= 200 else text[:200] + "..."


def expected_failure(document, record):
    for pattern, path_re, why in EXPECTED_FAILURES:
        if fnmatch.fnmatch(document, pattern) and re.search(path_re, record):
            return why
    return None


def main(argv):
    if len(argv) != 3:
        print("usage: corpus_oracle.py WORD2 CORPUS_DIR", file=sys.stderr)
        return 2
    word2, corpus = argv[1], argv[2]
    if not os.path.isdir(corpus):
        print("skipped: no corpus folder at " + corpus)
        return 0
    documents = sorted(glob.glob(os.path.join(corpus, "**", "*.docx"), recursive=True))
    failures = 0
    expected_count = 0
    used = set()
    for document in documents:
        name = os.path.relpath(document, corpus)
        try:
            want, want_result = oracle(document)
        except Exception as error:  # a fault of this script, not of the library
            failures += 1
            print("ORACLE ERROR %s: %r" % (name, error))
            continue
        got, status = library(word2, document)
        mismatches = []
        want_status = 0 if want_result == 0 else 10 + want_result
        if status != want_status:
            mismatches.append(("exitStatus", want_status, status))
        if want_result == 0:
            compare(want, got, "", mismatches)
        for record, e, a in mismatches:
            why = expected_failure(name, record)
            if why:
                expected_count += 1
                used.add(why)
                print("expected failure (%s): %s %s: oracle %s, library %s" % (why, name, record, short(e), short(a)))
            else:
                failures += 1
                print("MISMATCH %s %s: oracle %s, library %s" % (name, record, short(e), short(a)))
    for _, _, why in EXPECTED_FAILURES:
        if why not in used:
            print("note: expected failure no longer seen: " + why)
    print("%d documents compared, %d mismatches, %d expected failures" % (len(documents), failures, expected_count))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
