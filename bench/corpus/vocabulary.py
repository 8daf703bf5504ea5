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

# For the mails of bench/corpus/mails.py: names with umlauts, free-mail domains, sentences and
# subjects as German office mail has them, and the programs that sent them.
GIVEN = ("Jürgen Jörg Björn Käthe Sören Günther Bärbel Ursula Anna Bernd Claudia Dieter Erika "
         "Frank Gisela Hans Ingrid Jan Karin Lars Monika Norbert Olga Peter Renate Stefan "
         "Tanja Uwe Vera Walter Yvonne Zoe Lisa David Sabine Thomas Michael Julia").split()
FAMILY = ("Müller Schröder Krüger Weiß Gößmann Böhm Jäger Schäfer Köhler Fuchs Schmidt "
          "Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Koch Richter Klein "
          "Wolf Neumann Schwarz Zimmermann Braun Hartmann Lange Krause Lehmann Huber").split()
FREEMAIL = "web.de gmx.de gmx.net t-online.de gmail.com posteo.de mailbox.org outlook.de".split()
SENTENCES = [
    "vielen Dank für Ihre schnelle Rückmeldung", "anbei die überarbeitete Fassung des Angebots",
    "können wir den Termin auf nächste Woche verschieben", "die Rechnung ist bereits überwiesen",
    "bitte prüfen Sie noch einmal die Lieferadresse", "ich bin ab Montag wieder im Büro",
    "das Protokoll der Besprechung liegt im Anhang", "wir freuen uns auf die weitere Zusammenarbeit",
    "leider hat sich die Lieferung um zwei Tage verzögert", "für Rückfragen stehe ich gern zur Verfügung",
    "die Datei war für den Versand zu groß", "könnten Sie mir die Unterlagen bis Freitag schicken",
    "der Zugang zum Portal funktioniert wieder", "wie besprochen übernehmen wir die Kosten",
    "die Schlüssel liegen am Empfang", "ich habe die Änderungen in Rot markiert",
    "das Gerät wurde heute zur Reparatur abgeholt", "bitte geben Sie die Bestellnummer an",
    "die Zahlen für das dritte Quartal sehen gut aus", "wir haben Ihre Anfrage an die Fachabteilung weitergeleitet",
]
SUBJECTS = [
    "Angebot {n}", "Rechnung Nr. {n}", "Termin am {day}", "Protokoll der Besprechung",
    "Lieferung verzögert", "Frage zur Bestellung {n}", "Einladung: Sommerfest", "Urlaubsvertretung",
    "Ihre Anfrage vom {day}", "Unterlagen für das Projekt {word}", "Änderung der Bankverbindung",
    "Grüße aus München", "Zugangsdaten {word}", "Kündigung Vertrag {n}", "Übergabe {word}",
    "Mahnung {n}", "Wartung am {day}", "Reisekosten {word}", "Newsletter {word}",
]
AGENTS = [
    "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:102.0) Gecko/20100101 Thunderbird/102.11.0",
    "X-Mailer: Microsoft Outlook 16.0", "X-Mailer: Apple Mail (2.3696.120.41.1.1)",
    "User-Agent: Roundcube Webmail/1.6.1", "X-Mailer: PHPMailer 6.8.0 (https://github.com/PHPMailer/PHPMailer)",
]
