# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""Mails as a mail server stores them: a chain of Received headers, Message-IDs, encoded
words for names with umlauts, plain 8-bit and quoted-printable bodies, HTML parts, replies
that quote, signatures, and multipart mails with a quoted-printable text and a base64
attachment: a photo, a real PDF, docx or xlsx (bench/corpus/pdf.py, office.py), or a vCard,
calendar or CSV text whose addresses only show once it is decoded.

Every choice comes from the one random generator handed in, in a fixed order, so a seed
gives the same bytes on every run. No set or hash order is ever iterated, and dates are
formatted by hand from time.gmtime (no locale, no local time zone).
"""

import base64
import binascii
import re
import time

from . import office, pdf
from .vocabulary import AGENTS, FAMILY, FREEMAIL, GIVEN, GOOD_TLDS, SENTENCES, SUBJECTS, TEXT_WORDS, WORDS

WEEKDAYS = "Mon Tue Wed Thu Fri Sat Sun".split()
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
PHOTO = ("Foto_{n}.jpg", "image/jpeg", "photo")
ATTACHMENTS = [  # file name, type, what the bytes are
    ("Rechnung_{n}.pdf", "application/pdf", "pdf"), PHOTO,
    ("Übersicht {word}.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"),
    ("Angebot_{n}.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"),
    ("kontakte.vcf", "text/vcard", "vcard"), ("einladung.ics", "text/calendar", "calendar"),
    ("teilnehmer.csv", "text/csv", "csv"),
]
JPEG_HEAD = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
ADDRESS_IN_BRACKETS = re.compile(r"<([^<>\s]+@[^<>\s]+)>")
LARGE_ATTACHMENT = 1_500_000  # above this a mail's attachment is a photo: quick to make
TRANSLITERATION = str.maketrans({"ä": "ae", "ö": "oe", "ü": "ue", "ß": "ss", "Ä": "Ae", "Ö": "Oe", "Ü": "Ue"})


def rfc_date(epoch):
    """RFC 5322 date in German local time (CET or CEST, roughly by month)."""
    month = time.gmtime(epoch).tm_mon
    offset = 2 if 4 <= month <= 10 else 1
    t = time.gmtime(epoch + offset * 3600)
    return (f"{WEEKDAYS[t.tm_wday]}, {t.tm_mday:02d} {MONTHS[t.tm_mon - 1]} {t.tm_year} "
            f"{t.tm_hour:02d}:{t.tm_min:02d}:{t.tm_sec:02d} +0{offset}00")


def header_text(text):
    """A header text: as it is when ASCII, else an RFC 2047 "Q" encoded word."""
    if text.isascii():
        return text
    out = []
    for byte in text.encode():
        char = chr(byte)
        out.append("_" if char == " " else char if char.isalnum() and byte < 128 else f"={byte:02X}")
    return "=?UTF-8?Q?" + "".join(out) + "?="


def quoted_printable(text):
    return binascii.b2a_qp(text.encode())


def base64_lines(data):
    return base64.encodebytes(data)


class Person:
    __slots__ = ("name", "address")

    def __init__(self, name, address):
        self.name, self.address = name, address

    def mailbox(self):
        name = f'"{self.name}"' if self.name.isascii() else header_text(self.name)
        return f"{name} <{self.address}>"


class MailMaker:
    def __init__(self, rng, people=8000):
        self.rng = rng
        self.domains = [self.company_domain() for _ in range(max(200, people // 5))]
        self.people = [self.person(self.rng.choice(self.domains)) for _ in range(people)]
        self.paragraphs = [self.paragraph() for _ in range(2000)]
        self.relays = [f"{rng.choice(['mx', 'mail', 'smtp', 'out'])}{rng.randrange(1, 20)}."
                       f"{rng.choice(self.domains + FREEMAIL)}" for _ in range(300)]

    # -- people ----------------------------------------------------------------------------
    def company_domain(self):
        r = self.rng
        name = r.choice(WORDS) + r.choice(["", "-" + r.choice(WORDS), str(r.randrange(10, 99))])
        return name + "." + r.choice(["de"] * 6 + GOOD_TLDS)

    def person(self, domain):
        r = self.rng
        given, family = r.choice(GIVEN), r.choice(FAMILY)
        g, f = given.translate(TRANSLITERATION).lower(), family.translate(TRANSLITERATION).lower()
        local = r.choice([f"{g}.{f}", f"{g[0]}.{f}", f"{g[0]}{f}", f"{f}", f"{g}", f"{g}.{f}{r.randrange(10, 99)}"])
        if r.random() < 0.3:
            domain = r.choice(FREEMAIL)
        return Person(f"{given} {family}", f"{local}@{domain}")

    # -- text ------------------------------------------------------------------------------
    def paragraph(self):
        """A few sentences, wrapped at 72 columns as mail programs send them."""
        r = self.rng
        sentences = []
        for _ in range(r.randrange(2, 7)):
            if r.random() < 0.6:
                s = r.choice(SENTENCES)
            else:
                s = " ".join(r.choice(TEXT_WORDS) for _ in range(r.randrange(6, 18)))
            sentences.append(s[0].upper() + s[1:] + r.choice([".", ".", ".", "?", "!"]))
        lines, line = [], ""
        for word in " ".join(sentences).split(" "):
            if line and len(line) + 1 + len(word) > 72:
                lines.append(line)
                line = word
            else:
                line = f"{line} {word}" if line else word
        lines.append(line)
        return "\n".join(lines)

    def body_text(self, size, people):
        """About size characters of paragraphs; now and then a line naming someone's address."""
        r = self.rng
        out, length = [], 0
        while length < size:
            piece = r.choice(self.paragraphs)
            if r.random() < 0.12:
                someone = r.choice(people)
                piece += "\n" + r.choice(["Bitte wenden Sie sich an", "Meine neue Adresse:", "Kopie an",
                                          "Ansprechpartner ist"]) + f" {someone.name} <{someone.address}>"
            out.append(piece)
            length += len(piece) + 2
        return "\n\n".join(out)

    def signature(self, person):
        r = self.rng
        domain = person.address.split("@")[1]
        return (f"-- \n{person.name}\n{r.choice(WORDS).title()} {r.choice(['GmbH', 'AG', 'e.V.', 'KG'])}\n"
                f"Tel. +49 {r.randrange(30, 999)} {r.randrange(100000, 9999999)}\n"
                f"E-Mail: {person.address}\nWeb: https://www.{domain}\n")

    def html(self, text):
        """The text as HTML: paragraphs, line breaks, and each address in angle brackets linked."""
        paragraphs = []
        for block in text.split("\n\n"):
            pieces = ADDRESS_IN_BRACKETS.split(block)  # text, address, text, address, ..., text
            out = []
            for i, piece in enumerate(pieces):
                if i % 2:
                    out.append(f'&lt;<a href="mailto:{piece}">{piece}</a>&gt;')
                else:
                    out.append(piece.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"))
            paragraphs.append("<p>" + "".join(out).replace("\n", "<br>\n") + "</p>")
        return ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
                '<style>p { margin: 0 0 1em 0; font-family: Arial, sans-serif; }</style></head>\n'
                '<body><div class="moz-text-html">\n' + "\n".join(paragraphs) + "\n</div></body></html>\n")

    def attachment_text(self, kind, size, people):
        r = self.rng
        lines, length = [], 0
        if kind == "vcard":
            while length < size:
                p = r.choice(people)
                card = (f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:{p.name}\r\nEMAIL;TYPE=work:{p.address}\r\n"
                        f"TEL;TYPE=work:+49 {r.randrange(30, 999)} {r.randrange(10000, 999999)}\r\nEND:VCARD\r\n")
                lines.append(card)
                length += len(card)
        elif kind == "calendar":
            organizer = r.choice(people)
            lines.append(f"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                         f"ORGANIZER;CN={organizer.name}:mailto:{organizer.address}\r\n")
            while length < size:
                p = r.choice(people)
                line = f"ATTENDEE;ROLE=REQ-PARTICIPANT;CN={p.name}:mailto:{p.address}\r\n"
                lines.append(line)
                length += len(line)
            lines.append("END:VEVENT\r\nEND:VCALENDAR\r\n")
        else:
            lines.append("Name;E-Mail;Abteilung\r\n")
            while length < size:
                p = r.choice(people)
                line = f"{p.name};{p.address};{r.choice(WORDS)}\r\n"
                lines.append(line)
                length += len(line)
        return "".join(lines).encode()

    def office_pieces(self, size):
        """Paragraphs for office.docx and office.odt: some addresses plain, some cut in two by
        formatting, some linked as mailto:."""
        r = self.rng
        paragraphs, length = [], 0
        while length < size:
            text = r.choice(self.paragraphs).replace("\n", " ")
            paragraph = [("text", text)]
            if r.random() < 0.3:
                address = r.choice(self.people).address
                way = r.randrange(3)
                if way == 0:
                    paragraph.append(("text", f" Kontakt: {address}"))
                elif way == 1:
                    cut = r.randrange(1, len(address))
                    paragraph += [("text", " Kontakt: " + address[:cut]), ("bold", address[cut:])]
                else:
                    paragraph += [("text", " Kontakt: "), ("link", address)]
            paragraphs.append(paragraph)
            length += len(text) + 40
        return paragraphs

    def address_rows(self, count):
        """A sheet for office.xlsx: a header row, then name, address, town and a number."""
        r = self.rng
        rows = [["Name", "E-Mail", "Ort", "Umsatz"]]
        for _ in range(max(1, count)):
            p = r.choice(self.people)
            rows.append([p.name, p.address, r.choice(WORDS).title(), r.randrange(10, 100000)])
        return rows

    # -- one mail --------------------------------------------------------------------------
    def message_id(self, epoch, host):
        r = self.rng
        style = r.randrange(3)
        if style == 0:
            return f"<{epoch}.{r.getrandbits(40):010x}@{host}>"
        if style == 1:
            return f"<{r.getrandbits(64):016x}-{r.getrandbits(16):04x}@{host}>"
        return "<CA" + base64.b64encode(r.randbytes(30), b"+-").decode() + "@mail.gmail.com>"

    def headers(self, sender, receivers, copies, subject, epoch, reply, listed):
        r = self.rng
        rcpt = receivers[0].address
        own_host = "mail." + rcpt.split("@")[1]
        sender_host = sender.address.split("@")[1]
        lines = [f"Return-Path: <{sender.address}>", f"Delivered-To: {rcpt}"]
        hop_time = epoch
        for hop in range(r.randrange(1, 4)):
            relay = r.choice(self.relays)
            by = own_host if hop == 0 else r.choice(self.relays)
            lines.append(f"Received: from {relay} ({relay} [{r.randrange(1, 224)}.{r.randrange(256)}."
                         f"{r.randrange(256)}.{r.randrange(1, 255)}])\n\tby {by} (Postfix) with ESMTPS id "
                         f"{r.getrandbits(40):010X}\n\tfor <{rcpt}>; {rfc_date(hop_time)}")
            hop_time -= r.randrange(1, 30)
        if r.random() < 0.4:
            signature = base64.b64encode(r.randbytes(256)).decode()
            folded = "\n\t ".join(signature[i:i + 70] for i in range(0, len(signature), 70))
            lines.append(f"DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d={sender_host};\n\t"
                         f"s=sel{r.randrange(1, 4)}; t={epoch}; h=from:to:subject:date:message-id;\n\t"
                         f"bh={base64.b64encode(r.randbytes(32)).decode()};\n\tb={folded}")
        lines.append(f"Message-ID: {self.message_id(epoch, 'mail.' + sender_host)}")
        if reply:
            earlier = [self.message_id(epoch - r.randrange(3600, 9000000), r.choice(self.relays))
                       for _ in range(r.randrange(1, 4))]
            lines.append(f"In-Reply-To: {earlier[-1]}")
            lines.append("References: " + "\n ".join(earlier))
        lines.append(f"Date: {rfc_date(epoch)}")
        lines.append(f"From: {sender.mailbox()}")
        lines.append("To: " + ",\n ".join(p.mailbox() for p in receivers))
        if copies:
            lines.append("Cc: " + ",\n ".join(p.mailbox() for p in copies))
        lines.append(f"Subject: {header_text(subject)}")
        if listed:
            name = listed.split("@")[0]
            lines.append(f"List-Id: <{name}.{listed.split('@')[1]}>")
            lines.append(f"List-Unsubscribe: <mailto:{name}-leave@{listed.split('@')[1]}>")
            lines.append(f"List-Post: <mailto:{listed}>")
            lines.append("Precedence: list")
        lines.append(r.choice(AGENTS))
        lines.append("MIME-Version: 1.0")
        return "\n".join(lines) + "\n"

    def subject(self, epoch):
        r = self.rng
        t = time.gmtime(epoch - r.randrange(86400 * 30))
        text = r.choice(SUBJECTS).format(n=r.randrange(1000, 99999), day=f"{t.tm_mday:02d}.{t.tm_mon:02d}.",
                                         word=r.choice(WORDS).title())
        reply = r.random() < 0.45
        if reply:
            text = r.choice(["Re: ", "AW: ", "Re: AW: ", "WG: "]) + text
        return text, reply

    def mail(self, owner, contacts, epoch, size, sent=False, listed=None, attachment=False):
        """One mail of about size bytes to or from owner; contacts are the people owner writes with."""
        r = self.rng
        other = r.choice(contacts)
        sender, receivers = (owner, [other]) if sent else (other, [owner])
        if listed:
            sender = Person(f"Liste {listed.split('@')[0]}", listed)
        if r.random() < 0.25:
            receivers = receivers + r.sample(contacts, min(len(contacts), r.randrange(1, 4)))
        copies = r.sample(contacts, min(len(contacts), r.randrange(1, 4))) if r.random() < 0.35 else []
        subject, reply = self.subject(epoch)
        head = self.headers(sender, receivers, copies, subject, epoch, reply, listed)
        people = [sender] + receivers + copies + [r.choice(contacts)]

        budget = max(200, size - len(head) - 200)
        text_budget = budget if not attachment else max(300, min(budget // 3, r.randrange(400, 4000)))
        greeting = r.choice([f"Hallo {receivers[0].name.split()[0]},", "Sehr geehrte Damen und Herren,",
                             f"Liebe {receivers[0].name.split()[0]},", "Guten Tag,"])
        text = greeting + "\n\n" + self.body_text(text_budget * (0.6 if reply else 1.0), people)
        if reply:
            t = time.gmtime(epoch - r.randrange(3600, 864000))
            quoted = self.body_text(text_budget * 0.4, people)
            text += (f"\n\nViele Grüße\n{sender.name.split()[0]}\n\nAm {t.tm_mday:02d}.{t.tm_mon:02d}.{t.tm_year}"
                     f" um {t.tm_hour:02d}:{t.tm_min:02d} schrieb {receivers[0].name} <{receivers[0].address}>:\n"
                     + "\n".join("> " + line if line else ">" for line in quoted.split("\n")) + "\n")
        else:
            text += f"\n\nViele Grüße\n{sender.name.split()[0]}\n"
        if r.random() < 0.6:
            text += "\n" + self.signature(sender)

        html = listed is not None or r.random() < 0.15
        if attachment:
            body = self.mixed(text, html, budget - len(text), people, epoch, photo=size > LARGE_ATTACHMENT)
        elif html and r.random() < 0.3:
            body = ("Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                    .encode() + quoted_printable(self.html(text)))
        elif html:
            boundary = self.boundary()
            body = (f"Content-Type: multipart/alternative; boundary=\"{boundary}\"\n\n".encode()
                    + self.alternative(text, boundary) + f"--{boundary}--\n".encode())
        elif r.random() < 0.3:
            body = ("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                    .encode() + quoted_printable(text))
        else:
            body = ("Content-Type: text/plain; charset=utf-8; format=flowed\nContent-Transfer-Encoding: 8bit\n\n"
                    + text).encode()
        return head.encode() + body

    def boundary(self):
        r = self.rng
        return r.choice([f"----=_Part_{r.randrange(10**6)}_{r.randrange(10**9)}.{r.randrange(10**12)}",
                         f"------------{r.getrandbits(96):024X}", f"_000_{r.getrandbits(80):020x}_"])

    def alternative(self, text, boundary):
        return (f"This is a multi-part message in MIME format.\n--{boundary}\n"
                "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                ).encode() + quoted_printable(text) + (
                f"\n--{boundary}\nContent-Type: text/html; charset=utf-8\n"
                "Content-Transfer-Encoding: quoted-printable\n\n").encode() + quoted_printable(self.html(text)) + b"\n"

    def mixed(self, text, html, attachment_size, people, epoch, photo):
        r = self.rng
        outer = self.boundary()
        parts = [f"Content-Type: multipart/mixed; boundary=\"{outer}\"\n\n"
                 f"This is a multi-part message in MIME format.\n--{outer}\n".encode()]
        if html:
            inner = self.boundary()
            parts.append(f"Content-Type: multipart/alternative; boundary=\"{inner}\"\n\n".encode()
                         + self.alternative(text, inner) + f"--{inner}--\n\n".encode())
        else:
            parts.append(b"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                         + quoted_printable(text) + b"\n")
        name, kind, what = PHOTO if photo else r.choice(ATTACHMENTS)
        name = name.format(n=r.randrange(1000, 99999), word=r.choice(WORDS).title())
        raw_size = max(100, attachment_size * 3 // 4)
        date_time = tuple(time.gmtime(epoch - r.randrange(86400 * 30))[:6])
        if what == "photo":
            data = JPEG_HEAD + r.randbytes(raw_size)
        elif what == "pdf":  # deflated text: about a third of the text's size
            lines = self.body_text(raw_size * 3, people).split("\n")
            data = pdf.pdf([lines[i:i + 60] for i in range(0, len(lines), 60)])
        elif what == "docx":
            data = office.docx(self.office_pieces(raw_size * 3), date_time)
        elif what == "xlsx":
            data = office.xlsx(self.address_rows(raw_size // 12), date_time)
        else:
            data = self.attachment_text(what, raw_size, people)
        if name.isascii():
            disposition = f'attachment; filename="{name}"'
        else:
            escaped = "".join(c if c.isascii() and c.isalnum() or c in "._-" else
                              "".join(f"%{b:02X}" for b in c.encode()) for c in name)
            disposition = f"attachment; filename*=UTF-8''{escaped}"
        parts.append(f"--{outer}\nContent-Type: {kind}; name=\"{name}\"\nContent-Disposition: {disposition}\n"
                     "Content-Transfer-Encoding: base64\n\n".encode() + base64_lines(data))
        parts.append(f"--{outer}--\n".encode())
        return b"".join(parts)
