// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "main_window/form1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "extraction/filter_settings.h"
#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/banner_picture.h"
#include "main_window/block_list_file.h"
#include "main_window/control_index.h"
#include "main_window/deep_search_badge.h"
#include "main_window/intake_progress.h"
#include "main_window/list_menu.h"
#include "main_window/list_saver.h"
#include "main_window/pictures.h"
#include "main_window/status_line.h"
#include "main_window/window_texts.h"
#include "util/messages.h"

namespace quorvex {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// The layout is measured for a compact sans-serif face of 11 pixels; a wide default face would
// cut the captions short.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"),
                    QStringLiteral("DejaVu Sans Condensed")});
  font.setPixelSize(11);
  return font;
}

}  // namespace

Form1::Form1(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      hooks_(services.hooks),
      clock_(services.clock),
      dialogs_(services.dialogs, [this] {
        // Whatever waited for the last box to close goes on.
        if (intake_) intake_->ResumeQuestions();
        ScheduleNextDrop();
      }) {
  setObjectName(QStringLiteral("Form1"));
  setFixedSize(609, 355);
  setFont(WindowFont());
  setWindowIcon(WindowPicture(Picture::WindowIcon));

  model_ = new AddressListModel(this);
  controls_ = CreateForm1Controls(*this, clock_);
  controls_.liste->setModel(model_);
  connect(model_, &AddressListModel::entryCountChanged, this, &Form1::ShowEntryCount);
  intake_ = std::make_unique<DropIntake>(static_cast<IntakeReceiver&>(*this), services.files);
  progress_ = new IntakeProgressDisplay(*controls_.sbar, [this] { return intake_->Engine().Progress(); });
  ConnectControls();
  PublishFilters();
  ApplyDeepSearch(hooks_.RestoreDeepSearch());
  ApplyTodayRules(hooks_.RestoreTodayRules());
  intake_->SetDeepTimeout(hooks_.RestoreDeepTimeout());
  RestoreBlockList();

  setWindowTitle(window_text::kTitle);
  hooks_.RestoreWindowPlacement(*this);
  ShowStatus(text::kStatusStartHint);
}

Form1::~Form1() {
  // The worker reports into this window: it must be gone first, and nothing may ask it for
  // its progress afterwards.
  progress_->Stop();
  intake_.reset();
}

void Form1::ConnectControls() {
  for (QAbstractButton* button : controls_.Buttons()) {
    const int index = ControlIndex(*button);
    connect(button, &QAbstractButton::clicked, this, [this, index] { RunCommand(index); });
  }
  for (int i = 0; i < 2; ++i) {
    connect(controls_.filterChecks[static_cast<std::size_t>(i)], &QCheckBox::toggled, this,
            [this, i] { SwitchFilter(i); });
    connect(controls_.filterTexts[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
            &Form1::PublishFilters);
  }
  connect(controls_.liste, &AddressListView::dropped, this, &Form1::HandleDrop);
  connect(controls_.image1, &BannerPicture::clicked, this, [this] { hooks_.OpenHomePage(); });
  connect(controls_.listMenu, &ListMenu::sourceFolderRequested, this,
          [this](const QString& folder) { hooks_.ShowInFileManager(folder); });
  connect(controls_.listMenu, &ListMenu::deepSearchSwitched, this, &Form1::SwitchDeepSearch);
  connect(controls_.listMenu, &ListMenu::todayRulesSwitched, this, &Form1::SwitchTodayRules);
  connect(controls_.listMenu, &ListMenu::stopSearchRequested, this, &Form1::StopSearch);
  connect(controls_.listMenu, &ListMenu::copyAddressesRequested, this, &Form1::CopyMarkedAddresses);
  connect(controls_.listMenu, &ListMenu::deleteMarkedRequested, this, &Form1::DeleteMarkedByKey);
  connect(controls_.listMenu, &ListMenu::loadBlockListRequested, this, &Form1::LoadBlockListThroughDialog);
  connect(controls_.listMenu, &ListMenu::removeBlockListRequested, this, &Form1::RemoveBlockList);
  connect(controls_.listMenu, &ListMenu::addFilesRequested, this, [this] { AddThroughDialog(Dialogs::OpenKind::Files); });
  connect(controls_.listMenu, &ListMenu::addFolderRequested, this,
          [this] { AddThroughDialog(Dialogs::OpenKind::Folder); });
}

std::int32_t Form1::ScannedFileCount() const noexcept { return intake_->Engine().ScannedFileCount(); }

void Form1::RunCommand(int index) {
  switch (index) {
    case 0: return ClearList();
    case 1: return DeleteMarkedEntries();
    case 5: return SaveAddressList();
    case 9: return EndCommand();
    case 10: return hooks_.ShowHelp(*this);
    case 25: return hooks_.ShowAbout();
    default: return;
  }
}

void Form1::UpdateCommandStates() {
  const bool enabled = ListCommandsAllowed();
  controls_.clearList->setEnabled(enabled);
  controls_.deleteMarked->setEnabled(controls_.clearList->isEnabled());
  controls_.saveList->setEnabled(controls_.clearList->isEnabled());
  controls_.listMenu->ShowSearching(filteringBusy_);
}

void Form1::ClearList() {
  if (!ListCommandsAllowed()) return;
  model_->Clear();
}

void Form1::DeleteMarkedEntries() {
  if (!ListCommandsAllowed()) return;
  const std::vector<bool> marked = controls_.liste->MarkedRows();
  model_->DeleteMarkedEntries([&marked](std::size_t row) { return row < marked.size() && marked[row]; });
}

void Form1::DeleteMarkedByKey() {
  const std::vector<bool> marked = controls_.liste->MarkedRows();
  // Nothing marked: nothing to do, and the list keeps its order (a deletion sorts it).
  if (std::find(marked.begin(), marked.end(), true) == marked.end()) return;
  RunCommand(1);
}

void Form1::CopyMarkedAddresses() {
  const std::vector<bool> marked = controls_.liste->MarkedRows();
  QStringList addresses;
  for (std::size_t row = 0; row < marked.size(); ++row) {
    if (marked[row]) addresses << model_->index(static_cast<int>(row)).data().toString();
  }
  if (addresses.isEmpty()) return;
  QGuiApplication::clipboard()->setText(addresses.join(QLatin1Char('\n')));
}

void Form1::AddThroughDialog(Dialogs::OpenKind kind) {
  if (closed_) return;
  const QStringList chosen = dialogs_.AskOpenPaths(this, kind);
  if (chosen.isEmpty() || closed_) return;
  DroppedData drop;
  drop.carriesFileList = true;
  for (const QString& path : chosen) drop.paths.push_back(QFile::encodeName(path).toStdString());
  HandleDrop(std::move(drop));
}

void Form1::SaveAddressList() {
  if (!ListCommandsAllowed()) return;
  savingBusy_ = true;
  UpdateCommandStates();
  SaveListThroughDialog(*this, dialogs_, clock_, model_->List(),
                        [this] { return controls_.outlookExport->checkState() != Qt::Unchecked; });
  savingBusy_ = false;
  UpdateCommandStates();
  ScheduleNextDrop();
}

void Form1::EndCommand() {
  if (MayEndNow()) EndProgram();
}

bool Form1::MayEndNow() {
  if (!filteringBusy_ && !savingBusy_) return true;
  return dialogs_.AskYesNo(this, window_text::kEndWhileBusy);
}

void Form1::EndProgram() {
  // The closing step first, so that the close event it causes finds the program ending and
  // asks nothing.
  ClosingStep();
  close();
}

// The close box, Alt+F4 and the system menu end the program as "&Ende" does: while work runs,
// only after the same warning.
void Form1::closeEvent(QCloseEvent* event) {
  if (!closed_ && !MayEndNow()) {
    event->ignore();
    return;
  }
  ClosingStep();
  event->accept();
}

void Form1::StopSearch() {
  if (!filteringBusy_ || closed_) return;
  stopAsked_ = true;
  pendingDrops_.clear();
  intake_->RequestStop();
}

// Stopping the worker first means nothing changes behind the saved placement and no file is
// left half-read; a save cannot be running here, since it holds the UI thread until done.
void Form1::ClosingStep() {
  if (closed_) return;
  closed_ = true;
  intake_->StopAndJoin();
  progress_->Stop();
  pendingDrops_.clear();
  hooks_.SaveWindowPlacement(*this);
  emit programEnded();
}

void Form1::SwitchFilter(int index) {
  const auto i = static_cast<std::size_t>(index);
  controls_.filterTexts[i]->setEnabled(controls_.filterChecks[i]->checkState() != Qt::Unchecked);
  PublishFilters();
}

void Form1::PublishFilters() {
  FilterSettings filters;
  filters.mustContain = MakeFilterEntry(ToUtf8(controls_.filterTexts[0]->text()),
                                        controls_.filterChecks[0]->checkState() != Qt::Unchecked);
  filters.mustNotContain = MakeFilterEntry(ToUtf8(controls_.filterTexts[1]->text()),
                                           controls_.filterChecks[1]->checkState() != Qt::Unchecked);
  filters.blockList = blockList_;
  intake_->SetFilters(std::move(filters));
}

void Form1::LoadBlockListThroughDialog() {
  if (closed_ || filteringBusy_) return;
  const QStringList chosen = dialogs_.AskOpenPaths(this, Dialogs::OpenKind::BlockList);
  if (chosen.isEmpty() || closed_ || filteringBusy_) return;
  const LoadedBlockList loaded = LoadBlockListFile(chosen.front());
  if (!loaded.list) return dialogs_.ShowStop(this, loaded.problem);
  UseBlockList(loaded.list);
  hooks_.SaveBlockList(chosen.front());
  controls_.sbar->SetStatusText(BlockListLoadedStatus(chosen.front(), *loaded.list));
}

void Form1::RemoveBlockList() {
  if (closed_ || filteringBusy_ || !blockList_) return;
  UseBlockList(nullptr);
  hooks_.SaveBlockList(QString());
  controls_.sbar->SetStatusText(window_text::kBlockListRemoved);
}

void Form1::RestoreBlockList() {
  const QString path = hooks_.RestoreBlockList();
  if (path.isEmpty()) return;
  const LoadedBlockList loaded = LoadBlockListFile(path);
  if (loaded.list) return UseBlockList(loaded.list);
  // A file that became unusable stays remembered, to be mended; one that is gone is not.
  if (loaded.missing) hooks_.SaveBlockList(QString());
  const QString message = loaded.missing ? window_text::BlockListForgottenMessage(path) : loaded.problem;
  // Once the window stands: a box before it would belong to nothing on the screen.
  QTimer::singleShot(0, this, [this, message] {
    if (!closed_) dialogs_.ShowStop(this, message);
  });
}

void Form1::UseBlockList(std::shared_ptr<const BlockList> list) {
  blockList_ = std::move(list);
  controls_.listMenu->ShowBlockList(blockList_ != nullptr);
  PublishFilters();
}

void Form1::SwitchDeepSearch(bool on) {
  ApplyDeepSearch(on);
  hooks_.SaveDeepSearch(on);
}

void Form1::ApplyDeepSearch(bool on) {
  intake_->SetDeepSearch(on);
  controls_.listMenu->ShowDeepSearch(on);
  controls_.deepSearchBadge->Show(on);
}

void Form1::SwitchTodayRules(bool on) {
  ApplyTodayRules(on);
  hooks_.SaveTodayRules(on);
}

void Form1::ApplyTodayRules(bool on) {
  intake_->SetRules(on ? AddressRules::Today : AddressRules::Classic);
  controls_.listMenu->ShowTodayRules(on);
  controls_.todayRulesBadge->Show(on);
}

void Form1::NextArrangement() { controls_.liste->SetArrangement(controls_.liste->Arrangement() + 1); }

// A click on a free area: pressed and released where no control is.
void Form1::mousePressEvent(QMouseEvent* event) {
  freeAreaPressed_ = event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr;
  QWidget::mousePressEvent(event);
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = freeAreaPressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
                     childAt(event->position().toPoint()) == nullptr;
  freeAreaPressed_ = false;
  if (click) NextArrangement();
  QWidget::mouseReleaseEvent(event);
}

void Form1::ShowStatus(std::string_view text) { controls_.sbar->SetStatusText(FromUtf8(text)); }

void Form1::ShowEntryCount(std::size_t rows) { controls_.sbar->SetCountText(window_text::EntryCountText(rows)); }

void Form1::HandleDrop(DroppedData drop) {
  if (closed_) return;
  pendingDrops_.push_back(std::move(drop));
  ScheduleNextDrop();
}

// Drops are taken from the event loop, never inside the drop event itself: the drag source
// is not kept waiting while a message box is open.
void Form1::ScheduleNextDrop() {
  if (nextDropQueued_ || pendingDrops_.empty()) return;
  nextDropQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    nextDropQueued_ = false;
    TakeNextDrop();
  });
}

