// Speed of Loadmere's customer browse with 1 000 000 customers, as the user meets it: the program
// runs with its frame (Qt offscreen unless QT_QPA_PLATFORM says otherwise), and a user thread
// opens the browse from the frame, changes the tab to each sort order and pages down and up 20
// times in each (fewer in a small table), timing each step from the key press until the list shows
// the new page. Beside each order: the sqlite3 tool reading the same pages (as many rows as the
// list shows, by the same key, each page from the last row of the one before) on the same file in
// the same run.
//
//   bench_browse [customers]   (default 1000000: the build's bench-data/tables folder, whose
//                               table bench_tables also uses; another number: a table of that
//                               many in bench-data/browse-<number>, to see that the steps cost
//                               the same; each is made once and reused)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/customer_table.h"
#include "bench/support/sqlite_tool.h"
#include "dictionary/dictionary.h"
#include "framework/automation/automation.h"
#include "framework/window/model/events.h"
#include "import/procedures.h"

namespace {

namespace fs = std::filesystem;
namespace automation = window::automation;
using bench::Clock;
using bench::Ms;

constexpr char kFrame[] = "Tallyvane V2.00.2 Utilities";
constexpr char kBrowse[] = "Browse the customer File";
constexpr int kPages = 20;
constexpr int kOpens = 5;

using Rows = std::vector<std::vector<std::string>>;

// The sort orders in the order of the tabs, with the key's column in the table file.
struct Order {
    int tab;
    const char* name;
    tables::KeyRef key;
    const char* column;
};
const Order kOrders[] = {
    {2, "Company", CUS_keycompany, "k1"},  {3, "Zip Code", CUS_KeyZIP, "k2"},
    {4, "Phone", CUS_keyphone, "k3"},      {5, "Last Name", CUS_Keylname, "k4"},
    {1, "Cutomer #", CUS_Keycusnum, "k0"},
};

struct Times {
    std::vector<double> open, tab, down, up;
};

struct Found {
    int customers = 0;
    int pages = 0;  // pages down (and up) in each order: kPages, fewer in a small table
    int page_rows = 0;
    double open_median = 0, open_worst = 0;
    std::vector<Times> orders;
    bool ok = false;
};

Rows PageOf(int32_t browse) {
    return automation::ListRows(browse, "?BROWSE:1");
}

// Does `act` and returns the ms until the list shows another page (-1: none came in 30 s).
double TimeStep(int32_t browse, const std::function<void()>& act) {
    const Rows before = PageOf(browse);
    const auto start = Clock::now();
    act();
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (PageOf(browse) != before) return Ms(Clock::now() - start);
    }
    return -1;
}

int32_t OpenBrowse(int32_t frame, double* ms) {
    std::vector<int32_t> before;
    for (const auto& w : automation::Windows())
        if (w.caption == kBrowse) before.push_back(w.id);
    const auto start = Clock::now();
    automation::Press(frame, "?BUTTON15");
    while (Clock::now() - start < std::chrono::seconds(30)) {
        for (const auto& w : automation::Windows()) {
            if (w.caption != kBrowse ||
                std::find(before.begin(), before.end(), w.id) != before.end())
                continue;
            if (!PageOf(w.id).empty()) {
                *ms = Ms(Clock::now() - start);
                return w.id;
            }
        }
    }
    return 0;
}

void User(Found* found) {
    const int32_t frame = automation::WaitForWindow(kFrame, 1, 30000);
    if (!frame) return;
    std::vector<double> opens;
    for (int i = 0; i < kOpens; ++i) {
        double ms = -1;
        const int32_t browse = OpenBrowse(frame, &ms);
        if (!browse) return;
        opens.push_back(ms);
        automation::Press(browse, "?CLOSE");
        automation::WaitForWindowClosed(browse);
    }
    double ms = -1;
    const int32_t browse = OpenBrowse(frame, &ms);
    if (!browse) return;
    found->page_rows = static_cast<int>(PageOf(browse).size());
    found->pages = std::max(1, std::min(kPages, found->customers / found->page_rows - 1));
    std::sort(opens.begin(), opens.end());
    found->open_median = opens[opens.size() / 2];
    found->open_worst = opens.back();
    for (const Order& order : kOrders) {
        Times t;
        t.tab.push_back(TimeStep(
            browse, [&] { automation::Type(browse, "?CURRENTTAB", std::to_string(order.tab)); }));
        for (int i = 0; i < found->pages; ++i) {
            t.down.push_back(TimeStep(
                browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_DOWN); }));
        }
        for (int i = 0; i < found->pages; ++i) {
            t.up.push_back(TimeStep(
                browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_UP); }));
        }
        found->orders.push_back(std::move(t));
    }
    automation::Press(browse, "?CLOSE");
    automation::WaitForWindowClosed(browse);
    found->ok = true;
    automation::Press(frame, "?EXIT");
}

