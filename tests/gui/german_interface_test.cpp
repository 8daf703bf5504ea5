// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window speaks German whatever the system's language: ctest runs this under LANG=C and an
// English language list. Qt's own texts (message box buttons, the save dialog, the line edits'
// context menu) come from Qt's German catalogue, and the save dialog's file list writes sizes and
// dates the German way.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

#include "app/german_interface.h"
#include "main_window/message_box_dialogs.h"
#include "window_harness.h"

using quorvex::Dialogs;
using quorvex::test::TempTree;
using quorvex::test::WhenModalOpens;
using quorvex::test::WindowHarness;

namespace {

QStringList ButtonTexts(const QList<QAbstractButton*>& buttons) {
  QStringList texts;
  for (const QAbstractButton* button : buttons) texts << button->text();
  texts.sort();
  return texts;
}

// The text of the file list's row named name in column; empty until the folder has been read.
QString FileListText(const QFileDialog& dialog, const QString& name, int column) {
  const auto* list = dialog.findChild<QTreeView*>();
  if (!list || !list->model()) return {};
  const QAbstractItemModel& model = *list->model();
  const QModelIndex root = list->rootIndex();
  for (int row = 0; row < model.rowCount(root); ++row) {
    if (model.index(row, 0, root).data().toString() == name) return model.index(row, column, root).data().toString();
  }
  return {};
}

}  // namespace

class GermanInterfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void messageBoxButtons_data();
  void messageBoxButtons();
  void saveDialog();
  void openDialog_data();
  void openDialog();
  void filterTextContextMenu();
};

void GermanInterfaceTest::initTestCase() {
  // The system speaks English here; the catalogue is found all the same.
  QVERIFY(!QLocale::system().name().startsWith(QStringLiteral("de")));
  QCOMPARE(quorvex::InstallGermanInterface(*qApp), QString());
  QCOMPARE(QLocale().language(), QLocale::German);
}

void GermanInterfaceTest::messageBoxButtons_data() {
  QTest::addColumn<int>("kind");  // 0 information, 1 stop, 2 end warning, 3 read-failure question
  QTest::addColumn<QStringList>("buttons");  // sorted
  QTest::addColumn<QString>("press");
  QTest::addColumn<int>("answer");  // Dialogs::Answer, or 1 for "yes" of AskYesNo
  QTest::newRow("information") << 0 << QStringList{"OK"} << "OK" << 0;
  QTest::newRow("stop") << 1 << QStringList{"OK"} << "OK" << 0;
  QTest::newRow("end warning: Ja") << 2 << QStringList{"&Ja", "&Nein"} << "&Ja" << 1;
  QTest::newRow("end warning: Nein") << 2 << QStringList{"&Ja", "&Nein"} << "&Nein" << 0;
  QTest::newRow("read failure: Ja") << 3 << QStringList{"&Ja", "&Nein", "Abbrechen"} << "&Ja"
                                    << int(Dialogs::Answer::Yes);
  QTest::newRow("read failure: Nein") << 3 << QStringList{"&Ja", "&Nein", "Abbrechen"} << "&Nein"
                                      << int(Dialogs::Answer::No);
  QTest::newRow("read failure: Abbrechen") << 3 << QStringList{"&Ja", "&Nein", "Abbrechen"} << "Abbrechen"
                                           << int(Dialogs::Answer::Cancel);
  // Keys and the close box: Enter takes the default, Escape and the close box close the box
  // without ending anything. For the read-failure question that is "Nein" (skip the file);
  // taken as "Abbrechen" they ended the program and lost the list.
  const QStringList readFailureButtons{"&Ja", "&Nein", "Abbrechen"};
  QTest::newRow("end warning: Enter") << 2 << QStringList{"&Ja", "&Nein"} << "<Enter>" << 1;
  QTest::newRow("end warning: Escape") << 2 << QStringList{"&Ja", "&Nein"} << "<Escape>" << 0;
  QTest::newRow("end warning: Schließfeld") << 2 << QStringList{"&Ja", "&Nein"} << "<Close>" << 0;
  QTest::newRow("read failure: Enter") << 3 << readFailureButtons << "<Enter>" << int(Dialogs::Answer::Yes);
  QTest::newRow("read failure: Escape") << 3 << readFailureButtons << "<Escape>" << int(Dialogs::Answer::No);
  QTest::newRow("read failure: Schließfeld") << 3 << readFailureButtons << "<Close>" << int(Dialogs::Answer::No);
}

