// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What an intake hands to the one who takes it in (the window's list, the command's output),
// and the little it asks of it. Everything here is called on the thread that takes the
// intake in, in the order of the drop: its paths one after the other, a folder's files in the
// order of the walk.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "extraction/address_batch.h"
#include "extraction/folder_walk.h"
#include "extraction/scan_progress.h"
#include "util/overloaded.h"

namespace quorvex {

// The things the intake does or finds, each with what it holds. Nothing is held beyond the
// call that hands it on.
struct StatusEvent {
  std::string_view text;  // the status line's new text
};
// A dropped path that is not taken in.
struct RefusedEvent {
  std::string_view text;  // the finished message
};
// An entry inside a dropped folder that the walk had to skip.
struct WalkProblemEvent {
  const WalkProblem& problem;
};
// A dropped folder has been walked.
struct WalkedEvent {
  const std::vector<std::string>& files;  // in the order they are about to be scanned
  std::size_t passedOver = 0;  // entries the walk passed over for their names
};
// What a file (or the next piece of a big one) holds that passed the rules, the filters and
// the block list, in order; not yet de-duplicated.
struct FoundEvent {
  std::string_view path;
  const AddressBatch& addresses;
};
// Something about a file worth a word that did not stop it.
struct NoticeEvent {
  std::string_view path;
  std::string_view text;
};
// A file read without deep search that deep search would have decoded (an office document, a
// PDF, an archive, a mail with encoded parts).
struct PackedEvent {
  std::string_view path;
};
// What the block list kept out of a file (or piece) that passed the text filters, in order;
// repeats included.
struct BlockedEvent {
  std::string_view path;
  const AddressBatch& addresses;
};
using IntakeEvent = std::variant<StatusEvent, RefusedEvent, WalkProblemEvent, WalkedEvent, FoundEvent, NoticeEvent,
                                 PackedEvent, BlockedEvent>;

// A file that could not be read; the question to the user is ReadFailureMessage(path).
struct ReadFailure {
  std::string path;
  int errorNumber = 0;
};

enum class ReadFailureAnswer { Retry, Skip, Cancel };  // Yes, No, Cancel

class IntakeHost {
 public:
  virtual ~IntakeHost() = default;
  // The next event. Returning false ends the intake (as KeepGoing does).
  virtual bool Take(const IntakeEvent& event) = 0;
  // The read-failure question, asked at the file's turn: everything found before it has been
  // taken already.
  virtual ReadFailureAnswer AskReadFailure(const ReadFailure& failure) = 0;
  // How far the intake has come; at most about ten times a second, and once at its end.
  virtual void ShowProgress(const ScanProgress& progress) { (void)progress; }
  // Asked between files; false ends the intake early. Every question on the road from a
  // file to the list answers the same way: true goes on, false stops.
  virtual bool KeepGoing() { return true; }
};

// "Kunden-Liste.Txt wird gefiltert ... (Datei 3)"
std::string FilteringStatusText(std::string_view path, std::int32_t fileNumber);

// The read-failure question's text for a path.
std::string ReadFailureMessage(std::string_view path);

// The two refusal texts for a dropped path.
std::string PathUnreadableMessage(std::string_view path);
std::string PathInvalidMessage(std::string_view path);

}  // namespace quorvex
