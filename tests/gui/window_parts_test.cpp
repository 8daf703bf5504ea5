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

#include "main_window/address_batch.h"
#include "main_window/dropped_data.h"
#include "main_window/intake_channel.h"
#include "main_window/message_box_dialogs.h"
#include "window_harness.h"

using quorvex::test::WhenModalOpens;

class WindowPartsTest : public QObject {
  Q_OBJECT

 private slots:
  void readDroppedData_data();
  void readDroppedData();
  void lineBreaks_data();
  void lineBreaks();
  void messageBoxes_data();
  void messageBoxes();
  void saveDialog();
  void addressBatchesKeepOrder();
  void openBatchGoesOnTheRoadInTime();
  void stopWakesEveryWaitOfTheWorker();
  void messagesArriveInOrder();
};

void WindowPartsTest::readDroppedData_data() {
  QTest::addColumn<QStringList>("urls");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("carriesFileList");
  QTest::addColumn<QStringList>("paths");
  QTest::newRow("text only") << QStringList{} << "a@b.de" << false << QStringList{};
  QTest::newRow("web address") << QStringList{"https://example.com/x"} << "" << false << QStringList{};
  QTest::newRow("files in drop order") << QStringList{"file:///tmp/z.txt", "file:///tmp/a", "file:///tmp/m%20n.txt"}
                                       << "" << true << QStringList{"/tmp/z.txt", "/tmp/a", "/tmp/m n.txt"};
  QTest::newRow("web and file") << QStringList{"https://example.com/x", "file:///tmp/%C3%BC.txt"} << "" << true
                                << QStringList{"/tmp/ü.txt"};
}

void WindowPartsTest::readDroppedData() {
  QFETCH(QStringList, urls);
  QFETCH(QString, text);
  QFETCH(bool, carriesFileList);
  QFETCH(QStringList, paths);
  QMimeData mime;
  if (!urls.isEmpty()) {
    QList<QUrl> list;
    for (const QString& url : urls) list << QUrl(url);
    mime.setUrls(list);
  }
  if (!text.isEmpty()) mime.setText(text);
  const quorvex::DroppedData drop = quorvex::ReadDroppedData(mime);
  QCOMPARE(drop.carriesFileList, carriesFileList);
  QStringList got;
  for (const std::string& path : drop.paths) got << QString::fromStdString(path);
  QCOMPARE(got, paths);
}

void WindowPartsTest::lineBreaks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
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
  WhenModalOpens([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    QVERIFY(box);
    inspected = true;
    QCOMPARE(box->windowTitle(), QStringLiteral("Quorvex"));
    QCOMPARE(box->text(), QStringLiteral("Zeile eins\nZeile zwei"));
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(int(box->standardButtons()), buttons);
    QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
      if (box->button(button)) shownCaptions << box->button(button)->text();
    }
    // Answer No where there is one, else OK.
    QAbstractButton* answer = box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok);
    answer->click();
  });
  const QString text = QStringLiteral("Zeile eins\rZeile zwei");
  switch (kind) {
    case 0: dialogs.ShowInformation(nullptr, text); break;
    case 1: dialogs.ShowStop(nullptr, text); break;
    case 2: QCOMPARE(dialogs.AskYesNo(nullptr, text), false); break;
    case 3: QCOMPARE(dialogs.AskYesNoCancel(nullptr, text), quorvex::Dialogs::Answer::No); break;
  }
  QVERIFY(inspected);
  QCOMPARE(shownCaptions, captions);
}

void WindowPartsTest::saveDialog() {
  QTemporaryDir dir;
  quorvex::MessageBoxDialogs dialogs;
  const QString proposed = dir.filePath(QStringLiteral("e-Mail-Adressen (05.07.2004 10-24-33).txt"));
  bool inspected = false;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    QVERIFY(dialog);
    inspected = true;
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->defaultSuffix(), QString());
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->currentText(), QStringLiteral("Alle Dateien (*.*)"));
    QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Abbrechen"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QFileInfo(proposed).fileName());
    name->setText(QStringLiteral("ohne-endung"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const QString chosen = dialogs.AskSaveFileName(nullptr, QStringLiteral("Bitte wählen Sie einen Namen für die Adressliste ..."),
                                                 proposed, QStringLiteral("Alle Dateien (*.*)"));
  QVERIFY(inspected);
  QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("ohne-endung"));
}

