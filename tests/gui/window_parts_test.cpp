// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The window's small parts: reading a drop, the real message boxes and save dialog, and the
// channel between the intake worker and the UI thread.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "main_window/dropped_data.h"
#include "main_window/message_box_dialogs.h"
#include "window_harness.h"

using quorvex::test::WhenModalOpens;

// QTest runs each private slot as one test. Each `_data` slot supplies the rows its namesake reads
// through QFETCH.
class WindowPartsTest : public QObject {
  Q_OBJECT

 private slots:
  void readDroppedData_data();
  void readDroppedData();
  void lineBreaks_data();
  void lineBreaks();
  void messageBoxes_data();
  void messageBoxes();
  void saveDialog_data();
  void saveDialog();
};

// Only file URLs become paths. A web address alone leaves carriesFileList false, and plain text
// never produces paths.
void WindowPartsTest::readDroppedData_data() {
  QTest::addColumn<QStringList>("urls");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("carriesFileList");
  QTest::addColumn<QStringList>("paths");
  QTest::newRow("text only") << QStringList{} << "a@b.de" << false << QStringList{};
  QTest::newRow("web address") << QStringList{"https://example.com/x"} << "" << false << QStringList{};
  // Paths keep the drop order (z, a, then "m n") rather than being sorted, and "%20" comes back as
  // a space.
  QTest::newRow("files in drop order") << QStringList{"file:///tmp/z.txt", "file:///tmp/a", "file:///tmp/m%20n.txt"}
                                       << "" << true << QStringList{"/tmp/z.txt", "/tmp/a", "/tmp/m n.txt"};
  // The web address is skipped but still counts for nothing. The one file URL makes
  // carriesFileList true, and its percent-encoded UTF-8 decodes to "ü".
  QTest::newRow("web and file") << QStringList{"https://example.com/x", "file:///tmp/%C3%BC.txt"} << "" << true
                                << QStringList{"/tmp/ü.txt"};
}

void WindowPartsTest::readDroppedData() {
  QFETCH(QStringList, urls);
  QFETCH(QString, text);
  QFETCH(bool, carriesFileList);
  QFETCH(QStringList, paths);
  QMimeData mime;
  // URLs are set only when the row has some, so the text-only row carries no URL list at all.
  if (!urls.isEmpty()) {
    QList<QUrl> list;
    for (const QString& url : urls) list << QUrl(url);
    mime.setUrls(list);
  }
  if (!text.isEmpty()) mime.setText(text);
  const quorvex::DroppedData drop = quorvex::ReadDroppedData(mime);
  QCOMPARE(drop.carriesFileList, carriesFileList);
  QStringList got;
  // The paths arrive as std::string and are read back as UTF-8 for the comparison.
  for (const std::string& path : drop.paths) got << QString::fromStdString(path);
  QCOMPARE(got, paths);
}

void WindowPartsTest::lineBreaks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  // Each CR becomes one LF, and a CR LF pair collapses to a single LF. So "\r\r" gives two line
  // feeds, while a plain LF is left alone.
  QTest::newRow("lone CR") << "Auf die Datei '/a'\rkann nicht" << "Auf die Datei '/a'\nkann nicht";
  QTest::newRow("CR LF once") << "eins\r\nzwei" << "eins\nzwei";
  QTest::newRow("two CR") << "eins\r\rzwei" << "eins\n\nzwei";
  QTest::newRow("LF stays") << "eins\nzwei" << "eins\nzwei";
}

void WindowPartsTest::lineBreaks() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QCOMPARE(quorvex::WithLineFeeds(text), shown);
}

void WindowPartsTest::messageBoxes_data() {
  // `kind` chooses which Dialogs method the switch in messageBoxes calls.
  QTest::addColumn<int>("kind");  // 0 information, 1 stop, 2 yes/no, 3 yes/no/cancel
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("defaultButton");
  // German without Qt's German catalogue (this test loads none): a desktop's platform theme may
  // name standard buttons in the system's language.
  QTest::addColumn<QStringList>("captions");  // in the order Yes, No, Cancel, OK
  QTest::newRow("information") << 0 << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                               << QStringList{"OK"};
  QTest::newRow("stop") << 1 << int(QMessageBox::Critical) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                        << QStringList{"OK"};
  QTest::newRow("yes/no") << 2 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                          << int(QMessageBox::Yes) << QStringList{"&Ja", "&Nein"};
  QTest::newRow("yes/no/cancel") << 3 << int(QMessageBox::Critical)
                                 << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                 << int(QMessageBox::Yes) << QStringList{"&Ja", "&Nein", "Abbrechen"};
}

