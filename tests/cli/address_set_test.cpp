#include "cli/address_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex::cli {
namespace {

TEST(AddressSet, KeepsEachAddressOnceInOrderOfDiscovery) {
  AddressSet set;
  EXPECT_TRUE(set.Insert("zora@beispiel.de"));
  EXPECT_TRUE(set.Insert("anna@firma.com"));
  EXPECT_FALSE(set.Insert("zora@beispiel.de"));
  EXPECT_TRUE(set.Insert("zora@beispiel.d"));  // a prefix is another address
  EXPECT_EQ(set.InOrderOfDiscovery(),
            (std::vector<std::string_view>{"zora@beispiel.de", "anna@firma.com", "zora@beispiel.d"}));
}

// Many addresses make the table grow many times and the texts fill many blocks; every one
// must still be found, and the texts handed out earlier must stay intact.
TEST(AddressSet, GrowingKeepsEveryAddressFindable) {
  AddressSet set;
  std::vector<std::string> addresses;
  for (int i = 0; i < 200000; ++i) addresses.push_back("nutzer" + std::to_string(i) + "@beispiel.de");
  const std::string huge = std::string(3 << 20, 'a') + "@beispiel.de";  // longer than a block
  for (const std::string& address : addresses) ASSERT_TRUE(set.Insert(address));
  ASSERT_TRUE(set.Insert(huge));
  for (const std::string& address : addresses) ASSERT_FALSE(set.Insert(address)) << address;
  EXPECT_FALSE(set.Insert(huge));
  ASSERT_EQ(set.Size(), addresses.size() + 1);
  for (std::size_t i = 0; i < addresses.size(); ++i) ASSERT_EQ(set.InOrderOfDiscovery()[i], addresses[i]);
  EXPECT_EQ(set.InOrderOfDiscovery().back(), huge);
}

}  // namespace
}  // namespace quorvex::cli
