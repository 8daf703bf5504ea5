# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""A file share of what deep search opens: zip and tar.gz archives of mails, notes and address
lists, Word, Excel and OpenDocument texts, and PDF letters, in folders by year and customer.

Every file is made here (bench/corpus/office.py, bench/corpus/pdf.py); none is nested in
another, so a tool that unpacks one level (bsdtar -xOf, pdftotext) sees the same texts.
Office texts cut some addresses in two by formatting and link others as mailto:, as
office programs write them (MailMaker.office_pieces).
"""

import math
import os
import time

from . import office, pdf
from .mails import MailMaker
from .vocabulary import WORDS

MEDIAN_TEXT = 24_000   # characters of text a file holds, before packing
SPREAD = 0.9
LARGEST = 3_000_000
KINDS = [  # kind, share
    ("zip", 0.2), ("tar.gz", 0.15), ("docx", 0.2), ("xlsx", 0.15), ("odt", 0.1), ("pdf", 0.2),
]
EPOCH_2018 = 1514764800
YEAR = 365 * 86400


class Share:
    def __init__(self, rng):
        self.rng = rng
        self.maker = MailMaker(rng, people=4000)
        self.owner = self.maker.people[0]
        self.contacts = self.maker.people[1:400]

    def lines(self, size):
        """Text lines of about 90 characters, for PDF pages and text members."""
        text = self.maker.body_text(size, self.contacts)
        out = []
        for line in text.split("\n"):
            while len(line) > 90:
                out.append(line[:90])
                line = line[90:]
            out.append(line)
        return out

    def mails(self, size, epoch):
        r, out, length = self.rng, [], 0
        while length < size:
            data = self.maker.mail(self.owner, self.contacts, epoch - r.randrange(YEAR), r.randrange(1500, 12000))
            out.append(data)
            length += len(data)
        return out

    def address_list(self, size):
        r, rows, length = self.rng, [], 0
        while length < size:
            p = r.choice(self.maker.people)
            rows.append(f"{p.name};{p.address};{r.choice(WORDS)};{r.randrange(100, 99999)}")
            length += len(rows[-1]) + 2
        return ("Name;E-Mail;Ort;Kundennummer\r\n" + "\r\n".join(rows) + "\r\n").encode()

    def archive_members(self, size, epoch):
        r = self.rng
        members = [(f"Mails/{i + 1:04d}.eml", mail) for i, mail in enumerate(self.mails(size * 0.6, epoch))]
        members.append((f"Notizen/{r.choice(WORDS)}.txt", "\n".join(self.lines(size * 0.3)).encode()))
        members.append(("adressen.csv", self.address_list(size * 0.1)))
        return members

    def file(self, kind, size, epoch):
        r = self.rng
        date_time = tuple(time.gmtime(epoch)[:6])
        n, word = r.randrange(1000, 99999), r.choice(WORDS).title()
        if kind == "zip":
            return f"Mails_{word}_{n}.zip", office.zip_bytes(self.archive_members(size, epoch), date_time)
        if kind == "tar.gz":
            return f"sicherung-{word.lower()}-{n}.tar.gz", office.tar_gz_bytes(
                self.archive_members(size, epoch), epoch, self.owner.address.split("@")[0])
        if kind == "docx":
            return f"Angebot_{n}.docx", office.docx(self.maker.office_pieces(size), date_time)
        if kind == "odt":
            return f"Protokoll {word} {n}.odt", office.odt(self.maker.office_pieces(size), date_time)
        if kind == "xlsx":
            return f"Export {word} {n}.xlsx", office.xlsx(self.maker.address_rows(size // 60), date_time)
        lines = self.lines(size)
        pages = [lines[i:i + 60] for i in range(0, len(lines), 60)]
        return f"Rechnung_{n}.pdf", pdf.pdf(pages)


def make(target, files, rng):
    """Writes files containers under target; returns (files, folders, bytes)."""
    share = Share(rng)
    folders = []  # (path, year)
    for _ in range(max(1, files // 25)):
        year = rng.randrange(2018, 2025)
        folders.append((os.path.join(f"Ablage-{year}", rng.choice(["Kunden", "Projekte", "Buchhaltung", "Post"]),
                                     f"{rng.choice(WORDS)}-{len(folders)}"), year))
    for folder, _ in folders:
        os.makedirs(os.path.join(target, folder), exist_ok=True)
    kinds = [k for k, _ in KINDS]
    weights = [w for _, w in KINDS]
    written = 0
    for index in range(files):
        folder, year = rng.choice(folders)
        kind = rng.choices(kinds, weights)[0]
        size = min(LARGEST, int(rng.lognormvariate(math.log(MEDIAN_TEXT), SPREAD)))
        epoch = EPOCH_2018 + (year - 2018) * YEAR + rng.randrange(YEAR)
        name, data = share.file(kind, size, epoch)
        with open(os.path.join(target, folder, f"{index:05d} {name}"), "wb") as out:
            out.write(data)
        written += len(data)
    return files, len(folders), written
