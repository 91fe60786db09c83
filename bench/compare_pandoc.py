#!/usr/bin/env python3
"""Side by side with pandoc: what word2 writes of a folder of documents.

For every .docx below the folder, `word2 markdown` and `pandoc -t gfm` are
parsed by cmark-gfm (GitHub-flavoured, with tables, strikethrough and
footnotes) and their structures counted: headings, list items, table rows
(a header row when it holds text),
pictures, external links, footnote definitions, bold, italic and
strikethrough spans. `word2 text` and `pandoc -t plain` are compared word by
word: the share of pandoc's words that word2's text holds too.

    python3 bench/compare_pandoc.py build/native/tools/word2 ../shared/corpus [--reading R] [--per-file]

A measurement, not a test: it prints totals and ratios, and the documents
where the two differ most.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{http://commonmark.org/xml/1.0}"
KINDS = ["heading", "item", "table_row", "image", "link", "footnote_definition", "strong", "emph",
         "strikethrough"]


def run(command, timeout=120):
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None


def structure(markdown):
    counts = collections.Counter()
    if markdown is None:
        return counts
    xml = subprocess.run(["cmark-gfm", "-t", "xml", "-e", "table", "-e", "strikethrough", "-e", "footnotes"],
                         input=markdown.encode("utf-8"), stdout=subprocess.PIPE).stdout
    # cmark-gfm's XML writer has no names for the footnote nodes.
    xml = (xml.replace(b"<<unknown> />", b"<footnote_reference />")
           .replace(b"</<unknown>>", b"</footnote_definition>").replace(b"<<unknown>>", b"<footnote_definition>"))
    try:
        root = ET.fromstring(xml)
    except ET.ParseError:
        return counts
    for node in root.iter():
        kind = node.tag.replace(NS, "")
        if kind == "link":
            # Internal links (to bookmarks, footnotes) are not external links.
            if not re.match(r"[a-z][a-z0-9+.-]*:", node.get("destination", ""), re.I):
                continue
        if kind in KINDS:
            counts[kind] += 1
        # A header row is a row of the document when it holds text: pandoc
        # writes an empty one above tables that mark no header row.
        if kind == "table_header" and "".join(node.itertext()).strip():
            counts["table_row"] += 1
    # Raw HTML: tables a pipe table cannot hold, pictures with a size.
    for kind in ("html_block", "html_inline"):
        for node in root.iter(NS + kind):
            counts["table_row"] += len(re.findall(r"<tr[ >]", node.text or ""))
            counts["image"] += len(re.findall(r"<img[ >]", node.text or ""))
    return counts


def words(text):
    return collections.Counter(re.findall(r"\w+", text or "", re.UNICODE))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("word2")
    parser.add_argument("folder")
    parser.add_argument("--reading", help="passed to word2 as --reading")
    parser.add_argument("--per-file", action="store_true", help="a line per document")
    args = parser.parse_args()

    reading = ["--reading", args.reading] if args.reading else []
    total_w2, total_pd = collections.Counter(), collections.Counter()
    pandoc_words = found_words = 0
    losses = []
    documents = sorted(os.path.join(d, f) for d, _, fs in os.walk(args.folder) for f in fs if f.endswith(".docx"))
    with tempfile.TemporaryDirectory() as out:
        for path in documents:
            name = os.path.relpath(path, args.folder)
            md = run([args.word2, "markdown", *reading, "-q", "-o", out, path])
            md_file = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".md")
            if md is not None and os.path.exists(md_file):
                with open(md_file, encoding="utf-8", errors="replace") as f:
                    md = f.read()
            w2 = structure(md)
            pd = structure(run(["pandoc", "-f", "docx", "-t", "gfm", path]))
            total_w2.update(w2)
            total_pd.update(pd)
            theirs = words(run(["pandoc", "-f", "docx", "-t", "plain", "--wrap=none", path]))
            ours = words(run([args.word2, "text", *reading, "-q", path]))
            common = sum((theirs & ours).values())
            pandoc_words += sum(theirs.values())
            found_words += common
            losses.append((sum(theirs.values()) - common, name))
            if args.per_file:
                diff = " ".join(f"{k}={w2[k]}/{pd[k]}" for k in KINDS if w2[k] != pd[k])
                print(f"{name}: words {common}/{sum(theirs.values())} {diff}")

    print(f"{len(documents)} documents")
    print(f"{'construct':<22}{'word2':>8}{'pandoc':>8}{'ratio':>8}")
    for kind in KINDS:
        ratio = f"{total_w2[kind] / total_pd[kind]:.2f}" if total_pd[kind] else "-"
        print(f"{kind:<22}{total_w2[kind]:>8}{total_pd[kind]:>8}{ratio:>8}")
    share = 100.0 * found_words / pandoc_words if pandoc_words else 100.0
    print(f"words: {found_words} of pandoc's {pandoc_words} ({share:.1f} %)")
    for lost, name in sorted(losses, reverse=True)[:8]:
        if lost:
            print(f"  {lost:>6} words missing  {name}")


if __name__ == "__main__":
    sys.exit(main())
