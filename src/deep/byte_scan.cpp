// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/byte_scan.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quorvex::deep {

namespace {

bool IsReferenceStart(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c != '&' && c != '%') return false;
  if (i + 1 == text.size()) return true;
  const char next = text[i + 1];
  return c == '&' ? next == '#' || next == 'c' : next == '4';
}

}  // namespace

std::size_t FindReferenceStart(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i pct = _mm_set1_epi8('%');
  const __m128i hash = _mm_set1_epi8('#');
  const __m128i letterC = _mm_set1_epi8('c');
  const __m128i four = _mm_set1_epi8('4');
  // Each byte and the byte after it; the last load reads up to text's last byte, no further.
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const __m128i ampStart =
        _mm_and_si128(_mm_cmpeq_epi8(here, amp), _mm_or_si128(_mm_cmpeq_epi8(next, hash), _mm_cmpeq_epi8(next, letterC)));
    const __m128i pctStart = _mm_and_si128(_mm_cmpeq_epi8(here, pct), _mm_cmpeq_epi8(next, four));
    const int mask = _mm_movemask_epi8(_mm_or_si128(ampStart, pctStart));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    if (IsReferenceStart(text, i)) return i;
  }
  return std::string_view::npos;
}

std::size_t FindAtBeforeZero(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i at = _mm_set1_epi8('@');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, at), _mm_cmpeq_epi8(next, zero)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i + 1 < size; ++i) {
    if (data[i] == '@' && data[i + 1] == '\0') return i;
  }
  return std::string_view::npos;
}

#if defined(__SSE2__) && defined(__GNUC__)
namespace {

// Where the 32-byte blocks end: the first place found, or the first byte not looked at.
__attribute__((target("avx2"))) std::size_t PlainWorkBlocks(const char* data, std::size_t size, bool& found) {
  const __m256i amp = _mm256_set1_epi8('&');
  const __m256i pct = _mm256_set1_epi8('%');
  const __m256i hash = _mm256_set1_epi8('#');
  const __m256i letterC = _mm256_set1_epi8('c');
  const __m256i four = _mm256_set1_epi8('4');
  const __m256i at = _mm256_set1_epi8('@');
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 33 <= size; i += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
    const __m256i ampStart = _mm256_and_si256(
        _mm256_cmpeq_epi8(here, amp), _mm256_or_si256(_mm256_cmpeq_epi8(next, hash), _mm256_cmpeq_epi8(next, letterC)));
    const __m256i pctStart = _mm256_and_si256(_mm256_cmpeq_epi8(here, pct), _mm256_cmpeq_epi8(next, four));
    const __m256i atZero = _mm256_and_si256(_mm256_cmpeq_epi8(here, at), _mm256_cmpeq_epi8(next, zero));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(ampStart, pctStart), atZero)));
    if (mask != 0) {
      found = true;
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace
#endif

std::size_t FindPlainWork(std::string_view text) {
  std::size_t from = 0;
#if defined(__SSE2__) && defined(__GNUC__)
  if (HasAvx2()) {
    bool found = false;
    from = PlainWorkBlocks(text.data(), text.size(), found);
    if (found) return from;
  }
#endif
  const std::size_t reference = FindReferenceStart(text, from);
  const std::size_t atZero = FindAtBeforeZero(text.substr(0, reference == std::string_view::npos ? text.size() : reference), from);
  return atZero != std::string_view::npos ? atZero : reference;
}

}  // namespace quorvex::deep
