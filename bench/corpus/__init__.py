# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""The shapes of bench/make-corpus: words, mails, containers, each reproducible from a seed."""