void Form1::TakeNextDrop() {
  if (closed_ || filteringBusy_ || savingBusy_ || dialogs_.AnyOpen() || pendingDrops_.empty()) return;
  DroppedData drop = std::move(pendingDrops_.front());
  pendingDrops_.pop_front();
  summary_.Clear();
  stopAsked_ = false;
  controls_.sbar->SetStatusToolTip(QString());
  if (!drop.carriesFileList) {
    dialogs_.ShowInformation(this, window_text::kOnlyFileNames);
    if (!closed_) EndDrop();
    return;
  }
  filteringBusy_ = true;
  UpdateCommandStates();
  // At once, not when the worker's first message arrives: a drop that waited its turn would
  // otherwise begin under the last one's "Fertig.".
  ShowStatus(text::kStatusSearching);
  intake_->Start(std::move(drop.paths));
  progress_->Start();
}

void Form1::EndDrop() {
  ShowDoneStatus();
  emit dropHandled();
  ScheduleNextDrop();
}

void Form1::TakeAddresses(const AddressBatch& addresses, std::string_view path) {
  model_->AddAddresses(addresses, path);
}

void Form1::ShowTakenAddresses() { model_->ShowAdded(); }

void Form1::ShowIntakeStatus(const std::string& text) { ShowStatus(text); }

