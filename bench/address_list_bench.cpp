// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// How fast the address list takes in many addresses, one by one and in sorted batches, and how
// long its first sort of a million rows takes. BM_AddAddressMillion shows the set's index as it
// is made: a node-based set took twice as long for the million; moving sixteen old slots per
// insertion while the index grows costs a few per cent over a growth all at once, four per
// insertion a fifth (and a growth all at once held the thread some 20 ms at half a million).
// BM_AddAddressesSortedBatches shows the rows' blocks: merging new rows into a long sorted list
// element by element through the iterators took two thirds longer than in one array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "extraction/address_list.h"

namespace {

using quorvex::AddressList;

constexpr std::size_t kMillion = 1000000;

// Distinct addresses in a shuffled order, some with capitals as files hold them.
const std::vector<std::string>& MillionAddresses() {
  static const std::vector<std::string> addresses = [] {
    std::vector<std::string> made;
    made.reserve(kMillion);
    char text[64];
    for (std::size_t n = 0; n < kMillion; ++n) {
      std::snprintf(text, sizeof text, n % 3 == 0 ? "Kunde.%07zu@Firma%03zu.DE" : "kunde.%07zu@firma%03zu.de",
                    n, n % 997);
      made.emplace_back(text);
    }
    std::shuffle(made.begin(), made.end(), std::mt19937(1008));
    return made;
  }();
  return addresses;
}

// The addresses through AddAddresses, batchSize at a time, as the window hands them over.
void AddInBatches(AddressList& list, const std::vector<std::string>& addresses, std::size_t batchSize) {
  for (std::size_t start = 0; start < addresses.size(); start += batchSize) {
    const std::size_t count = std::min(batchSize, addresses.size() - start);
    benchmark::DoNotOptimize(list.AddAddresses(std::span(addresses).subspan(start, count)));
  }
}

void BM_AddAddressMillion(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  for (auto _ : state) {
    auto list = std::make_unique<AddressList>();
    for (const std::string& address : addresses) list->AddAddress(address);
    benchmark::DoNotOptimize(list->RowCount());
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_AddAddressMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// The duplicate test alone: every address is already in the list.
void BM_AddAddressMillionRepeats(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  AddressList list;
  for (const std::string& address : addresses) list.AddAddress(address);
  for (auto _ : state) {
    for (const std::string& address : addresses) benchmark::DoNotOptimize(list.AddAddress(address));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_AddAddressMillionRepeats)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sorting off, as during a window's intake: the million arrive in batches of the given size.
// Guards against growing the rows by exactly one batch each time, which copied the whole list
// per batch.
void BM_AddAddressesBatches(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  const auto batchSize = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto list = std::make_unique<AddressList>();
    AddInBatches(*list, addresses, batchSize);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_AddAddressesBatches)->Arg(100)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The duplicate test alone, in batches of 16,000 as the window hands them over: every address
// is already in the list.
void BM_AddAddressesBatchRepeats(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  AddressList list;
  list.AddAddresses(addresses);
  constexpr std::size_t kBatch = 16000;
  for (auto _ : state) {
    AddInBatches(list, addresses, kBatch);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_AddAddressesBatchRepeats)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sorting on (as after a deletion): the million arrive in batches of the given size.
void BM_AddAddressesSortedBatches(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  const auto batchSize = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto list = std::make_unique<AddressList>();
    list->SetSorting(true);
    AddInBatches(*list, addresses, batchSize);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_AddAddressesSortedBatches)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first sort of a million rows, as the first deletion of marked rows makes it: the rows
// stand in the order they came, the sort alone is timed.
void BM_FirstSortMillion(benchmark::State& state) {
  const std::vector<std::string>& addresses = MillionAddresses();
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<AddressList>();
    AddInBatches(*list, addresses, 16000);
    state.ResumeTiming();
    list->SetSorting(true);
    benchmark::DoNotOptimize(list->RowText(0));
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_FirstSortMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
