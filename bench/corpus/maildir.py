# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""A mail server's store: many small mails in nested maildir folders.

Accounts (one per ~2,000 mails) under their domain, each with an inbox and some ten folders
(sent, drafts, trash, junk, archives by year, projects, customers) in the file-system layout,
each folder a maildir with cur/, new/ and an empty tmp/; folder names outside ASCII are
written in modified UTF-7 as IMAP servers store them. Mail sizes follow a log-normal spread
with a median near 5 KB; mails well above the median carry an attachment more often, and a
few mails of several MB stand for the big attachments every mailbox has. File names are
maildir names (time, unique part, size, flags).
"""

import math
import os

from .mails import MailMaker
from .vocabulary import WORDS

MEDIAN_SIZE = 4300  # greeting, signature and the least body a mail has come on top: median ~5 KB
SIZE_SPREAD = 0.8   # sigma of the log-normal: about 1 mail in 7 is over 12 KB, 1 in 130 over 30 KB
LARGEST_SMALL = 1_500_000
YEAR = 365 * 86400
EPOCH_2015 = 1420070400
FOLDERS = [  # name, weight of mails, share of them still in new/
    ("", 6.0, 0.05), ("Gesendet", 3.0, 0.0), ("Entw&APw-rfe", 0.2, 0.0), ("Papierkorb", 1.0, 0.0),
    ("Junk", 0.5, 0.2), ("Archiv/2019", 2.0, 0.0), ("Archiv/2020", 2.0, 0.0), ("Archiv/2021", 2.0, 0.0),
    ("Archiv/2022", 2.0, 0.0), ("Projekte/{word}", 1.0, 0.01), ("Projekte/{word}", 1.0, 0.01),
    ("Kunden/{word}", 1.0, 0.01), ("Kunden/B&APw-ro {word}", 0.8, 0.01), ("Listen/{word}", 1.5, 0.1),
]


class Folder:
    def __init__(self, path, weight, fresh, account, listed):
        self.path, self.weight, self.fresh, self.account, self.listed = path, weight, fresh, account, listed

    def year_range(self):
        """Mails of an archive folder are from its year; the rest from the last three years."""
        name = os.path.basename(self.path)
        if name.isdigit():
            start = EPOCH_2015 + (int(name) - 2015) * YEAR
            return start, start + YEAR
        return EPOCH_2015 + 7 * YEAR, EPOCH_2015 + 10 * YEAR


class Account:
    def __init__(self, owner, contacts):
        self.owner, self.contacts = owner, contacts


def make_accounts(rng, maker, count, lists):
    accounts, folders = [], []
    for index in range(count):
        domain = maker.domains[index % len(maker.domains)]
        owner = maker.person(domain)
        colleagues = [maker.person(domain) for _ in range(rng.randrange(5, 30))]
        account = Account(owner, colleagues + rng.sample(maker.people, rng.randrange(100, 400)))
        user = owner.address.split("@")[0]
        chosen = [FOLDERS[0]] + rng.sample(FOLDERS[1:], rng.randrange(6, len(FOLDERS)))
        for name, weight, fresh in chosen:
            name = name.format(word=rng.choice(WORDS).title())
            path = os.path.join(domain, user, name) if name else os.path.join(domain, user)
            listed = rng.choice(lists) if name.startswith("Listen/") else None
            folders.append(Folder(path, weight, fresh, account, listed))
        accounts.append(account)
    return folders


def maildir_name(rng, index, epoch, data, fresh):
    unique = f"{epoch}.M{rng.randrange(10**6)}P{rng.randrange(1000, 60000)}Q{index}.mx{rng.randrange(1, 4)}"
    lines = data.count(b"\n")
    sizes = f",S={len(data)},W={len(data) + lines}"  # W: the size with CR LF line ends
    return unique + sizes if fresh else unique + sizes + ":2," + rng.choice(["S", "S", "S", "RS", "FS", "", "PS"])


def make(target, files, rng):
    """Writes files mails under target; returns (files, folders, bytes)."""
    maker = MailMaker(rng, people=max(2000, files // 12))
    lists = [f"{w}-{rng.choice(WORDS)}@lists.{rng.choice(maker.domains)}" for w in rng.sample(WORDS, 30)]
    folders = make_accounts(rng, maker, max(1, round(files / 2000)), lists)
    for folder in folders:
        for leaf in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(target, folder.path, leaf), exist_ok=True)

    # The big ones: a mail with an attachment of several MB, at fixed places in the order.
    large = {rng.randrange(files): rng.randrange(2_000_000, 9_000_000) for _ in range(max(2, files // 10000))}
    weights = [f.weight for f in folders]
    written = 0
    for index in range(files):
        folder = rng.choices(folders, weights)[0]
        start, end = folder.year_range()
        epoch = rng.randrange(start, end)
        size = large.get(index) or min(LARGEST_SMALL, int(rng.lognormvariate(math.log(MEDIAN_SIZE), SIZE_SPREAD)))
        attachment = index in large or rng.random() < (0.6 if size > 12000 else 0.07)
        sent = folder.path.endswith(("Gesendet", "Entw&APw-rfe"))
        data = maker.mail(folder.account.owner, folder.account.contacts, epoch, size,
                          sent=sent, listed=folder.listed, attachment=attachment)
        fresh = rng.random() < folder.fresh
        name = maildir_name(rng, index, epoch, data, fresh)
        with open(os.path.join(target, folder.path, "new" if fresh else "cur", name), "wb") as out:
            out.write(data)
        written += len(data)
    return files, len(folders), written
