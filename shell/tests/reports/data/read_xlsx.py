"""Reads a workbook back for the tests and prints what they check as JSON.

openpyxl (a real reader) gives the sheets, merges, texts, numbers and dates with their kinds and number
formats, comments, page setup, sizes, fills and borders; the rich runs (which this openpyxl does not keep) come from the package's own XML.
"""
import json
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def rgb(color):
    if color is None or color.rgb is None or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:].upper()


def runs_by_sheet(path):
    """sheet name -> cell -> list of runs (only for cells holding rich strings)."""
    z = zipfile.ZipFile(path)
    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        root = ET.fromstring(z.read("xl/sharedStrings.xml"))
        for si in root.findall("m:si", NS):
            runs = []
            for r in si.findall("m:r", NS):
                pr = r.find("m:rPr", NS)
                run = {"t": "".join(t.text or "" for t in r.findall("m:t", NS))}
                if pr is not None:
                    sz = pr.find("m:sz", NS)
                    col = pr.find("m:color", NS)
                    va = pr.find("m:vertAlign", NS)
                    run["sz"] = float(sz.get("val")) if sz is not None else None
                    run["color"] = col.get("rgb")[-6:].upper() if col is not None and col.get("rgb") else None
                    run["va"] = va.get("val") if va is not None else None
                    run["b"] = pr.find("m:b", NS) is not None
                    run["u"] = pr.find("m:u", NS) is not None
                runs.append(run)
            strings.append(runs)
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels.findall(REL + "Relationship")}
    book = ET.fromstring(z.read("xl/workbook.xml"))
    out = {}
    for sheet in book.find("m:sheets", NS).findall("m:sheet", NS):
        target = targets[sheet.get("{%s}id" % NS["r"])].lstrip("/")
        if not target.startswith("xl/"):
            target = "xl/" + target
        root = ET.fromstring(z.read(target))
        cells = {}
        for c in root.iter("{%s}c" % NS["m"]):
            v = c.find("m:v", NS)
            if c.get("t") == "s" and v is not None and strings[int(v.text)]:
                cells[c.get("r")] = strings[int(v.text)]
        header = root.find("m:headerFooter/m:oddHeader", NS)
        out[sheet.get("name")] = (cells, header.text if header is not None else None)
    return out


def main(path):
    wb = openpyxl.load_workbook(path)
    rich = runs_by_sheet(path)
    sheets = []
    for ws in wb.worksheets:
        cells, kinds, formats, fonts, fills, borders, comments = {}, {}, {}, {}, {}, {}, {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    # The cell as a spreadsheet holds it: text, a number, or a date (shown dd.mm.yyyy).
                    if isinstance(c.value, str):
                        cells[c.coordinate], kinds[c.coordinate] = c.value, "text"
                    elif c.is_date:
                        cells[c.coordinate], kinds[c.coordinate] = c.value.strftime("%d.%m.%Y"), "date"
                    else:
                        cells[c.coordinate], kinds[c.coordinate] = repr(c.value), "number"
                    formats[c.coordinate] = c.number_format
                    fonts[c.coordinate] = {"sz": c.font.sz, "b": bool(c.font.b), "u": c.font.u,
                                           "color": rgb(c.font.color)}
                if c.fill is not None and c.fill.fill_type == "solid":
                    fills[c.coordinate] = rgb(c.fill.fgColor)
                b = {side: rgb(getattr(c.border, side).color)
                     for side in ("left", "top", "bottom", "right")
                     if getattr(c.border, side) is not None and getattr(c.border, side).style}
                if b:
                    borders[c.coordinate] = b
                if c.comment is not None:
                    comments[c.coordinate] = c.comment.text
        runs, header = rich.get(ws.title, ({}, None))
        sheets.append({
            "name": ws.title,
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "cells": cells, "kinds": kinds, "formats": formats, "fonts": fonts, "fills": fills, "borders": borders, "comments": comments,
            "runs": runs, "header": header,
            "orientation": ws.page_setup.orientation,
            "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.width},
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