void WindowPartsTest::messageBoxes() {
  QFETCH(int, kind);
  QFETCH(int, icon);
  QFETCH(int, buttons);
  QFETCH(int, defaultButton);
  QFETCH(QStringList, captions);
  quorvex::MessageBoxDialogs dialogs;
  bool inspected = false;
  QStringList shownCaptions;
  // Armed before the dialog call, because that call blocks in the box's modal loop until the
  // callback clicks a button. A failed check inside the lambda only leaves the lambda, though the
  // failure is still recorded.
  WhenModalOpens([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    QVERIFY(box);
    inspected = true;
    QCOMPARE(box->windowTitle(), QStringLiteral("Quorvex"));
    QCOMPARE(box->text(), QStringLiteral("Zeile eins\nZeile zwei"));
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(int(box->standardButtons()), buttons);
    QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
    // Captions are gathered in the fixed order Yes, No, Cancel, OK, whatever order the box lays
    // them out in, to match the captions column.
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
      if (box->button(button)) shownCaptions << box->button(button)->text();
    }
    // Answer No where there is one, else OK.
    QAbstractButton* answer = box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok);
    // Clicking closes the box. No is chosen for kinds 2 and 3, so AskYesNo must return false and
    // AskYesNoCancel must return Answer::No. Kinds 0 and 1 are answered with OK.
    answer->click();
  });
  // The text is given with a CR, while the box is expected to show an LF, so the dialogs must
  // convert line breaks as WithLineFeeds does.
  const QString text = QStringLiteral("Zeile eins\rZeile zwei");
  switch (kind) {
    case 0: dialogs.ShowInformation(nullptr, text); break;
    case 1: dialogs.ShowStop(nullptr, text); break;
    case 2: QCOMPARE(dialogs.AskYesNo(nullptr, text), false); break;
    case 3: QCOMPARE(dialogs.AskYesNoCancel(nullptr, text), quorvex::Dialogs::Answer::No); break;
  }
  // Proves the callback actually found the box; without it, a dialog that never opened would pass.
  QVERIFY(inspected);
  QCOMPARE(shownCaptions, captions);
}

void WindowPartsTest::saveDialog_data() {
  // Row values of 0 or 1 pick that type in the combo box.
  QTest::addColumn<int>("pickType");  // -1: leave the type as the dialog opens
  QTest::addColumn<QString>("typedName");
  QTest::addColumn<QString>("savedName");
  QTest::addColumn<int>("fileType");
  // A name typed without extension stays so, whichever type is chosen.
  QTest::newRow("first type, typed name") << -1 << "ohne-endung" << "ohne-endung" << 0;
  QTest::newRow("sources, typed name") << 1 << "ohne-endung" << "ohne-endung" << 1;
  // Picking the sources type turns the proposal's ".txt" into ".csv", as the dialog does when
  // the type is changed; going back to all files leaves the name as it then is.
  QTest::newRow("sources, proposed name") << 1 << "" << "e-Mail-Adressen (05.07.2004 10-24-33).csv" << 1;
  QTest::newRow("back to all files") << 0 << "" << "e-Mail-Adressen (05.07.2004 10-24-33).csv" << 0;
}

void WindowPartsTest::saveDialog() {
  QFETCH(int, pickType);
  QFETCH(QString, typedName);
  QFETCH(QString, savedName);
  QFETCH(int, fileType);
  QTemporaryDir dir;
  quorvex::MessageBoxDialogs dialogs;
  // The proposal lies inside the temporary folder, so the dialog is expected to open there with
  // this file name filled in.
  const QString proposed = dir.filePath(QStringLiteral("e-Mail-Adressen (05.07.2004 10-24-33).txt"));
  bool inspected = false;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    QVERIFY(dialog);
    inspected = true;
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // There must be no overwrite prompt and no default suffix, so a name typed without an
    // extension is returned unchanged.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->defaultSuffix(), QString());
    // Both sides are canonicalised, so a symbolic link in the temporary path cannot make equal
    // folders compare unequal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // These object names belong to Qt's own widget-based file dialog. If the dialog had no such
    // children, the QVERIFY would fail.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->currentText(), QStringLiteral("Alle Dateien (*.*)"));
    // The test expects the second filter to be listed without its "(*.csv)" pattern, while the
    // first keeps "(*.*)".
    QCOMPARE(types->itemText(1), QStringLiteral("CSV mit Fundstellen"));
    QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Abbrechen"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QFileInfo(proposed).fileName());
    // As the user picks: the dialog follows the combo box's activation, not its index.
    const auto pick = [types](int index) {
      types->setCurrentIndex(index);
      // setCurrentIndex alone does not emit `activated`, so the signal is emitted by hand to make
      // the dialog react.
      emit types->activated(index);
    };
    if (pickType == 0) pick(1);  // there and back again
    if (pickType >= 0) pick(pickType);
    // The name is typed after any type change, so the extension swap caused by the pick cannot
    // overwrite it.
    if (!typedName.isEmpty()) name->setText(typedName);
    // Accepts as pressing Save would, which ends the dialog's modal loop and lets AskSaveFileName
    // return.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const quorvex::Dialogs::SaveChoice chosen = dialogs.AskSaveFileName(
      nullptr, QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."), proposed,
      {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("CSV mit Fundstellen (*.csv)")});
  QVERIFY(inspected);
  // Only the file name is compared, because the folder is a fresh temporary one. For example, row
  // "sources, proposed name" expects the ".txt" proposal to come back as ".csv".
  QCOMPARE(QFileInfo(chosen.path).fileName(), savedName);
  QCOMPARE(chosen.fileType, fileType);
}

// Creates the QApplication and runs every slot. The moc include supplies the code that Q_OBJECT
// needs for this class.
QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