// The German button texts belong to the answers they stand for.
void GermanInterfaceTest::messageBoxButtons() {
  QFETCH(int, kind);
  QFETCH(QStringList, buttons);
  QFETCH(QString, press);
  QFETCH(int, answer);
  quorvex::MessageBoxDialogs dialogs;
  QStringList shown;
  WhenModalOpens([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box) {
      modal.close();
      return;
    }
    shown = ButtonTexts(box->buttons());
    if (press == QLatin1String("<Enter>")) return QTest::keyClick(box, Qt::Key_Return);
    if (press == QLatin1String("<Escape>")) return QTest::keyClick(box, Qt::Key_Escape);
    if (press == QLatin1String("<Close>")) {
      box->close();
      return;
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == press) return button->click();
    }
    box->reject();
  });
  const QString text = QStringLiteral("Zeile eins\rZeile zwei");
  int got = 0;
  switch (kind) {
    case 0: dialogs.ShowInformation(nullptr, text); break;
    case 1: dialogs.ShowStop(nullptr, text); break;
    case 2: got = dialogs.AskYesNo(nullptr, text) ? 1 : 0; break;
    case 3: got = int(dialogs.AskYesNoCancel(nullptr, text)); break;
  }
  QCOMPARE(shown, buttons);
  QCOMPARE(got, answer);
}

void GermanInterfaceTest::saveDialog() {
  TempTree tree;
  const QString listed = tree.Write(QStringLiteral("alte-liste.txt"), QByteArray(1024, 'x'));
  {
    QFile file(listed);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2004, 7, 5), QTime(10, 24, 33)), QFileDevice::FileModificationTime));
  }
  const QString proposed = tree.Path(QStringLiteral("e-Mail-Adressen (05.07.2004 10-24-33).txt"));
  quorvex::MessageBoxDialogs dialogs;
  bool inspected = false;
  QStringList buttons, labels, toolTips, headers;
  QString name, types, size, modified;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    // Qt's own dialog: a desktop's would speak the system's language.
    if (!dialog) {
      modal.close();
      return;
    }
    inspected = true;
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) buttons = ButtonTexts(box->buttons());
    for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      if (auto* shown = dialog->findChild<QLabel*>(QLatin1String(label))) labels << shown->text();
    }
    for (const char* button : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                               "detailModeButton"}) {
      if (auto* shown = dialog->findChild<QToolButton*>(QLatin1String(button))) toolTips << shown->toolTip();
    }
    if (auto* list = dialog->findChild<QTreeView*>()) {
      for (int column = 0; column < 4; ++column) {
        headers << list->model()->headerData(column, Qt::Horizontal).toString();
      }
    }
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) types = combo->currentText();
    // The folder is read in the background; the dialog is closed in any case.
    for (int waited = 0; waited < 5000 && FileListText(*dialog, QStringLiteral("alte-liste.txt"), 3).isEmpty(); waited += 10) {
      QTest::qWait(10);
    }
    size = FileListText(*dialog, QStringLiteral("alte-liste.txt"), 1);
    modified = FileListText(*dialog, QStringLiteral("alte-liste.txt"), 3);
    dialog->reject();
  });
  const QString chosen = dialogs.AskSaveFileName(nullptr, QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."),
                                                 proposed, {QStringLiteral("Alle Dateien (*.*)")}).path;
  QVERIFY(inspected);
  QCOMPARE(chosen, QString());
  QCOMPARE(buttons, QStringList({"Abbrechen", "S&peichern"}));
  QCOMPARE(labels, QStringList({"Suchen in:", "Datei&name:", "Dateien des Typs:"}));
  QCOMPARE(toolTips, QStringList({"Zurück", "Vorwärts", "Übergeordnetes Verzeichnis", "Neuen Ordner erstellen", "Liste",
                                  "Details"}));
  QCOMPARE(headers, QStringList({"Name", "Größe", "Typ", "Änderungsdatum"}));
  // The proposal and the file types as ever.
  QCOMPARE(name, QStringLiteral("e-Mail-Adressen (05.07.2004 10-24-33).txt"));
  QCOMPARE(types, QStringLiteral("Alle Dateien (*.*)"));
  // Not "1.00 KiB" and "5 Jul 2004 10:24" as the system's locale would write them.
  QCOMPARE(size, QStringLiteral("1,00 KiB"));
  QCOMPARE(modified, QStringLiteral("05.07.04 10:24"));
}

