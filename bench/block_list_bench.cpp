// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// The block list: how long a list of a million addresses takes to load, and what it costs a
// scan that takes files in through the whole road (read, scan, turn, list), against the same
// scan without one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "extraction/address_list.h"
#include "extraction/block_list.h"
#include "extraction/intake.h"

namespace {

using quorvex::BlockList;

constexpr std::size_t kMegabyte = 1024 * 1024;

// A million distinct addresses, one a line, as a block list exported from a mail program.
std::string MillionAddresses(const char* format) {
  std::string text;
  text.reserve(40 * 1000 * 1000);
  char line[64];
  for (unsigned n = 0; n < 1000 * 1000; ++n) {
    const int length = std::snprintf(line, sizeof line, format, n, n % 997);
    text.append(line, static_cast<std::size_t>(length));
  }
  return text;
}

class TempFile {
 public:
  TempFile(const std::string& name, const std::string& contents)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Read from the file (in the page cache), checked, folded and stored.
void BM_LoadMillionAddresses(benchmark::State& state) {
  const TempFile file("quorvex-sperrliste.txt", MillionAddresses("abgemeldet.%07u@kunde%03u.de\n"));
  for (auto _ : state) {
    BlockList list;
    if (quorvex::LoadBlockList(file.Path(), list)) state.SkipWithError("the list did not load");
    benchmark::DoNotOptimize(list.AddressCount());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * 1000);
}
BENCHMARK(BM_LoadMillionAddresses)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LoadMillionAddressesAsCsv(benchmark::State& state) {
  const TempFile file("quorvex-sperrliste.csv",
                      "Name;E-Mail-Adresse\r\n" + MillionAddresses("\"Kunde, Nr. %07u\";abgemeldet.%07u@kunde.de\r\n"));
  for (auto _ : state) {
    BlockList list;
    if (quorvex::LoadBlockList(file.Path(), list)) state.SkipWithError("the list did not load");
    benchmark::DoNotOptimize(list.AddressCount());
  }
}
BENCHMARK(BM_LoadMillionAddressesAsCsv)->Unit(benchmark::kMillisecond)->MinTime(3);

// A valid, distinct address every 40 bytes (an exported address book: the most addresses a
// byte, the hardest case for a filter at the turn), and one address a kilobyte (a mail store).
std::string DenseAddresses(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  char record[64];
  for (unsigned n = 0; text.size() < size; ++n) {
    const int length = std::snprintf(record, sizeof record, "Kunde.%07u@Beispiel-Firma%u.de;         ", n, n % 10);
    text.append(record, std::min<std::size_t>(40, static_cast<std::size_t>(length)));
  }
  text.resize(size);
  return text;
}

class ListHost final : public quorvex::IntakeHost {
 public:
  bool Take(const quorvex::IntakeEvent& event) override {
    if (const auto* found = std::get_if<quorvex::FoundEvent>(&event)) list.AddAddresses(found->addresses);
    if (const auto* kept = std::get_if<quorvex::BlockedEvent>(&event)) blocked += kept->addresses.Size();
    return true;
  }
  quorvex::ReadFailureAnswer AskReadFailure(const quorvex::ReadFailure&) override {
    return quorvex::ReadFailureAnswer::Skip;
  }
  quorvex::AddressList list;
  std::size_t blocked = 0;
};

// state.range(0): 0 no block list, 1 a million addresses none of which is found, 2 the same
// and a tenth of the found addresses blocked through their domain (one of ten), 3 a list of
// one address (what blocking costs apart from looking up in a big table).
// state.range(1): 0 the list keeps blocked addresses out, as the command's does (each address
// looked up only when it is new to the list); 1 the file's turn does, as for the window, whose
// block list may change under a list that holds addresses already.
void BM_IntakeDenseFiles(benchmark::State& state) {
  std::vector<std::unique_ptr<TempFile>> files;
  std::vector<std::string> paths;
  for (int i = 0; i < 16; ++i) {
    files.push_back(std::make_unique<TempFile>("quorvex-dicht-" + std::to_string(i), DenseAddresses(4 * kMegabyte)));
    paths.push_back(files.back()->Path());
  }
  auto blockList = std::make_shared<BlockList>();
  if (state.range(0) == 3) {
    if (quorvex::ParseBlockList("niemand@nirgends.de\n", "bench", *blockList)) state.SkipWithError("no list");
  } else if (state.range(0) > 0) {
    std::string entries = MillionAddresses("abgemeldet.%07u@kunde%03u.de\n");
    if (state.range(0) == 2) entries += "@beispiel-firma0.de\n";
    if (quorvex::ParseBlockList(entries, "bench", *blockList)) state.SkipWithError("the list did not load");
  }
  const bool atTheTurn = state.range(1) == 1;
  quorvex::FilterSettings filters;
  if (atTheTurn) filters.blockList = blockList;
  quorvex::IntakeSettings settings;
  settings.jobs = 1;
  settings.turn.fileStatus = false;
  settings.turn.addressesAtOnce = 0;
  settings.turn.filters = [&filters] { return filters; };
  std::size_t rows = 0;
  std::size_t blocked = 0;
  for (auto _ : state) {
    ListHost host;
    if (!atTheTurn) host.list.BlockWith(blockList);
    quorvex::Intake intake(settings);
    intake.TakeIn(paths, host);
    rows = host.list.RowCount();
    blocked = atTheTurn ? host.blocked : host.list.BlockedFinds();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16 * 4 * kMegabyte);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["blocked"] = static_cast<double>(blocked);
}
BENCHMARK(BM_IntakeDenseFiles)
    ->ArgsProduct({{0, 3, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5);

}  // namespace
