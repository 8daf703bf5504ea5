// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The list model tells the views about bulk changes in bulk, and what it tells them matches
// the rows: checked with QAbstractItemModelTester and with the selection riding along.
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/window_texts.h"

namespace {

std::vector<std::string> Batch(std::initializer_list<const char*> addresses) {
  return std::vector<std::string>(addresses.begin(), addresses.end());
}

// A batch as the intake hands one over at the end of a slice: added, then shown.
template <typename Batch>
void Add(quorvex::AddressListModel& model, const Batch& batch) {
  model.AddAddresses(batch);
  model.ShowAdded();
}

// Panel 1 as the window writes it from the model's last count.
QString CountText(const QSignalSpy& counts) {
  if (counts.isEmpty()) return {};
  return quorvex::window_text::EntryCountText(counts.last().at(0).value<std::size_t>());
}

// Rows in the list that the views have not been told of yet.
std::size_t Unannounced(const quorvex::AddressListModel& model) {
  return model.List().RowCount() - static_cast<std::size_t>(model.rowCount());
}

QStringList Rows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) rows << model.index(row, 0).data().toString();
  return rows;
}

QStringList Marked(const QItemSelectionModel& selection) {
  QStringList texts;
  for (const QModelIndex& index : selection.selectedIndexes()) texts << index.data().toString();
  texts.sort();
  return texts;
}

}  // namespace

class AddressListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void unsortedBatchIsOneInsertionAtTheTop();
  void sortedBatchKeepsSelectionOnItsRows();
  void sortedIntakeMergesWhileItTakesIn();
  void deleteAndClearReset();
  void markedRowsFromManyRanges();
  void longListAnnouncesNewRowsInBulk();
};

void AddressListModelTest::unsortedBatchIsOneInsertionAtTheTop() {
  quorvex::AddressListModel model;
  QSignalSpy counts(&model, &quorvex::AddressListModel::entryCountChanged);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  Add(model, Batch({"aa@x.de", "bb@x.de"}));
  // Repeats, also inside one batch and in capitals, add nothing.
  Add(model, Batch({"cc@x.de", "AA@X.DE", "dd@x.de", "cc@x.de"}));
  Add(model, Batch({"bb@x.de"}));
  QCOMPARE(inserted.count(), 2);
  QCOMPARE(inserted.at(0).at(1).toInt(), 0);
  QCOMPARE(inserted.at(0).at(2).toInt(), 1);
  QCOMPARE(inserted.at(1).at(1).toInt(), 0);
  QCOMPARE(inserted.at(1).at(2).toInt(), 1);
  QCOMPARE(Rows(model), QStringList({"dd@x.de", "cc@x.de", "bb@x.de", "aa@x.de"}));
  QCOMPARE(CountText(counts), QStringLiteral("4 Einträge"));
  QCOMPARE(counts.count(), 2);  // not rewritten for a batch of repeats
  QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void AddressListModelTest::sortedBatchKeepsSelectionOnItsRows() {
  quorvex::AddressListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QItemSelectionModel selection(&model);
  Add(model, Batch({"dd@x.de", "bb@x.de", "ff@x.de", "zz@x.de"}));
  model.DeleteMarkedEntries([](std::size_t) { return false; });  // sorting is on from here
  QCOMPARE(Rows(model), QStringList({"bb@x.de", "dd@x.de", "ff@x.de", "zz@x.de"}));
  selection.select(model.index(1, 0), QItemSelectionModel::Select);  // dd
  selection.select(model.index(3, 0), QItemSelectionModel::Select);  // zz
  selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::NoUpdate);  // ff
  QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
  Add(model, Batch({"aa@x.de", "ee@x.de", "cc@x.de", "zy@x.de", "ee@x.de"}));
  QCOMPARE(layout.count(), 1);
  QCOMPARE(Rows(model), QStringList({"aa@x.de", "bb@x.de", "cc@x.de", "dd@x.de", "ee@x.de", "ff@x.de", "zy@x.de",
                                     "zz@x.de"}));
  QCOMPARE(Marked(selection), QStringList({"dd@x.de", "zz@x.de"}));
  QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("ff@x.de"));
}

// A slice of a fast intake may take in far more than the views should wait for: in sorted
// mode the addresses are merged while they are taken in, a few thousand at a time, and every
// row still lands in its place with the marks on their rows.
void AddressListModelTest::sortedIntakeMergesWhileItTakesIn() {
  quorvex::AddressListModel model;
  QItemSelectionModel selection(&model);
  Add(model, Batch({"dd@x.de", "zz@x.de"}));
  model.DeleteMarkedEntries([](std::size_t) { return false; });  // sorting is on from here
  selection.select(model.index(0, 0), QItemSelectionModel::Select);  // dd
  selection.select(model.index(1, 0), QItemSelectionModel::Select);  // zz
  QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
  std::vector<std::string> expected{"dd@x.de", "zz@x.de"};
  for (int batch = 0; batch < 50; ++batch) {
    std::vector<std::string> addresses;
    for (int i = 0; i < 1000; ++i) addresses.push_back("n" + std::to_string((i * 7919 + batch) % 50000) + "@x.de");
    expected.insert(expected.end(), addresses.begin(), addresses.end());
    model.AddAddresses(addresses);  // taken in, not yet shown: the end of the slice is far
  }
  QVERIFY2(layout.count() >= 2, qPrintable(QString::number(layout.count())));
  model.ShowAdded();
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  QStringList want;
  for (const std::string& address : expected) want << QString::fromStdString(address);
  QCOMPARE(Rows(model), want);
  QCOMPARE(Marked(selection), QStringList({"dd@x.de", "zz@x.de"}));
}