// The tool's statements for the first page of an order and the pages after it, each from
// the last row of the one before (the key value and the record's position).
std::vector<std::string> ToolPages(const Order& order, int page_rows, int pages) {
    std::vector<std::string> statements;
    const std::string select = std::string("SELECT id, rec, m0, ") + order.column +
                               " FROM records WHERE " + order.column + " IS NOT NULL";
    const std::string tail =
        std::string(" ORDER BY ") + order.column + ", id LIMIT " + std::to_string(page_rows) + ";";
    statements.push_back(select + tail);
    CUSTOMER.Set(order.key);
    for (int page = 0; page < pages; ++page) {
        for (int row = 0; row < page_rows; ++row) CUSTOMER.Next();
        const std::string value = bench::SqlLiteral(
            tables::RecordKeyValue(CUSTOMER_DEF, order.key.Def(), CUSTOMER.Record()));
        const std::string id = std::to_string(CUSTOMER.Pointer());
        statements.push_back(select + " AND (" + order.column + " > " + value + " OR (" +
                             order.column + " = " + value + " AND id > " + id + "))" + tail);
    }
    return statements;
}

struct Figures {
    double median = 0, worst = 0;
};
Figures Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : bench::kCustomers;
    if (count < 1) return 2;
    const fs::path folder =
        fs::path(BENCH_DATA_DIR) /
        (count == bench::kCustomers ? std::string("tables") : "browse-" + std::to_string(count));
    fs::create_directories(folder);
    fs::current_path(folder);
    const fs::path table = fs::absolute("CUSTOMER.TPS");
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    if (RELATE_CUSTOMER->OPEN() != Level::Benign) return 1;
    std::mt19937 rng(12345);
    if (!bench::MakeCustomers(rng, count)) return 1;
    CUSTOMER.Set();
    const long long customers = CUSTOMER.Records();
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    std::printf("customers: %lld in %s\n", customers, table.c_str());

    Found found;
    found.customers = static_cast<int>(customers);
    std::thread user(User, &found);
    RunLoadmere();
    user.join();
    if (!found.ok || found.page_rows == 0) {
        std::printf("the browse could not be driven\n");
        return 1;
    }

    DCTINIT();
    RELATE_CUSTOMER->OPEN();
    std::printf("rows on the list's page: %d\n", found.page_rows);
    std::printf(
        "opening the browse (press to first page shown): median %.1f ms, worst %.1f ms "
        "of %d\n\n",
        found.open_median, found.open_worst, kOpens);
    std::printf("ms per step; %d pages down, then %d up, in each order\n", found.pages,
                found.pages);
    std::printf("%-10s %8s %10s %10s %10s %10s %10s %7s\n", "order", "tab", "down med",
                "down worst", "up med", "up worst", "sqlite3", "ratio");
    double slowest = 0;
    for (size_t i = 0; i < std::size(kOrders); ++i) {
        const Order& order = kOrders[i];
        const Times& t = found.orders[i];
        const Figures down = Summarise(t.down), up = Summarise(t.up);
        const std::vector<std::string> pages = ToolPages(order, found.page_rows, found.pages);
        const double tool =
            bench::ToolMs(table, [&](int) { return pages; }) / static_cast<double>(pages.size());
        slowest = std::max({slowest, t.tab[0], down.worst, up.worst});
        std::printf("%-10s %8.1f %10.1f %10.1f %10.1f %10.1f %10.3f %7.1f\n", order.name, t.tab[0],
                    down.median, down.worst, up.median, up.worst, tool,
                    std::max(down.median, up.median) / tool);
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    std::printf(
        "\nslowest step %.1f ms (goal < 50 ms a step); ratio: the browse's median page "
        "against the tool's page\n",
        slowest);
    return 0;
}
