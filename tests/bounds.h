// Words at the bounds of the converters' loops and rounds, for the converters' tests and the
// enumerator's: lengths at each loop's limit and one past it, values at the ends of the range and
// one past them, with and without leading zeros.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bounds {

/// The strings one after the other (GCC 12 warns wrongly of overlapping copies in chains of +).
inline std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (const std::string_view part : parts) s += part;
  return s;
}

/// First words that move a block's loop up: to the one for up to 4 digits, 8, 16 bytes, and any
/// length.
inline std::vector<std::string> Movers() {
  return {"1", "-1234567", "+999999999", Cat({"-", std::string(20, '0'), "1"})};
}

/// The words at the bounds.
inline std::vector<std::string> Words() {
  const std::string zeros16(16, '0');
  return {"9999",
          "-9999",
          "+9999",
          "99999",
          "-99999",
          "99999999",
          "-99999999",
          "999999999",
          "2147483647",
          "-2147483648",
          "2147483648",
          "-2147483649",
          "+2147483648",
          "0000002147483647",
          "-000002147483648",
          "-000002147483649",
          "+000002147483648",
          "00000002147483647",
          "-0000002147483648",
          "-0000000000000001",
          "10000000000000000",  // 17 bytes, out of range by its first digit
          "-1000000000000000",
          "00000002147483648",
          "-00000002147483649",
          Cat({zeros16, "2147483647"}),
          Cat({"-", zeros16, "2147483648"}),
          Cat({"-", zeros16, "2147483649"}),
          Cat({zeros16, zeros16}),                // 32 bytes
          Cat({"1", std::string(31, '0')}),       // 32 bytes, out of range by its first digit
          Cat({"-", std::string(30, '0'), "7"}),  // 32 bytes
          Cat({"+", zeros16, zeros16}),           // 33 bytes
          Cat({"1", zeros16, zeros16}),           // 33 bytes, out of range by its first digit
          Cat({"-", zeros16, zeros16, "2147483648"}),
          Cat({"9", zeros16, "0000000000000000000001"})};
}

/// Places of a bound word in a row: 1 to 16, each place of the first rounds of four or of eight,
/// wherever the rounds start after the mover, and 17 for every word of the row but the first.
constexpr std::size_t kPlaces = 17;

/// A row of `lead` movers, then 20 one-digit values with `word` at `place` (counted from the last
/// mover). One mover sends a round to the wider loops, and the narrow loop takes the words after
/// it; 20 make the wider loop the block's, which then takes all of them. A round tests its lengths
/// together, so a bound one too far shows only next to words whose lengths add no bit to it: of
/// one byte, or of the same length.
inline std::vector<std::string> Row(const std::string& mover, const std::string& word,
                                    std::size_t place, std::size_t lead = 1) {
  std::vector<std::string> row(lead - 1, mover);
  for (std::size_t i = 0; i < 21; ++i) {
    const bool here = place == kPlaces ? i > 0 : i == place;
    row.push_back(i == 0 ? mover : here ? word : i % 2 == 0 ? std::string("7") : std::string("3"));
  }
  return row;
}

}  // namespace bounds
