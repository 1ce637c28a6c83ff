#!/usr/bin/env python3
"""The page's index.html with the legend of docs/view.md in it.

Usage: pagelegend.py VIEW.md INDEX.html OUT.html

Takes the table of the screen's parts from the section "What the screen
shows" of VIEW.md (a Markdown table: one row a line between pipes, `code`
in backticks) and puts it, as an HTML table, where INDEX.html has the line
<!-- legend -->, so that the page and the guide give the same legend.
"""
import html
import re
import sys


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def inline(text):
    parts = re.split(r"`([^`]*)`", text)
    return "".join(html.escape(p) if i % 2 == 0 else "<code>" + html.escape(p) + "</code>"
                   for i, p in enumerate(parts))


def legendtable(markdown):
    section = markdown.split("### What the screen shows", 1)
    if len(section) != 2:
        sys.exit("pagelegend.py: no section \"What the screen shows\"")
    rows = [l for l in section[1].split("\n### ", 1)[0].splitlines() if l.startswith("|")]
    if len(rows) < 3 or not re.fullmatch(r"[|\- :]+", rows[1]):
        sys.exit("pagelegend.py: no table in \"What the screen shows\"")
    head, body = cells(rows[0]), [cells(r) for r in rows[2:]]
    out = ["<table>", "<thead><tr>" + "".join(f"<th scope=\"col\">{inline(c)}</th>" for c in head) + "</tr></thead>",
           "<tbody>"]
    for r in body:
        out.append("<tr><th scope=\"row\">" + inline(r[0]) + "</th>" + "".join(f"<td>{inline(c)}</td>" for c in r[1:]) + "</tr>")
    out += ["</tbody>", "</table>"]
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    view, index, out = sys.argv[1:]
    with open(view, encoding="utf-8") as f:
        table = legendtable(f.read())
    with open(index, encoding="utf-8") as f:
        page = f.read()
    if page.count("<!-- legend -->") != 1:
        sys.exit("pagelegend.py: " + index + " needs one line <!-- legend -->")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page.replace("<!-- legend -->", table))


if __name__ == "__main__":
    main()
