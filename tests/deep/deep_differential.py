#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Deep search's results, held against those recorded before the road to the decoding helper
# was made faster: the bench trees (bench/make-corpus, small and seeded: mails of a maildir
# store, the mixed tree, containers) and a few files made here for the roads a file may take
# (a mailbox too big to be read whole, with and without encoded parts; mails around the size
# of the bytes sent with a request; UTF-16 text). For every --jobs the output of
# quorvex-scan --deep --with-source, messages included, must be the same, byte for byte, and
# its SHA-256 the one recorded.
#
#   deep_differential.py QUORVEX_SCAN SOURCE_DIR        the test
#   deep_differential.py --record QUORVEX_SCAN SOURCE_DIR
#                                    prints the digests a scanner gives, to record them here
#                                    when results are meant to change
import base64
import hashlib
import subprocess
import sys
import tempfile
from pathlib import Path

record = len(sys.argv) > 1 and sys.argv[1] == "--record"
args = sys.argv[2:] if record else sys.argv[1:]
SCAN, SOURCE = str(Path(args[0]).resolve()), Path(args[1]).resolve()

TREES = {
    "mails": ["--small-mails", "--files", "400", "--seed", "5"],
    "mixed": ["--files", "400", "--size-mb", "6", "--seed", "5"],
    "containers": ["--containers", "--files", "60", "--seed", "5"],
}

# Recorded with the scanner as it was before the helper's road was made faster (--record).
EXPECTED = {
    "mails": "b7961a7379988718e88c6f6c615b724cf168eb2c67d6f373d177443c0a95d448",
    "mixed": "729bfeb9119bb71ef3fbd23958607267c81a23b0bfa552c58708e3d02cfd1a49",
    "containers": "fb8765d446cc5ae18c11c57518eb21f9a1dd26b0fca8eb9dcb06e5054fb44eb6",
    "fixtures": "dd9308bd9258fdad72187b09d81f483508b345fcb96749867ec45c815bc65a35",
}

JOBS = ["1", "2", "4"]


def qp_line(text):
    # A soft line break in the middle of an address: only decoding joins it.
    half = len(text) // 2
    return text[:half] + "=\n" + text[half:]


def mail(number, body, encoded=True, size=0):
    """A mail; with encoded=True a quoted-printable body and an encoded word in From."""
    head = (f"From: {'=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?=' if encoded else 'Juergen Mueller'}"
            f" <absender{number}@firma.de>\n"
            f"To: empfaenger{number}@kunde.de\nSubject: Nummer {number}\n"
            f"Date: Mon, 1 Jan 2024 10:00:00 +0100\nMessage-ID: <{number}.x@mail.firma.de>\n"
            "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n")
    head += "Content-Transfer-Encoding: quoted-printable\n\n" if encoded else "\n"
    text = head + body + "\n"
    if size:
        tail = f"\nEnde bei ende{number}@firma.de\n"
        text += "".join(f"Zeile {i} ohne Adresse, nur Text zum Auffuellen.\n" for i in range(size // 40 + 1))
        text = text[: size - len(tail)] + tail
    return text


def make_fixtures(folder):
    folder.mkdir()
    # Mailboxes bigger than a file read whole (1 MiB): one with plain messages only, one whose
    # last message holds an encoded word.
    def box(first):
        return "".join(f"From sender{i}@firma.de Mon Jan  1 10:00:00 2024\n" + mail(i, f"Text von person{i}@firma.de", False)
                       for i in range(first, first + 4000))
    (folder / "plain.mbox").write_text(box(0))
    (folder / "encoded.mbox").write_text(
        box(10000) + "From letzter@firma.de Mon Jan  1 10:00:00 2024\n" + mail(99999, qp_line("geteilt.am.ende@firma.de")))
    # Around the bytes sent with a request (256 KiB): a byte less, exactly, a byte more.
    pushed = 256 * 1024
    for name, size in (("kleiner", pushed - 1), ("genau", pushed), ("groesser", pushed + 1), ("weit", 3 * pushed)):
        text = mail(size, qp_line(f"weich.{name}@firma.de"), True, size).encode()
        assert len(text) == size
        (folder / f"{name}.eml").write_bytes(text)
    # A mail with a base64 attachment that holds an address.
    attachment = base64.encodebytes(b"Anhang an anhang@firma.de\n" * 50).decode()
    (folder / "anhang.eml").write_text(
        "From: a@firma.de\nTo: b@kunde.de\nMessage-ID: <m@firma.de>\nDate: Mon, 1 Jan 2024 10:00:00 +0100\n"
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=XX\n\n--XX\n"
        "Content-Type: text/plain\n\nSiehe Anhang.\n--XX\nContent-Type: text/plain; name=liste.txt\n"
        "Content-Disposition: attachment; filename=liste.txt\nContent-Transfer-Encoding: base64\n\n"
        + attachment + "--XX--\n")
    # UTF-16 text, little-endian with a mark and big-endian without.
    # The reference is read only in the transcribed text.
    utf16 = "Kontakt: utf.sechzehn@firma.de, Zeile fuer Zeile.\r\n" * 200 + "Oder an info&#64;utf-referenz.de\r\n"
    (folder / "le.txt").write_bytes(b"\xff\xfe" + utf16.encode("utf-16-le"))
    (folder / "be.txt").write_bytes(utf16.encode("utf-16-be"))


def scan(tree, jobs):
    done = subprocess.run([SCAN, "--no-progress", "--deep", "--with-source", "--jobs", jobs, "."],
                          cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    return done.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="quorvex-differential-") as work:
        work = Path(work)
        trees = {}
        for name, shape in TREES.items():
            trees[name] = work / name
            subprocess.run([sys.executable, str(SOURCE / "bench" / "make-corpus"), *shape, str(trees[name])],
                           check=True, stdout=subprocess.DEVNULL)
        trees["fixtures"] = work / "fixtures"
        make_fixtures(trees["fixtures"])
        for name, tree in trees.items():
            outputs = {jobs: scan(tree, jobs) for jobs in JOBS}
            digest = hashlib.sha256(outputs[JOBS[0]]).hexdigest()
            if record:
                print(f'    "{name}": "{digest}",')
                continue
            lines = outputs[JOBS[0]].count(b"\n")
            if lines < 20:
                failures.append(f"{name}: only {lines} lines")
            for jobs in JOBS[1:]:
                if outputs[jobs] != outputs[JOBS[0]]:
                    failures.append(f"{name}: --jobs {jobs} differs from --jobs {JOBS[0]}")
            if digest != EXPECTED[name]:
                failures.append(f"{name}: SHA-256 {digest}, recorded {EXPECTED[name]} ({lines} lines)")
    for failure in failures:
        print("FEHLER:", failure)
    if not record:
        print(f"{len(trees)} trees, {len(JOBS)} job counts: {'ok' if not failures else 'different'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
