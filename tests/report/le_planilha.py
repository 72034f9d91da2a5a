#!/usr/bin/python3
"""le_planilha.py ARQUIVO.xlsx: reads a spreadsheet the program wrote with openpyxl, a reader
that shares nothing with the program, and prints it as JSON for the tests: each sheet with its
cells (kind, value, number format), its columns' widths, its autofilter and frozen panes. A
formula's value is computed here over the cells it names (SUM, ROWS and COUNTIF of one column's
range), beside the value the file stores for it."""
import json
import re
import sys

import openpyxl
from openpyxl.utils import column_index_from_string

FORMULA = re.compile(r'^=(SUM|ROWS|COUNTIF)\(([A-Z]+)(\d+):([A-Z]+)(\d+)(?:,"(.*)")?\)$')


def evaluate(formula, sheet):
    m = FORMULA.match(formula)
    if not m:
        return None
    name, first_col, first, last_col, last, criterion = m.groups()
    if first_col != last_col:
        return None
    col = column_index_from_string(first_col)
    values = [sheet.cell(row=r, column=col).value for r in range(int(first), int(last) + 1)]
    if name == "ROWS":
        return len(values)
    if name == "SUM":
        return sum(v for v in values if isinstance(v, (int, float)))
    if criterion == ">0":
        return sum(1 for v in values if isinstance(v, (int, float)) and v > 0)
    return sum(1 for v in values if v == criterion.replace('""', '"'))


def cell(c, sheet, stored):
    if c.value is None:
        return None
    out = {"t": c.data_type, "f": c.number_format}
    if c.data_type == "f":
        out["formula"] = c.value
        out["v"] = evaluate(c.value, sheet)
        out["stored"] = stored.cell(row=c.row, column=c.column).value
    elif c.data_type == "d":
        out["v"] = c.value.isoformat()
    else:
        out["v"] = c.value
    return out


def main(path):
    book = openpyxl.load_workbook(path)
    stored = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for ws in book.worksheets:
        sheets.append({
            "name": ws.title,
            "cells": [[cell(c, ws, stored[ws.title]) for c in row] for row in ws.iter_rows()],
            "widths": {k: d.width for k, d in ws.column_dimensions.items()},
            "filter": ws.auto_filter.ref,
            "freeze": ws.freeze_panes,
        })
    json.dump(sheets, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