void AddressListModelTest::deleteAndClearReset() {
  quorvex::AddressListModel model;
  QSignalSpy counts(&model, &quorvex::AddressListModel::entryCountChanged);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  Add(model, Batch({"cc@x.de", "aa@x.de", "bb@x.de"}));
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  // Rows as shown: bb, aa, cc; the middle one goes.
  QCOMPARE(model.DeleteMarkedEntries([](std::size_t row) { return row == 1; }), std::size_t{1});
  QCOMPARE(Rows(model), QStringList({"bb@x.de", "cc@x.de"}));
  model.Clear();
  QCOMPARE(reset.count(), 2);
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(CountText(counts), QStringLiteral("0 Einträge"));
  // Added, deleted (rewritten even when nothing changed), cleared.
  model.DeleteMarkedEntries([](std::size_t) { return false; });
  QCOMPARE(counts.count(), 4);
  QCOMPARE(CountText(counts), QStringLiteral("0 Einträge"));
}

void AddressListModelTest::markedRowsFromManyRanges() {
  quorvex::AddressListModel model;
  quorvex::AddressListView view;
  view.setModel(&model);
  std::vector<std::string> batch;
  for (int i = 0; i < 1000; ++i) batch.push_back("user" + std::to_string(i) + "@example.com");
  Add(model, batch);
  QItemSelection every3rd;
  for (int row = 0; row < 1000; row += 3) every3rd.select(model.index(row, 0), model.index(row, 0));
  every3rd.select(model.index(500, 0), model.index(509, 0));
  view.selectionModel()->select(every3rd, QItemSelectionModel::Select);
  const std::vector<bool> marked = view.MarkedRows();
  QCOMPARE(marked.size(), std::size_t{1000});
  for (int row = 0; row < 1000; ++row) {
    QCOMPARE(bool(marked[static_cast<std::size_t>(row)]), row % 3 == 0 || (row >= 500 && row <= 509));
  }
}

// Past the threshold new rows wait unseen on top until they are a quarter of the rows shown,
// or a while has passed, or the intake ends; the views never see a row that is not there, the
// rows they do see stay the right ones, and marks on shown rows delete the right rows.
void AddressListModelTest::longListAnnouncesNewRowsInBulk() {
  quorvex::AddressListModel model(nullptr, 8);
  QSignalSpy counts(&model, &quorvex::AddressListModel::entryCountChanged);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  quorvex::AddressListView view;
  view.setModel(&model);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  std::vector<std::string> first;
  for (int i = 0; i < 8; ++i) first.push_back("alt" + std::to_string(i) + "@x.de");
  Add(model, first);
  QCOMPARE(model.rowCount(), 8);
  Add(model, Batch({"neu0@x.de"}));
  QCOMPARE(model.rowCount(), 8);  // one new row is not yet a quarter of eight
  QCOMPARE(Unannounced(model), std::size_t{1});
  QCOMPARE(CountText(counts), QStringLiteral("9 Einträge"));  // every row counts, shown or not
  QCOMPARE(Rows(model).first(), QStringLiteral("alt7@x.de"));
  Add(model, Batch({"neu1@x.de", "alt3@x.de"}));
  QCOMPARE(model.rowCount(), 10);  // two waiting: a quarter
  QCOMPARE(Rows(model).mid(0, 3), (QStringList{"neu1@x.de", "neu0@x.de", "alt7@x.de"}));

  // A lone row comes on its own after a while.
  Add(model, Batch({"neu2@x.de"}));
  QCOMPARE(model.rowCount(), 10);
  QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 11, 2000);
  QCOMPARE(Rows(model).first(), QStringLiteral("neu2@x.de"));

  // The end of an intake shows what waits at once.
  Add(model, Batch({"neu3@x.de"}));
  QCOMPARE(model.rowCount(), 11);
  model.AnnounceRows();
  QCOMPARE(model.rowCount(), 12);
  QCOMPARE(Rows(model).first(), QStringLiteral("neu3@x.de"));

  // Marks on shown rows while one waits: the waiting row is neither shown nor marked.
  Add(model, Batch({"neu4@x.de"}));
  QCOMPARE(model.rowCount(), 12);
  view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);  // neu3
  view.selectionModel()->select(model.index(11, 0), QItemSelectionModel::Select);  // alt0
  const std::vector<bool> marked = view.MarkedRows();
  model.DeleteMarkedEntries([&marked](std::size_t row) { return row < marked.size() && marked[row]; });
  QCOMPARE(Unannounced(model), std::size_t{0});
  QStringList rows = Rows(model);
  QCOMPARE(rows.size(), 11);
  QVERIFY(rows.contains("neu4@x.de"));
  QVERIFY(!rows.contains("neu3@x.de"));
  QVERIFY(!rows.contains("alt0@x.de"));

  // Sorted from the deletion on: a batch merged into its sorted places is never held back.
  model.Clear();
  Add(model, first);
  const int before = static_cast<int>(inserted.count());
  Add(model, Batch({"zz@x.de"}));
  QCOMPARE(model.rowCount(), 9);
  QCOMPARE(inserted.count(), before);
}

QTEST_MAIN(AddressListModelTest)
#include "address_list_model_test.moc"