void WindowPartsTest::addressBatchesKeepOrder() {
  quorvex::AddressBatch first, second, empty;
  first.Append("aa@x.de");
  first.Append("");
  second.Append("bb@y.com");
  second.Append("a-much-longer-address-than-fits-inline@example.com");
  first.Append(std::move(second));
  first.Append(std::move(empty));
  QVERIFY(second.Empty());
  std::vector<std::string> storage{"left over from an earlier batch", "x", "y", "z", "more"};
  const std::span<const std::string> texts = first.Unpack(storage);
  QCOMPARE(std::vector<std::string>(texts.begin(), texts.end()),
           (std::vector<std::string>{"aa@x.de", "", "bb@y.com", "a-much-longer-address-than-fits-inline@example.com"}));
  quorvex::AddressBatch none;
  none.Append(std::move(first));
  QCOMPARE(none.Size(), std::size_t{4});
  QCOMPARE(none.At(3), std::string_view("a-much-longer-address-than-fits-inline@example.com"));
}

// Addresses wait in the open batch until it is full, until something else is posted (which
// they must precede), or until the UI thread finds them old enough.
void WindowPartsTest::openBatchGoesOnTheRoadInTime() {
  int wakes = 0;
  quorvex::IntakeChannel channel([&] { ++wakes; });
  channel.AddAddress("aa@x.de");
  channel.AddAddress("bb@x.de");
  QVERIFY(channel.TakeAll().empty());
  channel.HandOnOlderThan(std::chrono::hours(1));
  QVERIFY(channel.TakeAll().empty());
  channel.HandOnOlderThan(std::chrono::milliseconds(0));
  std::deque<quorvex::IntakeMessage> taken = channel.TakeAll();
  QCOMPARE(taken.size(), std::size_t{1});
  QCOMPARE(taken.front().addresses.Size(), std::size_t{2});
  QCOMPARE(wakes, 1);

  channel.AddAddress("cc@x.de");
  channel.Post(quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::Status, "Datei 2"));
  taken = channel.TakeAll();
  QCOMPARE(taken.size(), std::size_t{2});
  QCOMPARE(taken[0].kind, quorvex::IntakeMessage::Kind::Addresses);
  QCOMPARE(taken[0].addresses.At(0), std::string_view("cc@x.de"));
  QCOMPARE(taken[1].text, std::string("Datei 2"));

  for (std::size_t i = 0; i < quorvex::IntakeChannel::kBatchSize; ++i) channel.AddAddress("dd@x.de");
  taken = channel.TakeAll();
  QCOMPARE(taken.size(), std::size_t{1});
  QCOMPARE(taken.front().addresses.Size(), quorvex::IntakeChannel::kBatchSize);
}

// A worker blocked on a full channel, or waiting for an answer, must wake when the program
// ends; otherwise joining it would hang the window.
void WindowPartsTest::stopWakesEveryWaitOfTheWorker() {
  quorvex::IntakeChannel channel([] {});
  std::atomic<int> stage{0};
  std::thread worker([&] {
    quorvex::IntakeMessage full = quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::Addresses);
    for (std::size_t i = 0; i < quorvex::IntakeChannel::kMaxWaitingAddresses; ++i) full.addresses.Append("a@b.de");
    channel.Post(std::move(full));
    stage = 1;
    const bool posted = channel.Post(quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::Status, "x"));
    stage = posted ? 2 : 3;
    stage = channel.WaitForAnswer().has_value() ? 4 : 5;
  });
  QTRY_COMPARE(stage.load(), 1);
  QTest::qWait(20);
  QCOMPARE(stage.load(), 1);  // held back by the full channel
  channel.Stop();
  worker.join();
  QCOMPARE(stage.load(), 5);
}

void WindowPartsTest::messagesArriveInOrder() {
  std::atomic<int> wakes{0};
  quorvex::IntakeChannel channel([&] { ++wakes; });
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) {
      channel.Post(quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::Status, std::to_string(i)));
    }
    channel.Post(quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::ReadFailure, "question"));
    const auto answer = channel.WaitForAnswer();
    channel.Post(quorvex::IntakeMessage::Of(quorvex::IntakeMessage::Kind::Status,
                                            answer == quorvex::ReadFailureAnswer::Retry ? "retry" : "other"));
  });
  std::vector<std::string> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.empty() || seen.back() != "retry") {
    QVERIFY(std::chrono::steady_clock::now() < deadline);
    for (quorvex::IntakeMessage& message : channel.TakeAll()) {
      seen.push_back(message.text);
      if (message.kind == quorvex::IntakeMessage::Kind::ReadFailure) channel.Answer(quorvex::ReadFailureAnswer::Retry);
    }
  }
  worker.join();
  QCOMPARE(seen.size(), std::size_t{1002});
  for (int i = 0; i < 1000; ++i) QCOMPARE(seen[static_cast<std::size_t>(i)], std::to_string(i));
  QCOMPARE(seen[1000], std::string("question"));
  QVERIFY(wakes.load() >= 1);
}

QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
