// The knapsack solver: the reported set, its order and value for a table of
// instances, and the instances that must end in an error stop with 201.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Porlanka_V2/Porlanka_V2_DP.h"

namespace {

// Runs the solver on a table of instances and compares the count, the chosen item numbers and the
// value; a second table holds inputs that must end the process with 201. Solve turns a plain list
// of items into the solver's arrays, which are used from index 1, so item k of a list has number k
// + 1.
struct Instance {
  std::int16_t capacity;
  std::vector<std::pair<std::int16_t, std::int16_t>> items;  // (weight, value)
  std::vector<std::int16_t> chosen;                          // highest item number first
  std::int16_t value;
};

// The count and value start at -1, which no instance expects, so an output the solver leaves unset
// shows as a mismatch.
struct Result {
  std::int16_t count = -1;
  TSorszamok chosen{};
  std::int16_t value = -1;
};

// Does not check the number of items, so a list must fit the solver's array.
Result Solve(std::int16_t capacity, const std::vector<std::pair<std::int16_t, std::int16_t>>& items) {
  TTargyak targyak{};
  for (std::size_t k = 0; k < items.size(); ++k) {
    targyak.elem[k + 1] = {items[k].first, items[k].second};
  }
  Result result;
  Porlanka(capacity, static_cast<std::int16_t>(items.size()), targyak, result.count, result.chosen,
           result.value);
  return result;
}

// Ten items of weight 1 fill a capacity of 10 exactly, and their values 1 to 10 add up to 55.
std::vector<std::pair<std::int16_t, std::int16_t>> TenSmallItems() {
  std::vector<std::pair<std::int16_t, std::int16_t>> items;
  for (std::int16_t k = 1; k <= 10; ++k) items.emplace_back(1, k);
  return items;
}

// On equal value the earlier items win: with capacity 4, item 1 worth 6 is kept over items 2 and 3
// worth 3 + 3. Items of value 0 are not reported. The pair 16384 + 16383 reaches 32767, the
// largest 16-bit value.
const Instance kInstances[] = {
    {5, {{2, 3}, {3, 4}, {4, 5}}, {2, 1}, 7},
    {1, {{1, 5}, {1, 5}}, {1}, 5},
    {10, {{11, 9}, {12, 9}}, {}, 0},
    {10, {{12, 9}, {3, 4}}, {2}, 4},
    {0, {{0, 4}, {1, 6}}, {1}, 4},
    {7, {}, {}, 0},
    {10, {{5, 0}, {5, 0}}, {}, 0},
    {4, {{4, 6}, {2, 3}, {2, 3}}, {1}, 6},
    {0, {{0, 5}, {2, 6}, {0, 7}}, {3, 1}, 12},
    {10, {{5, 10}, {4, 40}, {6, 30}, {3, 50}}, {4, 2}, 90},
    {10, {{2, 6}, {2, 3}, {6, 5}, {5, 4}, {4, 6}}, {5, 2, 1}, 15},
    {10, TenSmallItems(), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 55},
    {10, {{5, 16384}, {5, 16383}}, {2, 1}, 32767},
    {10, {{11, 9}, {3, 4}, {4, 5}}, {3, 2}, 9},
    {10, {{3, 4}, {12, 9}, {4, 5}}, {3, 1}, 9},
    {-3, {}, {}, 0},  // a negative capacity without items
    // A negative value of item 1 is never taken and costs the later items nothing.
    {5, {{1, -4}, {2, 3}}, {2}, 3},
    {4, {{1, -16}, {0, 33}}, {2}, 33},
};

TEST(Porlanka, ReportsTheBestSetHighestItemFirst) {
  for (const Instance& instance : kInstances) {
    SCOPED_TRACE(testing::Message() << "capacity " << instance.capacity << ", "
                                    << instance.items.size() << " items");
    const Result result = Solve(instance.capacity, instance.items);
    // Stops this test on a wrong count, since the positions compared below would then mean
    // nothing.
    ASSERT_EQ(result.count, static_cast<std::int16_t>(instance.chosen.size()));
    for (std::size_t k = 0; k < instance.chosen.size(); ++k) {
      EXPECT_EQ(result.chosen.elem[k + 1], instance.chosen[k]) << "position " << k + 1;
    }
    EXPECT_EQ(result.value, instance.value);
  }
}

using PorlankaDeathTest = testing::Test;

TEST_F(PorlankaDeathTest, StopsWith201OutsideItsBounds) {
  // The threadsafe style starts the test program anew for each death test instead of going on from
  // a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    std::int16_t capacity;
    std::vector<std::pair<std::int16_t, std::int16_t>> items;
  } kFailures[] = {
      {"capacity 11", 11, {{1, 1}}},
      {"capacity 11 without items", 11, {}},
      {"negative capacity with an item", -1, {{2, 3}}},
      {"a table value of 32768", 10, {{5, 16384}, {5, 16384}}},
      {"a negative first weight at the capacity", 5, {{-1, 3}}},
      {"a negative first weight below the capacity", 5, {{-3, 3}, {1, 1}}},
      {"eleven items", 10, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                            {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const auto& failure : kFailures) {
    SCOPED_TRACE(failure.what);
    // The work sits in a lambda because the commas inside its braces would split the arguments of
    // the EXPECT_EXIT macro.
    const auto solve = [&failure] {
      TTargyak targyak{};
      // The copy stops at MaxN to stay inside the array, while the count passed to the solver
      // remains the full size, eleven in the last case.
      for (std::size_t k = 0; k < failure.items.size() && k < MaxN; ++k) {
        targyak.elem[k + 1] = {failure.items[k].first, failure.items[k].second};
      }
      Result result;
      Porlanka(failure.capacity, static_cast<std::int16_t>(failure.items.size()), targyak,
               result.count, result.chosen, result.value);
    };
    // A solver that returned normally would fail the check, as the child must exit by itself with
    // 201.
    EXPECT_EXIT(solve(), testing::ExitedWithCode(201), "");
  }
}

}  // namespace
