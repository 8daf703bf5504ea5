// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/pdf_decoder.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "deep/leaf_decoders.h"
#include "deep/pdf_targets.h"

namespace quorvex::deep {

namespace {

// Poppler keeps process-wide state (its global parameters, font caches, the error callback);
// its documents are not made to be worked on from several threads at once. One PDF at a time
// per process, then; the programs decode in helper processes of one file each, so PDFs read
// at once by several jobs never wait for each other here.
std::mutex& PopplerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Link targets, form fields and notes of one PDF together: far more than any real document
// has, so that one of endless annotations cannot hold all of memory.
constexpr std::size_t kLinksAndFieldsBytes = 16 << 20;

void Silence(const std::string&, void*) {}

// Poppler's complaints about broken files would go to stderr, in the middle of the command's
// output; a broken PDF is reported as a notice instead.
void SilencePopplerOnce() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(Silence, nullptr); });
}

}  // namespace

void DecodePdf(DecodeContext& context, BlockSource& source, bool withRawBytes) {
  const std::optional<std::string> bytes = ReadWhole(source, std::min<std::uint64_t>(kHeldBytesLimit, INT_MAX));
  if (context.Stopped()) return;
  if (!bytes) {
    context.Report(NoticeKind::HeldBytesLimit);
    return;
  }
  if (withRawBytes) {
    MemoryBlocks raw(*bytes);
    DecodePlainText(context, raw);
    if (context.Stopped()) return;
  }

  SilencePopplerOnce();
  std::unique_lock lock(PopplerMutex());
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
  if (!document) {
    lock.unlock();
    context.Report(NoticeKind::Broken);
    return;
  }
  if (document->is_locked()) {
    document.reset();
    lock.unlock();
    context.Report(NoticeKind::Encrypted);
    return;
  }
  const int pages = document->pages();
  for (int i = 0; i < pages && !context.Stopped(); ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    const std::vector<char> text = page->text().to_utf8();
    page.reset();
    // The sink is not called under the lock: it scans, and others may wait for poppler.
    lock.unlock();
    if (!text.empty()) WriteText(context, std::string_view(text.data(), text.size()));
    lock.lock();
  }
  document.reset();
  if (context.Stopped()) return;
  const std::string targets = PdfLinksAndFields(*bytes, kLinksAndFieldsBytes);
  lock.unlock();
  if (!targets.empty()) WriteText(context, targets);
}

}  // namespace quorvex::deep
