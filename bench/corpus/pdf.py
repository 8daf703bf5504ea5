# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""The least PDF that text extractors read: pages of lines in Helvetica (one of the fonts every
reader has, so nothing is embedded), each page's content stream deflated, and a correct
cross-reference table. Text is encoded as WinAnsi (cp1252), which holds the umlauts.
"""

import zlib

LEADING = 12
TOP = 800
LEFT = 56


def literal(line):
    """A PDF string literal: backslash, parentheses escaped; characters outside cp1252 dropped."""
    raw = line.encode("cp1252", "ignore")
    return b"(" + raw.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def content_stream(lines):
    out = [b"BT /F1 10 Tf %d TL %d %d Td" % (LEADING, LEFT, TOP)]
    for line in lines:
        out.append(literal(line) + b" Tj T*")
    out.append(b"ET")
    return zlib.compress(b"\n".join(out), 6)


def pdf(pages):
    """pages: lists of text lines (at most ~64 fit on an A4 page at this leading)."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for lines in pages:
        stream = content_stream(lines)
        objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream")
        content = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content)
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(kids)

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)
