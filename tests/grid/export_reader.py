#!/usr/bin/env python3
"""Reads grid exports back as their users' programs would, and checks their cells.

    export_reader.py JOBS.json

JOBS.json is a list of jobs, each an object:

    {"format": "csv" | "fixed" | "sylk" | "html" | "xlsx" | "browser", "file": PATH,
     "delimiter": ",",        (csv: the field delimiter)
     "quoted": true,          (fixed: every field is between quotes)
     "expect": [[...], ...],  (optional: the rows the file must read as; a null cell is not
                               checked; numbers and texts differ, "1" is not 1)
     "write_csv": PATH,       (optional: the table read, written as CSV for a sheet program,
                               every field quoted)
     "numbers": {"columns": [1, 3], "count": 7}}
                              (optional: in each of these columns, counted from 1, every
                               cell below the first row is a number or empty, and `count` of
                               them are numbers)

Every file is taken as UTF-8. The table read is a list of rows, each a list of cells:

- csv: Python's csv module, strict quoting.
- fixed: the lines end with CR LF and have one length. The title line, the first, shows
  where each column starts: its titles are the quoted fields (with "quoted") or the runs of
  non-blanks, and each title starts its column. The character before each column is a blank
  on every line. Every line is cut at those starts; each field loses its padding blanks and,
  with "quoted", its quotes (inner quotes doubled). A value that pushed the rest of its line
  to the right, or was cut, reads as another value or breaks these rules.
- sylk: the cells of the C records at their X and Y (a C or F record moves the current
  cell), inside the sheet the B record bounds; a quoted K value is text (its outer quotes
  taken off, ";;" read as ";"), another K value a number.
- html: the cells (TD, TH) of the table rows, their text with character references
  resolved and each <BR> read as a line break.
- browser: what Chromium showed of a page (one line of tests/page_check's JSON): the text
  of each table row's cells as the page shows it, line breaks kept.
- xlsx: a sheet program's workbook (what LibreOffice or gnumeric made of an export): the
  cells of its first sheet, a number cell a number (whole numbers as such), every other cell
  its text; a cell that holds a formula breaks the rules, whatever it gives.

Prints one line per difference or broken rule, each led by the file's name; exits 0 when
every job reads right, else 1.
"""

import csv
import html.parser
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile


class FormatError(Exception):
    pass