void Form1::TakeNotice(const std::string& text) { summary_.NoteNotice(text); }

void Form1::TakeSkipped(const IntakeEvent& event) { summary_.Note(event); }

void Form1::ShowDoneStatus() {
  // A notice shows only as long as the next file's status text lets it: the end says how many
  // things the drop passed over, and the tooltip which, until the next drop begins.
  controls_.sbar->SetStatusText(summary_.StatusText(stopAsked_));
  controls_.sbar->SetStatusToolTip(summary_.ToolTip(stopAsked_));
}

bool Form1::MayAskNow() { return !dialogs_.AnyOpen(); }

void Form1::ShowRefusedPath(const std::string& text) { dialogs_.ShowStop(this, FromUtf8(text)); }

ReadFailureAnswer Form1::AskReadFailure(const std::string& path, const std::string& message) {
  (void)path;
  switch (dialogs_.AskYesNoCancel(this, FromUtf8(message))) {
    case Dialogs::Answer::Yes: return ReadFailureAnswer::Retry;
    case Dialogs::Answer::No: return ReadFailureAnswer::Skip;
    case Dialogs::Answer::Cancel: return ReadFailureAnswer::Cancel;
  }
  return ReadFailureAnswer::Cancel;
}

void Form1::IntakeFinished(IntakeOutcome outcome, const std::string& failure) {
  progress_->Stop();
  model_->ShowAdded();
  model_->AnnounceRows();
  if (closed_) return;
  if (outcome == IntakeOutcome::Cancelled) return EndProgram();
  // A stop asked for after the last file had been taken changed nothing.
  if (outcome != IntakeOutcome::Stopped) stopAsked_ = false;
  filteringBusy_ = false;
  UpdateCommandStates();
  if (!failure.empty()) dialogs_.ShowStop(this, window_text::IntakeFailedMessage(FromUtf8(failure)));
  if (!closed_) EndDrop();
}

}  // namespace quorvex
