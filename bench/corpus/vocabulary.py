# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
"""Words, names and top-level labels the corpus shapes draw from.

Changing a list changes every tree made from a seed, so add new lists rather than edit these.
"""

FIRST = ("anna bernd claudia dieter erika frank gisela hans ingrid jan karin lars monika "
         "norbert olga peter quirin renate stefan tanja uwe vera walter xaver yvonne zoe "
         "john mary james linda robert susan michael lisa david karen").split()
LAST = ("mueller schmidt schneider fischer weber meyer wagner becker schulz hoffmann koch "
        "richter klein wolf schroeder neumann schwarz zimmermann braun krueger hofmann "
        "hartmann lange smith johnson brown taylor wilson davies evans thomas").split()
WORDS = ("haus garten firma kunde angebot rechnung termin projekt bericht auftrag lieferung "
         "preis liste daten archiv mail server netz system konto bank schule verein stadt "
         "musik reise hotel praxis technik handel service support info kontakt team "
         "market office global digital media design solutions network online shop").split()
GOOD_TLDS = ("de com org net info ch at uk fr it nl be dk se no fi pl cz es pt us ca au jp "
             "ru br biz edu kids mil pro tv cc to").split()
BAD_TLDS = "gov int name aero coop museum eu gb local lan x1 c-m".split()
TEXT_WORDS = ("der die das und ist nicht ein eine zu mit auf fuer von dem den im sich des "
              "wir sie ich es bitte danke gruss anbei heute morgen woche frage antwort "
              "the and of to in is that for it as was with be by on not this are from "
              "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod").split()