def read_text(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        return data.decode('utf-8')
    except UnicodeDecodeError as e:
        raise FormatError(f'not UTF-8: {e}')


def read_csv(path, delimiter):
    read_text(path)  # UTF-8 throughout
    with open(path, newline='', encoding='utf-8') as f:
        try:
            return [row for row in csv.reader(f, delimiter=delimiter, strict=True)]
        except csv.Error as e:
            raise FormatError(f'csv: {e}')


def lines_of(text):
    if not text.endswith('\r\n'):
        raise FormatError('the last line does not end with CR LF')
    lines = text[:-2].split('\r\n')
    for n, line in enumerate(lines, 1):
        if '\r' in line or '\n' in line:
            raise FormatError(f'line {n} holds a lone line break')
    return lines


QUOTED = r'"(?:[^"]|"")*"'


def read_fixed(path, quoted):
    lines = lines_of(read_text(path))
    width = len(lines[0])
    for n, line in enumerate(lines, 1):
        if len(line) != width:
            raise FormatError(f'line {n} is {len(line)} characters long, the title line {width}: {line!r}')
    starts = [m.start() for m in re.finditer(QUOTED if quoted else r'[^ ]+', lines[0])]
    if not starts or starts[0] != 0:
        raise FormatError(f'the title line does not start with a title: {lines[0]!r}')
    ends = [start - 1 for start in starts[1:]] + [width]
    table = []
    for n, line in enumerate(lines, 1):
        row = []
        for i, (start, end) in enumerate(zip(starts, ends)):
            if end < width and line[end] != ' ':
                raise FormatError(f'line {n}: no blank before column {i + 2}: {line!r}')
            field = line[start:end].strip(' ')
            if quoted:
                if not re.fullmatch(QUOTED, field):
                    raise FormatError(f'line {n}, column {i + 1}: not quoted: {field!r}')
                field = field[1:-1].replace('""', '"')
            row.append(field)
        table.append(row)
    return table


def sylk_fields(record):
    """The ';'-separated fields of a record, ';;' read as ';'."""
    fields, field, i = [], '', 0
    while i < len(record):
        if record[i] == ';':
            if record[i + 1:i + 2] == ';':
                field += ';'
                i += 2
                continue
            fields.append(field)
            field = ''
        else:
            field += record[i]
        i += 1
    fields.append(field)
    return fields


def sylk_value(k):
    if k.startswith('"'):
        return k[1:-1] if len(k) > 1 and k.endswith('"') else k[1:]
    if re.fullmatch(r'-?\d+', k):
        return int(k)
    try:
        return float(k)
    except ValueError:
        raise FormatError(f'K value neither quoted nor a number: {k!r}')


def read_sylk(path):
    records = lines_of(read_text(path))
    if not records[0].startswith('ID;'):
        raise FormatError('no ID record first')
    if records[-1] != 'E':
        raise FormatError('no E record last')
    rows = cols = None
    cells = {}
    x = y = 1
    for n, record in enumerate(records[1:-1], 2):
        fields = sylk_fields(record)
        kind, parts = fields[0], fields[1:]
        if kind == 'E':
            raise FormatError(f'record {n}: E before the end')
        if kind == 'B':
            for p in parts:
                if p[:1] == 'Y':
                    rows = int(p[1:])
                elif p[:1] == 'X':
                    cols = int(p[1:])
            continue
        if kind not in ('C', 'F'):
            continue
        value = None
        for p in parts:
            if p[:1] == 'X':
                x = int(p[1:])
            elif p[:1] == 'Y':
                y = int(p[1:])
            elif p[:1] == 'K' and kind == 'C':
                value = sylk_value(p[1:])
        if kind == 'C':
            if value is None:
                raise FormatError(f'record {n}: a cell without a value')
            cells[(y, x)] = value
    if rows is None or cols is None:
        raise FormatError('no B record with the bounds')
    for (y, x) in cells:
        if not (1 <= y <= rows and 1 <= x <= cols):
            raise FormatError(f'cell at Y{y} X{x} outside the bounds Y{rows} X{cols}')
    return [[cells.get((y, x), '') for x in range(1, cols + 1)] for y in range(1, rows + 1)]


class TableReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.rows.append([])
        elif tag in ('td', 'th'):
            if not self.rows:
                raise FormatError('a cell outside a row')
            self.cell = ''
        elif tag == 'br' and self.cell is not None:
            self.cell += '\n'

    def handle_endtag(self, tag):
        if tag in ('td', 'th') and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    reader = TableReader()
    reader.feed(read_text(path))
    reader.close()
    return reader.rows


def read_browser(path):
    lines = [line for line in read_text(path).splitlines() if line.strip()]
    if len(lines) != 1:
        raise FormatError(f'{len(lines)} pages read, 1 expected')
    page = json.loads(lines[0])
    if not page.get('loaded'):
        raise FormatError('the page did not load')
    return page['rows']


XLSX = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
RELS = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'


def column_number(ref):
    n = 0
    for ch in re.match(r'[A-Z]+', ref).group(0):
        n = n * 26 + ord(ch) - ord('A') + 1
    return n


def xlsx_text(element):
    """The text of a shared or inline string: its runs joined."""
    return ''.join(t.text or '' for t in element.iter(XLSX + 't'))


def read_xlsx(path):
    try:
        book = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as e:
        raise FormatError(f'not a workbook: {e}')
    names = book.namelist()
    shared = []
    if 'xl/sharedStrings.xml' in names:
        shared = [xlsx_text(si) for si in ET.fromstring(book.read('xl/sharedStrings.xml')).iter(XLSX + 'si')]
    # The first sheet of the workbook, through its relationship.
    workbook = ET.fromstring(book.read('xl/workbook.xml'))
    first = workbook.find(XLSX + 'sheets').find(XLSX + 'sheet').get(RELS + 'id')
    rels = ET.fromstring(book.read('xl/_rels/workbook.xml.rels'))
    target = next(r.get('Target') for r in rels if r.get('Id') == first)
    target = target.lstrip('/')
    sheet = ET.fromstring(book.read(target if target.startswith('xl/') else 'xl/' + target))
    cells = {}
    formulas = []
    for c in sheet.iter(XLSX + 'c'):
        ref = c.get('r')
        y = int(re.search(r'\d+', ref).group(0))
        x = column_number(ref)
        kind = c.get('t', 'n')
        f = c.find(XLSX + 'f')
        v = c.find(XLSX + 'v')
        if f is not None:
            formulas.append(f'{ref} holds the formula ={f.text}')
        if kind == 's':
            value = shared[int(v.text)] if v is not None else ''
        elif kind == 'inlineStr':
            value = xlsx_text(c.find(XLSX + 'is'))
        elif kind in ('str', 'e'):
            value = v.text if v is not None and v.text is not None else ''
        elif kind == 'b':
            value = v is not None and v.text == '1'
        else:
            if v is None or v.text is None:
                continue
            number = float(v.text)
            value = int(number) if number.is_integer() and 'E' not in v.text.upper() else number
        cells[(y, x)] = value
    if formulas:
        raise FormatError('; '.join(formulas))
    if not cells:
        return []
    rows = max(y for y, _ in cells)
    cols = max(x for _, x in cells)
    return [[cells.get((y, x), '') for x in range(1, cols + 1)] for y in range(1, rows + 1)]


def differences(table, expected):
    out = []
    if len(table) != len(expected):
        out.append(f'{len(table)} rows read, {len(expected)} expected')
    for r, (row, want) in enumerate(zip(table, expected), 1):
        if len(row) != len(want):
            out.append(f'row {r}: {len(row)} cells read, {len(want)} expected')
        for c, (cell, cell_want) in enumerate(zip(row, want), 1):
            if cell_want is not None and (type(cell) is not type(cell_want) or cell != cell_want):
                out.append(f'row {r}, cell {c}: read {cell!r}, expected {cell_want!r}')
    return out


def run(job):
    """The differences and broken rules of one job."""
    kind, path = job['format'], job['file']
    try:
        if kind == 'csv':
            table = read_csv(path, job.get('delimiter', ','))
        elif kind == 'fixed':
            table = read_fixed(path, job.get('quoted', False))
        elif kind == 'sylk':
            table = read_sylk(path)
        elif kind == 'html':
            table = read_html(path)
        elif kind == 'xlsx':
            table = read_xlsx(path)
        elif kind == 'browser':
            table = read_browser(path)
        else:
            return [f'unknown format {kind!r}']
    except FormatError as e:
        return [str(e)]
    if 'write_csv' in job:
        # Every field quoted: a sheet program that guesses the separator cannot take another.
        with open(job['write_csv'], 'w', newline='', encoding='utf-8') as f:
            csv.writer(f, quoting=csv.QUOTE_ALL).writerows(table)
    found = []
    if 'numbers' in job:
        for column in job['numbers']['columns']:
            cells = [row[column - 1] if column - 1 < len(row) else '' for row in table[1:]]
            texts = [c for c in cells if c != '' and type(c) not in (int, float)]
            if texts:
                found.append(f'column {column}: cells that are no number: {texts!r}')
            count = sum(1 for c in cells if type(c) in (int, float))
            if count != job['numbers']['count']:
                found.append(f'column {column}: {count} numbers, {job["numbers"]["count"]} expected')
    if 'expect' in job:
        found += differences(table, job['expect'])
    if found:
        found.append('read:')
        found += [json.dumps(row, ensure_ascii=False) for row in table]
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], encoding='utf-8') as f:
        jobs = json.load(f)
    failed = False
    for job in jobs:
        for line in run(job):
            print(f"{job['file']}: {line}")
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
