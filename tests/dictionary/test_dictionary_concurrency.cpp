// Several threads and processes numbering and adding customers in one table at once.

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "tests/dictionary/dictionary_fixture.h"

namespace {

constexpr int kEach = 40;

bool AddCustomers(int count, const char* company) {
    bool ok = RELATE_CUSTOMER->OPEN() == Level::Benign;
    for (int i = 0; ok && i < count; ++i) {
        ok = ACCESS_CUSTOMER->PRIMERECORD() == Level::Benign;
        CUS.COMPANY = company;
        CUS.ACTIVE = "No";
        CUS.STATTYPE = "Paper";
        CUS_CUSNOTES = company;
        ok = ok && ACCESS_CUSTOMER->INSERT() == Level::Benign;
    }
    RELATE_CUSTOMER->CLOSE();
    return ok;
}

// Every customer number 1..n exactly once, every record whole, and the file sound.
void ExpectNumbers1ToN(const std::filesystem::path& folder, int n) {
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    std::set<int32_t> numbers;
    CUSTOMER.Set(CUS_Keycusnum);
    while (ACCESS_CUSTOMER->NEXT() == Level::Benign) {
        numbers.insert(+CUS.CUSNUM);
        EXPECT_EQ(CUS_CUSNOTES.Value().substr(0, 4), std::string(CUS.COMPANY.Value()).substr(0, 4));
    }
    EXPECT_EQ(CUSTOMER.Records(), n);
    EXPECT_EQ(static_cast<int>(numbers.size()), n);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), n);
    RELATE_CUSTOMER->CLOSE();
    EXPECT_EQ(tables_test::IntegrityCheck(folder / "CUSTOMER.TPS"), "ok");
}

TEST_F(DictionaryTest, TwoThreadsWithTheirOwnManagersNumberCustomersWithoutClashing) {
    std::atomic<int> failures{0};
    auto worker = [&](const char* company) {
        DCTINIT();
        if (!AddCustomers(kEach, company)) ++failures;
        DCTKILL();
    };
    std::thread a(worker, "aaaa thread");
    std::thread b(worker, "bbbb thread");
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    ExpectNumbers1ToN(folder.Path(), 2 * kEach);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DictionaryTest, TwoProcessesAndAThreadShareTheCustomerTable) {
    ASSERT_TRUE(AddCustomers(1, "mine"));  // the table exists before the others start
    tables_test::ChildProcess p1({DICTIONARY_PEER, folder.Path().string(), std::to_string(kEach)});
    tables_test::ChildProcess p2({DICTIONARY_PEER, folder.Path().string(), std::to_string(kEach)});
    ASSERT_TRUE(p1.Started());
    ASSERT_TRUE(p2.Started());
    EXPECT_TRUE(AddCustomers(kEach, "mine"));
    EXPECT_EQ(p1.ReadLine(60000), "done");
    EXPECT_EQ(p2.ReadLine(60000), "done");
    EXPECT_EQ(p1.Wait(10000), 0);
    EXPECT_EQ(p2.Wait(10000), 0);
    ExpectNumbers1ToN(folder.Path(), 3 * kEach + 1);
}

// Two imports at once: two programs adding many customers each both finish, and every
// customer is there once under a number of its own.
TEST_F(DictionaryTest, TwoProgramsAddingManyCustomersAtOnceBothFinish) {
    constexpr int kMany = 500;
    ASSERT_TRUE(AddCustomers(1, "mine"));
    tables_test::ChildProcess p1({DICTIONARY_PEER, folder.Path().string(), std::to_string(kMany)});
    tables_test::ChildProcess p2({DICTIONARY_PEER, folder.Path().string(), std::to_string(kMany)});
    ASSERT_TRUE(p1.Started());
    ASSERT_TRUE(p2.Started());
    EXPECT_EQ(p1.ReadLine(120000), "done");
    EXPECT_EQ(p2.ReadLine(120000), "done");
    EXPECT_EQ(p1.Wait(10000), 0);
    EXPECT_EQ(p2.Wait(10000), 0);
    ExpectNumbers1ToN(folder.Path(), 2 * kMany + 1);
}

// A program killed at any moment while it adds customers leaves each customer whole or not at
// all: never a blank record that holds only its number.
TEST_F(DictionaryTest, AProgramKilledWhileAddingLeavesNoBlankCustomer) {
    ASSERT_TRUE(AddCustomers(1, "mine"));
    std::mt19937 rng(10);
    for (int round = 0; round < 20; ++round) {
        tables_test::ChildProcess peer(
            {DICTIONARY_PEER, folder.Path().string(), "100000", "announce"});
        ASSERT_EQ(peer.ReadLine(30000), "running");
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 40));
        peer.Kill();
    }
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    int64_t count = 0;
    CUSTOMER.Set(CUS_Keycusnum);
    while (ACCESS_CUSTOMER->NEXT() == Level::Benign) {
        ++count;
        EXPECT_NE(std::string(CUS.COMPANY.Value()), "") << "customer " << +CUS.CUSNUM;
        EXPECT_EQ(CUS_CUSNOTES.Value().substr(0, 4), std::string(CUS.COMPANY.Value()).substr(0, 4));
    }
    EXPECT_EQ(CUSTOMER.Records(), count);
    EXPECT_GT(count, 20);
    RELATE_CUSTOMER->CLOSE();
    EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / "CUSTOMER.TPS"), "ok");
}

}  // namespace
