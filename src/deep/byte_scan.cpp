// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/byte_scan.h"

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
#include <immintrin.h>
#endif

namespace quorvex::deep {

namespace {

bool IsLetter(char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

bool IsReferenceStart(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c != '&' && c != '%') return false;
  if (i + 1 == text.size()) return true;
  const char next = text[i + 1];
  return c == '&' ? next == '#' || IsLetter(next) : IsHexDigit(next);
}

#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
// Per byte: whether it lies in [low, high] (ASCII only; bytes from 0x80 compare as negative).
__m128i InRange(__m128i bytes, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(high + 1)), bytes));
}

// '&' before '#' or a letter, '%' before a hex digit.
__m128i ReferenceStarts(__m128i here, __m128i next) {
  const __m128i lower = _mm_or_si128(next, _mm_set1_epi8(0x20));
  const __m128i ampNext = _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('#')), InRange(lower, 'a', 'z'));
  const __m128i pctNext = _mm_or_si128(InRange(next, '0', '9'), InRange(lower, 'a', 'f'));
  return _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('&')), ampNext),
                      _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('%')), pctNext));
}
#endif

}  // namespace

std::size_t FindReferenceStart(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
  // Each byte and the byte after it; the last load reads up to text's last byte, no further.
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const int mask = _mm_movemask_epi8(ReferenceStarts(here, next));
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
#if defined(__SSE2__) && !defined(QUORVEX_NO_SIMD)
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

#if defined(__SSE2__) && defined(__GNUC__) && !defined(QUORVEX_NO_SIMD)
namespace {

__attribute__((target("avx2"))) __m256i InRange256(__m256i bytes, char low, char high) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(static_cast<char>(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), bytes));
}

// Where the 32-byte blocks end: the first place found, or the first byte not looked at.
__attribute__((target("avx2"))) std::size_t PlainWorkBlocks(const char* data, std::size_t size, bool& found) {
  const __m256i amp = _mm256_set1_epi8('&');
  const __m256i pct = _mm256_set1_epi8('%');
  const __m256i hash = _mm256_set1_epi8('#');
  const __m256i case20 = _mm256_set1_epi8(0x20);
  const auto inRange = InRange256;
  const __m256i at = _mm256_set1_epi8('@');
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 33 <= size; i += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
    const __m256i lower = _mm256_or_si256(next, case20);
    const __m256i ampStart = _mm256_and_si256(
        _mm256_cmpeq_epi8(here, amp), _mm256_or_si256(_mm256_cmpeq_epi8(next, hash), inRange(lower, 'a', 'z')));
    const __m256i pctStart = _mm256_and_si256(_mm256_cmpeq_epi8(here, pct),
                                              _mm256_or_si256(inRange(next, '0', '9'), inRange(lower, 'a', 'f')));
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
#if defined(__SSE2__) && defined(__GNUC__) && !defined(QUORVEX_NO_SIMD)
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