void GermanInterfaceTest::openDialog_data() {
  QTest::addColumn<int>("kind");  // Dialogs::OpenKind
  QTest::addColumn<QString>("wantedTitle");
  QTest::addColumn<QString>("wantedAccept");
  QTest::newRow("Dateien hinzufügen") << static_cast<int>(Dialogs::OpenKind::Files) << "Dateien hinzufügen"
                                      << "&Hinzufügen";
  QTest::newRow("Ordner hinzufügen") << static_cast<int>(Dialogs::OpenKind::Folder) << "Ordner hinzufügen"
                                     << "&Hinzufügen";
  QTest::newRow("Sperrliste laden") << static_cast<int>(Dialogs::OpenKind::BlockList) << "Sperrliste laden"
                                    << "&Laden";
}

// The dialog behind "Dateien hinzufügen ..." and "Ordner hinzufügen ...": German, and what
// is chosen in it comes back as full paths.
void GermanInterfaceTest::openDialog() {
  QFETCH(int, kind);
  QFETCH(QString, wantedTitle);
  QFETCH(QString, wantedAccept);
  const bool folder = kind == static_cast<int>(Dialogs::OpenKind::Folder);
  TempTree tree;
  const QString file = tree.Write(QStringLiteral("kunden/liste.txt"), "kunde@example.com");
  const QString wanted = folder ? tree.Path(QStringLiteral("kunden")) : file;
  quorvex::MessageBoxDialogs dialogs;
  QString title;
  QStringList buttons;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (!dialog) {
      modal.close();
      return;
    }
    title = dialog->windowTitle();
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) buttons = ButtonTexts(box->buttons());
    if (folder) {
      // A folder is chosen by standing in it: selecting it in its parent's listing races
      // with that listing being read in the background.
      dialog->setDirectory(wanted);
    } else {
      // The file's name is typed: selectFile() leaves the name field alone while it has the
      // focus, and the choice then hangs on the listing still being read in the background.
      dialog->setDirectory(QFileInfo(wanted).absolutePath());
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name) return dialog->reject();
      name->setText(wanted);
    }
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const QStringList chosen = dialogs.AskOpenPaths(nullptr, static_cast<Dialogs::OpenKind>(kind));
  QCOMPARE(title, wantedTitle);
  QCOMPARE(buttons, QStringList({wantedAccept, "Abbrechen"}));
  QCOMPARE(chosen, QStringList{wanted});
}

// The filter texts' context menu. Which shortcuts it names depends on the desktop's key
// bindings; that they are named the German way does not.
void GermanInterfaceTest::filterTextContextMenu() {
  WindowHarness h;
  QLineEdit& filter = *h.window->Controls().filterTexts[0];
  filter.setEnabled(true);
  filter.setText(QStringLiteral("beispiel.de"));
  const std::unique_ptr<QMenu> menu(filter.createStandardContextMenu());
  QStringList entries, shortcuts;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    entries << action->text().section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = action->text().section(QLatin1Char('\t'), 1);
    if (!shortcut.isEmpty()) shortcuts << shortcut;
  }
  QCOMPARE(entries, QStringList({"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren", "Einf&ügen",
                                 "Löschen", "Alles auswählen"}));
  QVERIFY(!shortcuts.isEmpty());
  for (const QString& shortcut : shortcuts) QVERIFY2(shortcut.startsWith(QStringLiteral("Strg+")), qPrintable(shortcut));
}

QTEST_MAIN(GermanInterfaceTest)
#include "german_interface_test.moc"
