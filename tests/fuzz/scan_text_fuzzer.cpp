// The fast scanner against the plain one written straight from the rules: any difference in
// the addresses found, their order or the number of "@" examined aborts.
//
// Input: one byte of filter switches (bit 0 must-contain ticked, bit 1 must-not-contain
// ticked, bit 2 a sink that stops early), the two typed filter texts each as a length byte
// and its bytes, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/filter_settings.h"
#include "extraction/scanner.h"
#include "fuzz_input.h"
#include "reference_scanner.h"

namespace {

using quorvex::fuzz::Escaped;

// Takes addresses until it has limit of them, then asks the scan to stop.
class CollectingSink : public quorvex::AddressSink {
 public:
  explicit CollectingSink(std::size_t limit) : limit_(limit) {}
  bool Take(std::string_view address) override {
    addresses.emplace_back(address);
    return addresses.size() < limit_;
  }
  std::vector<std::string> addresses;

 private:
  std::size_t limit_;
};

std::string Listed(const std::vector<std::string>& addresses) {
  std::string out = "[";
  for (const std::string& address : addresses) out += Escaped(address) + " ";
  return out + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvex::fuzz::FuzzInput input(data, size);
  const std::uint8_t switches = input.Byte();
  quorvex::FilterSettings filters;
  filters.mustContain = quorvex::MakeFilterEntry(input.Piece(12), (switches & 1) != 0);
  filters.mustNotContain = quorvex::MakeFilterEntry(input.Piece(12), (switches & 2) != 0);
  // The text stays in libFuzzer's buffer of exactly its size, so a read past its end is
  // caught by AddressSanitizer.
  const std::string_view text = input.Rest();

  const quorvex::testing::ReferenceScanResult expected = quorvex::testing::ReferenceScan(text, filters);

  CollectingSink whole(SIZE_MAX);
  const quorvex::ScanSummary summary = quorvex::ScanText(text, filters, whole);
  if (whole.addresses != expected.addresses || summary.atSigns != expected.atSigns ||
      summary.addresses != expected.addresses.size() || summary.stopped) {
    quorvex::fuzz::Broken("ScanText differs from the reference on " + Escaped(text) + " (filters " +
                          Escaped(filters.mustContain.fragment) + ", " + Escaped(filters.mustNotContain.fragment) +
                          ")\n  reference: " + Listed(expected.addresses) + " after " +
                          std::to_string(expected.atSigns) + " @\n  scanner:   " + Listed(whole.addresses) +
                          " after " + std::to_string(summary.atSigns) + " @");
  }

  // A sink that has enough ends the scan right after the address it refused to go on from.
  if ((switches & 4) != 0 && !expected.addresses.empty()) {
    const std::size_t limit = (expected.addresses.size() + 1) / 2;
    CollectingSink early(limit);
    const quorvex::ScanSummary cut = quorvex::ScanText(text, filters, early);
    const std::vector<std::string> prefix(expected.addresses.begin(),
                                          expected.addresses.begin() + static_cast<std::ptrdiff_t>(limit));
    if (!cut.stopped || early.addresses != prefix || cut.addresses != limit) {
      quorvex::fuzz::Broken("a sink stopping after " + std::to_string(limit) + " addresses got " +
                            Listed(early.addresses) + " from " + Escaped(text));
    }
  }
  return 0;
}
