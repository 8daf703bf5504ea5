# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""Zip and tar.gz packing with fixed dates and owners, and the least XML that makes a docx,
an xlsx or an odt that office programs open.

Nothing here reads the clock or the user: every date and name is handed in, so the same
members give the same bytes.
"""

import gzip
import io
import tarfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOCUMENT_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def zip_bytes(members, date_time):
    """members: (name, bytes) in order; a member named "mimetype" is stored, as ODF wants."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.compress_type = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    return buffer.getvalue()


def tar_gz_bytes(members, mtime, owner):
    buffer = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=buffer, mtime=mtime, compresslevel=6) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as archive:
            for name, data in members:
                info = tarfile.TarInfo(name)
                info.size, info.mtime, info.mode = len(data), mtime, 0o644
                info.uid = info.gid = 1000
                info.uname = info.gname = owner
                archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


# A paragraph is a list of pieces: ("text", str), ("bold", str) for a run of its own (an
# address cut in two by formatting), or ("link", address) for a mailto link.

def docx(paragraphs, date_time):
    links, body = [], []
    for paragraph in paragraphs:
        runs = []
        for kind, text in paragraph:
            if kind == "link":
                links.append(text)
                runs.append(f'<w:hyperlink r:id="rId{len(links) + 10}"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/>'
                            f'</w:rPr><w:t>{escape(text)}</w:t></w:r></w:hyperlink>')
            else:
                style = "<w:rPr><w:b/></w:rPr>" if kind == "bold" else ""
                runs.append(f'<w:r>{style}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>')
        body.append("<w:p>" + "".join(runs) + "</w:p>")
    document = (XML_HEAD + f"<w:document {W} {R}><w:body>" + "".join(body) +
                '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')
    relations = "".join(f'<Relationship Id="rId{i + 11}" Type="{DOCUMENT_REL}/hyperlink" '
                        f'Target={quoteattr("mailto:" + a)} TargetMode="External"/>' for i, a in enumerate(links))
    return zip_bytes([
        ("[Content_Types].xml", (XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                                 '<Default Extension="xml" ContentType="application/xml"/>'
                                 '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                                 'officedocument.wordprocessingml.document.main+xml"/></Types>').encode()),
        ("_rels/.rels", (XML_HEAD + f'<Relationships xmlns="{PACKAGE_RELS}"><Relationship Id="rId1" '
                         f'Type="{DOCUMENT_REL}/officeDocument" Target="word/document.xml"/></Relationships>').encode()),
        ("word/document.xml", document.encode()),
        ("word/_rels/document.xml.rels", (XML_HEAD + f'<Relationships xmlns="{PACKAGE_RELS}">' + relations +
                                          "</Relationships>").encode()),
    ], date_time)


def column(index):
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[index]


def xlsx(rows, date_time):
    """rows: lists of str (shared strings) and int (numbers); the first row is the header."""
    strings, order, sheet = {}, [], []
    for r, row in enumerate(rows, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = f"{column(c)}{r}"
            if isinstance(value, int):
                cells.append(f'<c r="{ref}"><v>{value}</v></c>')
            else:
                if value not in strings:
                    strings[value] = len(order)
                    order.append(value)
                cells.append(f'<c r="{ref}" t="s"><v>{strings[value]}</v></c>')
        sheet.append(f'<row r="{r}">' + "".join(cells) + "</row>")
    main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    shared = "".join(f"<si><t>{escape(s)}</t></si>" for s in order)
    sheet_type = "application/vnd.openxmlformats-officedocument.spreadsheetml"
    return zip_bytes([
        ("[Content_Types].xml", (XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                                 '<Default Extension="xml" ContentType="application/xml"/>'
                                 f'<Override PartName="/xl/workbook.xml" ContentType="{sheet_type}.sheet.main+xml"/>'
                                 f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{sheet_type}.worksheet+xml"/>'
                                 f'<Override PartName="/xl/sharedStrings.xml" ContentType="{sheet_type}.sharedStrings+xml"/>'
                                 "</Types>").encode()),
        ("_rels/.rels", (XML_HEAD + f'<Relationships xmlns="{PACKAGE_RELS}"><Relationship Id="rId1" '
                         f'Type="{DOCUMENT_REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>').encode()),
        ("xl/workbook.xml", (XML_HEAD + f'<workbook {main} {R}><sheets><sheet name="Adressen" sheetId="1" r:id="rId1"/>'
                             "</sheets></workbook>").encode()),
        ("xl/_rels/workbook.xml.rels", (XML_HEAD + f'<Relationships xmlns="{PACKAGE_RELS}">'
                                        f'<Relationship Id="rId1" Type="{DOCUMENT_REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                                        f'<Relationship Id="rId2" Type="{DOCUMENT_REL}/sharedStrings" Target="sharedStrings.xml"/>'
                                        "</Relationships>").encode()),
        ("xl/worksheets/sheet1.xml", (XML_HEAD + f"<worksheet {main}><sheetData>" + "".join(sheet) +
                                      "</sheetData></worksheet>").encode()),
        ("xl/sharedStrings.xml", (XML_HEAD + f'<sst {main} count="{len(order)}" uniqueCount="{len(order)}">' + shared +
                                  "</sst>").encode()),
    ], date_time)


def odt(paragraphs, date_time):
    body = []
    for paragraph in paragraphs:
        pieces = []
        for kind, text in paragraph:
            if kind == "link":
                pieces.append(f'<text:a xlink:type="simple" xlink:href={quoteattr("mailto:" + text)}>{escape(text)}</text:a>')
            elif kind == "bold":
                pieces.append(f'<text:span text:style-name="T1">{escape(text)}</text:span>')
            else:
                pieces.append(escape(text))
        body.append('<text:p text:style-name="Standard">' + "".join(pieces) + "</text:p>")
    content = (XML_HEAD + '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
               'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
               'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
               'xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"><office:automatic-styles>'
               '<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/>'
               "</style:style></office:automatic-styles><office:body><office:text>" + "".join(body) +
               "</office:text></office:body></office:document-content>")
    manifest = (XML_HEAD + '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:version="1.3" '
                'manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry '
                'manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
    return zip_bytes([
        ("mimetype", b"application/vnd.oasis.opendocument.text"),
        ("content.xml", content.encode()),
        ("META-INF/manifest.xml", manifest.encode()),
    ], date_time)
