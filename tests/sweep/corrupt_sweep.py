#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Corrupt containers under deep search: an intact file of each format is made here (Python's
# zipfile and zlib, bsdtar from libarchive-tools), then cut short at many lengths and given
# flipped bytes at seeded places. quorvex-scan --deep must go through every variant without a
# crash or a sanitizer report, say nothing but its own message lines, find the intact file's
# address, and find in each variant at least what the plain scan finds there.
#
#   corrupt_sweep.py QUORVEX_SCAN
import random
import subprocess
import sys
import tempfile
import zipfile
import zlib
from pathlib import Path

SCAN = sys.argv[1]
failures = []


def address(kind):
    return f"kontakt.{kind}@firma.de"


def zip_of(path, members, first_stored=None):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        if first_stored:
            archive.writestr(zipfile.ZipInfo(first_stored[0]), first_stored[1], zipfile.ZIP_STORED)
        for name, data in members:
            archive.writestr(name, data)


def filler(kind):
    return "".join(f"Zeile {i} des Musters {kind} ohne Adresse.\n" for i in range(200))


def pdf_bytes(text):
    stream = zlib.compress(f"BT /F1 12 Tf 72 720 Td ({text}) Tj ET".encode())
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 4 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def mail(kind, sender):
    body = (filler(kind) + address(kind) + "\n").encode()
    import base64
    encoded = base64.encodebytes(body).decode()
    return (f"From: {sender}\nTo: empfang@firma.de\nSubject: Muster\nMIME-Version: 1.0\n"
            f"Content-Type: multipart/mixed; boundary=\"grenze\"\n\n--grenze\n"
            f"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n{encoded}\n"
            f"--grenze\nContent-Type: application/octet-stream; name=\"anhang.txt\"\n"
            f"Content-Disposition: attachment; filename=\"anhang.txt\"\nContent-Transfer-Encoding: quoted-printable\n\n"
            f"anhang.{kind}@firma.de=\n steht hier\n--grenze--\n")


def bsdtar(work, target, options, kind):
    source = work / f"quelle-{kind}"
    source.mkdir()
    (source / "liste.txt").write_text(filler(kind) + address(kind) + "\n")
    (source / "weiter.txt").write_text(filler(kind))
    subprocess.run(["bsdtar", "-cf", str(target), *options, "-C", str(source), "liste.txt", "weiter.txt"], check=True)


def make_originals(work):
    made = {}
    content_types = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                     'content-types"></Types>')
    for kind in ["zip", "docx", "xlsx", "odt"]:
        path = work / f"muster.{kind}"
        text = filler(kind) + address(kind)
        if kind == "zip":
            zip_of(path, [("liste.txt", text), ("weiter.txt", filler(kind))])
        elif kind == "docx":
            zip_of(path, [("[Content_Types].xml", content_types),
                          ("word/document.xml", f"<w:document><w:body><w:p><w:r><w:t>{text}</w:t></w:r></w:p>"
                                                "</w:body></w:document>")])
        elif kind == "xlsx":
            zip_of(path, [("[Content_Types].xml", content_types),
                          ("xl/sharedStrings.xml", f"<sst><si><t>{text}</t></si></sst>")])
        else:
            zip_of(path, [("content.xml", f"<office:document-content><office:body><text:p>{text}</text:p>"
                                          "</office:body></office:document-content>")],
                   first_stored=("mimetype", "application/vnd.oasis.opendocument.text"))
        made[kind] = path
    for kind, options in [("7z", ["--format", "7zip"]), ("tar.gz", ["-z"]), ("tar.bz2", ["-j"]),
                          ("tar.xz", ["-J"]), ("tar.zst", ["--zstd"]), ("cpio", ["--format", "newc"]),
                          ("iso", ["--format", "iso9660"])]:
        path = work / f"muster.{kind}"
        bsdtar(work, path, options, kind)
        made[kind] = path
    made["pdf"] = work / "muster.pdf"
    made["pdf"].write_bytes(pdf_bytes(address("pdf")))
    made["eml"] = work / "muster.eml"
    made["eml"].write_text(mail("eml", "absender.eml@firma.de"))
    made["mbox"] = work / "muster.mbox"
    made["mbox"].write_text("From absender@firma.de Mon Dec 14 05:00:00 2026\n" + mail("mbox", "erste@firma.de") +
                            "\nFrom zweite@firma.de Mon Dec 14 06:00:00 2026\nFrom: zweite@firma.de\n"
                            "Subject: Zwei\n\nnoch.eine@firma.de\n")
    return made


def variants(data, seed):
    size = len(data)
    cuts = {0, 1, 8, 30, 100, 512, size // 4, size // 2, 3 * size // 4, size - 100, size - 22, size - 1}
    for cut in sorted(c for c in cuts if 0 <= c < size):
        yield f"gekuerzt-{cut}", data[:cut]
    rng = random.Random(seed)
    for n in range(10):
        flipped = bytearray(data)
        for _ in range(1 + n % 3):
            at = rng.randrange(size)
            flipped[at] ^= rng.randrange(1, 256)
        yield f"gekippt-{n}", bytes(flipped)
    zeroed = bytearray(data)
    start = rng.randrange(size)
    zeroed[start:start + 512] = bytes(len(zeroed[start:start + 512]))
    yield "genullt", bytes(zeroed)


def run(arguments):
    return subprocess.run([SCAN, *arguments], capture_output=True, timeout=120)


def found(result):
    return {line.split("\t")[0] for line in result.stdout.decode("utf-8", "surrogateescape").splitlines()}


# Each file in a run of its own: a list keeps an address once, at the first file that has it.
def check(kind, path, original):
    deep = run(["--deep", "--with-source", str(path)])
    plain = run(["--with-source", str(path)])
    for name, result in [("--deep", deep), ("ohne --deep", plain)]:
        if result.returncode not in (0, 1):
            failures.append(f"{path.name} {name}: Status {result.returncode}\n"
                            + result.stderr.decode("utf-8", "replace")[-3000:])
            return
        for line in result.stderr.decode("utf-8", "replace").splitlines():
            if not line.startswith("quorvex-scan: "):
                failures.append(f"{path.name} {name}: fremde Zeile auf stderr: {line[:300]}")
                return
    if original and address(kind) not in found(deep):
        failures.append(f"{kind}: {address(kind)} im unversehrten Muster nicht gefunden: {sorted(found(deep))}")
    missing = found(plain) - found(deep)
    if missing:
        failures.append(f"{path.name}: --deep findet weniger als ohne: {sorted(missing)}")


def main():
    with tempfile.TemporaryDirectory(prefix="quorvex-sweep-") as temp:
        work = Path(temp)
        originals = make_originals(work)
        for seed, (kind, original) in enumerate(sorted(originals.items())):
            folder = work / f"varianten-{kind}"
            folder.mkdir()
            data = original.read_bytes()
            kept = folder / f"unversehrt.{kind}"
            kept.write_bytes(data)
            check(kind, kept, True)
            for name, variant in variants(data, seed):
                path = folder / f"{name}.{kind}"
                path.write_bytes(variant)
                check(kind, path, False)
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(originals)} Formate, {'Fehler' if failures else 'in Ordnung'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
