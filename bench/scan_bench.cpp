// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// How fast ScanText walks text held in memory, for ordinary and for hostile input. The cases
// show why the scanner is written as it is:
// - BM_ScanOneAtPerKilobyte: the runs before and after each "@" are walked sixteen bytes at a
//   time; walked byte by byte, the mispredicted end of each walk took more time than all the
//   bytes walked.
// - BM_ScanDenseAddresses: an address whose parts meet at its "@" is checked and folded sixteen
//   bytes at a time; byte by byte, the checks took twice as long as finding the address, and a
//   push_back per byte for the slow path twice as long as writing through a pointer.
// - BM_ScanOnlyAtSigns: an "@" right at the search position is taken without memchr, whose
//   set-up per call made this case four times slower.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "extraction/scanner.h"

namespace {

using quorvex::AddressSink;
using quorvex::ScanText;

class CountingSink final : public AddressSink {
 public:
  bool Take(std::string_view) override {
    ++count;
    return true;
  }
  std::size_t count = 0;
};

constexpr std::size_t kMegabyte = 1024 * 1024;

// Prose with one address in every kilobyte, as in a mail archive.
std::string OneAtPerKilobyte(std::size_t size) {
  constexpr std::string_view kProse =
      "Sehr geehrte Damen und Herren, anbei erhalten Sie die Unterlagen zur Besprechung am "
      "Montag. Bei Fragen stehen wir Ihnen gerne zur Verfuegung. Mit freundlichen Gruessen, ";
  constexpr std::string_view kAddress = " Kontakt: vertrieb@beispiel-firma.de ";
  std::string text;
  text.reserve(size + 1024);
  while (text.size() < size) {
    const std::size_t blockEnd = text.size() + 1024 - kAddress.size();
    while (text.size() < blockEnd) text.append(kProse.substr(0, std::min(kProse.size(), blockEnd - text.size())));
    text += kAddress;
  }
  text.resize(size);
  return text;
}

// A valid, distinct address every 40 bytes, as in an exported address book.
std::string DenseAddresses(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  char record[64];
  for (unsigned n = 0; text.size() < size; ++n) {
    const int length = std::snprintf(record, sizeof record, "Kunde.%07u@Beispiel-Firma.de;         ", n);
    text.append(record, std::min<std::size_t>(40, static_cast<std::size_t>(length)));
  }
  text.resize(size);
  return text;
}

std::string Repeated(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) text.append(unit);
  text.resize(size);
  return text;
}

void RunScan(benchmark::State& state, const std::string& text) {
  std::size_t found = 0;
  for (auto _ : state) {
    CountingSink sink;
    const quorvex::ScanSummary summary = ScanText(text, sink);
    benchmark::DoNotOptimize(summary);
    found = sink.count;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["addresses"] = static_cast<double>(found);
}

void BM_ScanOneAtPerKilobyte(benchmark::State& state) {
  RunScan(state, OneAtPerKilobyte(64 * kMegabyte));
}
BENCHMARK(BM_ScanOneAtPerKilobyte)->Unit(benchmark::kMillisecond);

void BM_ScanDenseAddresses(benchmark::State& state) {
  RunScan(state, DenseAddresses(64 * kMegabyte));
}
BENCHMARK(BM_ScanDenseAddresses)->Unit(benchmark::kMillisecond);

void BM_ScanAlternatingAt(benchmark::State& state) {  // "a@a@a@..."
  RunScan(state, Repeated("a@", 100 * kMegabyte));
}
BENCHMARK(BM_ScanAlternatingAt)->Unit(benchmark::kMillisecond);

void BM_ScanAddressCharsWithoutAt(benchmark::State& state) {  // "aaaa..."
  RunScan(state, Repeated("a", 100 * kMegabyte));
}
BENCHMARK(BM_ScanAddressCharsWithoutAt)->Unit(benchmark::kMillisecond);

void BM_ScanOnlyAtSigns(benchmark::State& state) {  // "@@@@..."
  RunScan(state, Repeated("@", 100 * kMegabyte));
}
BENCHMARK(BM_ScanOnlyAtSigns)->Unit(benchmark::kMillisecond);

}  // namespace
